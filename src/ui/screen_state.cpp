/*
 * Runs a state change followed by sync(), and awaits a valueless task, holding back any failure
 * until it knows the state still lives before rethrowing it.
 */
#include "ui/screen_state.h"

namespace velantis {

ScreenState::ScreenState(QObject* screen) : QObject(screen)
{
}

void ScreenState::setState(const std::function<void()>& change)
{
    change();
    sync();
}

QCoro::Task<bool> ScreenState::whileShown(QCoro::Task<void>&& task)
{
    const QPointer<ScreenState> self(this);
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

} // namespace velantis
