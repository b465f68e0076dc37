#pragma once

// The one result of a running request that any number of callers wait for, kept once it is there:
// a caller that comes after the end gets the same value or failure at once.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TaskOutcome.h"

#include <coroutine>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

template<typename T>
class GpsSharedResult {
    struct State : TaskOutcome<T> {
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Awaiter {
        explicit Awaiter(State* s) : state(s) {}
        State* state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> waiting) { state->waiters.push_back(waiting); }
        void await_resume() const noexcept {}
    };

public:
    // Runs `task` (already started) to its end under `owner`.
    static std::shared_ptr<GpsSharedResult> start(AsyncGuard::Ticket owner, QCoro::Task<T> task)
    {
        auto result = std::make_shared<GpsSharedResult>();
        startOwnedTask(std::move(owner), QStringLiteral("gpsSharedResult"),
            settle(std::move(task), result->m_state, [](State& ended) {
                const auto waiters = std::move(ended.waiters);
                for (auto waiter : waiters)
                    waiter.resume();
            }));
        return result;
    }

    bool isDone() const { return m_state->done; }

    static QCoro::Task<T> wait(std::shared_ptr<GpsSharedResult> result)
    {
        std::shared_ptr<State> state = result->m_state;
        Awaiter awaiter(state.get());
        co_await awaiter;
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) {
            const T& value = *state->value;
            co_return value;
        }
    }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace quorvane
