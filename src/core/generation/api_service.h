#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace velantis {

// The built-in scenes and models of the create-video pipeline: constant tables compiled into the program,
// no network despite the name. A BackgroundPreset is a map of id, name, image (file in
// assets/backgrounds/), compositePrompt and prompt; a ModelPreset a map of id, name, image (file in
// assets/models/) and prompt. Lookups never fail: an unknown id gives the first entry. Any thread.
class ApiService final {
public:
    ApiService() = delete;

    // Four scenes, in display order.
    static const QList<QVariantMap>& backgrounds();
    // Three models, in display order.
    static const QList<QVariantMap>& models();

    // The scene with exactly this id, else `maychaybo`.
    static QVariantMap getBackground(const QString& id);
    // The model with exactly this id, else `model_1`.
    static QVariantMap getModel(const QString& id);
};

} // namespace velantis
