#include "platform/url_launcher.h"

#include "platform/desktop_url_launcher.h"

namespace velantis {
namespace {

UrlLauncher* installedLauncher = nullptr;

} // namespace

UrlLauncher& UrlLauncher::instance()
{
    static DesktopUrlLauncher desktop;
    return installedLauncher ? *installedLauncher : desktop;
}

void UrlLauncher::setInstance(UrlLauncher* launcher)
{
    installedLauncher = launcher;
}

} // namespace velantis
