#pragma once

#include <QStringList>

#include "platform/installer_launcher.h"

namespace velantis::test {

// Records what would have been started and whether the program would have ended; installed as the
// InstallerLauncher for its lifetime.
class FakeInstallerLauncher final : public InstallerLauncher {
public:
    FakeInstallerLauncher() { InstallerLauncher::setInstance(this); }
    ~FakeInstallerLauncher() override { InstallerLauncher::setInstance(nullptr); }

    QCoro::Task<void> start(QString file, QStringList arguments) override
    {
        started.append(file);
        startArguments.append(arguments);
        co_return;
    }
    void exitApplication() override { ++exits; }

    QStringList started;
    QList<QStringList> startArguments;
    int exits = 0;
};

} // namespace velantis::test
