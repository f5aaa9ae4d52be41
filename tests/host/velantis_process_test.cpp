// The built program, run as a separate process the way a user starts it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/wait_bound.h"
#include "velantis/build_settings.h"

namespace {

QString builtProgram()
{
    return QDir(QStringLiteral(VELANTIS_BIN_DIR)).absoluteFilePath(QStringLiteral("velantis"));
}

QProcessEnvironment programEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The documents folder follows HOME unless an XDG setting points elsewhere.
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    return env;
}

// A log line: the clock time in brackets, then the message.
bool matches(const QString& messagePattern, const QString& line)
{
    return QRegularExpression(QStringLiteral("\\A\\[\\d\\d:\\d\\d:\\d\\d\\] ") + messagePattern +
                              QStringLiteral("\\z"))
        .match(line)
        .hasMatch();
}

TEST(VelantisProcessTest, WithoutItsModuleEndsWithOneAndSaysWhy)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("velantis"));
    ASSERT_TRUE(QFile::copy(builtProgram(), copy));

    QProcess process;
    process.setProcessEnvironment(programEnvironment(dir.path()));
    process.setWorkingDirectory(dir.path());
    process.start(copy, {});
    ASSERT_TRUE(process.waitForFinished(velantis::test::kWaitMs));

    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Failed to load the application module")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QDir(dir.path()).absoluteFilePath(QStringLiteral("data/app.so"))))
        << errors.toStdString();
}

TEST(VelantisProcessTest, StartedFromAnotherFolderShowsItsWindowAfterTheFreshLog)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString documents = QDir(home).filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString logPath = QDir(documents).filePath(QStringLiteral("velantis_log.txt"));
    {
        QFile old(logPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a line of the previous run\n");
    }

    QProcessEnvironment env = programEnvironment(home);
    env.insert(QStringLiteral("VELANTIS_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    // The working directory holds no module: the program must find its own beside itself.
    process.setWorkingDirectory(dir.path());
    process.start(builtProgram(), {QStringLiteral("--an-argument-it-ignores")});
    ASSERT_TRUE(process.waitForStarted(30000));

    static const QRegularExpression firstFrame(QStringLiteral("^first-frame-ms-since-epoch=(\\d+)$"),
                                               QRegularExpression::MultilineOption);
    QString errors;
    while (!firstFrame.match(errors).hasMatch() && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        errors += QString::fromUtf8(process.readAllStandardError());
    }
    const bool running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(30000);
    errors += QString::fromUtf8(process.readAllStandardError());

    ASSERT_TRUE(running) << errors.toStdString();
    EXPECT_EQ(errors.count(firstFrame), 1);

    const QString apiKey = QString::fromUtf8(velantis::build::kFirebaseApiKey);
    if (!apiKey.isEmpty()) {
        EXPECT_FALSE(errors.contains(apiKey));
    }

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(content.contains(QStringLiteral("previous run")));
    if (!apiKey.isEmpty()) {
        EXPECT_FALSE(content.contains(apiKey));
    }
    const QStringList lines = content.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(matches(QStringLiteral("LogService initialized: .*velantis_log\\.txt"), lines[0]))
        << lines[0].toStdString();
    EXPECT_TRUE(matches(QStringLiteral("ENV loaded: \\d+ keys"), lines[1])) << lines[1].toStdString();
}

// Whether this machine gives a process a mount namespace of its own whose /proc is an empty folder;
// when not, `why` says what failed.
bool canHideProc(QString* why)
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                {QStringLiteral("--map-root-user"), QStringLiteral("--mount"), QStringLiteral("sh"),
                 QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs tmpfs /proc && test ! -e /proc/self/exe")});
    if (!probe.waitForFinished(velantis::test::kWaitMs) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        *why = QStringLiteral("no mount namespace with an empty /proc here (unshare: %1)")
                   .arg(QString::fromUtf8(probe.readAllStandardError()).trimmed() + probe.errorString());
        return false;
    }
    return true;
}

// Without /proc the program cannot tell its own folder; Qt would take it from argv[0], which for
// "./velantis" names the working directory. Started that way from a folder that holds a file named
// velantis and a planted data/app.so, it ends with 1 and says why, and the planted library never runs.
TEST(VelantisProcessTest, WithoutProcEndsWithOneAndRunsNoLibraryOfTheWorkingFolder)
{
    QString why;
    if (!canHideProc(&why))
        GTEST_SKIP() << why.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data")));
    const QString planted =
        QDir(QStringLiteral(VELANTIS_TEST_MODULE_DIR)).absoluteFilePath(QStringLiteral("marks_load.so"));
    ASSERT_TRUE(QFile::copy(planted, dir.filePath(QStringLiteral("data/app.so"))));
    // Qt resolves argv[0] only to a file that exists.
    ASSERT_TRUE(QFile::copy(builtProgram(), dir.filePath(QStringLiteral("velantis"))));

    QProcess process;
    process.setProcessEnvironment(programEnvironment(dir.path()));
    process.setWorkingDirectory(dir.path());
    // bash's exec -a hands the built program "./velantis" as its argv[0].
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("--map-root-user"), QStringLiteral("--mount"), QStringLiteral("bash"),
                   QStringLiteral("-c"),
                   QStringLiteral("mount -t tmpfs tmpfs /proc && exec -a ./velantis \"$0\""),
                   builtProgram()});
    const bool ended = process.waitForFinished(velantis::test::kWaitMs);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("module-ran"))));
    ASSERT_TRUE(ended);

    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << errors.toStdString();
    const QString message =
        QStringLiteral("The folder of velantis could not be determined; nothing was loaded.");
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' runtime reads /proc as well, and says so in lines of its own.
    EXPECT_TRUE(errors.split(QLatin1Char('\n')).contains(message)) << errors.toStdString();
#else
    EXPECT_EQ(errors, message + QLatin1Char('\n'));
#endif
}

// A copy of the program in a folder of its own whose module is the test module that shows the video
// history, over a library of `videos` copies of the sandbox's clip in its documents folder.
class ProgramWithHistory {
public:
    explicit ProgramWithHistory(int videos)
    {
        QDir root(dir_.path());
        root.mkpath(QStringLiteral("data"));
        QFile::copy(builtProgram(), program());
        QFile::copy(QDir(QStringLiteral(VELANTIS_TEST_MODULE_DIR))
                        .absoluteFilePath(QStringLiteral("plays_history.so")),
                    root.filePath(QStringLiteral("data/app.so")));
        const QString library = root.filePath(QStringLiteral("home/Documents/velantis_videos"));
        root.mkpath(library);
        for (int i = 0; i < videos; ++i)
            QFile::copy(
                QStringLiteral(VELANTIS_SOURCE_DIR "/data/sandbox/generated_video.mp4"),
                QDir(library).filePath(QStringLiteral("17000000%1_0.mp4").arg(i, 5, 10, QLatin1Char('0'))));
    }

    QString program() const { return QDir(dir_.path()).filePath(QStringLiteral("velantis")); }
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // The program's run with `arguments`: what it wrote to standard error, and how and how long after
    // its close it ended.
    struct Run {
        bool closed = false;
        bool ended = false;
        QProcess::ExitStatus status = QProcess::CrashExit;
        int exitCode = -1;
        qint64 endedAfterCloseMs = -1;
        QString errors;
    };
    Run run(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment env = programEnvironment(path(QStringLiteral("home")));
        env.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("gstreamer"));
        // The leak checker's scan at the exit of a sanitized build takes seconds on a busy machine: it is
        // not the program's end that is measured here.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir_.path());
        process.start(program(), arguments);
        Run run;
        QElapsedTimer started;
        started.start();
        while (!run.errors.contains(QStringLiteral("closing\n")) && process.state() != QProcess::NotRunning &&
               started.elapsed() < velantis::test::kWaitMs) {
            process.waitForReadyRead(100);
            run.errors += QString::fromUtf8(process.readAllStandardError());
        }
        run.closed = run.errors.contains(QStringLiteral("closing\n"));
        QElapsedTimer sinceClose;
        sinceClose.start();
        // The loop's last wait may have seen the end already, and waitForFinished says false for a
        // process that has ended.
        run.ended = process.state() == QProcess::NotRunning || process.waitForFinished(kEndBoundMs);
        run.endedAfterCloseMs = sinceClose.elapsed();
        if (!run.ended) {
            process.kill();
            process.waitForFinished(velantis::test::kWaitMs);
        }
        run.errors += QString::fromUtf8(process.readAllStandardError());
        run.status = process.exitStatus();
        run.exitCode = process.exitCode();
        return run;
    }

    // A bound a closed program that ends never nears: one that reaches it has hung.
    static constexpr int kEndBoundMs = 5000;

private:
    QTemporaryDir dir_;
};

// Closed as the exit dialog closes it while its video history's cards start and play, the program ends:
// twenty runs, each a process of its own closed a little later after its first card made its player.
TEST(VelantisProcessTest, ClosedWhileItsVideosStartAndPlayItEndsEveryTime)
{
    const ProgramWithHistory program(24);
    for (int i = 0; i < 20; ++i) {
        const int closeAfterMs = i * 75;
        SCOPED_TRACE(closeAfterMs);
        const ProgramWithHistory::Run run =
            program.run({QStringLiteral("--close-after-ms=%1").arg(closeAfterMs)});
        ASSERT_TRUE(run.closed) << run.errors.toStdString();
        ASSERT_TRUE(run.ended) << "still running " << run.endedAfterCloseMs << " ms after its close\n"
                               << run.errors.toStdString();
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }
}

// A player whose source never opens (a pipe nobody writes to) holds the media thread for good: the
// program, closed, still ends, with its exit code, and says it left that thread.
TEST(VelantisProcessTest, ClosedWhileAPlayerHoldsTheMediaThreadItStillEnds)
{
    const ProgramWithHistory program(4);
    const QString pipe = program.path(QStringLiteral("never_written"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const ProgramWithHistory::Run run =
        program.run({QStringLiteral("--close-after-ms=200"), QStringLiteral("--hold-media-thread=") + pipe});
    ASSERT_TRUE(run.closed) << run.errors.toStdString();
    ASSERT_TRUE(run.ended) << "still running " << run.endedAfterCloseMs << " ms after its close\n"
                           << run.errors.toStdString();
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("the media thread did not stop")))
        << run.errors.toStdString();
}

} // namespace
