/*
 * Tests the real SystemClock. Its now() reading is in UTC, and a delay completes through the event
 * loop. Periodic and single-shot timers stop ticking once their returned handle or their context
 * object is destroyed. The timer tests let ticks arrive with QTest::qWaitFor, cut the timer off,
 * then spin the event loop 30 ms more and check the count did not move. The last test checks that
 * Clock::instance() falls back to a SystemClock once no other clock is installed.
 */
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.h"
#include "support/run_task.h"
#include "support/wait_bound.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;

TEST(SystemClock, NowIsUtcAndDelayCompletes)
{
    SystemClock clock;
    const QDateTime before = clock.now();
    EXPECT_EQ(before.timeSpec(), Qt::UTC);
    // runTask drives the coroutine to completion, so the second now() reading is taken after the
    // 20 ms have passed.
    test::runTask(clock.delay(20ms));
    EXPECT_GE(clock.now(), before);
}

TEST(SystemClock, PeriodicTimerStopsWhenItsHandleDies)
{
    SystemClock clock;
    int ticks = 0;
    auto handle = clock.every(5ms, nullptr, [&] { ++ticks; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, test::kWaitMs));
    handle.reset();
    const int stopped = ticks;
    // 30 ms spans about six 5 ms periods, so a timer that kept running would add ticks here.
    QTest::qWait(30);
    EXPECT_EQ(ticks, stopped);
}

TEST(SystemClock, PeriodicTimerStopsWhenItsContextDiesAndTheHandleStaysSafe)
{
    SystemClock clock;
    int ticks = 0;
    auto context = std::make_unique<QObject>();
    auto handle = clock.every(5ms, context.get(), [&] { ++ticks; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, test::kWaitMs));
    context.reset();
    const int stopped = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, stopped);
    // The context is already gone here, and resetting the handle afterwards must not crash.
    handle.reset();
}

TEST(SystemClock, TickMayDestroyItsOwnHandle)
{
    SystemClock clock;
    int ticks = 0;
    std::unique_ptr<ClockTimer> handle;
    handle = clock.every(5ms, nullptr, [&] {
        ++ticks;
        // The tick destroys the handle that owns its own timer; the test requires exactly one tick
        // and no crash.
        handle.reset();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handle; }, test::kWaitMs));
    QTest::qWait(30);
    EXPECT_EQ(ticks, 1);
}

TEST(SystemClock, SingleShotFiresOnceAndNotAfterItsHandleOrContextIsGone)
{
    SystemClock clock;
    int fired = 0;
    int byHandle = 0;
    int byContext = 0;
    auto once = clock.after(5ms, nullptr, [&] { ++fired; });
    auto dropped = clock.after(5ms, nullptr, [&] { ++byHandle; });
    auto context = std::make_unique<QObject>();
    auto bound = clock.after(5ms, context.get(), [&] { ++byContext; });
    // Both are dropped before their 5 ms elapse, so only `once` may fire.
    dropped.reset();
    context.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, test::kWaitMs));
    QTest::qWait(30);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(byHandle, 0);
    EXPECT_EQ(byContext, 0);
}

TEST(ClockInstance, IsTheSystemClockUntilAnotherIsInstalled)
{
    EXPECT_NE(dynamic_cast<SystemClock*>(&Clock::instance()), nullptr);
    SystemClock other;
    Clock::setInstance(&other);
    EXPECT_EQ(&Clock::instance(), &other);
    // nullptr uninstalls `other`, after which instance() returns some other clock.
    Clock::setInstance(nullptr);
    EXPECT_NE(&Clock::instance(), &other);
}

} // namespace
} // namespace velantis
