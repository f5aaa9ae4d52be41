/*
 * Runs one paid photo tool request as a coroutine: masking on a worker thread, the service
 * request, the size check, the charge, then the gallery save. Two try blocks split the flow.
 * Failures up to the charge end the run without a result, while a failed save only adds text to an
 * outcome that keeps the image.
 */
#include "features/dashboard/tools/pts_ai/pts_run.h"

#include "core/generation/generation_support.h"
#include "features/dashboard/tools/one_click_run.h"
#include "features/dashboard/tools/pts_ai/pts_mask.h"
#include "platform/app_exception.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {

QString failureText()
{
    // describeFailure reads std::current_exception, so this function is called only inside catch
    // blocks.
    return QStringLiteral("Lỗi: ") + describeFailure(std::current_exception());
}

} // namespace

QCoro::Task<PtsRun::Outcome> PtsRun::execute(OneClickServices services, Request request)
{
    Outcome outcome;
    QByteArray image;
    try {
        std::optional<QByteArray> photo = std::move(request.photo);
        if (photo && !request.strokes.isEmpty()) {
            QByteArray masked;
            // The lambda captures locals by reference. They live in the coroutine frame, which
            // stays alive while the worker runs.
            co_await WorkerThread::run(
                [&masked, &photo, &request] { masked = PtsMask::apply(*photo, request.strokes); });
            // The unmarked photo would be edited at the wrong place and paid for.
            if (masked.isEmpty()) {
                outcome.message = unappliedMaskText();
                co_return outcome;
            }
            photo = std::move(masked);
        }
        std::optional<QByteArray> answer =
            co_await services.processPtsAi(std::move(photo), request.toolId, request.instruction);
        if (!answer || answer->size() < kSmallestResult)
            throw AppException(invalidResultMessage());
        image = std::move(*answer);
        // The charge comes only after a valid answer, so an invalid result or a failed request
        // costs nothing.
        const ChargeOutcome charge =
            co_await services.deductForPtsAi(request.toolId, request.toolName, request.uid);
        if (charge == ChargeOutcome::Refused && services.isLocked()) {
            outcome.message = OneClickRun::lockedText();
            co_return outcome;
        }
        if (charge == ChargeOutcome::NotConfirmed)
            outcome.message = notConfirmedText();
    } catch (...) {
        outcome.message = failureText();
        co_return outcome;
    }
    outcome.result = image;
    try {
        co_await services.saveToGallery(std::move(image), QStringLiteral("pts_") + request.toolId);
    } catch (...) {
        // An unconfirmed charge is still told, above the failed save.
        outcome.message =
            outcome.message.isEmpty() ? failureText() : outcome.message + QLatin1Char('\n') + failureText();
    }
    co_return outcome;
}

} // namespace velantis
