#pragma once

// What a task ended with, kept for whoever looks later: the task runs in a coroutine of its own
// that owns the outcome through a shared pointer, so a late end touches nothing of a caller that
// stopped waiting.

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

template<typename T>
struct TaskOutcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;

    // The failure rethrown, or the value moved out; only once done.
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*value);
    }
};

// Runs `task` to its end into `state` (a TaskOutcome<T> or a type derived from it), then calls
// `then(*state)`.
template<typename T, typename State, typename Then>
QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<State> state, Then then)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->value = true;
        } else {
            T value = co_await task;
            state->value.emplace(std::move(value));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    then(*state);
}

template<typename T, typename State>
QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<State> state)
{
    return settle(std::move(task), std::move(state), [](State&) {});
}

} // namespace quorvane
