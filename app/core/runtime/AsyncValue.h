#pragma once

#include <exception>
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

    bool isLoading() const { return std::holds_alternative<Loading>(m_state); }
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
    std::variant<Loading, T, std::exception_ptr> m_state;
};

} // namespace quorvane
