#pragma once

// Results that belong to an owner or a generation that may be gone by the time they arrive.
//
// Every coroutine that co_awaits and then touches its owner's state takes a ticket first and checks
// it after each co_await; a ticket expires when its guard is destroyed (the screen or controller
// that holds it was released), when the guard is advanced (the account changed, a newer load
// started), or when the QObject it watches is destroyed. The check reads only the ticket, which lives
// in the coroutine frame, so it is safe after the owner died:
//
//     QCoro::Task<> TrucksController::reload()
//     {
//         const auto ticket = m_guard.ticket();    // m_guard is a member: dies with the controller
//         auto trucks = co_await m_repository.loadTrucks();
//         if (!ticket)
//             co_return;                           // released or superseded: drop the result
//         m_trucks = std::move(trucks);            // still ours: apply it
//     }
//
// Code that is not a coroutine hands the task to deliver(), which calls back only while the
// ticket holds. Work that should stop the moment its owner goes (a network reply in flight) asks a
// ticket to watch for its expiry. Everything runs on one thread (the event loop); tickets are not
// thread-safe.

#include "core/runtime/DetachedTask.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AsyncGuard {
    struct State;

public:
    class Watch;

    // A snapshot of one or more guards (and watched QObjects); valid while all of them still are.
    // A default-constructed ticket is never valid. Cheap to copy.
    class Ticket {
    public:
        Ticket() = default;

        bool isValid() const
        {
            if (m_never)
                return false;
            for (const auto& [state, value] : m_generations) {
                const auto current = state.lock();
                if (!current || current->generation != value)
                    return false;
            }
            for (const auto& object : m_objects) {
                if (!object)
                    return false;
            }
            return true;
        }
        explicit operator bool() const { return isValid(); }

        // Valid while both are: e.g. the screen is alive and the account is still the same one.
        friend Ticket operator&(Ticket a, const Ticket& b)
        {
            a.m_never = a.m_never || b.m_never;
            a.m_generations.insert(a.m_generations.end(), b.m_generations.begin(), b.m_generations.end());
            a.m_objects.insert(a.m_objects.end(), b.m_objects.begin(), b.m_objects.end());
            return a;
        }

        // Calls `onExpiry` once, when this ticket expires: a guard of it is destroyed or advanced,
        // or an object it watches is destroyed. Nothing is called after the watch is dropped, nor
        // for a ticket that has already expired (check it first).
        [[nodiscard]] Watch watch(std::function<void()> onExpiry) const;

    private:
        friend class AsyncGuard;
        bool m_never = true;
        std::vector<std::pair<std::weak_ptr<State>, std::uint64_t>> m_generations;
        std::vector<QPointer<QObject>> m_objects;
    };

    // What Ticket::watch returns: the expiry callback stays registered while it lives. Move-only.
    class Watch {
    public:
        Watch() = default;
        Watch(Watch&&) noexcept = default;
        Watch& operator=(Watch&& other) noexcept
        {
            if (this != &other) {
                cancel();
                m_callback = std::move(other.m_callback);
                m_registrations = std::move(other.m_registrations);
                m_connections = std::move(other.m_connections);
            }
            return *this;
        }
        ~Watch() { cancel(); }

        void cancel()
        {
            if (m_callback)
                *m_callback = nullptr;
            for (const auto& [state, id] : m_registrations) {
                if (const auto live = state.lock())
                    std::erase_if(live->watchers, [id = id](const auto& watcher) { return watcher.first == id; });
            }
            for (const auto& connection : m_connections)
                QObject::disconnect(connection);
            m_callback.reset();
            m_registrations.clear();
            m_connections.clear();
        }

    private:
        friend class Ticket;
        // Shared by every registration, so that the first expiry calls it and the others find it empty.
        std::shared_ptr<std::function<void()>> m_callback;
        std::vector<std::pair<std::weak_ptr<State>, std::uint64_t>> m_registrations;
        std::vector<QMetaObject::Connection> m_connections;
    };

    AsyncGuard() = default;
    AsyncGuard(const AsyncGuard&) = delete;
    AsyncGuard& operator=(const AsyncGuard&) = delete;
    ~AsyncGuard()
    {
        // The tickets read as expired before their watchers hear of it.
        auto watchers = std::move(m_state->watchers);
        m_state.reset();
        notify(std::move(watchers));
    }

    // Valid until this guard is destroyed or advanced.
    Ticket ticket() const
    {
        Ticket ticket;
        ticket.m_never = false;
        ticket.m_generations.emplace_back(m_state, m_state->generation);
        return ticket;
    }

    // Expires every ticket taken so far; tickets taken afterwards are valid again.
    void advance()
    {
        ++m_state->generation;
        // Every watch registered so far belongs to a ticket that has just expired.
        notify(std::exchange(m_state->watchers, {}));
    }
    std::uint64_t generation() const { return m_state->generation; }

    // Valid while `owner` is not destroyed, for QObjects that hold no guard of their own.
    static Ticket ticketFor(QObject* owner)
    {
        Ticket ticket;
        ticket.m_never = owner == nullptr;
        ticket.m_objects.emplace_back(owner);
        return ticket;
    }

private:
    using Watchers = std::vector<std::pair<std::uint64_t, std::function<void()>>>;
    struct State {
        std::uint64_t generation = 0;
        std::uint64_t nextWatcher = 0;
        Watchers watchers;
    };

    static void notify(Watchers watchers)
    {
        for (auto& [id, callback] : watchers)
            callback();
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

inline AsyncGuard::Watch AsyncGuard::Ticket::watch(std::function<void()> onExpiry) const
{
    Watch watch;
    if (!isValid())
        return watch;
    watch.m_callback = std::make_shared<std::function<void()>>(std::move(onExpiry));
    const auto fire = [callback = watch.m_callback] {
        if (auto expired = std::exchange(*callback, nullptr))
            expired();
    };
    for (const auto& [state, value] : m_generations) {
        const auto live = state.lock();
        const std::uint64_t id = live->nextWatcher++;
        live->watchers.emplace_back(id, fire);
        watch.m_registrations.emplace_back(live, id);
    }
    for (const auto& object : m_objects)
        watch.m_connections.push_back(QObject::connect(object.data(), &QObject::destroyed, fire));
    return watch;
}

// co_awaits `task` and yields its value while `ticket` still holds afterwards, and nothing once it
// has expired (a failure that arrives after expiry is dropped as well; a failure while the ticket
// holds is rethrown). For a void task the result says whether the ticket still holds.
template<typename T>
QCoro::Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>> guarded(AsyncGuard::Ticket ticket,
                                                                                    QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        if (!ticket)
            co_return false;
        if (error)
            std::rethrow_exception(error);
        co_return true;
    } else {
        std::optional<T> value;
        try {
            value.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        if (!ticket)
            co_return std::nullopt;
        if (error)
            std::rethrow_exception(error);
        co_return value;
    }
}

namespace detail {
template<typename T, typename OnValue, typename OnError>
QCoro::Task<> deliverWhileValid(QCoro::Task<T> task, AsyncGuard::Ticket ticket, OnValue onValue, OnError onError)
{
    // guarded() rethrows only while the ticket holds, so a caught failure is still wanted.
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    try {
        result = co_await guarded(std::move(ticket), std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        onError(error);
    } else if (result) {
        if constexpr (std::is_void_v<T>)
            onValue();
        else
            onValue(std::move(*result));
    }
}
} // namespace detail

// Runs `task` to its end without being awaited and passes its value to `onValue` (its failure to
// `onError`) only while `ticket` still holds; after expiry both are dropped. The callbacks are
// copied into the task, so they may capture the owner's `this`: they run only while it is valid.
template<typename T, typename OnValue>
void deliver(QCoro::Task<T> task, AsyncGuard::Ticket ticket, OnValue onValue,
             std::function<void(std::exception_ptr)> onError)
{
    detail::detachSelfContained(
        detail::deliverWhileValid(std::move(task), std::move(ticket), std::move(onValue), std::move(onError)));
}

} // namespace quorvane
