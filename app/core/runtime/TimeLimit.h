#pragma once

// Waiting for a task no longer than a time limit on a Clock. The task itself is not cancelled:
// it runs on in the background and its late result is dropped.

#include "core/runtime/Clock.h"
#include "core/runtime/DetachedTask.h"
#include "core/runtime/TaskOutcome.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

namespace detail {
struct TimeLimitState : TaskOutcome<void> {
    bool timedOut = false;
    std::coroutine_handle<> waiter;

    void wake()
    {
        if (auto waiting = std::exchange(waiter, {}))
            waiting.resume();
    }
};

struct TimeLimitAwaiter {
    explicit TimeLimitAwaiter(std::shared_ptr<TimeLimitState> waitState) : state(std::move(waitState)) {}
    std::shared_ptr<TimeLimitState> state;
    bool await_ready() const noexcept { return state->done || state->timedOut; }
    void await_suspend(std::coroutine_handle<> waiting) { state->waiter = waiting; }
    void await_resume() const noexcept {}
};
} // namespace detail

// True when `task` ended within `limit` (its failure is rethrown), false when the limit passed.
inline QCoro::Task<bool> waitWithin(QCoro::Task<void> task, Clock& clock, std::chrono::milliseconds limit)
{
    auto state = std::make_shared<detail::TimeLimitState>();
    detail::detachSelfContained(settle(std::move(task), state, [](detail::TimeLimitState& ended) {
        if (!ended.timedOut)
            ended.wake();
    }));
    if (!state->done) {
        TimerHandle timer = clock.startTimer(limit, [state] {
            if (state->done)
                return;
            state->timedOut = true;
            state->wake();
        });
        detail::TimeLimitAwaiter awaiter(state);
        co_await std::move(awaiter);
    }
    if (!state->done)
        co_return false;
    state->take();
    co_return true;
}

} // namespace quorvane
