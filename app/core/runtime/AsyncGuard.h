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
// ticket holds. Everything runs on one thread (the event loop); tickets are not thread-safe.

#include "core/runtime/DetachedTask.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AsyncGuard {
public:
    // A snapshot of one or more guards (and watched QObjects); valid while all of them still are.
    // A default-constructed ticket is never valid. Cheap to copy.
    class Ticket {
    public:
        Ticket() = default;

        bool isValid() const
        {
            if (m_never)
                return false;
            for (const auto& [generation, value] : m_generations) {
                const auto current = generation.lock();
                if (!current || *current != value)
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

    private:
        friend class AsyncGuard;
        bool m_never = true;
        std::vector<std::pair<std::weak_ptr<const std::uint64_t>, std::uint64_t>> m_generations;
        std::vector<QPointer<QObject>> m_objects;
    };

    AsyncGuard() = default;
    AsyncGuard(const AsyncGuard&) = delete;
    AsyncGuard& operator=(const AsyncGuard&) = delete;

    // Valid until this guard is destroyed or advanced.
    Ticket ticket() const
    {
        Ticket ticket;
        ticket.m_never = false;
        ticket.m_generations.emplace_back(m_generation, *m_generation);
        return ticket;
    }

    // Expires every ticket taken so far; tickets taken afterwards are valid again.
    void advance() { ++*m_generation; }
    std::uint64_t generation() const { return *m_generation; }

    // Valid while `owner` is not destroyed, for QObjects that hold no guard of their own.
    static Ticket ticketFor(QObject* owner)
    {
        Ticket ticket;
        ticket.m_never = owner == nullptr;
        ticket.m_objects.emplace_back(owner);
        return ticket;
    }

private:
    std::shared_ptr<std::uint64_t> m_generation = std::make_shared<std::uint64_t>(0);
};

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
