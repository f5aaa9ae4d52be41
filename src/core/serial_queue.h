#pragma once

#include <QCoroTask>
#include <QtGlobal>

#include <coroutine>
#include <deque>

namespace velantis {

// Lets asynchronous operations take turns: `co_await queue.next()` completes once every turn asked
// for earlier has ended, and the Turn it yields ends when it is destroyed (also when the operation
// throws). Turns are granted in the order they were asked for; a waiting operation resumes from the
// event loop, never inside the call that ended the previous turn. The queue must outlive its
// waiters. UI thread only.
class SerialQueue final {
public:
    class Turn final {
    public:
        Turn() = default;
        Turn(Turn&& other) noexcept : queue_(other.queue_) { other.queue_ = nullptr; }
        Turn& operator=(Turn&& other) noexcept;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn() { end(); }

        // Ends the turn early; the destructor then does nothing.
        void end();

    private:
        friend class SerialQueue;
        explicit Turn(SerialQueue* queue) : queue_(queue) {}
        SerialQueue* queue_ = nullptr;
    };

    SerialQueue() = default;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    QCoro::Task<Turn> next();

    bool isBusy() const { return busy_; }
    int waiting() const { return int(waiters_.size()); }
    // Turns granted so far. A caller that found the queue idle, and whose own turn is the only one
    // granted since, knows that no other turn ran in between.
    quint64 turnsGranted() const { return granted_; }

private:
    struct Waiter {
        SerialQueue* queue;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> handle) { queue->waiters_.push_back(handle); }
        void await_resume() const noexcept {}
    };

    void release();

    bool busy_ = false;
    quint64 granted_ = 0;
    std::deque<std::coroutine_handle<>> waiters_;
};

} // namespace velantis
