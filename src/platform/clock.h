#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace velantis {

// A timer handed out by Clock::every or Clock::after. Destroying the handle stops it.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
};

// Every wait of the program goes through a Clock: polls, back-offs, countdowns, refresh timers.
// The product uses SystemClock; tests install a virtual clock so that a 20-minute poll runs at once
// and its schedule can be asserted. Used on the UI thread only.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

    // How long ago `time` was, in Vietnamese whole units ("vừa xong", "5 phút trước", "3 giờ trước",
    // "2 ngày trước"); every unit is truncated, and a time in the future is "vừa xong".
    QString timeAgo(const QDateTime& time) const { return timeAgo(time, now()); }
    static QString timeAgo(const QDateTime& time, const QDateTime& now);

    // Completes after `duration`. The awaiting coroutine must check its objects still live afterwards.
    virtual QCoro::Task<void> delay(std::chrono::milliseconds duration) = 0;

    // Calls `tick` every `interval` while the handle and `context` live.
    virtual std::unique_ptr<ClockTimer> every(std::chrono::milliseconds interval, QObject* context,
                                              std::function<void()> tick) = 0;
    // Calls `fire` once, `delay` from now, if the handle and `context` still live then.
    virtual std::unique_ptr<ClockTimer> after(std::chrono::milliseconds delay, QObject* context,
                                              std::function<void()> fire) = 0;

    // The process-wide clock. setInstance(nullptr) restores the system clock; the caller keeps
    // ownership of what it installs.
    static Clock& instance();
    static void setInstance(Clock* clock);
    // What setInstance installed, or nullptr while the system clock is in use.
    static Clock* installed();
};

// Wall-clock time (UTC) and Qt timers on the calling thread's event loop.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    QCoro::Task<void> delay(std::chrono::milliseconds duration) override;
    std::unique_ptr<ClockTimer> every(std::chrono::milliseconds interval, QObject* context,
                                      std::function<void()> tick) override;
    std::unique_ptr<ClockTimer> after(std::chrono::milliseconds delay, QObject* context,
                                      std::function<void()> fire) override;
};

} // namespace velantis
