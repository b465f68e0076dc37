#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

// Runs `task` to its end on a nested event loop and returns its value or rethrows its exception.
// Unlike QCoro::waitFor it passes exceptions on (QCoro 0.8 would wait forever) and gives up with
// std::runtime_error after `timeout`, so that a task that never finishes fails the test instead of
// hanging it. The timeout is a safety net only; tests drive time with a ManualClock.
template<typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20));

namespace detail {

template<typename T>
struct RunState {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

// A free function, not a lambda: the frame owns the task and the shared state, so a task that
// ends after the test gave up touches nothing on the test's stack.
template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<RunState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->value = true;
        } else {
            state->value.emplace(co_await task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

template<typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout)
{
    auto state = std::make_shared<detail::RunState<T>>();
    auto driver = detail::drive<T>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        throw std::runtime_error("the task did not finish within " + std::to_string(timeout.count()) + " ms");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace quorvane::testing
