#pragma once

#include <QDateTime>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/clock.h"

namespace velantis::test {

// A Clock whose time moves only when told, for tests. delay(d) records d in waits(), moves the time
// forward by d at once (firing the timers that fall due on the way, in order) and completes on the
// next event-loop turn, so a 20-minute poll runs in milliseconds and its schedule can be asserted.
// Delays running side by side each move the time by their own length. Timers stop when their handle
// or their context dies. UI thread only; handles may outlive the clock.
class VirtualClock final : public Clock {
public:
    // 2025-01-01T00:00:00Z.
    static QDateTime defaultStart();

    explicit VirtualClock(const QDateTime& start = defaultStart());
    ~VirtualClock() override;

    QDateTime now() const override;
    // Sets the time without firing any timer (it may move backwards).
    void setNow(const QDateTime& time);

    QCoro::Task<void> delay(std::chrono::milliseconds duration) override;
    std::unique_ptr<ClockTimer> every(std::chrono::milliseconds interval, QObject* context,
                                      std::function<void()> tick) override;
    std::unique_ptr<ClockTimer> after(std::chrono::milliseconds delay, QObject* context,
                                      std::function<void()> fire) override;

    // Moves the time forward, firing each timer as often as it falls due (a single shot once), earliest first
    // (timers due at the same moment fire in the order they were created). During a tick now() is
    // the moment that tick was due.
    void advance(std::chrono::milliseconds duration);

    // Every duration passed to delay(), in call order.
    const std::vector<std::chrono::milliseconds>& waits() const;
    // The same in whole seconds, the unit every wait of the program is given in.
    std::vector<long long> waitSeconds() const;
    void clearWaits();

    // Timers whose handle and context still live and that may still fire.
    int activeTimerCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Installs a clock as Clock::instance() for its own lifetime, then restores what was there.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : previous_(Clock::installed()) { Clock::setInstance(&clock); }
    ~ScopedClock() { Clock::setInstance(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

} // namespace velantis::test
