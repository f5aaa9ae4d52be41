/*
 * Turns the update check's result into what a screen shows: a dialog when there is an offer and a
 * green snack bar otherwise. Both return without waiting.
 */
#include "features/update/update_prompts.h"

#include <QPointer>
#include <QWidget>

#include "core/app/update_service.h"
#include "features/update/update_dialog.h"
#include "ui/snack_bar.h"

namespace velantis {

void UpdatePrompts::showUpdateDialog(QWidget* context, const QVariantMap& info)
{
    // Without a context there is no window to cover, so nothing opens.
    if (!context)
        return;
    auto* dialog = new UpdateDialog(context, info);
    dialog->open();
}

void UpdatePrompts::showUpToDateSnack(QWidget* context)
{
    const QString version = UpdateService::getCurrentVersion();
    if (!context)
        return;
    SnackBar::open(context,
                   QStringLiteral("Bạn đang dùng phiên bản mới nhất (v") + version + QStringLiteral(") ✓"),
                   SnackBar::Kind::Green, {}, std::chrono::milliseconds(2000));
}

QCoro::Task<void> UpdatePrompts::checkAndShow(QWidget* screen)
{
    // The widget may be destroyed while the check runs. The QPointer then reads null and nothing
    // is shown.
    const QPointer<QWidget> alive(screen);
    const std::optional<QVariantMap> info = co_await UpdateService::check();
    if (!alive)
        co_return;
    if (info)
        showUpdateDialog(alive, *info);
    else
        showUpToDateSnack(alive);
}

} // namespace velantis
