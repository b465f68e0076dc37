#pragma once

#include "core/runtime/TaskOutcome.h"
#include "testing/QtPrinters.h"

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
struct RunState : TaskOutcome<T> {
    QEventLoop* loop = nullptr;
};

} // namespace detail

template<typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout)
{
    auto state = std::make_shared<detail::RunState<T>>();
    // The settling coroutine owns the task and the shared state, so a task that ends after the
    // test gave up touches nothing on the test's stack.
    auto driver = settle(std::move(task), state, [](detail::RunState<T>& ended) {
        if (ended.loop)
            ended.loop->quit();
    });
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        throw std::runtime_error("the task did not finish within " + std::to_string(timeout.count()) + " ms");
    return state->take();
}

} // namespace quorvane::testing
