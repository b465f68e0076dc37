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
    // A value as the cache holds it: shared by the cache, its loads and every answer that takes it
    // as held, never changed once made.
    using Held = std::shared_ptr<const V>;
    using HeldResult = QHash<K, Held>;
    // A loader that makes the held values itself (on another thread, say, where copying them
    // costs the event loop nothing); a key without a value or with a null one is not found.
    using HeldLoader = std::function<QCoro::Task<HeldResult>(QList<K>)>;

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
        HeldLoader holding = [loader = std::move(loader)](QList<K> missing) {
            return heldValues(loader, std::move(missing));
        };
        QCoro::Task<HeldResult> reading = getManyHeld(std::move(keys), std::move(holding));
        const HeldResult held = co_await std::move(reading);
        // Each answer copies each value once: the held ones stay as they are for later answers.
        Result result;
        result.reserve(held.size());
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            result.insert(it.key(), *it.value());
        co_return result;
    }

    // The same, with the values as the cache holds them (none null): nothing is copied. When
    // every key is one of this request's own load, the answer is that load's, shared.
    QCoro::Task<HeldResult> getManyHeld(QList<K> keys, HeldLoader loader)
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
        // Every key is this request's to load: its answer is the load's own.
        const bool ownLoadOnly = flight && missing.size() == distinct.size();

        HeldResult result;
        std::vector<std::pair<K, std::shared_ptr<Flight>>> waits;
        if (!ownLoadOnly) {
            result.reserve(distinct.size());
            for (const K& key : distinct) {
                if (const auto it = state->inFlight.constFind(key); it != state->inFlight.cend()) {
                    waits.emplace_back(key, *it);
                } else if (const auto entry = state->entries.find(key);
                           entry != state->entries.end() && entry->second.value) {
                    result.insert(key, entry->second.value);
                }
            }
        }

        // Started only now: a loader that answers at once must find its waiters registered.
        if (flight)
            startBatch(state, flight, std::move(missing), std::move(loader));

        if (ownLoadOnly) {
            co_await FlightAwaiter(flight.get());
            if (flight->error)
                std::rethrow_exception(flight->error);
            // A copy (of the hash, not its values): other requests may share the load.
            co_return HeldResult(flight->result);
        }
        std::exception_ptr firstError;
        for (const auto& [key, waited] : waits) {
            co_await FlightAwaiter(waited.get());
            if (waited->error) {
                if (!firstError)
                    firstError = waited->error;
            } else if (const auto it = waited->result.constFind(key); it != waited->result.cend()) {
                result.insert(key, *it);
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
    // each caller's answer of getMany: a value may be large. A load's result holds only the
    // asked keys it found.
    using Flight = detail::CacheFlight<HeldResult>;
    // An entry without a value: the loader did not return the key.
    using State = detail::TtlCacheState<K, Held, Flight>;
    using Entry = typename State::Entry;
    using FlightAwaiter = detail::CacheFlightAwaiter<Flight>;

    // A plain loader's answer made into held values: only the asked keys are looked up, each
    // value moved, not copied, into its holder (an answer shared with the loader is detached
    // first).
    static QCoro::Task<HeldResult> heldValues(Loader loader, QList<K> keys)
    {
        QCoro::Task<Result> loading = loader(keys);
        Result loaded = co_await std::move(loading);
        HeldResult held;
        held.reserve(keys.size());
        for (const K& key : keys) {
            if (const auto it = loaded.find(key); it != loaded.end())
                held.insert(key, std::make_shared<const V>(std::move(*it)));
        }
        co_return held;
    }

    static void startBatch(std::shared_ptr<State> state, std::shared_ptr<Flight> flight, QList<K> keys,
        HeldLoader loader)
    {
        // The task runs on by itself; its frame owns everything it touches.
        [[maybe_unused]] auto task = loadBatch(std::move(state), std::move(flight), std::move(keys),
            std::move(loader));
    }

    static QCoro::Task<> loadBatch(std::shared_ptr<State> state, std::shared_ptr<Flight> flight,
        QList<K> keys, HeldLoader loader)
    {
        const std::uint64_t generation = state->generation;
        try {
            QCoro::Task<HeldResult> loading = loader(keys);
            HeldResult loaded = co_await std::move(loading);
            // One pass over the asked keys stores each (unless the cache was invalidated since
            // the load began) and counts those found. The answer is kept as it came when it
            // holds only those (a loader's usual answer); otherwise only they are taken from it.
            const bool storing = state->generation == generation;
            const Instant now = state->clock->now();
            qsizetype asked = 0;
            for (const K& key : keys) {
                const auto it = loaded.constFind(key);
                Held found = it != loaded.cend() ? *it : Held();
                if (found)
                    ++asked;
                if (storing)
                    state->entries.insertOrAssign(key, Entry{now, std::move(found)});
            }
            if (storing)
                state->entries.trimOldest(state->maxEntries);
            if (asked == loaded.size()) {
                flight->result = std::move(loaded);
            } else {
                flight->result.reserve(asked);
                for (const K& key : keys) {
                    if (const auto it = loaded.constFind(key); it != loaded.cend() && *it)
                        flight->result.insert(key, *it);
                }
            }
        } catch (...) {
            flight->error = std::current_exception();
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
