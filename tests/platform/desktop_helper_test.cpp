// The desktop's helper programs as the share and the Google sign-in use them: their exit status says
// whether the job was handed over, a helper still running when the wait ends counts as handed over
// until it fails, the wait wakes the program once, and the arguments reach the program as they are.
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "platform/desktop_helper.h"
#include "platform/desktop_url_launcher.h"
#include "support/helper_processes.h"
#include "support/run_task.h"
#include "support/scoped_env.h"
#include "support/started_task.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"

namespace velantis::test {
namespace {

// Forwards to a VirtualClock and counts the calls its timers make: the times the program is woken.
class WakeCountingClock final : public Clock {
public:
    explicit WakeCountingClock(VirtualClock& base) : base_(base) {}
    QDateTime now() const override { return base_.now(); }
    QCoro::Task<void> delay(std::chrono::milliseconds duration) override { return base_.delay(duration); }
    std::unique_ptr<ClockTimer> every(std::chrono::milliseconds interval, QObject* context,
                                      std::function<void()> tick) override
    {
        return base_.every(interval, context, counted(std::move(tick)));
    }
    std::unique_ptr<ClockTimer> after(std::chrono::milliseconds delay, QObject* context,
                                      std::function<void()> fire) override
    {
        return base_.after(delay, context, counted(std::move(fire)));
    }
    int wakes() const { return *wakes_; }

private:
    std::function<void()> counted(std::function<void()> call)
    {
        return [wakes = wakes_, call = std::move(call)] {
            ++*wakes;
            call();
        };
    }

    VirtualClock& base_;
    std::shared_ptr<int> wakes_ = std::make_shared<int>(0);
};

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

// A desktop without a browser or mail program: xdg-open tries each browser it knows in turn, and says
// that none started only seconds later, often after the wait.
TEST_F(DesktopHelperTest, AHelperStillRunningWhenTheWaitEndsHasHandedTheJobOverUntilItFails)
{
    // It ends with the status written into `status`, once `end` exists.
    const QString flag = bin.filePath(QStringLiteral("end"));
    const QString status = bin.filePath(QStringLiteral("status"));
    const QString helper = script(QStringLiteral("slow"), "while [ ! -e '" + flag.toUtf8() +
                                                              "' ]; do sleep 0.02; done\nexit \"$(cat '" +
                                                              status.toUtf8() + "')\"\n");
    const auto end = [&](const char* code) {
        for (const QString& path : {status, flag}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(path == status ? code : "");
        }
    };
    const struct {
        const char* name;
        const char* status;
        int failedLater;
    } cases[] = {{"it ends well", "0", 0}, {"it fails (xdg-open: no browser, status 4)", "4", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(flag);
        auto failedLater = std::make_shared<int>(0);
        StartedTask<bool> running(
            DesktopHelper::run(helper, {}, std::chrono::seconds(2), [failedLater] { ++*failedLater; }));
        QPointer<QProcess> process;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (process = runningHelper(helper)) != nullptr; }, kWaitMs));
        deliverPostedEvents();
        EXPECT_FALSE(running.done()) << "nothing decided before the wait ends";
        clock.advance(std::chrono::seconds(2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return running.done(); }, kWaitMs));
        EXPECT_EQ(running.value(), std::optional<bool>(true));
        end(c.status);
        // Its end is seen either way (the process is let go of once it is handled); a good one calls
        // nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return process.isNull(); }, kWaitMs));
        EXPECT_EQ(*failedLater, c.failedLater);
    }

    // Without a bound, the helper's end alone decides, however late it comes.
    QFile::remove(flag);
    StartedTask<bool> unbounded(DesktopHelper::run(helper, {}, std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return runningHelper(helper) != nullptr; }, kWaitMs));
    clock.advance(std::chrono::minutes(1));
    deliverPostedEvents();
    EXPECT_FALSE(unbounded.done());
    end("3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return unbounded.done(); }, kWaitMs));
    EXPECT_EQ(unbounded.value(), std::optional<bool>(false));
}

// A mail program kept in front for a long while: its helper runs on long after the wait, which wakes
// the program once, when it ends.
TEST_F(DesktopHelperTest, TheWaitWakesTheProgramOnceHoweverLongTheHelperRuns)
{
    WakeCountingClock counting(clock);
    const ScopedClock scoped(counting);
    const QString flag = bin.filePath(QStringLiteral("end"));
    const QString helper =
        script(QStringLiteral("mail"), "while [ ! -e '" + flag.toUtf8() + "' ]; do sleep 0.02; done\n");
    StartedTask<bool> running(DesktopHelper::run(helper, {}));
    QPointer<QProcess> process;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (process = runningHelper(helper)) != nullptr; }, kWaitMs));

    clock.advance(DesktopHelper::kWait - std::chrono::milliseconds(1));
    deliverPostedEvents();
    EXPECT_EQ(counting.wakes(), 0);
    EXPECT_FALSE(running.done());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.done(); }, kWaitMs));
    EXPECT_EQ(running.value(), std::optional<bool>(true));
    EXPECT_EQ(counting.wakes(), 1);

    clock.advance(std::chrono::minutes(10));
    EXPECT_EQ(counting.wakes(), 1) << "nothing wakes the program while the helper runs on";
    EXPECT_EQ(clock.activeTimerCount(), 0);
    ASSERT_FALSE(process.isNull()) << "the helper still runs";

    QFile end(flag);
    ASSERT_TRUE(end.open(QIODevice::WriteOnly));
    end.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.isNull(); }, kWaitMs));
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
    EXPECT_FALSE(runTask(launcher.openUrl(QUrl(QStringLiteral("https://example.org/auth?x=1")), {})));

    script(QStringLiteral("xdg-open"), "[ \"$1\" = 'https://example.org/auth?x=1' ]\n");
    EXPECT_TRUE(runTask(launcher.openUrl(QUrl(QStringLiteral("https://example.org/auth?x=1")), {})));
}

} // namespace
} // namespace velantis::test
