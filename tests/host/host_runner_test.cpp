/*
 * Runs HostRunner against small test modules and checks when its HostWindow is shown, how a run
 * ends and with which code, and from where a module may be loaded. Most tests build a runner, call
 * start() or run(), then settle() so the modules' zero-time timers and deferred deletions finish
 * before the window, the exit code and the finished signal are read. ShowCounter counts Show
 * events to prove the window is shown at most once, and CapturedStderr swaps descriptor 2 for a
 * file so the runner's message can be compared. Tests that move the working directory put it back
 * before they leave.
 */
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "host/host_logic.h"
#include "host/host_runner.h"
#include "support/wait_bound.h"

namespace velantis::host {
namespace {

// Absolute path of a test module in VELANTIS_TEST_MODULE_DIR, with ".so" appended to name.
QString testModule(const char* name)
{
    return QDir(QStringLiteral(VELANTIS_TEST_MODULE_DIR)).absoluteFilePath(QString::fromLatin1(name) + ".so");
}

// Counts how often the watched widget is shown.
class ShowCounter final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Show events are counted and then passed on, so the window still handles them.
        if (event->type() == QEvent::Show)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// Lets the modules' zero-time timers and the deferred deletion of a closed window run.
void settle()
{
    // sendPostedEvents runs the deferred deletions directly after each turn, so a closed window is
    // really deleted and a QPointer to it reads null.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// started is what start() returns and shows the Show events seen after settling; exitCode is
// checked only when finished.
struct ModuleCase {
    const char* module;
    bool started;
    bool finished;
    int exitCode;
    int shows;
};

void PrintTo(const ModuleCase& c, std::ostream* os)
{
    *os << c.module;
}

class HostRunnerModuleTest : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(HostRunnerModuleTest, ShowsOnceAtTheFirstFrameAndFailsWithoutAHiddenWindow)
{
    const ModuleCase& c = GetParam();
    HostRunner runner(testModule(c.module));
    // Guarded, so the check after a failed start can see the window deleted.
    QPointer<HostWindow> window = runner.window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    ShowCounter shows;
    window->installEventFilter(&shows);
    QSignalSpy finished(&runner, &HostRunner::finished);

    const bool started = runner.start();
    settle();

    EXPECT_EQ(started, c.started);
    EXPECT_EQ(runner.isFinished(), c.finished);
    EXPECT_EQ(shows.count, c.shows);
    // A finished run emits finished exactly once, carrying the same code as exitCode().
    if (c.finished) {
        EXPECT_EQ(runner.exitCode(), c.exitCode);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), c.exitCode);
        // A failed start never leaves a window behind, hidden or not.
        EXPECT_TRUE(window.isNull());
    } else {
        EXPECT_EQ(finished.count(), 0);
        ASSERT_TRUE(window);
        // An unfinished run keeps its window, visible exactly when it was shown.
        EXPECT_EQ(window->isVisible(), c.shows > 0);
    }
}

// never_draws starts and is never shown, many_frames is shown once; the other four end with
// kExitStartFailure, and among them only start_failed has start() return true.
INSTANTIATE_TEST_SUITE_P(Modules, HostRunnerModuleTest,
                         ::testing::Values(ModuleCase{"never_draws", true, false, kExitNormal, 0},
                                           ModuleCase{"many_frames", true, false, kExitNormal, 1},
                                           // Fails after its entry point returned.
                                           ModuleCase{"start_failed", true, true, kExitStartFailure, 0},
                                           ModuleCase{"entry_fails", false, true, kExitStartFailure, 0},
                                           ModuleCase{"no_entry", false, true, kExitStartFailure, 0},
                                           ModuleCase{"missing_module", false, true, kExitStartFailure, 0}));

TEST(HostRunnerTest, FramesAfterTheFirstNeverShowTheWindowAgain)
{
    HostRunner runner(testModule("many_frames"));
    ShowCounter shows;
    runner.window()->installEventFilter(&shows);
    ASSERT_TRUE(runner.start());
    ASSERT_TRUE(runner.window()->isVisible());
    // Hidden by hand after the first frame; the later frames run during settle must not show it
    // again.
    runner.window()->hide();
    settle();
    EXPECT_FALSE(runner.window()->isVisible());
    EXPECT_EQ(shows.count, 1);
}

TEST(HostRunnerTest, RunReturnsTheExitCodeOfTheRunsEnd)
{
    struct Case {
        const char* module;
        bool closeWhenShown;
        int exitCode;
    };
    const Case cases[] = {
        {"many_frames", true, kExitNormal},
        {"start_failed", false, kExitStartFailure},
        {"missing_module", false, kExitStartFailure},
    };
    for (const Case& c : cases) {
        HostRunner runner(testModule(c.module));
        QPointer<HostWindow> window = runner.window();
        QTimer closer;
        // Polls every 10 ms and closes the window once it is visible, which ends the run of
        // many_frames; the failing modules end by themselves.
        QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
            if (c.closeWhenShown && window && window->isVisible())
                window->close();
        });
        closer.start(10);
        // Never hang the suite: a run still going after this ends with an unexpected code.
        QTimer::singleShot(30000, &closer, [] { QCoreApplication::exit(99); });
        EXPECT_EQ(runner.run(), c.exitCode) << c.module;
    }
}

TEST(HostRunnerTest, ClosingOrDestroyingTheWindowEndsTheRunNormally)
{
    // Both ending paths must finish the run with kExitNormal.
    for (const bool destroy : {false, true}) {
        HostRunner runner(testModule("many_frames"));
        ASSERT_TRUE(runner.start());
        settle();
        ASSERT_TRUE(runner.window() && runner.window()->isVisible());
        if (destroy)
            delete runner.window();
        else
            runner.window()->close();
        settle();
        EXPECT_TRUE(runner.isFinished()) << destroy;
        EXPECT_EQ(runner.exitCode(), kExitNormal) << destroy;
    }
}

TEST(HostRunnerTest, PlacesTheModulesContentInTheWindow)
{
    HostRunner runner(testModule("never_draws"));
    ASSERT_TRUE(runner.start());
    ASSERT_TRUE(runner.window()->content());
    // The content widget is a child of the window and fills it.
    EXPECT_EQ(runner.window()->content()->parentWidget(), runner.window());
    EXPECT_EQ(runner.window()->content()->size(), runner.window()->size());
}

TEST(HostRunnerTest, NeverLoadsAModuleFromTheWorkingDirectory)
{
    // A module reachable only through the working directory is refused.
    QTemporaryDir workingDir;
    ASSERT_TRUE(QDir(workingDir.path()).mkpath(QStringLiteral("data")));
    // A copy of a module that would start, reachable only as data/app.so from the working
    // directory.
    ASSERT_TRUE(QFile::copy(testModule("many_frames"), workingDir.filePath(QStringLiteral("data/app.so"))));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workingDir.path()));

    HostRunner runner(QStringLiteral("data/app.so"));
    const bool started = runner.start();
    settle();
    // The working directory is set back before the checks so a failure does not leave it changed
    // for later tests.
    QDir::setCurrent(previous);

    EXPECT_FALSE(started);
    EXPECT_EQ(runner.exitCode(), kExitStartFailure);
    // The default module path is absolute, so it never depends on the working directory.
    EXPECT_FALSE(QFileInfo(HostRunner::defaultModulePath()).isRelative());
}

// Standard error of this process, caught into a file for as long as it lives.
class CapturedStderr {
public:
    // stderr is flushed first so earlier buffered output reaches the real stream; the original
    // descriptor is kept in saved_, the file takes its place on descriptor 2, and the extra
    // descriptor to the file is closed.
    CapturedStderr()
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int file = ::open(file_.filePath(QStringLiteral("stderr")).toLocal8Bit().constData(),
                                O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~CapturedStderr() { restore(); }
    // Restores the original stream first, which flushes and ends the capture, so the file is
    // complete when read; later calls read the same file.
    QString text()
    {
        restore();
        QFile file(file_.filePath(QStringLiteral("stderr")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    // Runs at most once: saved_ is -1 after restoring, so the destructor after text() does
    // nothing.
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    // Declared before saved_, so it exists before the constructor body uses its path; it holds the
    // capture file until the object is destroyed.
    QTemporaryDir file_;
    int saved_ = -1;
};

// Without its own folder (no /proc, a program name that cannot be resolved) the host ends with 1 and
// says why; it never forms <working dir>/data/app.so, so a library planted there is never loaded.
TEST(HostRunnerTest, AnUnknownProgramFolderEndsWithOneAndLoadsNothing)
{
    QTemporaryDir workingDir;
    ASSERT_TRUE(QDir(workingDir.path()).mkpath(QStringLiteral("data")));
    ASSERT_TRUE(QFile::copy(testModule("marks_load"), workingDir.filePath(QStringLiteral("data/app.so"))));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workingDir.path()));

    // Empty, "." and the relative "bin" all count as an unknown folder.
    for (const QString& folder : {QString(), QStringLiteral("."), QStringLiteral("bin")}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(HostRunner::modulePathIn(folder), QString());
        // A new capture for each folder, so each message is checked on its own.
        CapturedStderr errors;
        const int code = HostRunner::runFrom(folder, {});
        settle();
        EXPECT_EQ(code, kExitStartFailure);
        EXPECT_EQ(errors.text(),
                  QStringLiteral("The folder of velantis could not be determined; nothing was loaded.\n"));
    }
    // The marker module leaves module-ran in the working directory when loaded; its absence shows
    // no folder led to a load.
    EXPECT_FALSE(QFile::exists(workingDir.filePath(QStringLiteral("module-ran"))));
    QDir::setCurrent(previous);

    // An absolute folder gets data/app.so appended.
    EXPECT_EQ(HostRunner::modulePathIn(QStringLiteral("/opt/velantis")),
              QStringLiteral("/opt/velantis/data/app.so"));
    // The marker module does mark a load: the check above would see one.
    QLibrary planted(testModule("marks_load"));
    ASSERT_TRUE(QDir::setCurrent(workingDir.path()));
    // Loading the marker by its absolute path, from the same working directory, does create the
    // file.
    EXPECT_TRUE(planted.load());
    EXPECT_TRUE(QFile::exists(workingDir.filePath(QStringLiteral("module-ran"))));
    QDir::setCurrent(previous);
}

// The program's folder comes from the link's text alone: an absolute target names it; a relative
// one, a missing link or a plain file name none.
TEST(HostRunnerTest, TheProgramFolderIsReadFromTheExecutableLinkOnly)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* name;
        const char* target; // null: no link made
        QString folder;
    } cases[] = {
        {"absolute", "/opt/velantis/velantis", QStringLiteral("/opt/velantis")},
        {"relative", "./velantis", QString()},
        {"missing", nullptr, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = dir.filePath(QString::fromLatin1(c.name));
        // The missing case makes no link, so the path does not exist.
        if (c.target) {
            ASSERT_EQ(::symlink(c.target, QFile::encodeName(link).constData()), 0);
        }
        EXPECT_EQ(HostRunner::programFolderFromLink(link), c.folder);
    }
    // A regular file is not a link and yields no folder.
    EXPECT_EQ(HostRunner::programFolderFromLink(plain), QString());
    // The real lookup matches the folder of the running test binary.
    EXPECT_EQ(HostRunner::programFolder(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}

TEST(HostWindowTest, OpensHiddenWithTheProductTitleAndGeometry)
{
    HostWindow window;
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velantis"));
    // The same geometry as the 96 DPI row of the scaling table.
    EXPECT_EQ(window.pos(), QPoint(10, 10));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    EXPECT_EQ(window.minimumSize(), QSize(900, 700));
}

TEST(HostWindowTest, ReportsTheFirstExposeOnce)
{
    HostWindow window;
    QSignalSpy exposed(&window, &HostWindow::firstExposed);
    window.show();
    // The signal may come during show() or after it; either is accepted within test::kWaitMs.
    EXPECT_TRUE(exposed.count() == 1 || exposed.wait(test::kWaitMs));
    // A second show after hiding must not emit it again.
    window.hide();
    window.show();
    settle();
    EXPECT_EQ(exposed.count(), 1);
}

} // namespace
} // namespace velantis::host
