/*
 * Routes every wait through the installed Clock or, when none is installed, a function-local
 * SystemClock; SystemClock's delay, every and after use precise Qt timers on the calling thread,
 * the latter two wrapped in a handle whose destruction deletes the timer.
 */
#include "platform/clock.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace velantis {
namespace {

Clock* installedClock = nullptr;

// The timer is a child of the context (when there is one), so it dies with it; the handle only
// deletes it if it still lives. Precise, because a coarse timer may fire up to 5 % early, which a
// visible countdown would show.
class SystemClockTimer final : public ClockTimer {
public:
    SystemClockTimer(std::chrono::milliseconds interval, bool once, QObject* context,
                     std::function<void()> tick)
        : timer_(new QTimer(context))
    {
        timer_->setInterval(interval);
        timer_->setSingleShot(once);
        timer_->setTimerType(Qt::PreciseTimer);
        // With a context as receiver, Qt drops the connection when the context is destroyed, so
        // tick never runs after it; without a context the timer itself is the receiver.
        QObject::connect(timer_, &QTimer::timeout, context ? context : timer_.data(), std::move(tick));
        timer_->start();
    }

    // The QPointer is null once the context has deleted its child timer, and deleting null does
    // nothing.
    ~SystemClockTimer() override { delete timer_.data(); }

private:
    QPointer<QTimer> timer_;
};

} // namespace

Clock& Clock::instance()
{
    static SystemClock systemClock;
    return installedClock ? *installedClock : systemClock;
}

void Clock::setInstance(Clock* clock)
{
    installedClock = clock;
}

Clock* Clock::installed()
{
    return installedClock;
}

QString Clock::timeAgo(const QDateTime& time, const QDateTime& now)
{
    // Integer division truncates at each step: 125 minutes gives "2 giờ trước", and 1500 minutes
    // gives 25 hours and so "1 ngày trước".
    const qint64 minutes = time.msecsTo(now) / 60000;
    if (minutes < 1)
        return QStringLiteral("vừa xong");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" phút trước");
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral(" giờ trước");
    return QString::number(hours / 24) + QStringLiteral(" ngày trước");
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

QCoro::Task<void> SystemClock::delay(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // A negative duration is clamped to zero, so the wait ends as soon as the event loop handles
    // the timer.
    timer.start(std::max(duration, std::chrono::milliseconds{0}));
    co_await timer;
}

std::unique_ptr<ClockTimer> SystemClock::every(std::chrono::milliseconds interval, QObject* context,
                                               std::function<void()> tick)
{
    return std::make_unique<SystemClockTimer>(interval, false, context, std::move(tick));
}

std::unique_ptr<ClockTimer> SystemClock::after(std::chrono::milliseconds delay, QObject* context,
                                               std::function<void()> fire)
{
    return std::make_unique<SystemClockTimer>(std::max(delay, std::chrono::milliseconds{0}), true, context,
                                              std::move(fire));
}

} // namespace velantis
