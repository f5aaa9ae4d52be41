#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <variant>

namespace velantis {

// Hands one local file, with a text, to the system's share facility. What the user then does with it
// is not reported. A failure (nothing on this machine can take the file) throws AppException. The
// facility may be counted as having taken the file before it is known whether it did; where it then
// turns out otherwise, `later` is told what became of the share instead. The product uses
// DesktopFileShare; tests install a recording fake. UI thread only.
class FileShare {
public:
    // How the file was passed on.
    enum class Outcome {
        Handed,       // to the share facility
        FolderOpened, // nothing took the file; its folder was opened for the user to pass it on
    };

    // A share's outcome after shareFile() has completed: how the file was passed on after all, or the
    // failure (the AppException shareFile() would have thrown). Each call replaces the one before: a
    // folder opened after all may be followed by the failure of its opener. Called on the UI thread,
    // possibly long after the caller has gone: it checks that it still lives.
    using LaterOutcome = std::variant<Outcome, std::exception_ptr>;
    using Later = std::function<void(LaterOutcome)>;

    virtual ~FileShare() = default;

    virtual QCoro::Task<Outcome> shareFile(QString path, QString text, Later later) = 0;

    // The process-wide share facility. setInstance(nullptr) restores the desktop's; the caller keeps
    // ownership of what it installs.
    static FileShare& instance();
    static void setInstance(FileShare* share);
};

} // namespace velantis
