/*
 * Tests the test VirtualClock, whose time moves only when code waits on it or calls advance, so a
 * twenty-minute poll finishes at once. delay() moves now() forward immediately, records the
 * requested wait and fires timers that fall due meanwhile, yet completes on a later event-loop
 * turn. advance() fires periodic and single-shot timers in due-time order, with ties in creation
 * order. Timers stop with their handle or context, and a handle may outlive the clock. ScopedClock
 * installs a clock as Clock::instance() for its scope, nests, and restores what was there before.
 */
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/run_task.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;
using test::VirtualClock;

// The shape of every remote poll: wait, look, until a deadline measured on the clock.
QCoro::Task<int> pollFor(std::chrono::milliseconds total, std::chrono::milliseconds every)
{
    // Reading the installed clock lets whichever clock a test installs, virtual or system, drive
    // the loop.
    Clock& clock = Clock::instance();
    const QDateTime deadline = clock.now().addMSecs(total.count());
    int polls = 0;
    // With total 20 min and every 5 s, the 240th wait brings now() exactly to the deadline, and
    // the strict < then ends the loop at 240 polls.
    while (clock.now() < deadline) {
        co_await clock.delay(every);
        ++polls;
    }
    co_return polls;
}

TEST(VirtualClock, TwentyMinutePollRunsAtOnceAndRecordsEveryWait)
{
    VirtualClock clock;
    test::ScopedClock installed(clock);
    const QDateTime start = clock.now();

    EXPECT_EQ(test::runTask(pollFor(20min, 5s)), 240);

    // waits() holds each requested duration in call order: 240 entries of 5 s.
    EXPECT_EQ(clock.waits(), std::vector<std::chrono::milliseconds>(240, 5s));
    EXPECT_EQ(clock.now(), start.addSecs(20 * 60));
    // clearWaits empties the record so a later phase of a test can count its own waits.
    clock.clearWaits();
    EXPECT_TRUE(clock.waits().empty());
}

TEST(VirtualClock, DelayMovesTimeAtOnceButCompletesOnTheNextEventLoopTurn)
{
    VirtualClock clock(QDateTime(QDate(2030, 6, 1), QTime(12, 0), Qt::UTC));
    // The call alone moves now() 90 s, from 12:00:00 to 12:01:30, before anything awaits the task.
    auto task = clock.delay(90s);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2030, 6, 1), QTime(12, 1, 30), Qt::UTC));
    // The task is not ready until an event-loop turn runs, which runTask provides.
    EXPECT_FALSE(task.isReady());
    test::runTask(std::move(task));
    EXPECT_EQ(clock.nowMs(), QDateTime(QDate(2030, 6, 1), QTime(12, 1, 30), Qt::UTC).toMSecsSinceEpoch());
}

// Records which timer fired and how many seconds after start; the defaulted == compares both
// fields.
struct Tick {
    char timer;
    qint64 atSeconds;
    bool operator==(const Tick&) const = default;
};

TEST(VirtualClock, AdvanceFiresPeriodicTimersInTimeOrderWithTiesInCreationOrder)
{
    VirtualClock clock;
    const QDateTime start = clock.now();
    std::vector<Tick> ticks;
    auto record = [&](char name) {
        // name is copied into the returned lambda because record returns it, while ticks, start
        // and clock are referenced and outlive the timers.
        return [&, name] { ticks.push_back({name, start.secsTo(clock.now())}); };
    };
    auto a = clock.every(3s, nullptr, record('a'));
    auto b = clock.every(5s, nullptr, record('b'));

    // a is due at 3, 6, 9, 12 and 15, and b at 5, 10 and 15. At 15 both are due and a, created
    // first, fires first. now() inside each tick equals that tick's due time, not the end of the
    // advance.
    clock.advance(15s);

    const std::vector<Tick> expected{{'a', 3},  {'b', 5},  {'a', 6},  {'a', 9},
                                     {'b', 10}, {'a', 12}, {'a', 15}, {'b', 15}};
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(clock.now(), start.addSecs(15));
}

TEST(VirtualClock, ASingleShotFiresOnceInTimeOrderAmongThePeriodicTimers)
{
    VirtualClock clock;
    const QDateTime start = clock.now();
    std::vector<Tick> ticks;
    auto record = [&](char name) {
        return [&, name] { ticks.push_back({name, start.secsTo(clock.now())}); };
    };
    auto a = clock.every(3s, nullptr, record('a'));
    auto once = clock.after(4s, nullptr, record('o'));
    auto dropped = clock.after(1s, nullptr, record('x'));
    auto context = std::make_unique<QObject>();
    auto bound = clock.after(2s, context.get(), record('c'));
    // x and c lose their timers before any time passes, so neither appears among the ticks.
    dropped.reset();
    context.reset();

    clock.advance(10s);

    const std::vector<Tick> expected{{'a', 3}, {'o', 4}, {'a', 6}, {'a', 9}};
    EXPECT_EQ(ticks, expected);
    // The single-shot that fired no longer counts as active.
    EXPECT_EQ(clock.activeTimerCount(), 1) << "the periodic timer alone";
    once.reset(); // fired already: nothing left to remove
}

TEST(VirtualClock, DelayFiresTheTimersThatFallDueMeanwhile)
{
    VirtualClock clock;
    int countdown = 900;
    auto timer = clock.every(1s, nullptr, [&] { --countdown; });
    // The 1 s timer falls due at 1, 2, 3, 4 and 5 s within the one delay, so 900 drops to 895.
    // Only the delay itself is recorded as a wait.
    test::runTask(clock.delay(5s));
    EXPECT_EQ(countdown, 895);
    EXPECT_EQ(clock.waits(), std::vector<std::chrono::milliseconds>{5s});
}

TEST(VirtualClock, TimersStopWithTheirHandleOrContext)
{
    VirtualClock clock;
    int byHandle = 0;
    int byContext = 0;
    int selfStopping = 0;
    auto context = std::make_unique<QObject>();
    auto handle = clock.every(1s, nullptr, [&] { ++byHandle; });
    auto bound = clock.every(1s, context.get(), [&] { ++byContext; });
    std::unique_ptr<ClockTimer> self;
    // On its second tick, at 2 s, the timer resets its own handle, and from then on it neither
    // ticks nor counts as active.
    self = clock.every(1s, nullptr, [&] {
        if (++selfStopping == 2)
            self.reset();
    });
    EXPECT_EQ(clock.activeTimerCount(), 3);

    clock.advance(3s);
    handle.reset();
    context.reset();
    // handle and bound got their 3 ticks in the first 3 s and none in the next 10 s.
    clock.advance(10s);

    EXPECT_EQ(byHandle, 3);
    EXPECT_EQ(byContext, 3);
    EXPECT_EQ(selfStopping, 2);
    EXPECT_EQ(clock.activeTimerCount(), 0);
    bound.reset(); // the context is gone already: nothing left to remove
}

TEST(VirtualClock, HandleMayOutliveTheClock)
{
    std::unique_ptr<ClockTimer> handle;
    {
        VirtualClock clock;
        // The clock is destroyed at the end of this block while the handle lives on; resetting it
        // afterwards must not crash.
        handle = clock.every(1s, nullptr, [] {});
    }
    handle.reset();
}

TEST(ScopedClock, InstallsForItsLifetimeAndRestoresWhatWasThere)
{
    Clock* const before = &Clock::instance();
    VirtualClock outer;
    VirtualClock inner;
    {
        test::ScopedClock first(outer);
        EXPECT_EQ(&Clock::instance(), &outer);
        {
            test::ScopedClock second(inner);
            EXPECT_EQ(&Clock::instance(), &inner);
        }
        EXPECT_EQ(&Clock::instance(), &outer);
    }
    EXPECT_EQ(&Clock::instance(), before);
    // Nothing is installed any more, yet instance() still answers with a SystemClock.
    EXPECT_EQ(Clock::installed(), nullptr);
    EXPECT_NE(dynamic_cast<SystemClock*>(&Clock::instance()), nullptr);
}

} // namespace
} // namespace velantis
