#pragma once

// Runs a task to its end while moving the manual clock on in steps, letting the event loop (and the
// network of the fakes) answer between the steps.

#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

template<typename T>
T driveOnClock(ManualClock& clock, QCoro::Task<T> task, std::chrono::milliseconds step = std::chrono::milliseconds(500),
    int steps = 600)
{
    std::optional<T> value;
    std::exception_ptr failure;
    bool ended = false;
    // Named: a temporary closure would die before its coroutine.
    auto body = [&]() -> QCoro::Task<void> {
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            failure = std::current_exception();
        }
        ended = true;
    };
    auto watcher = body();
    for (int i = 0; i < steps && !ended; ++i) {
        waitUntil([&] { return ended; }, 25);
        if (!ended)
            clock.advance(step);
    }
    if (!ended)
        throw std::runtime_error("the task did not end");
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*value);
}

inline void driveOnClock(ManualClock& clock, QCoro::Task<void> task, std::chrono::milliseconds step = std::chrono::seconds(1))
{
    auto wrapped = [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task));
    driveOnClock<bool>(clock, std::move(wrapped), step);
}

} // namespace quorvane::testing
