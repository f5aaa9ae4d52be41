/*
 * Forwards to DesktopHelper::openUrl with its standard wait, passing the late-failure callback
 * through.
 */
#include "platform/desktop_url_launcher.h"

#include "platform/desktop_helper.h"

namespace velantis {

QCoro::Task<bool> DesktopUrlLauncher::openUrl(QUrl url, std::function<void()> failedLater)
{
    co_return co_await DesktopHelper::openUrl(std::move(url), DesktopHelper::kWait, std::move(failedLater));
}

} // namespace velantis
