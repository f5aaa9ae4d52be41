#pragma once

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "features/dashboard/tools/dance/dance_tool.h"
#include "ui/async_result.h"

namespace velantis::test {

// Dance services that record their calls in order ("getCredits", "generate(1080p,10)", "checkLocked",
// "saveVideo(dance_…)", "saveMetadata(dance_…)", "deduct(10,1080p,user-1)") and answer from their
// fields. A held balance read or generation waits until release*() is called. A generation reports
// `progress` before it answers. Keep it alive longer than the tool it serves.
class FakeDanceServices {
public:
    ~FakeDanceServices();

    DanceTool::Services services();

    void holdCredits() { creditsHeld_ = true; }
    void releaseCredits();
    void holdGeneration() { generationHeld_ = true; }
    void releaseGeneration();

    QStringList calls;
    int credits = 1000;
    bool locked = false;
    ChargeOutcome charged = ChargeOutcome::Paid;
    QByteArray video = QByteArrayLiteral("video-bytes");
    QStringList progress;
    // Thrown instead of answering (AppException messages).
    std::optional<QString> generationFailure;
    std::optional<QString> saveFailure;
    QByteArray lastMotion;
    QByteArray savedVideo;
    QVariantMap savedRecord;

private:
    QCoro::Task<int> getCredits();
    QCoro::Task<QByteArray> generate(QByteArray person, QByteArray motion, QString resolution, int seconds,
                                     std::function<void(QString)> report);

    bool creditsHeld_ = false;
    bool generationHeld_ = false;
    QList<AsyncResult<bool>> creditsWaiting_;
    QList<AsyncResult<bool>> generationWaiting_;
};

} // namespace velantis::test
