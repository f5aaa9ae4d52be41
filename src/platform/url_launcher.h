#pragma once

#include <QCoroTask>
#include <QUrl>

#include <functional>

namespace velantis {

// Opens an address in the system's default browser, outside the application. openUrl() completes
// with false when the platform reports that nothing could open it, which on the desktop may take a
// few seconds to be known; where it has completed with true and the platform reports the failure
// only later, `failedLater` is called then (at most once). The product uses DesktopUrlLauncher; tests
// install a recording fake. UI thread only.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    virtual QCoro::Task<bool> openUrl(QUrl url, std::function<void()> failedLater) = 0;

    // The process-wide launcher. setInstance(nullptr) restores the desktop launcher; the caller
    // keeps ownership of what it installs.
    static UrlLauncher& instance();
    static void setInstance(UrlLauncher* launcher);
};

} // namespace velantis
