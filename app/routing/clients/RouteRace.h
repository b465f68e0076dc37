#pragma once

// Two calculations of one route run side by side and the first to end decides; the other runs on
// to its end unobserved (its owner keeps it alive) and its answer is dropped.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace quorvane {

template <typename Answer>
struct RouteRace {
    std::optional<Answer> result;
    std::exception_ptr error;
    bool decided = false;
    std::coroutine_handle<> waiting;

    // The first call decides; the waiting caller resumes on the next turn of the event loop, not
    // inside the branch that decided.
    void decide(std::optional<Answer> answer, std::exception_ptr failure)
    {
        if (decided)
            return;
        decided = true;
        result = std::move(answer);
        error = failure;
        if (auto handle = std::exchange(waiting, nullptr))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
};

// Waits until `race` is decided.
template <typename Race>
struct RouteRaceAwaiter {
    std::shared_ptr<Race> race;
    bool await_ready() const noexcept { return race->decided; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiting = handle; }
    void await_resume() const noexcept {}
};

} // namespace quorvane
