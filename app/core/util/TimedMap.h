#pragma once

#include "core/runtime/Instant.h"
#include "core/util/InsertionOrderedMap.h"

#include <chrono>
#include <cstddef>

namespace quorvane {

// Drops the entries of a time-stamped cache that are older than `timeToLive` (strictly more than
// that before `now`), then the oldest-inserted entries until at most `maxEntries` remain.
// `timestampOf(value)` gives the instant an entry was stored or refreshed.
template <typename K, typename V, typename TimestampOf>
void pruneTimedMap(InsertionOrderedMap<K, V>& map, TimestampOf timestampOf, std::size_t maxEntries,
    std::chrono::microseconds timeToLive, Instant now)
{
    const std::int64_t oldestKept = now.microsSinceEpoch() - timeToLive.count();
    map.eraseIf([&](const auto& entry) {
        return Instant(timestampOf(entry.second)).microsSinceEpoch() < oldestKept;
    });
    map.trimOldest(maxEntries);
}

} // namespace quorvane
