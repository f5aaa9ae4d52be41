#include "ui/worker_thread.h"

#include <QThread>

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

} // namespace velantis
