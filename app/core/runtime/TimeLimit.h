#pragma once

// Waiting for a task no longer than a time limit on a Clock. The task itself is not cancelled:
// it runs on in the background and its late result is dropped.

#include "core/runtime/Clock.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

namespace detail {
struct TimeLimitState {
    bool finished = false;
    bool timedOut = false;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    void wake()
    {
        if (auto waiting = std::exchange(waiter, {}))
            waiting.resume();
    }
};

inline QCoro::Task<> runUnderLimit(QCoro::Task<void> task, std::shared_ptr<TimeLimitState> state)
{
    try {
        co_await task;
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finished = true;
    if (!state->timedOut)
        state->wake();
}

struct TimeLimitAwaiter {
    explicit TimeLimitAwaiter(std::shared_ptr<TimeLimitState> waitState) : state(std::move(waitState)) {}
    std::shared_ptr<TimeLimitState> state;
    bool await_ready() const noexcept { return state->finished || state->timedOut; }
    void await_suspend(std::coroutine_handle<> waiting) { state->waiter = waiting; }
    void await_resume() const noexcept {}
};
} // namespace detail

// True when `task` ended within `limit` (its failure is rethrown), false when the limit passed.
inline QCoro::Task<bool> waitWithin(QCoro::Task<void> task, Clock& clock, std::chrono::milliseconds limit)
{
    auto state = std::make_shared<detail::TimeLimitState>();
    detail::runUnderLimit(std::move(task), state);
    if (!state->finished) {
        TimerHandle timer = clock.startTimer(limit, [state] {
            if (state->finished)
                return;
            state->timedOut = true;
            state->wake();
        });
        detail::TimeLimitAwaiter awaiter(state);
        co_await std::move(awaiter);
    }
    if (!state->finished)
        co_return false;
    if (state->error)
        std::rethrow_exception(state->error);
    co_return true;
}

} // namespace quorvane
