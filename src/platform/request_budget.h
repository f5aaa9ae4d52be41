#pragma once

#include <QCoroTask>
#include <QElapsedTimer>

#include <chrono>

namespace velantis {

// The time a series of requests and waits may take in all, from construction on. Waits go through
// wait() on the Clock and count by their length; everything else (requests, token fetches) counts
// by the time that passed meanwhile on a monotonic clock. In the product the two are one time;
// under a test's virtual clock the waits cost no real time while the requests still count, so the
// sum stays the time the series would take on a real clock. UI thread only; the awaiting caller
// keeps the budget alive across wait().
class RequestBudget final {
public:
    explicit RequestBudget(std::chrono::milliseconds total);

    // Never below zero.
    std::chrono::milliseconds left() const;
    // A request's time-out: `cap`, or what is left when that is less.
    std::chrono::milliseconds timeoutWithin(std::chrono::milliseconds cap) const;
    QCoro::Task<void> wait(std::chrono::milliseconds duration);

private:
    std::chrono::milliseconds spent() const;

    std::chrono::milliseconds total_;
    QElapsedTimer running_;
    // The Clock's waits: their length, and the monotonic time that passed during them.
    std::chrono::milliseconds waited_{0};
    qint64 elapsedInWaitsMs_ = 0;
};

} // namespace velantis
