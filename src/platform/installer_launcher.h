#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace velantis {

// Starts a verified update installer and ends the program. start() runs the file with the given
// arguments (the update dialog gives the one "/SILENT") and completes once it has started; it throws
// AppException (a message for the user) when it cannot. exitApplication() ends the program with exit code 0
// and asks nothing. The product's layer starts the file only on Windows; elsewhere start() refuses with a
// message naming the folder that holds the verified file. Tests install a recording fake with setInstance().
// UI thread only.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    virtual QCoro::Task<void> start(QString file, QStringList arguments) = 0;
    virtual void exitApplication() = 0;

    static InstallerLauncher& instance();
    // Not owned; nullptr puts the product's layer back.
    static void setInstance(InstallerLauncher* launcher);
};

} // namespace velantis
