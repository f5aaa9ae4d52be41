#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace velantis {

// A value that arrives later, awaited by at most one coroutine at a time: the answer of a dialog, the
// result a page is popped with. Copies share one state. resolve() keeps the first value and resumes
// the waiting coroutine at once, inside the resolve() call, as a Qt signal would; that coroutine
// must check its objects still live. Whoever holds a pending result must resolve it before letting
// it go, or a coroutine waiting on it never ends. UI thread only.
template <class T> class AsyncResult {
public:
    AsyncResult() : state_(std::make_shared<State>()) {}

    bool isResolved() const { return state_->value.has_value(); }

    // Later calls are ignored.
    void resolve(T value) const
    {
        if (state_->value)
            return;
        state_->value.emplace(std::move(value));
        if (auto waiter = std::exchange(state_->waiter, {}))
            waiter.resume();
    }

    bool await_ready() const noexcept { return state_->value.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) const noexcept { state_->waiter = waiter; }
    T await_resume() const { return *state_->value; }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state_;
};

} // namespace velantis
