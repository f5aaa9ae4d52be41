#pragma once

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace velantis::test {

namespace detail {
template <typename T> struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T> QCoro::Task<void> collect(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        outcome->value.emplace(co_await task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
}

inline QCoro::Task<void> collectVoid(QCoro::Task<void> task, std::shared_ptr<std::exception_ptr> error)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
}
} // namespace detail

// Runs the task to its end in a nested event loop and gives its result; its exception is rethrown
// here (QCoro::waitFor alone would never return from a task that throws).
template <typename T> T awaitTask(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    QCoro::waitFor(detail::collect(std::move(task), outcome));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

inline void awaitTask(QCoro::Task<void> task)
{
    auto error = std::make_shared<std::exception_ptr>();
    QCoro::waitFor(detail::collectVoid(std::move(task), error));
    if (*error)
        std::rethrow_exception(*error);
}

} // namespace velantis::test
