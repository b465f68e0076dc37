#pragma once

// One asynchronous operation that any number of callers join while it runs: the first caller
// starts it, later callers wait for the same result (or failure). When it ends the slot is free
// and the next caller starts a new run. Single-threaded, on the event loop.

#include "core/runtime/DetachedTask.h"
#include "core/runtime/TaskOutcome.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

template<typename T>
class SharedFlight {
    struct State : TaskOutcome<T> {
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> waiting) { state->waiters.push_back(waiting); }
        void await_resume() const noexcept {}
    };

public:
    SharedFlight() = default;
    SharedFlight(const SharedFlight&) = delete;
    SharedFlight& operator=(const SharedFlight&) = delete;
    ~SharedFlight() { *m_slot = nullptr; }

    bool isRunning() const { return m_state != nullptr; }

    // Joins the run in flight, or starts `start()` when none runs.
    QCoro::Task<T> join(const std::function<QCoro::Task<T>()>& start)
    {
        std::shared_ptr<State> state = m_state;
        if (!state) {
            state = std::make_shared<State>();
            m_state = state;
            // May finish (and free the slot) before it returns.
            detail::detachSelfContained(
                settle(start(), state, [slot = m_slot](State& ended) { finish(ended, slot); }));
        }
        return wait(std::move(state));
    }

private:
    // The slot outlives neither the flight object nor the run: the run clears it only while it
    // still holds this run's state.
    static void finish(State& state, const std::shared_ptr<std::shared_ptr<State>*>& slot)
    {
        if (*slot && (*slot)->get() == &state)
            (*slot)->reset();
        const auto waiters = std::move(state.waiters);
        for (auto waiter : waiters)
            waiter.resume();
    }

    static QCoro::Task<T> wait(std::shared_ptr<State> state)
    {
        // A named awaiter: GCC 12 mishandles temporaries that QCoro passes on by reference.
        Awaiter awaiter{state};
        co_await std::move(awaiter);
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) {
            // Through a const reference: QCoro's return_value(U&&) would move the shared value out
            // of the state, leaving the later waiters a moved-from copy.
            const T& value = *state->value;
            co_return value;
        }
    }

    std::shared_ptr<State> m_state;
    std::shared_ptr<std::shared_ptr<State>*> m_slot =
        std::make_shared<std::shared_ptr<State>*>(&m_state);
};

} // namespace quorvane
