#pragma once

// The invoice repository's cache of vehicle history pages: its constructor makes it, its vehicle
// history reads fill it.

#include "core/runtime/Instant.h"
#include "core/util/InsertionOrderedMap.h"
#include "core/util/TimedMap.h"
#include "finance/api/VehicleHistory.h"

#include <QString>

#include <chrono>

namespace quorvane {

// The vehicle history pages by page key, the earliest stored first.
struct VehicleHistoryCache {
    struct Entry {
        VehicleHistoryPage page;
        Instant storedAt;
    };
    InsertionOrderedMap<QString, Entry> pages;

    void prune(const Instant& now)
    {
        pruneTimedMap(pages, [](const Entry& e) { return e.storedAt; }, 24, std::chrono::seconds(300), now);
    }
};

} // namespace quorvane
