#pragma once

#include <QCoroTask>
#include <QVariantMap>

class QWidget;

namespace velantis {

// What the screens show of the update check: the update dialog for an offer, the green
// "up to date" snack bar otherwise. These are the update service's screen-side operations; the
// check itself is UpdateService (widget-free). UI thread only.
class UpdatePrompts final {
public:
    UpdatePrompts() = delete;

    // Opens UpdateDialog over the window of `context` and returns at once.
    static void showUpdateDialog(QWidget* context, const QVariantMap& info);
    // "Bạn đang dùng phiên bản mới nhất (v2.0.7) ✓", green, floating, 2 seconds.
    static void showUpToDateSnack(QWidget* context);
    // The settings row's whole request: the check, then, if `screen` still lives, the dialog with an
    // offer or the snack bar without one.
    static QCoro::Task<void> checkAndShow(QWidget* screen);
};

} // namespace velantis
