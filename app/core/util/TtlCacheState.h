#pragma once

#include "core/runtime/Clock.h"
#include "core/util/InsertionOrderedMap.h"
#include "core/util/TimedMap.h"

#include <QHash>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quorvane::detail {

// What a time-to-live cache keeps, shared with its loads so that they outlive the cache: the
// values stamped when stored, the loads in flight by key, and a generation that invalidation
// moves on so that loads under way store nothing. Single-threaded, on the owner's event loop.
template <typename K, typename Value, typename Flight>
struct TtlCacheState {
    struct Entry {
        Instant storedAt;
        Value value;
    };

    TtlCacheState(const Clock& clock, std::chrono::milliseconds timeToLive, std::size_t maxEntries)
        : clock(&clock), timeToLive(timeToLive), maxEntries(maxEntries)
    {
    }

    // Expiry is checked only when the cache is asked, so no timer runs.
    void prune()
    {
        pruneTimedMap(
            entries, [](const Entry& e) { return e.storedAt; }, maxEntries, timeToLive, clock->now());
    }

    void invalidate()
    {
        ++generation;
        entries.clear();
        inFlight.clear();
    }

    const Clock* clock;
    std::chrono::microseconds timeToLive;
    std::size_t maxEntries;
    std::uint64_t generation = 0;
    InsertionOrderedMap<K, Entry> entries;
    QHash<K, std::shared_ptr<Flight>> inFlight;
};

} // namespace quorvane::detail
