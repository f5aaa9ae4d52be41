#pragma once

#include "platform/installer_launcher.h"

namespace velantis {

// The product's InstallerLauncher: a detached process on Windows; on other systems the verified file
// stays where it is and start() says where. exitApplication() ends the application's event loop with
// 0, which the host returns as the process's exit code.
class SystemInstallerLauncher final : public InstallerLauncher {
public:
    QCoro::Task<void> start(QString file, QStringList arguments) override;
    void exitApplication() override;
};

} // namespace velantis
