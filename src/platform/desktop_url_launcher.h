#pragma once

#include "platform/url_launcher.h"

namespace velantis {

// The desktop's handler for the address's scheme (the default browser for http and https).
class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace velantis
