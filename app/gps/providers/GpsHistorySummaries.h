#pragma once

// Figures both provider clients compute from a vehicle's history: the odometer distance of a
// period when the readings are plausible.

#include "core/runtime/Instant.h"
#include "domain/gps/GpsProviderClient.h"

#include <QList>

#include <optional>
#include <utility>

namespace quorvane {

// The last minus the first odometer reading (to the metre), when there is more than one sample, the readings are
// finite, not negative and never fall, no reading changes without time passing, the implied speed
// stays at most 200 km/h and the last time is after the first.
std::optional<double> odometerPlausibleDistance(QList<std::pair<Instant, std::optional<double>>> samples);

// Start, end and checked distance of the points' odometer, or none.
std::optional<GpsOdometerSummary> odometerSummaryOf(const QList<GpsHistoryPoint>& points);

} // namespace quorvane
