/*
 * Stands in for the dance tool's services in tests. services() wraps the fake's own coroutines and
 * recording lambdas into a DanceTool::Services; each call appends a text to `calls` and answers
 * from the public fields. Balance reads and generations can be held. While one is held, each call
 * parks an AsyncResult gate in a waiting list and suspends until releaseCredits() or
 * releaseGeneration() resolves the parked gates. The lambdas capture `this`, and the destructor
 * releases both lists so no gate is left unanswered.
 */
#include "features/dashboard/dance/fake_dance_services.h"

#include "platform/app_exception.h"

namespace velantis::test {

FakeDanceServices::~FakeDanceServices()
{
    releaseCredits();
    releaseGeneration();
}

void FakeDanceServices::releaseCredits()
{
    creditsHeld_ = false;
    // std::exchange empties the list before any gate is resolved, so a caller resumed by resolve()
    // that calls in again appends to a fresh list rather than to the one being iterated. The hold
    // flag is cleared first, so such a call also passes straight through.
    for (const AsyncResult<bool>& waiting : std::exchange(creditsWaiting_, {}))
        waiting.resolve(true);
}

void FakeDanceServices::releaseGeneration()
{
    generationHeld_ = false;
    for (const AsyncResult<bool>& waiting : std::exchange(generationWaiting_, {}))
        waiting.resolve(true);
}

QCoro::Task<int> FakeDanceServices::getCredits()
{
    calls.append(QStringLiteral("getCredits"));
    if (creditsHeld_) {
        // Each waiting call gets a fresh gate. releaseCredits() resolves it with true, and that
        // value is never read.
        const AsyncResult<bool> gate;
        creditsWaiting_.append(gate);
        co_await gate;
    }
    // `credits` is read after the wait, so a test may change the balance while the call is held.
    co_return credits;
}

// The person image is ignored; only resolution and seconds are recorded, e.g. "1080p" and 10
// record "generate(1080p,10)".
QCoro::Task<QByteArray> FakeDanceServices::generate(QByteArray, QByteArray motion, QString resolution,
                                                    int seconds, std::function<void(QString)> report)
{
    calls.append(QStringLiteral("generate(%1,%2)").arg(resolution).arg(seconds));
    lastMotion = motion;
    // All progress texts are reported synchronously before any hold, so a held generation has
    // already reported its full progress.
    for (const QString& text : progress)
        report(text);
    if (generationHeld_) {
        const AsyncResult<bool> gate;
        generationWaiting_.append(gate);
        co_await gate;
    }
    // The failure is checked after the hold, so a held generation only throws once it is released.
    if (generationFailure)
        throw AppException(*generationFailure);
    co_return QByteArray(video); // a copy: the member must stay
}

DanceTool::Services FakeDanceServices::services()
{
    DanceTool::Services services;
    services.getCredits = [this] { return getCredits(); };
    services.checkLocked = [this]() -> QCoro::Task<bool> {
        calls.append(QStringLiteral("checkLocked"));
        co_return locked;
    };
    services.generateDanceVideo = [this](QByteArray person, QByteArray motion, QString resolution,
                                         int seconds, std::function<void(QString)> report) {
        return generate(std::move(person), std::move(motion), std::move(resolution), seconds,
                        std::move(report));
    };
    services.deductForDance = [this](int seconds, QString resolution,
                                     QString uid) -> QCoro::Task<ChargeOutcome> {
        // With 10 seconds, "1080p" and uid "user-1", this records "deduct(10,1080p,user-1)".
        calls.append(QStringLiteral("deduct(%1,%2,%3)").arg(seconds).arg(resolution, uid));
        co_return charged;
    };
    services.uid = [] { return QStringLiteral("user-1"); };
    services.saveVideo = [this](QByteArray bytes, QString videoId) -> QCoro::Task<QString> {
        calls.append(QStringLiteral("saveVideo(%1)").arg(videoId));
        // A failing save throws before savedVideo is written, so savedVideo keeps its earlier
        // value.
        if (saveFailure)
            throw AppException(*saveFailure);
        savedVideo = bytes;
        co_return videoId + QStringLiteral(".mp4");
    };
    services.saveMetadata = [this](QString videoId, QVariantMap record) -> QCoro::Task<void> {
        calls.append(QStringLiteral("saveMetadata(%1)").arg(videoId));
        savedRecord = record;
        co_return;
    };
    return services;
}

} // namespace velantis::test
