#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QString>

#include <string>
#include <vector>

#include "host/host_logic.h"
#include "host/host_window.h"
#include "host/module_abi.h"

namespace velantis::host {

// One run of the program: creates the hidden main window, loads the application module from an
// absolute path, calls its entry point and shows the window exactly once when the module reports
// its first frame. The run ends with kExitNormal when the window is closed or destroyed, and with
// kExitStartFailure (after a message on standard error, the window closed) when the module cannot
// be loaded, its entry point fails or it reports a start-up failure. The first end wins; later
// reports are ignored. The module stays loaded for the life of the process, since its objects may
// outlive the run. UI thread only.
class HostRunner final : public QObject {
    Q_OBJECT

public:
    // `modulePath` must be absolute; `arguments` are handed to the module as they are.
    explicit HostRunner(QString modulePath, std::vector<std::string> arguments = {},
                        QObject* parent = nullptr);
    ~HostRunner() override;

    // The folder of the running executable, read from /proc/self/exe alone: never derived from argv[0],
    // which for "./velantis" or a PATH lookup through "." names the working directory. Empty when
    // /proc cannot be read. Needs no application object.
    static QString programFolder();
    // The folder of the file that the symbolic link `link` names; empty when the link cannot be read
    // or does not name an absolute path.
    static QString programFolderFromLink(const QString& link);
    // <programFolder()>/data/app.so, independent of the working directory; empty when that is unknown.
    static QString defaultModulePath();
    // <programFolder>/data/app.so; empty when the folder is empty or relative (no /proc, a program
    // name that cannot be resolved), since a path formed from it would name the working directory.
    static QString modulePathIn(const QString& programFolder);
    // The program's run from the folder of its executable: when that folder is unknown (empty or
    // relative), the message of programFolderUnknownMessage on standard error and kExitStartFailure,
    // before any path is formed or any window made; otherwise run() of the module beside it.
    static int runFrom(const QString& programFolder, std::vector<std::string> arguments);

    // Loads the module and calls its entry point. False when the run has already ended.
    bool start();
    // start(), then the event loop until the run ends; returns the exit code.
    int run();

    bool isFinished() const { return finished_; }
    int exitCode() const { return exitCode_; }
    // The window while it lives; null once a failed run has closed it.
    HostWindow* window() const { return window_; }

signals:
    void finished(int exitCode);

private:
    void fail(const QString& message);
    void finish(int exitCode);
    void showOnFirstFrame();
    void reportFirstExpose();

    static void attachContentCallback(void* hostData, void* widget);
    static void firstFrameCallback(void* hostData);
    static void startFailedCallback(void* hostData, const char* utf8Message);

    QString modulePath_;
    std::vector<std::string> arguments_;
    std::vector<const char*> argumentPointers_;
    QPointer<HostWindow> window_;
    QLibrary module_;
    VelantisHostContext context_{};
    ShowOnceLatch showLatch_;
    bool started_ = false;
    bool finished_ = false;
    bool running_ = false;
    int exitCode_ = kExitNormal;
};

} // namespace velantis::host
