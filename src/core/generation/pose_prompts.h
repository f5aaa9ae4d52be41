#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace velantis {

// Ten motion sentences per garment category (the ClothingCategory ids), which animate the model of a
// generated video. Constant data; any thread.
class PosePrompts final {
public:
    PosePrompts() = delete;

    using CategoryPrompts = QPair<QString, QStringList>;

    // The categories in their fixed order, each with its ten sentences.
    static const QList<CategoryPrompts>& prompts();

    // A uniformly random sentence of the category; for an unknown category (ids are case-sensitive)
    // the first sentence of `dress`.
    static QString getRandomPrompt(const QString& category);
};

} // namespace velantis
