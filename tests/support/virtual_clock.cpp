/*
 * Drives a fake clock whose timers all live in one shared State. The clock, each handle's release
 * callback and any running advance reach that State, so a handle or a tick may outlive or even
 * destroy the clock. every() and after() append a Timer with a fresh id and due time, then return
 * a handle whose destructor erases that id through a weak pointer; once the State is gone the
 * destructor does nothing. advance() and delay() call advanceTo(), which keeps picking the
 * earliest live due timer, moves nowMs to it, reschedules or erases it, then runs a copy of its
 * tick. delay() also records each duration for waits() and waitSeconds().
 */
#include "support/virtual_clock.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace velantis::test {
namespace {

// The handle given to callers; destroying it runs the release callback, which unregisters its
// timer.
class VirtualClockTimer final : public ClockTimer {
public:
    explicit VirtualClockTimer(std::function<void()> release) : release_(std::move(release)) {}
    ~VirtualClockTimer() override { release_(); }

private:
    std::function<void()> release_;
};

} // namespace

struct VirtualClock::State : std::enable_shared_from_this<State> {
    struct Timer {
        // Taken from an increasing counter, so it identifies the timer for its handle and orders
        // timers that fall due at the same moment by creation.
        quint64 id;
        // 0 for a single shot.
        qint64 intervalMs;
        qint64 dueMs;
        // Kept apart from context because a null QPointer can't tell a timer made without a
        // context from one whose context died; only the latter is dropped.
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> tick;
    };

    qint64 nowMs = 0;
    std::vector<std::chrono::milliseconds> waits;
    std::vector<Timer> timers;
    quint64 nextId = 1;

    void dropDeadTimers()
    {
        std::erase_if(timers, [](const Timer& timer) { return timer.hasContext && !timer.context; });
    }

    void remove(quint64 id)
    {
        std::erase_if(timers, [id](const Timer& timer) { return timer.id == id; });
    }

    std::unique_ptr<ClockTimer> add(qint64 intervalMs, qint64 dueMs, QObject* context,
                                    std::function<void()> tick)
    {
        const quint64 id = nextId++;
        timers.push_back(
            Timer{id, intervalMs, dueMs, context != nullptr, QPointer<QObject>(context), std::move(tick)});
        // The handle holds only a weak pointer, so destroying it after the clock and its State are
        // gone skips the removal instead of touching freed state.
        return std::make_unique<VirtualClockTimer>([weak = weak_from_this(), id] {
            if (auto state = weak.lock())
                state->remove(id);
        });
    }

    void advanceTo(qint64 targetMs)
    {
        for (;;) {
            dropDeadTimers();
            // Earliest due time wins, and equal times go to the lower id. For example, with A due
            // at 100 (id 2) and B due at 100 (id 1), B fires first.
            auto due = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
                return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.id < b.id;
            });
            if (due == timers.end() || due->dueMs > targetMs)
                break;
            // max keeps time from running backwards when a timer was already overdue, for example
            // after setNow() jumped forward without firing it.
            nowMs = std::max(nowMs, due->dueMs);
            // The tick may destroy its own handle or start other timers: call a copy.
            const std::function<void()> tick = due->tick;
            // A repeater is moved one interval on, so advancing from 0 to 350 with interval 100
            // fires it at 100, 200 and 300 in one call. A single shot is erased before its tick
            // runs, which is why the tick was copied first.
            if (due->intervalMs > 0)
                due->dueMs += due->intervalMs;
            else
                timers.erase(due);
            tick();
        }
        // A tick that advanced the clock itself may have gone past the target already.
        nowMs = std::max(nowMs, targetMs);
    }
};

QDateTime VirtualClock::defaultStart()
{
    return QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
}

VirtualClock::VirtualClock(const QDateTime& start) : state_(std::make_shared<State>())
{
    setNow(start);
}

VirtualClock::~VirtualClock() = default;

QDateTime VirtualClock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(state_->nowMs, Qt::UTC);
}

void VirtualClock::setNow(const QDateTime& time)
{
    state_->nowMs = time.toMSecsSinceEpoch();
}

QCoro::Task<void> VirtualClock::delay(std::chrono::milliseconds duration)
{
    state_->waits.push_back(duration);
    // Time moves and due timers fire before the awaiting coroutine resumes, so when it continues
    // now() already includes the whole delay.
    advance(duration);
    // Resuming through a zero-length timer hands control to the event loop first, so delay() never
    // completes inside its caller.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
}

std::unique_ptr<ClockTimer> VirtualClock::every(std::chrono::milliseconds interval, QObject* context,
                                                std::function<void()> tick)
{
    // A zero interval would fire without end inside advance().
    const qint64 intervalMs = std::max<qint64>(interval.count(), 1);
    // The first firing comes one interval after now: interval 5 ms at now 1000 gives due 1005.
    return state_->add(intervalMs, state_->nowMs + intervalMs, context, std::move(tick));
}

std::unique_ptr<ClockTimer> VirtualClock::after(std::chrono::milliseconds delay, QObject* context,
                                                std::function<void()> fire)
{
    // Negative delays clamp to zero, so such a timer fires on the next advance, even advance(0).
    return state_->add(0, state_->nowMs + std::max<qint64>(delay.count(), 0), context, std::move(fire));
}

void VirtualClock::advance(std::chrono::milliseconds duration)
{
    // Keep the state alive even if a tick destroys this clock.
    const std::shared_ptr<State> state = state_;
    state->advanceTo(state->nowMs + std::max<qint64>(duration.count(), 0));
}

const std::vector<std::chrono::milliseconds>& VirtualClock::waits() const
{
    return state_->waits;
}

std::vector<long long> VirtualClock::waitSeconds() const
{
    std::vector<long long> seconds;
    for (const std::chrono::milliseconds wait : state_->waits)
        seconds.push_back(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
    return seconds;
}

void VirtualClock::clearWaits()
{
    state_->waits.clear();
}

int VirtualClock::activeTimerCount() const
{
    // Timers whose context died are pruned first so they are not counted.
    state_->dropDeadTimers();
    return int(state_->timers.size());
}

} // namespace velantis::test
