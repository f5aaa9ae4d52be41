#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/app_exception.h"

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

// Runs the event loop until the task has finished and gives its result; an exception of the task
// is thrown again here. For tests: it blocks the caller in a nested event loop.
template <class T> T runTask(QCoro::Task<T> task)
{
    detail::TaskOutcome<T> outcome;
    QEventLoop loop;
    auto waiter = detail::awaitInto<T>(std::move(task), &outcome);
    if (!outcome.done) {
        outcome.loop = &loop;
        loop.exec();
    }
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// Runs the task as runTask does and gives the message of the AppException it ends with; "" when it
// ends without one. Any other exception passes through.
template <class T> QString failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const AppException& exception) {
        return exception.message();
    }
    return {};
}

} // namespace velantis::test
