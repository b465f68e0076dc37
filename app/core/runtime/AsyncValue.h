#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#include <variant>

namespace quorvane {

// The state of a value that is loaded asynchronously: loading, loaded, or failed with an exception
// (of the system's typed error classes). Screens match on it; FutureProvider publishes it.
template<typename T>
class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue state;
        state.m_state.template emplace<T>(std::move(value));
        return state;
    }
    static AsyncValue failure(std::exception_ptr error)
    {
        AsyncValue state;
        state.m_state.template emplace<std::exception_ptr>(std::move(error));
        return state;
    }

    // Loading again while the previous state is still known: a refresh (the same value asked for
    // again) or a reload after a change of what the value depends on.
    static AsyncValue refreshing(AsyncValue previous) { return withPrevious(std::move(previous), true); }
    static AsyncValue reloading(AsyncValue previous) { return withPrevious(std::move(previous), false); }
    // A failure that still holds the value from before.
    static AsyncValue failure(std::exception_ptr error, T previousValue)
    {
        AsyncValue state = failure(std::move(error));
        state.m_previous = std::make_shared<const AsyncValue>(data(std::move(previousValue)));
        return state;
    }

    bool isLoading() const { return std::holds_alternative<Loading>(m_state); }
    bool isRefreshing() const { return isLoading() && m_refresh && m_previous; }
    // The state before this one, when it is known.
    const AsyncValue* previous() const { return m_previous.get(); }

    // `onData(value)` for data, and during a refresh for the previous data; `orElse()` for loading
    // (a reload too, whatever it held before) and for every failure, with or without a previous
    // value.
    template<typename OnData, typename OrElse>
    auto valueOrElse(OnData onData, OrElse orElse) const
    {
        const AsyncValue* state = this;
        if (isLoading()) {
            if (!isRefreshing())
                return orElse();
            state = m_previous.get();
            if (state->isLoading())
                return orElse();
        }
        if (const T* value = std::get_if<T>(&state->m_state))
            return onData(*value);
        return orElse();
    }
    // The value valueOrElse gives (the previous one during a refresh), else `fallback`.
    T valueOr(T fallback = T()) const
    {
        return valueOrElse([](const T& value) { return value; }, [&fallback] { return std::move(fallback); });
    }
    bool hasValue() const { return std::holds_alternative<T>(m_state); }
    bool hasError() const { return std::holds_alternative<std::exception_ptr>(m_state); }

    // The value; rethrows the failure, or throws std::logic_error while loading.
    const T& value() const
    {
        if (const T* value = std::get_if<T>(&m_state))
            return *value;
        if (hasError())
            std::rethrow_exception(error());
        throw std::logic_error("the value is still loading");
    }
    const T* valueOrNull() const { return std::get_if<T>(&m_state); }
    std::exception_ptr error() const
    {
        const auto* error = std::get_if<std::exception_ptr>(&m_state);
        return error ? *error : nullptr;
    }

private:
    struct Loading {};
    AsyncValue() = default;
    static AsyncValue withPrevious(AsyncValue previous, bool refresh)
    {
        AsyncValue state;
        // A loading state keeps what was known before it, not itself.
        if (previous.isLoading() && previous.m_previous)
            state.m_previous = previous.m_previous;
        else if (!previous.isLoading())
            state.m_previous = std::make_shared<const AsyncValue>(std::move(previous));
        state.m_refresh = refresh;
        return state;
    }
    std::variant<Loading, T, std::exception_ptr> m_state;
    std::shared_ptr<const AsyncValue> m_previous;
    bool m_refresh = false;
};

} // namespace quorvane
