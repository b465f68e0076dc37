#pragma once

#include "core/runtime/Clock.h"
#include "core/util/CacheFlight.h"
#include "core/util/TtlCacheState.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

// A cache for repositories that fetch records by identifier in batches. One request for many
// keys asks the loader only for the keys that are neither held nor already being loaded;
// concurrent requests share a load; keys the loader did not return are remembered as not found.
// Entries expire after `timeToLive` and the oldest-inserted go first beyond `maxEntries`; both
// are enforced at the start of every request, so no timer runs.
//
// Single-threaded: every call runs on the owner's event loop. Loads already under way when the
// cache is invalidated or destroyed still answer their callers but store nothing.
template <typename K, typename V>
class TtlLookupCache {
public:
    using Result = QHash<K, V>;
    // Called with the keys to fetch; answers with the ones it found.
    using Loader = std::function<QCoro::Task<Result>(QList<K>)>;

    explicit TtlLookupCache(const Clock& clock,
        std::chrono::milliseconds timeToLive = std::chrono::seconds(300),
        std::size_t maxEntries = 10000)
        : m_state(std::make_shared<State>(clock, timeToLive, maxEntries))
    {
    }
    ~TtlLookupCache() { invalidate(); }
    TtlLookupCache(const TtlLookupCache&) = delete;
    TtlLookupCache& operator=(const TtlLookupCache&) = delete;

    // The values of those `keys` that exist. A loader failure fails every request waiting on
    // that load.
    QCoro::Task<Result> getMany(QList<K> keys, Loader loader)
    {
        // Only the shared state is used from here on: the cache may go while a load runs.
        const std::shared_ptr<State> state = m_state;
        state->prune();

        QList<K> distinct;
        distinct.reserve(keys.size());
        QSet<K> seen;
        seen.reserve(keys.size());
        for (const K& key : keys) {
            const qsizetype before = seen.size();
            seen.insert(key);
            if (seen.size() != before)
                distinct.append(key);
        }

        QList<K> missing;
        for (const K& key : distinct) {
            if (!state->entries.contains(key) && !state->inFlight.contains(key))
                missing.append(key);
        }
        std::shared_ptr<Flight> flight;
        if (!missing.isEmpty()) {
            flight = std::make_shared<Flight>();
            for (const K& key : missing)
                state->inFlight.insert(key, flight);
        }

        Result result;
        result.reserve(distinct.size());
        std::vector<std::pair<K, std::shared_ptr<Flight>>> waits;
        for (const K& key : distinct) {
            if (const auto it = state->inFlight.constFind(key); it != state->inFlight.cend()) {
                waits.emplace_back(key, *it);
            } else if (const auto entry = state->entries.find(key);
                       entry != state->entries.end() && entry->second.value) {
                result.insert(key, *entry->second.value);
            }
        }

        // Started only now: a loader that answers at once must find its waiters registered.
        if (flight)
            startBatch(state, flight, std::move(missing), std::move(loader));

        std::exception_ptr firstError;
        for (const auto& [key, waited] : waits) {
            co_await FlightAwaiter(waited.get());
            if (waited->error) {
                if (!firstError)
                    firstError = waited->error;
            } else if (const auto it = waited->result.constFind(key); it != waited->result.cend() && *it) {
                result.insert(key, **it);
            }
        }
        if (firstError)
            std::rethrow_exception(firstError);
        co_return result;
    }

    // Forgets every entry and every load in flight; loads under way store nothing.
    void invalidate() { m_state->invalidate(); }

    std::size_t entryCount() const { return m_state->entries.size(); }

private:
    // Values are held once, shared by the entry and the load's waiters, and copied only into
    // each caller's answer: a value may be large.
    using Held = std::shared_ptr<const V>;
    using Flight = detail::CacheFlight<QHash<K, Held>>;
    // An entry without a value: the loader did not return the key.
    using State = detail::TtlCacheState<K, Held, Flight>;
    using Entry = typename State::Entry;
    using FlightAwaiter = detail::CacheFlightAwaiter<Flight>;

    static void startBatch(std::shared_ptr<State> state, std::shared_ptr<Flight> flight, QList<K> keys,
        Loader loader)
    {
        // The task runs on by itself; its frame owns everything it touches.
        [[maybe_unused]] auto task = loadBatch(std::move(state), std::move(flight), std::move(keys),
            std::move(loader));
    }

    static QCoro::Task<> loadBatch(std::shared_ptr<State> state, std::shared_ptr<Flight> flight,
        QList<K> keys, Loader loader)
    {
        const std::uint64_t generation = state->generation;
        try {
            Result loaded = co_await loader(keys);
            // Only the asked keys are ever looked up; each value is moved, not copied, into
            // its holder (an answer shared with the loader is detached first).
            flight->result.reserve(keys.size());
            for (const K& key : keys) {
                const auto it = loaded.find(key);
                flight->result.insert(key, it != loaded.end() ? std::make_shared<const V>(std::move(*it)) : Held());
            }
        } catch (...) {
            flight->error = std::current_exception();
        }
        if (state->generation == generation) {
            if (!flight->error) {
                const Instant now = state->clock->now();
                for (const K& key : keys)
                    state->entries.insertOrAssign(key, Entry{now, flight->result.value(key)});
                state->entries.trimOldest(state->maxEntries);
            }
        }
        for (const K& key : keys) {
            if (const auto it = state->inFlight.find(key); it != state->inFlight.end() && *it == flight)
                state->inFlight.erase(it);
        }
        flight->finish();
    }

    std::shared_ptr<State> m_state;
};

} // namespace quorvane
