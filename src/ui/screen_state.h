#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace velantis {

// The base of every screen's state object: it holds the screen's fields, builds its widgets once and
// shows the fields in sync(). setState(change) runs the change, then sync().
//
// Coroutines of a state must not touch it after a co_await once its screen is gone. whileShown() and
// runAction() make that check: the state is a child of its screen, so it goes with it, and a result
// that arrives afterwards changes nothing. UI thread only.
class ScreenState : public QObject {
    Q_OBJECT
public:
    void setState(const std::function<void()>& change);

protected:
    explicit ScreenState(QObject* screen);

    // Shows the current fields on the widgets.
    virtual void sync() = 0;

    // Gives the text a failed action shows. Called whether or not the screen is still shown, so it
    // must not touch the state.
    using FailureText = QString (*)(const std::exception_ptr& error);

    // The awaited action behind a busy flag: while `busy` is set a second start does nothing (false).
    // Otherwise `busy` is set and `message` cleared, `call()` awaited, and then, only if the screen is
    // still shown, a failure's text is written to `message` and `busy` cleared. Completes with true
    // when the call succeeded and the screen is still shown. `busy` and `message` are fields of this
    // state: they are touched after the call only while it lives. Await it at once, and give a named
    // `call`: g++ 12 destroys a lambda temporary inside a co_await expression twice.
    template <class Call>
    QCoro::Task<bool> runAction(bool& busy, std::optional<QString>& message, Call&& call,
                                FailureText describe)
    {
        if (busy)
            co_return false;
        setState([&] {
            busy = true;
            message.reset();
        });
        const QPointer<ScreenState> self(this);
        std::optional<QString> failure;
        try {
            co_await call();
        } catch (...) {
            failure = describe(std::current_exception());
        }
        if (!self)
            co_return false;
        setState([&] {
            if (failure)
                message = failure;
            busy = false;
        });
        co_return !failure;
    }

    // Awaits `task`; completes with its value only while the screen is still shown, with nothing once it
    // is gone. What the task throws reaches the caller only while the screen is still shown. Await it at
    // once: the task stays the caller's.
    template <class T> QCoro::Task<std::optional<T>> whileShown(QCoro::Task<T>&& task)
    {
        const QPointer<ScreenState> self(this);
        std::exception_ptr failure;
        std::optional<T> value;
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return std::nullopt;
        if (failure)
            std::rethrow_exception(failure);
        co_return value;
    }
    // As above for a task without a value: completes with whether the screen is still shown.
    QCoro::Task<bool> whileShown(QCoro::Task<void>&& task);
};

} // namespace velantis
