#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <exception>
#include <optional>

#include "features/dashboard/tools/one_click_services.h"
#include "ui/async_result.h"

namespace velantis::test {

// One-click services whose calls are recorded in order, each with what matters of its arguments:
// "getCredits", "extractClothingOnly", "generateBanner", "refineBannerFace", "enhanceFoodImage(style)",
// "generateMultiAngleGrid", "generateExpressionSheet", "generatePhotoboxStrip(style)",
// "deduct(type,model,uid)", "saveToGallery(kind)", and the photo workspace's "processPtsAi(tool)"
// (photo in lastImages, instruction in lastNote) and "deductForPtsAi(tool,name,uid)", whose price is
// prices["pts_" + tool]. A failure under "saveToGallery" or "getCredits" makes that call throw. A generation
// answers what `answers` holds under its plain name (none when absent) or throws
// AppException(`failures[name]`). A held name waits until release(). Keep it alive longer than the tools it
// serves.
class FakeOneClick {
public:
    FakeOneClick() = default;
    ~FakeOneClick();
    FakeOneClick(const FakeOneClick&) = delete;
    FakeOneClick& operator=(const FakeOneClick&) = delete;

    OneClickServices services();

    void hold(const QString& name) { held_.insert(name); }
    void release(const QString& name);
    int count(const QString& prefix) const;

    QStringList calls;
    QMap<QString, std::optional<QByteArray>> answers;
    QMap<QString, QString> failures;
    int credits = 1000;
    QMap<QString, qint64> prices;
    ChargeOutcome deductResult = ChargeOutcome::Paid;
    bool locked = false;
    QString uid = QStringLiteral("user-1");
    QString model = QStringLiteral("nano-banana-pro");
    // Arguments of the last calls, for the tests that look at what was sent.
    QList<QByteArray> lastImages;
    QString lastNote;
    QStringList gallery;

private:
    QCoro::Task<void> gate(QString name);
    QCoro::Task<std::optional<QByteArray>> answer(QString name, QString recorded);

    QSet<QString> held_;
    QMap<QString, QList<AsyncResult<bool>>> waiting_;
};

} // namespace velantis::test
