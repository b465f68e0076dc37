#pragma once

// How a Eurowag vehicle's history is put together from its sources: the provider's days (its
// calendar is Europe/Amsterdam's), the live route tail's time frame, clipping and de-duplication,
// trips joined and merged with the route tail, which trips need a computed truck route, and the
// fuel and odometer summaries of a period's trips.

#include "core/models/LatLng.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/gps/GpsProviderClient.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// "yyyy-MM-dd" of the instant's day in Europe/Amsterdam.
QString amsterdamDay(const Instant& instant);
// Midnight (UTC instants) of every Amsterdam day from from's day to to's day, both included;
// calendar steps, so a day across a clock change is 23 or 25 hours long.
QList<Instant> amsterdamDays(const Instant& from, const Instant& to);
// "twelveHours", "twentyFourHours", "fortyEightHours" or "seventyTwoHours" for a start within
// the last 72 hours; none otherwise.
std::optional<QString> routeTailTimeFrame(const Instant& start, const Instant& now);

// The points within [from, to] by time, without a point that repeats the one before it (same
// millisecond and the same coordinate within 0.000001 degrees).
QList<GpsHistoryPoint> clipAndDeduplicate(QList<GpsHistoryPoint> points, const Instant& from, const Instant& to);
// Per-trip point lists joined in order with a stop marker after each non-empty one but the last.
QList<GpsHistoryPoint> joinTripSegments(const QList<QList<GpsHistoryPoint>>& trips);
// The trips before the route tail, then the tail (its distance continued, a break before it).
QList<GpsHistoryPoint> mergeTripsWithRouteTail(const QList<GpsHistoryPoint>& tripPoints, const Instant& from,
    const QList<GpsHistoryPoint>& routeTail, const Instant& to);
// A trip that has no measured line of its own, at least 0.5 km and both places: its route is
// computed.
bool tripNeedsRoute(const Json& trip);
// "historical_route:<start s>:<end s>:<lat>:<lon>:<lat>:<lon>" (6 decimals); empty for a trip
// without both places.
QString historicalRouteKey(const Json& trip);

// Fuel over distance of the trips that report both: 1 to 120 L/100 km, else none.
std::optional<GpsFuelSummary> eurowagTripsFuelSummary(const QList<Json>& trips);
// From the first to the last trip that reports both odometer values.
std::optional<GpsOdometerSummary> eurowagTripsOdometerSummary(const QList<Json>& trips);

} // namespace quorvane
