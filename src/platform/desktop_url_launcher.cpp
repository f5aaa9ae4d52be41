#include "platform/desktop_url_launcher.h"

#include "platform/desktop_helper.h"

namespace velantis {

QCoro::Task<bool> DesktopUrlLauncher::openUrl(QUrl url)
{
    co_return co_await DesktopHelper::openUrl(std::move(url));
}

} // namespace velantis
