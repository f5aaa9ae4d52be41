// The built program, run as a separate process the way a user starts it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace
