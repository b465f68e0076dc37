#pragma once

// Tasks started side by side, awaited together. A QCoro task destroyed while its coroutine waits is
// not cancelled: the coroutine runs on from the event loop. A caller that awaits such tasks one by
// one and leaves at the first failure therefore leaves the others running into whatever it owned
// (its members, its sources, the frame's references). These wait for every task to end, whatever
// the others did, and only then hand on the values or the failure.

#include "core/runtime/TaskOutcome.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The values of `tasks` in their order once every one has ended, or the failure of the first task
// in that order that failed (also when a later one failed sooner).
template<typename T>
    requires(!std::is_void_v<T>)
QCoro::Task<std::vector<T>> awaitEvery(std::vector<QCoro::Task<T>> tasks)
{
    std::vector<T> values;
    values.reserve(tasks.size());
    std::exception_ptr failure;
    for (QCoro::Task<T>& task : tasks) {
        try {
            T value = co_await std::move(task);
            if (!failure)
                values.push_back(std::move(value));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return values;
}

// Ends once every one of `tasks` has ended; rethrows the failure of the first in their order that
// failed.
inline QCoro::Task<void> awaitEvery(std::vector<QCoro::Task<void>> tasks)
{
    std::exception_ptr failure;
    for (QCoro::Task<void>& task : tasks) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

namespace detail {

template<typename... T>
using EveryOutcome = std::tuple<std::shared_ptr<TaskOutcome<T>>...>;

template<typename... T, std::size_t... I>
std::vector<QCoro::Task<void>> settleEvery(std::tuple<QCoro::Task<T>...>& tasks, EveryOutcome<T...>& outcomes,
    std::index_sequence<I...>)
{
    std::vector<QCoro::Task<void>> settling;
    settling.reserve(sizeof...(T));
    (settling.push_back(settle(std::move(std::get<I>(tasks)), std::get<I>(outcomes))), ...);
    return settling;
}

template<typename... T, std::size_t... I>
std::tuple<T...> takeEvery(EveryOutcome<T...>& outcomes, std::index_sequence<I...>)
{
    std::exception_ptr failure;
    ((failure = failure ? failure : std::get<I>(outcomes)->error), ...);
    if (failure)
        std::rethrow_exception(failure);
    return std::tuple<T...>(std::get<I>(outcomes)->take()...);
}

} // namespace detail

// Tasks of different kinds: their values as a tuple once both (or all) have ended, or the failure of
// the first in the order given that failed.
template<typename... T>
    requires(sizeof...(T) >= 2 && (!std::is_void_v<T> && ...))
QCoro::Task<std::tuple<T...>> awaitEvery(QCoro::Task<T>... tasks)
{
    std::tuple<QCoro::Task<T>...> started{std::move(tasks)...};
    detail::EveryOutcome<T...> outcomes{std::make_shared<TaskOutcome<T>>()...};
    // Each is settled into its own outcome, which never throws, so that every one is awaited.
    std::vector<QCoro::Task<void>> settling = detail::settleEvery(started, outcomes, std::index_sequence_for<T...>{});
    for (QCoro::Task<void>& task : settling)
        co_await std::move(task);
    std::tuple<T...> values = detail::takeEvery(outcomes, std::index_sequence_for<T...>{});
    co_return values;
}

} // namespace quorvane
