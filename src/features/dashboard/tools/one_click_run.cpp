/*
 * Implements the shared one-click run and its two file helpers. run() keeps a QPointer to the tool
 * and checks it after each co_await before writing through Fields, because those fields are
 * references into the tool. The order inside run() is fixed: balance read, price check,
 * generation, floor check, optional refine, charge, unawaited gallery save, then result and
 * status. Every field change goes through tool->update.
 */
#include "features/dashboard/tools/one_click_run.h"

#include <QPointer>

#include "core/generation/generation_support.h"
#include "features/dashboard/tools/dashboard_tool.h"
#include "platform/app_exception.h"
#include "platform/clock.h"

namespace velantis {
namespace {

// The gallery write goes on after the run; its failure is only printed.
QCoro::Task<void> saveUnawaited(OneClickServices::Image image, OneClickServices services, QString kind)
{
    // The parameters are taken by value, so they live in the coroutine frame while run() moves on.
    try {
        co_await services.saveToGallery(std::move(*image), std::move(kind));
    } catch (...) {
        // Everything is caught here because no one awaits this task, so an exception would have
        // nowhere to go.
        GenerationSupport::debug(QStringLiteral("ImageGallery: save failed: ") +
                                 describeFailure(std::current_exception()));
    }
}

} // namespace

QCoro::Task<std::optional<QByteArray>> OneClickRun::pickImage(OneClickServices services)
{
    try {
        std::optional<FileDialogs::PickedFile> picked = co_await services.pickImage();
        // A cancelled dialog gives an empty optional and falls through to nullopt.
        if (picked)
            co_return std::move(picked->bytes);
    } catch (...) {
        // A failing picker is printed and then treated like a cancel.
        GenerationSupport::debug(QStringLiteral("Pick image failed: ") +
                                 describeFailure(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> OneClickRun::saveCopy(OneClickServices services, QByteArray bytes, QString title,
                                        QString prefix, QStringList extensions)
{
    // With prefix "banner" and a clock reading of 1234, the proposed name is "banner_1234.jpg".
    const QString proposed = prefix + QStringLiteral("_%1.jpg").arg(Clock::instance().nowMs());
    const FileDialogs::Filter filter{QStringLiteral("Ảnh"), extensions};
    const std::optional<QString> path = co_await services.saveFile(title, proposed, filter);
    // Cancelling the dialog writes nothing and yields false.
    if (!path)
        co_return false;
    co_return co_await services.writeFile(*path, std::move(bytes));
}

QString OneClickRun::shortBalanceText(qint64 price)
{
    return QStringLiteral("Không đủ xu! Cần %1 xu.").arg(price);
}

QString OneClickRun::lockedText()
{
    return QStringLiteral("Lỗi: Tài khoản đã bị khóa");
}

QCoro::Task<void> OneClickRun::run(DashboardTool* tool, Fields fields, OneClickServices services, Plan plan)
{
    // A second press during a run or during the balance read returns here and starts nothing.
    if (fields.busy || fields.readingBalance)
        co_return;
    const QPointer<DashboardTool> self(tool);
    // The uid is read before any wait, so the charge goes to whoever pressed, even if the sign-in
    // changes meanwhile.
    const QString uid = services.uid();
    // This is set before the first co_await so that a call arriving during the read sees it.
    fields.readingBalance = true;
    std::optional<int> balance;
    QString readFailure;
    try {
        balance = co_await services.getCredits();
    } catch (...) {
        readFailure = QStringLiteral("Lỗi: ") + describeFailure(std::current_exception());
    }
    // A tool destroyed during the read leaves Fields dangling, so the run stops before touching
    // them.
    if (!self)
        co_return;
    fields.readingBalance = false;
    // An empty balance means the read threw, and readFailure then holds the message.
    if (!balance) {
        tool->update([&] { fields.status = readFailure; });
        co_return;
    }
    const qint64 price = services.price(plan.type);
    // With a balance of 40 and a price of 50, the status becomes the short-balance text for 50,
    // and busy is never set.
    if (*balance < price) {
        tool->update([&] { fields.status = shortBalanceText(price); });
        co_return;
    }

    tool->update([&] {
        fields.busy = true;
        fields.status = plan.startStatus;
        if (!plan.keepResult)
            fields.result.reset();
    });
    try {
        std::optional<QByteArray> answer = co_await plan.generate();
        // With a floor of 5000, an answer of 4999 bytes fails. A gone tool returns quietly instead
        // of throwing.
        if (!answer || answer->size() < plan.floor) {
            if (!self)
                co_return;
            throw AppException(plan.floorMessage);
        }
        QByteArray image = std::move(*answer);
        // The refinement starts with a change of the tool's status.
        if (plan.refine && !self)
            co_return;
        if (plan.refine)
            image = co_await plan.refine(std::move(image));
        // Without this flag a gone tool is still charged, because the deduction below does not
        // look at self.
        if (plan.stopIfGoneBeforeCharge && !self)
            co_return;

        // The charge comes only after a usable image exists, so a failed generation charges
        // nothing.
        const ChargeOutcome charge = co_await services.deduct(plan.type, services.imageModel(), uid);
        // A refusal while the account is not locked falls through and delivers as usual.
        if (charge == ChargeOutcome::Refused && services.isLocked()) {
            if (self)
                tool->update([&] {
                    fields.status = lockedText();
                    fields.busy = false;
                });
            co_return;
        }
        // image is copied into the optional parameter here, so the later move into fields.result
        // still has the bytes.
        if (plan.galleryKind)
            saveUnawaited(image, services, *plan.galleryKind);
        if (!self)
            co_return;
        tool->update([&] {
            fields.result = std::move(image);
            // The image is delivered either way; only the charge is in doubt.
            fields.status = charge == ChargeOutcome::NotConfirmed ? notConfirmedText() : QString();
        });
        services.showSuccess(plan.doneMessage);
    } catch (const Gone&) {
        co_return;
    } catch (...) {
        // The message is built inside the catch, while current_exception is still set.
        const QString failure = QStringLiteral("Lỗi: ") + describeFailure(std::current_exception());
        if (!self)
            co_return;
        tool->update([&] { fields.status = failure; });
    }
    // This is reached after delivery or after a caught failure. The locked path clears busy
    // itself.
    if (self)
        tool->update([&] { fields.busy = false; });
}

} // namespace velantis
