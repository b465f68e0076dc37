#pragma once

// The stops of the work order that the finance, work-order list and reconnect tests save: loaded in
// Sofia at a fixed time, unloaded in Varna at the same time.

#include "core/runtime/Instant.h"
#include "domain/tests/catalogue/TripStops.h"

#include <QList>

namespace quorvane::testing {

// `placed` gives both stops their positions, as stops whose addresses the editor found have them.
inline QList<TripActivity> sofiaToVarnaStops(const Instant& loading, bool placed = true)
{
    const auto position = [placed](double degrees) { return placed ? std::optional<double>(degrees) : std::nullopt; };
    TripActivity load = tripStop(TripActivityType::loading, QStringLiteral("Sofia"), loading, position(42.69),
        position(23.32), QStringLiteral("a"));
    load.timeType = TimeType::fixed;
    TripActivity unload = tripStop(TripActivityType::unloading, QStringLiteral("Varna"), loading, position(43.21),
        position(27.91), QStringLiteral("b"));
    unload.timeType = TimeType::fixed;
    return {load, unload};
}

} // namespace quorvane::testing
