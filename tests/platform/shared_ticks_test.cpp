// Ticks of one interval sharing one timer of the clock: when they run, in which order, and when the
// shared timer goes.
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/shared_ticks.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;

TEST(SharedTicks, TicksOfOneIntervalRunTogetherOnOneTimerInTheOrderAsked)
{
    test::VirtualClock clock;
    test::ScopedClock scoped(clock);
    std::string order;
    // Handles keep their callbacks registered; resetting a handle ends its ticks, and the timer
    // for an interval goes away once its last handle is gone.
    auto first = SharedTicks::instance().every(3s, nullptr, [&] { order += 'a'; });
    clock.advance(1s);
    // Asked for a second later, it ticks with the first, at most one interval away.
    auto second = SharedTicks::instance().every(3s, nullptr, [&] { order += 'b'; });
    auto other = SharedTicks::instance().every(5s, nullptr, [&] { order += 'x'; });
    EXPECT_EQ(clock.activeTimerCount(), 2) << "one timer per interval";

    // At t = 3 s the shared 3 s timer fires: a, then b, which was asked for at 1 s and so ticks
    // only 2 s later.
    clock.advance(2s);
    EXPECT_EQ(order, "ab");
    clock.advance(3s);
    EXPECT_EQ(order, "ababx") << "at 6 s the 3 s ticks again, then the 5 s one asked for at 1 s";

    first.reset();
    second.reset();
    EXPECT_EQ(clock.activeTimerCount(), 1) << "the 3 s timer goes with its last handle";
    other.reset();
    EXPECT_EQ(clock.activeTimerCount(), 0);
    // With every handle gone, 30 s of clock time produces no further ticks.
    clock.advance(30s);
    EXPECT_EQ(order, "ababx");
}

TEST(SharedTicks, MembersLeaveWithHandleOrContextAndMayDoSoInsideATick)
{
    test::VirtualClock clock;
    test::ScopedClock scoped(clock);
    int byHandle = 0;
    int byContext = 0;
    int selfStopping = 0;
    int joinedInTick = 0;
    auto context = std::make_unique<QObject>();
    // Three 2 s members share one timer: one leaves when its handle is reset, one when its context
    // object is destroyed, and one resets its own handle during its second tick and adds a new
    // member.
    auto handle = SharedTicks::instance().every(2s, nullptr, [&] { ++byHandle; });
    auto bound = SharedTicks::instance().every(2s, context.get(), [&] { ++byContext; });
    std::unique_ptr<ClockTimer> self;
    std::unique_ptr<ClockTimer> joined;
    self = SharedTicks::instance().every(2s, nullptr, [&] {
        if (++selfStopping == 2) {
            self.reset();
            joined = SharedTicks::instance().every(2s, nullptr, [&] { ++joinedInTick; });
        }
    });

    // Ticks happen at 2 s and 4 s. At 4 s the self-stopping member leaves and `joined` is added,
    // but it does not run in that same firing.
    clock.advance(4s);
    EXPECT_EQ(joinedInTick, 0) << "a tick asked for during a firing starts with the next one";
    context.reset();
    // Ticks happen at 6 s and 8 s: byHandle reaches 4, byContext stays at 2 because its context is
    // gone, selfStopping stays at 2 and joined ticks twice.
    clock.advance(4s);
    EXPECT_EQ(byHandle, 4);
    EXPECT_EQ(byContext, 2);
    EXPECT_EQ(selfStopping, 2);
    EXPECT_EQ(joinedInTick, 2);

    handle.reset();
    bound.reset();
    // Handles whose context was destroyed can still be reset; only `joined` keeps the timer alive.
    EXPECT_EQ(clock.activeTimerCount(), 1);
    joined.reset();
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(SharedTicks, AnotherClockGetsATimerOfItsOwn)
{
    test::VirtualClock before;
    std::unique_ptr<ClockTimer> old;
    int oldTicks = 0;
    {
        test::ScopedClock scoped(before);
        // This timer stays on the `before` clock after the ScopedClock around it has ended.
        old = SharedTicks::instance().every(3s, nullptr, [&] { ++oldTicks; });
    }
    test::VirtualClock clock;
    test::ScopedClock scoped(clock);
    int ticks = 0;
    auto handle = SharedTicks::instance().every(3s, nullptr, [&] { ++ticks; });
    // The new clock counts only its own timer, not the one made on `before`.
    EXPECT_EQ(clock.activeTimerCount(), 1);
    clock.advance(3s);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(oldTicks, 0);
    // Each clock fires only its own timer: advancing `before` ticks the old member and leaves the
    // new one alone.
    before.advance(3s);
    EXPECT_EQ(oldTicks, 1);
    EXPECT_EQ(ticks, 1);
}

} // namespace
} // namespace velantis
