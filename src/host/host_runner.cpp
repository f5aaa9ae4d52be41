/*
 * Implements one run of the Linux host. runFrom turns the executable's folder into the module
 * path, or prints the unknown-folder message and returns kExitStartFailure. Otherwise it builds a
 * runner whose constructor makes the hidden window and routes the window's close and destruction
 * to finish. run calls start, which loads the module with QLibrary, fills context_ and calls the
 * entry point, and then keeps the event loop going until finish ends it. The static callbacks cast
 * hostData back to the runner. fail and finish share finished_, so the first end decides the exit
 * code.
 */
#include "host/host_runner.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace velantis::host {
namespace {

// Converts to UTF-8 and flushes at once, so the line is on standard error before the exit code is
// returned.
void printError(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

// The window has no parent: the runner alone deletes it, in the destructor or through deleteLater
// in finish.
HostRunner::HostRunner(QString modulePath, std::vector<std::string> arguments, QObject* parent)
    : QObject(parent), modulePath_(std::move(modulePath)), arguments_(std::move(arguments)),
      window_(new HostWindow)
{
    // Closing and destroying the window both end the run normally; finish ignores whichever of
    // them comes second.
    connect(window_, &HostWindow::closed, this, [this] { finish(kExitNormal); });
    connect(window_, &QObject::destroyed, this, [this] {
        // Only the QObject part is left by now; the pointer must not be followed any more.
        window_.clear();
        finish(kExitNormal);
    });
    connect(window_, &HostWindow::firstExposed, this, &HostRunner::reportFirstExpose);
}

HostRunner::~HostRunner()
{
    // The window holds the module's widgets; the module itself stays loaded.
    if (window_) {
        // Disconnected first, so the destroyed handler cannot call finish on a runner that is
        // itself being destroyed.
        window_->disconnect(this);
        delete window_.data();
    }
}

QString HostRunner::programFolder()
{
    return programFolderFromLink(QStringLiteral("/proc/self/exe"));
}

QString HostRunner::programFolderFromLink(const QString& link)
{
    const QByteArray linkPath = QFile::encodeName(link);
    // readlink does not add a terminator, so the byte count alone bounds the text.
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = ::readlink(linkPath.constData(), target.data(), target.size());
    // An error (−1) or an empty target is rejected. So is a result that fills the whole PATH_MAX +
    // 1 buffer, since that may be truncated.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return QString();
    const QString path = QFile::decodeName(QByteArray(target.data(), static_cast<qsizetype>(length)));
    if (!QDir::isAbsolutePath(path))
        return QString();
    // Drops the file name, so "/opt/velantis/velantis" gives "/opt/velantis".
    return QFileInfo(path).absolutePath();
}

QString HostRunner::defaultModulePath()
{
    return modulePathIn(programFolder());
}

QString HostRunner::modulePathIn(const QString& programFolder)
{
    if (programFolder.isEmpty() || QDir::isRelativePath(programFolder))
        return QString();
    const std::string relative = makeEngineProject('/').applicationLibraryPath;
    // cleanPath removes "." and ".." parts, so "/opt/velantis" gives "/opt/velantis/data/app.so".
    return QDir::cleanPath(QDir(programFolder).absoluteFilePath(QString::fromStdString(relative)));
}

int HostRunner::runFrom(const QString& programFolder, std::vector<std::string> arguments)
{
    const QString modulePath = modulePathIn(programFolder);
    if (modulePath.isEmpty()) {
        printError(QString::fromStdString(programFolderUnknownMessage("velantis")));
        return kExitStartFailure;
    }
    // The runner lives on this stack frame; its destructor deletes a window that is still alive
    // after the loop.
    HostRunner runner(modulePath, std::move(arguments));
    return runner.run();
}

bool HostRunner::start()
{
    if (finished_)
        return false;
    if (started_)
        return true;
    // Set before any check, so a failed start is not retried and a second call after success does
    // not load the module again.
    started_ = true;

    // A relative path would be resolved against the working directory, which may hold anything.
    if (!QFileInfo(modulePath_).isAbsolute()) {
        fail(QStringLiteral("Failed to load the application module: the path %1 is not absolute.")
                 .arg(modulePath_));
        return false;
    }
    // Checked ahead of load() so a missing file gets its own plain message.
    if (!QFileInfo(modulePath_).isFile()) {
        fail(QStringLiteral("Failed to load the application module: %1 does not exist.").arg(modulePath_));
        return false;
    }
    module_.setFileName(modulePath_);
    if (!module_.load()) {
        fail(QStringLiteral("Failed to load the application module: %1").arg(module_.errorString()));
        return false;
    }
    auto entry = reinterpret_cast<VelantisModuleEntry>(module_.resolve(VELANTIS_MODULE_ENTRY_NAME));
    if (!entry) {
        fail(QStringLiteral("Failed to load the application module: %1 has no entry point %2.")
                 .arg(modulePath_, QLatin1String(VELANTIS_MODULE_ENTRY_NAME)));
        return false;
    }

    // The pointers refer into arguments_, which lives and stays unchanged as long as the runner,
    // so the module may keep them.
    argumentPointers_.clear();
    for (const std::string& argument : arguments_)
        argumentPointers_.push_back(argument.c_str());
    context_.abiVersion = VELANTIS_MODULE_ABI_VERSION;
    context_.window = static_cast<QWidget*>(window_.data());
    // context_ is a member, so it outlives the entry call. hostData is what the static callbacks
    // cast back to this runner.
    context_.hostData = this;
    context_.attachContent = &HostRunner::attachContentCallback;
    context_.firstFrameDrawn = &HostRunner::firstFrameCallback;
    context_.startFailed = &HostRunner::startFailedCallback;
    context_.argumentCount = static_cast<int>(argumentPointers_.size());
    context_.arguments = argumentPointers_.empty() ? nullptr : argumentPointers_.data();

    const int result = entry(&context_);
    // The module may already have called startFailed inside entry; then finished_ is set and no
    // second message is printed. A result of 3 otherwise prints "(code 3)" and exits with 1.
    if (result != 0 && !finished_)
        fail(QStringLiteral("The application module failed to start (code %1).").arg(result));
    return !finished_;
}

int HostRunner::run()
{
    // Only the main window's end ends the run; a module dialog closing while the window is still
    // hidden must not.
    const bool quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    int code = exitCode_;
    if (start()) {
        // running_ tells finish to stop the loop; a finish during start comes before exec, and
        // start then returns false.
        running_ = true;
        const int loopCode = QCoreApplication::exec();
        running_ = false;
        // A loop ended by something other than finish keeps the loop's own code.
        code = finished_ ? exitCode_ : loopCode;
    } else {
        code = exitCode_;
    }
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    return code;
}

void HostRunner::fail(const QString& message)
{
    if (finished_)
        return;
    printError(message);
    finish(kExitStartFailure);
}

void HostRunner::finish(int exitCode)
{
    if (finished_)
        return;
    // Set before the window is touched, so anything those calls trigger finds the run already
    // ended.
    finished_ = true;
    exitCode_ = exitCode;
    if (window_) {
        // Never a hidden window that outlives its run. Deleted later: the module may be reporting
        // from inside one of the window's own children.
        window_->disconnect(this);
        window_->hide();
        window_->deleteLater();
    }
    emit finished(exitCode);
    if (running_)
        QCoreApplication::exit(exitCode);
}

void HostRunner::showOnFirstFrame()
{
    // The latch is consumed only while the run is live and the window exists, so a report after
    // the end does not use it up.
    if (finished_ || !window_ || !showLatch_.trigger())
        return;
    window_->show();
}

void HostRunner::reportFirstExpose()
{
    // Only when the environment variable is set, with any value, is the time printed.
    if (!qEnvironmentVariableIsSet("VELANTIS_REPORT_FIRST_FRAME"))
        return;
    std::fprintf(stderr, "first-frame-ms-since-epoch=%lld\n",
                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stderr);
}

void HostRunner::attachContentCallback(void* hostData, void* widget)
{
    auto* runner = static_cast<HostRunner*>(hostData);
    // Ignored after the run has ended; otherwise the window takes ownership of the widget.
    if (!runner->finished_ && runner->window_)
        runner->window_->setContent(static_cast<QWidget*>(widget));
}

void HostRunner::firstFrameCallback(void* hostData)
{
    static_cast<HostRunner*>(hostData)->showOnFirstFrame();
}

void HostRunner::startFailedCallback(void* hostData, const char* utf8Message)
{
    // A null or empty message gets the generic text.
    const QString message = utf8Message && *utf8Message
                                ? QString::fromUtf8(utf8Message)
                                : QStringLiteral("The application module failed to start.");
    static_cast<HostRunner*>(hostData)->fail(message);
}

} // namespace velantis::host
