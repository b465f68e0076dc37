#pragma once

#include <coroutine>
#include <exception>
#include <vector>

namespace quorvane::detail {

// One load of a cache that any number of callers wait for: its result or failure, and the
// callers to resume when it ends. Single-threaded, on the owner's event loop.
template <typename Result>
struct CacheFlight {
    bool done = false;
    Result result{};
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    void finish()
    {
        done = true;
        const auto waiting = std::move(waiters);
        for (const auto handle : waiting)
            handle.resume();
    }
};

// Holds a plain pointer (the waiter keeps the flight) and has a constructor: g++ 12 destroys an
// aggregate-initialised co_await operand once more than it constructs it.
template <typename Flight>
struct CacheFlightAwaiter {
    explicit CacheFlightAwaiter(Flight* f) : flight(f) {}
    Flight* flight;
    bool await_ready() const noexcept { return flight->done; }
    void await_suspend(std::coroutine_handle<> waiting) { flight->waiters.push_back(waiting); }
    void await_resume() const noexcept {}
};

} // namespace quorvane::detail
