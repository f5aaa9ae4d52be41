#pragma once

#include <QCoroTask>
#include <QString>

namespace velantis {

// Hands one local file, with a text, to the system's share facility. What the user then does with it
// is not reported. A failure (nothing on this machine can take the file) throws AppException. The
// product uses DesktopFileShare; tests install a recording fake. UI thread only.
class FileShare {
public:
    // How the file was passed on.
    enum class Outcome {
        Handed,       // to the share facility
        FolderOpened, // nothing took the file; its folder was opened for the user to pass it on
    };

    virtual ~FileShare() = default;

    virtual QCoro::Task<Outcome> shareFile(QString path, QString text) = 0;

    // The process-wide share facility. setInstance(nullptr) restores the desktop's; the caller keeps
    // ownership of what it installs.
    static FileShare& instance();
    static void setInstance(FileShare* share);
};

} // namespace velantis
