#pragma once

#include "core/runtime/Clock.h"
#include "core/util/CacheFlight.h"
#include "core/util/TtlCacheState.h"

#include <QHash>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

// One value per key, each loaded once and kept for `timeToLive`; the oldest-inserted keys go
// beyond `maxEntries`. Callers asking for a key being loaded share that load; a failed load is
// never kept. Expiry is checked when the cache is asked, so no timer runs.
//
// Single-threaded: every call runs on the owner's event loop. A load under way when the cache is
// invalidated or destroyed still answers its callers but stores nothing.
template <typename K, typename V>
class TtlKeyedCache {
public:
    using Loader = std::function<QCoro::Task<V>()>;

    explicit TtlKeyedCache(const Clock& clock, std::chrono::milliseconds timeToLive, std::size_t maxEntries = 32)
        : m_state(std::make_shared<State>(clock, timeToLive, maxEntries))
    {
    }
    ~TtlKeyedCache() { invalidate(); }
    TtlKeyedCache(const TtlKeyedCache&) = delete;
    TtlKeyedCache& operator=(const TtlKeyedCache&) = delete;

    // The value kept for `key`, the one being loaded for it, or a new load of `loader`.
    QCoro::Task<V> get(K key, Loader loader)
    {
        // Only the shared state is used from here on: the cache may go while a load runs.
        const std::shared_ptr<State> state = m_state;
        state->prune();
        if (const auto entry = state->entries.find(key); entry != state->entries.end()) {
            // A copy: the entry may be dropped before the caller resumes.
            V kept = entry->second.value;
            co_return kept;
        }
        std::shared_ptr<Flight> flight = state->inFlight.value(key);
        if (!flight) {
            flight = std::make_shared<Flight>();
            state->inFlight.insert(key, flight);
            load(state, flight, key, std::move(loader));
        }
        co_await FlightAwaiter(flight.get());
        if (flight->error)
            std::rethrow_exception(flight->error);
        V value = *flight->result;
        co_return value;
    }

    // Forgets every value and every load in flight; loads under way store nothing.
    void invalidate() { m_state->invalidate(); }

    std::size_t entryCount() const { return m_state->entries.size(); }

private:
    using Flight = detail::CacheFlight<std::optional<V>>;
    using State = detail::TtlCacheState<K, V, Flight>;
    using Entry = typename State::Entry;
    using FlightAwaiter = detail::CacheFlightAwaiter<Flight>;

    static void load(std::shared_ptr<State> state, std::shared_ptr<Flight> flight, K key, Loader loader)
    {
        // The task runs on by itself; its frame owns everything it touches.
        [[maybe_unused]] auto task = runLoad(std::move(state), std::move(flight), std::move(key), std::move(loader));
    }

    static QCoro::Task<> runLoad(std::shared_ptr<State> state, std::shared_ptr<Flight> flight, K key, Loader loader)
    {
        const std::uint64_t generation = state->generation;
        try {
            auto loading = loader();
            flight->result = co_await std::move(loading);
        } catch (...) {
            flight->error = std::current_exception();
        }
        if (state->generation == generation && !flight->error) {
            state->entries.insertOrAssign(key, Entry{state->clock->now(), *flight->result});
            state->prune();
        }
        if (const auto it = state->inFlight.find(key); it != state->inFlight.end() && *it == flight)
            state->inFlight.erase(it);
        flight->finish();
    }

    std::shared_ptr<State> m_state;
};

} // namespace quorvane
