/*
 * Grants turns one at a time: an idle queue is claimed at once in await_ready, a busy one parks
 * the awaiting coroutine, and each Turn's end hands the queue to the oldest parked one.
 */
#include "core/serial_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace velantis {

SerialQueue::Turn& SerialQueue::Turn::operator=(Turn&& other) noexcept
{
    // Ends this object's own turn first, so assigning over a live turn releases it rather than
    // losing it.
    if (this != &other) {
        end();
        queue_ = other.queue_;
        other.queue_ = nullptr;
    }
    return *this;
}

void SerialQueue::Turn::end()
{
    if (SerialQueue* queue = queue_) {
        // Clearing queue_ before release makes a second end() or the destructor a no-op.
        queue_ = nullptr;
        queue->release();
    }
}

bool SerialQueue::Waiter::await_ready() const noexcept
{
    if (queue->busy_)
        return false;
    queue->busy_ = true;
    return true;
}

QCoro::Task<SerialQueue::Turn> SerialQueue::next()
{
    co_await Waiter{this};
    ++granted_;
    co_return Turn(this);
}

void SerialQueue::release()
{
    if (waiters_.empty()) {
        busy_ = false;
        return;
    }
    // The queue stays busy: the turn passes straight to the first waiter.
    const std::coroutine_handle<> handle = waiters_.front();
    waiters_.pop_front();
    // busy_ stays true until the resume runs, so a next() arriving meanwhile queues behind instead
    // of jumping ahead.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace velantis
