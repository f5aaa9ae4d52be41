/*
 * Checks test::runTask with four small coroutines: one that suspends on a 1 ms timer, one that
 * returns before ever suspending, one that would wait an hour, and one that throws after a
 * suspension. The tests show that runTask returns the value in the first two cases and rethrows
 * the task's exception. The death test shows that runTaskWithin ends the process with a message
 * naming the call site and the bound when the task does not finish in time.
 */
#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "platform/app_exception.h"
#include "support/run_task.h"

namespace velantis {
namespace {

// Suspends on a 1 ms single-shot timer before returning, so runTask has to run the event loop to
// get the value.
QCoro::Task<int> later(int value)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    co_return value;
}

// Finishes without suspending.
QCoro::Task<int> immediately(int value)
{
    co_return value;
}

// Its one-hour timer outlasts any bound used here, so it only serves the timeout case.
QCoro::Task<int> never()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::hours(1));
    co_await timer;
    co_return 0;
}

QCoro::Task<void> failLater()
{
    // The exception is thrown only after a suspension, so it has to cross the event loop to reach
    // runTask.
    co_await later(0);
    throw AppException(QStringLiteral("Kết quả rỗng"));
}

TEST(RunTask, GivesTheResultOfSuspendedAndFinishedTasks)
{
    EXPECT_EQ(test::runTask(later(7)), 7);
    EXPECT_EQ(test::runTask(immediately(8)), 8);
}

TEST(RunTask, ThrowsTheTasksException)
{
    try {
        test::runTask(failLater());
        FAIL() << "no exception";
    } catch (const AppException& error) {
        // printed() puts "Exception: " before the message.
        EXPECT_EQ(error.printed(), QStringLiteral("Exception: Kết quả rỗng"));
    }
}

TEST(RunTaskDeathTest, ATaskThatNeverFinishesEndsTheTestWithAMessageNamingTheWait)
{
    // The threadsafe style runs the child as a new copy of the test binary, which suits a child
    // that needs a running event loop.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message has to give this file and a line number, followed by the 50 ms bound that was
    // passed.
    EXPECT_DEATH(test::runTaskWithin(never(), 50),
                 "run_task_test\\.cpp:[0-9]+: runTask: the task has not finished after 50 ms");
}

} // namespace
} // namespace velantis
