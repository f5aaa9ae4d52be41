#include "ui/worker_thread.h"

#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <exception>
#include <memory>

#include "ui/async_result.h"

namespace velantis {

QCoro::Task<void> WorkerThread::run(std::function<void()> work)
{
    auto error = std::make_shared<std::exception_ptr>();
    QThread* thread = QThread::create([work = std::move(work), error] {
        try {
            work();
        } catch (...) {
            *error = std::current_exception();
        }
    });
    const AsyncResult<bool> finished;
    // The thread object lives on this thread, so the slot runs here, queued after the work ended.
    QObject::connect(thread, &QThread::finished, thread, [finished] { finished.resolve(true); });
    thread->start();
    co_await finished;
    thread->wait();
    // Not deleted at once: the slot that resumed us still runs on the thread object.
    thread->deleteLater();
    if (*error)
        std::rethrow_exception(*error);
}

QCoro::Task<void> WorkerThread::run(std::function<void()> work, QThreadPool& pool)
{
    auto error = std::make_shared<std::exception_ptr>();
    const AsyncResult<bool> finished;
    // Lives on this thread: the end of the work is queued to it, so the resumption comes here. Let go
    // later: the resumption runs inside its event.
    const std::shared_ptr<QObject> receiver(new QObject, [](QObject* object) { object->deleteLater(); });
    pool.start([work = std::move(work), error, finished, target = receiver.get()] {
        try {
            work();
        } catch (...) {
            *error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            target, [finished] { finished.resolve(true); }, Qt::QueuedConnection);
    });
    co_await finished;
    if (*error)
        std::rethrow_exception(*error);
}

} // namespace velantis
