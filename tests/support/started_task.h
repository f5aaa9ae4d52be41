#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

#include "platform/app_exception.h"

namespace velantis::test {

// A task started now and left running while the test drives the event loop and the widgets: it
// records the task's value, or the message of the AppException it ended with. Any other exception
// passes through.
template <class T> class StartedTask {
public:
    explicit StartedTask(QCoro::Task<T> task) : outcome_(std::make_shared<Outcome>())
    {
        record(std::move(task), outcome_);
    }

    bool done() const { return outcome_->done; }
    // The value; empty while running or after a failure.
    const std::optional<T>& value() const { return outcome_->value; }
    const QString& failure() const { return outcome_->failure; }

private:
    struct Outcome {
        bool done = false;
        std::optional<T> value;
        QString failure;
    };

    static QCoro::Task<void> record(QCoro::Task<T> task, std::shared_ptr<Outcome> outcome)
    {
        try {
            outcome->value.emplace(co_await std::move(task));
        } catch (const AppException& exception) {
            outcome->failure = exception.message();
        }
        outcome->done = true;
    }

    std::shared_ptr<Outcome> outcome_;
};

} // namespace velantis::test
