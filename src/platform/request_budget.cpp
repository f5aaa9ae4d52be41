/*
 * Tracks spent time as real elapsed time, minus the real time spent inside Clock waits, plus those
 * waits' nominal lengths.
 */
#include "platform/request_budget.h"

#include <algorithm>

#include "platform/clock.h"

namespace velantis {

RequestBudget::RequestBudget(std::chrono::milliseconds total) : total_(total)
{
    running_.start();
}

std::chrono::milliseconds RequestBudget::spent() const
{
    // For example, 500 ms elapsed, of which 20 real ms were a 1000 ms virtual wait: 500 - 20 +
    // 1000 = 1480 ms spent.
    return std::chrono::milliseconds{running_.elapsed() - elapsedInWaitsMs_} + waited_;
}

std::chrono::milliseconds RequestBudget::left() const
{
    return std::max(total_ - spent(), std::chrono::milliseconds{0});
}

std::chrono::milliseconds RequestBudget::timeoutWithin(std::chrono::milliseconds cap) const
{
    return std::min(cap, left());
}

QCoro::Task<void> RequestBudget::wait(std::chrono::milliseconds duration)
{
    const qint64 start = running_.elapsed();
    co_await Clock::instance().delay(duration);
    elapsedInWaitsMs_ += running_.elapsed() - start;
    waited_ += duration;
}

} // namespace velantis
