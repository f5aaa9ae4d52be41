/*
 * Runs the built velantis-sandbox executable as a child process. startSandbox waits for its single
 * ready line and turns it into an http origin; stop sends a termination signal and requires a
 * normal exit with code zero. The tests check three things: a second run on the same --state file
 * can sign in the account made in the first; starting without arguments fails with nothing on
 * standard output; and an unparseable state file is moved aside and replaced with a new state.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sandbox_http.h"

namespace velantis::sandbox {
namespace {

// VELANTIS_BIN_DIR comes from the build, so the test runs the executable built alongside it.
const QString kProgram = QStringLiteral(VELANTIS_BIN_DIR "/velantis-sandbox");

// Starts the executable and reads its one ready line; the origin is empty when it did not come.
QString startSandbox(QProcess& process, const QStringList& arguments)
{
    process.start(kProgram, arguments);
    if (!process.waitForStarted(30'000))
        return {};
    // A read can deliver part of a line, so the loop waits until a whole line is buffered. Each
    // wait is bounded at 30 s.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(30'000))
            return {};
    }
    const QString line = QString::fromUtf8(process.readLine());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\Alistening on (127\\.0\\.0\\.1:\\d+)\n\\z")).match(line);
    return match.hasMatch() ? QStringLiteral("http://") + match.captured(1) : QString();
}

void stop(QProcess& process)
{
    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(30'000));
    // A normal exit shows that the process handled the signal and shut down by itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

TEST(SandboxCommandLine, PrintsItsAddressAndKeepsStateAcrossRuns)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("state.json");

    QProcess first;
    // Port 0 lets the system pick a free port, read back by startSandbox.
    const QString origin = startSandbox(first, {"--port", "0", "--state", state});
    ASSERT_FALSE(origin.isEmpty()) << first.readAllStandardError().toStdString();
    test::SandboxHttp http(origin);
    const test::Session session = http.signUp("cli@example.org", "secret1");
    ASSERT_FALSE(session.uid.isEmpty());
    stop(first);
    EXPECT_TRUE(first.readAllStandardOutput().isEmpty()); // the ready line is the only output
    ASSERT_TRUE(QFile::exists(state));

    QProcess second;
    const QString again = startSandbox(second, {"--port", "0", "--state", state});
    ASSERT_FALSE(again.isEmpty());
    test::SandboxHttp restored(again);
    // The same uid after a restart proves that the account was restored from the state file.
    EXPECT_EQ(restored.signIn("cli@example.org", "secret1").uid, session.uid);
    // This run needs no clean stop, so it is killed.
    second.kill();
    second.waitForFinished(30'000);
}

TEST(SandboxCommandLine, MovesAnUnreadableStateFileAsideAndRefusesAMissingPort)
{
    QTemporaryDir dir;
    const QString state = dir.filePath("state.json");
    QFile file(state);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not json");
    file.close();

    QProcess process;
    // No --port is given, so the program must refuse to start.
    process.start(kProgram, {});
    ASSERT_TRUE(process.waitForFinished(30'000));
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());

    QProcess started;
    const QString origin = startSandbox(started, {"--port", "0", "--state", state});
    ASSERT_FALSE(origin.isEmpty()) << started.readAllStandardError().toStdString();
    // The unreadable file is renamed to a "state.json.broken-" name, and exactly one such file
    // exists.
    const QStringList aside = QDir(dir.path()).entryList({"state.json.broken-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile unchanged(dir.filePath(aside.first()));
    ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
    EXPECT_EQ(unchanged.readAll(), "not json");
    // A new state: the operator's documents are there.
    EXPECT_EQ(test::SandboxHttp(origin).documents("GET", "/config/credit_costs", "owner").status, 200);
    stop(started);
    // The name of the aside file is reported on standard error.
    EXPECT_TRUE(QString::fromUtf8(started.readAllStandardError()).contains(aside.first()));
    // A new state file is written at the original path.
    EXPECT_TRUE(QFile::exists(state));
}

} // namespace
} // namespace velantis::sandbox
