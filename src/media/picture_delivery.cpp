/*
 * post() queues takers under the mutex, and only the first post after a delivery queues
 * schedule(). deliver() then runs every queued taker in one batch.
 */
#include "media/picture_delivery.h"

#include <QMetaObject>

namespace velantis {

PictureDelivery& PictureDelivery::instance()
{
    static PictureDelivery* const made = new PictureDelivery;
    return *made;
}

PictureDelivery::PictureDelivery()
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PictureDelivery::deliver);
}

void PictureDelivery::post(std::function<void()> take)
{
    const QMutexLocker lock(&mutex_);
    pending_.push_back(std::move(take));
    if (scheduled_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &PictureDelivery::schedule, Qt::QueuedConnection);
}

void PictureDelivery::schedule()
{
    // A delivery made 10 ms ago gives a 6 ms timer. Before the first delivery, last_ is invalid
    // and the takers run at once.
    const qint64 wait = last_.isValid() ? kFrameMs - last_.elapsed() : 0;
    if (wait > 0)
        timer_.start(int(wait));
    else
        deliver();
}

void PictureDelivery::deliver()
{
    std::vector<std::function<void()>> taken;
    {
        const QMutexLocker lock(&mutex_);
        taken.swap(pending_);
        // scheduled_ is cleared under the lock before the takers run, so anything posted during
        // them schedules a new turn.
        scheduled_ = false;
    }
    last_.start();
    for (const std::function<void()>& take : taken)
        take();
}

} // namespace velantis
