/*
 * Tests WorkerThread::run on a one-thread QThreadPool. Coroutine helpers co_await the work, and
 * the test checks three things: the work ran on a pool thread, the coroutine resumed on the
 * calling thread, and an exception thrown by the work is rethrown at the co_await.
 */
#include "ui/worker_thread.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "support/run_task.h"

namespace velantis {
namespace {

QCoro::Task<QThread*> workOnPool(QThreadPool& pool, QThread** worker)
{
    // Named: g++ 12 destroys a lambda temporary inside a co_await expression twice.
    std::function<void()> work = [worker] { *worker = QThread::currentThread(); };
    co_await WorkerThread::run(std::move(work), pool);
    co_return QThread::currentThread();
}

QCoro::Task<void> failOnPool(QThreadPool& pool)
{
    std::function<void()> work = [] { throw std::runtime_error("unreadable"); };
    co_await WorkerThread::run(std::move(work), pool);
}

TEST(WorkerThreadTest, OnAPoolTheWorkRunsThereAndTheAwaiterResumesOnItsOwnThread)
{
    QThreadPool pool;
    // With one thread, the work surely runs on the pool's single worker rather than on the caller.
    pool.setMaxThreadCount(1);
    QThread* worker = nullptr;
    // The coroutine returns the thread it resumed on after co_await, which must be the test's own
    // thread.
    EXPECT_EQ(test::runTask(workOnPool(pool, &worker)), QThread::currentThread());
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThread());

    try {
        test::runTask(failOnPool(pool));
        // Reached only if runTask returned without rethrowing the work's exception.
        ADD_FAILURE() << "the work's exception is thrown again to the awaiter";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "unreadable");
    }
}

} // namespace
} // namespace velantis
