#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <exception>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>

#include "platform/app_exception.h"
#include "support/wait_bound.h"

namespace velantis::test {

namespace detail {

template <class T> struct TaskOutcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <class T> QCoro::Task<void> awaitInto(QCoro::Task<T> task, TaskOutcome<T>* outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value = true;
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}

} // namespace detail

// How long runTask waits for its task: well above any wait for a condition, so only a task that never
// finishes reaches it.
constexpr int kRunTaskBoundMs = 2 * kWaitMs;

// Runs the event loop until the task has finished and gives its result; an exception of the task is
// thrown again here. A task still running after `boundMs` ends the process with a message naming the
// caller: its frame may refer to the caller's stack, so the caller cannot return before it ends.
// For tests: it blocks the caller in a nested event loop.
template <class T>
T runTaskWithin(QCoro::Task<T> task, int boundMs,
                std::source_location where = std::source_location::current())
{
    detail::TaskOutcome<T> outcome;
    QEventLoop loop;
    auto waiter = detail::awaitInto<T>(std::move(task), &outcome);
    if (!outcome.done) {
        outcome.loop = &loop;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, [boundMs, where] {
            qFatal("%s:%u: runTask: the task has not finished after %d ms", where.file_name(),
                   static_cast<unsigned>(where.line()), boundMs);
        });
        bound.start(boundMs);
        loop.exec();
    }
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

template <class T>
T runTask(QCoro::Task<T> task, std::source_location where = std::source_location::current())
{
    return runTaskWithin(std::move(task), kRunTaskBoundMs, where);
}

// Runs the task as runTask does and gives the message of the AppException it ends with; "" when it
// ends without one. Any other exception passes through.
template <class T>
QString failureOf(QCoro::Task<T> task, std::source_location where = std::source_location::current())
{
    try {
        runTask(std::move(task), where);
    } catch (const AppException& exception) {
        return exception.message();
    }
    return {};
}

} // namespace velantis::test
