// The desktop's helper programs as the share and the Google sign-in use them: their exit status says
// whether the job was handed over, a helper still running when the wait ends counts as handed over,
// and the arguments reach the program as they are.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/desktop_helper.h"
#include "platform/desktop_url_launcher.h"
#include "support/run_task.h"
#include "support/scoped_env.h"
#include "support/started_task.h"
#include "support/virtual_clock.h"

namespace velantis::test {
namespace {

class DesktopHelperTest : public ::testing::Test {
protected:
    // An executable shell script `name` in the test's own folder.
    QString script(const QString& name, const QByteArray& body)
    {
        const QString path = bin.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir bin;
    VirtualClock clock;
    ScopedClock scopedClock{clock};
};

TEST_F(DesktopHelperTest, TheExitStatusTellsWhetherTheJobWasHandedOver)
{
    const struct {
        const char* name;
        QByteArray body;
        bool handedOver;
    } cases[] = {
        {"status 0", "exit 0\n", true},
        {"no program for the job (status 3)", "echo 'no method available' >&2\nexit 3\n", false},
        {"any other status", "exit 1\n", false},
        {"killed", "kill -9 $$\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runTask(DesktopHelper::run(script(QStringLiteral("helper"), c.body), {})), c.handedOver);
    }
    EXPECT_FALSE(runTask(DesktopHelper::run(bin.filePath(QStringLiteral("missing")), {})));
}

TEST_F(DesktopHelperTest, AHelperStillRunningWhenTheWaitEndsHasHandedTheJobOver)
{
    const QString helper = script(QStringLiteral("stays"), "sleep 30\n");
    StartedTask<bool> running(DesktopHelper::run(helper, {}, std::chrono::seconds(2)));
    QTest::qWait(100);
    EXPECT_FALSE(running.done()) << "nothing decided before the wait ends";
    clock.advance(std::chrono::seconds(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.done(); }, 5000));
    EXPECT_EQ(running.value(), std::optional<bool>(true));
}

TEST_F(DesktopHelperTest, ArgumentsReachTheProgramAsTheyAre)
{
    const QString seen = bin.filePath(QStringLiteral("seen.txt"));
    const QString helper = script(QStringLiteral("helper"), "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                                                                seen.toUtf8() + "'; done\n");
    const QStringList arguments{QStringLiteral("--body"), QStringLiteral("Video Velantis 🎬✨; rm -rf ~"),
                                QStringLiteral("/tmp/nhảy #1 100% hay.mp4")};
    ASSERT_TRUE(runTask(DesktopHelper::run(helper, arguments)));
    QFile file(seen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), arguments.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// The launcher the Google sign-in opens its page with, on a desktop whose opener finds no browser.
TEST_F(DesktopHelperTest, TheUrlLauncherReportsADesktopThatCannotOpenTheAddress)
{
    script(QStringLiteral("xdg-open"), "exit 3\n");
    const ScopedEnv path("PATH", bin.path().toLocal8Bit());
    DesktopUrlLauncher launcher;
    EXPECT_FALSE(runTask(launcher.openUrl(QUrl(QStringLiteral("https://example.org/auth?x=1")))));

    script(QStringLiteral("xdg-open"), "[ \"$1\" = 'https://example.org/auth?x=1' ]\n");
    EXPECT_TRUE(runTask(launcher.openUrl(QUrl(QStringLiteral("https://example.org/auth?x=1")))));
}

} // namespace
} // namespace velantis::test
