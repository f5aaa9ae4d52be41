#pragma once

#include "platform/url_launcher.h"

namespace velantis {

// The desktop's handler for the address's scheme (the default browser for http and https), through
// DesktopHelper: a handler that reports it could start no browser counts as a refusal, also when it
// reports so after DesktopHelper's wait (then through `failedLater`).
class DesktopUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<bool> openUrl(QUrl url, std::function<void()> failedLater) override;
};

} // namespace velantis
