#pragma once

// Small shared pieces of a route calculation: thinning a line the map and the stored leg carry,
// and the instant a stop's appointment means (its wall clock in the stop's own time zone, with the
// hours that daylight saving skips or repeats).

#include "core/models/LatLng.h"
#include "core/runtime/Instant.h"
#include "routing/api/RouteGeometry.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct ActivityFormRow;


struct ZonedLocalTime {
    Instant instant; // UTC
    // The wall-clock time occurs twice in the zone (the hour clocks go back).
    bool ambiguous = false;
};
// The earliest UTC instant at which the zone's clock reads `wall`'s fields; none for an unknown
// zone or a time inside a daylight-saving gap.
std::optional<ZonedLocalTime> resolveZonedLocalTime(const QString& zone, const QDateTime& wall);
// Year to millisecond equal.
bool sameWallClock(const QDateTime& zoned, const QDateTime& wall);

// The row's appointment as a UTC instant: now without one; a date without time at the start of
// that day (now when that lies in the past); in the stop's time zone when it is known and the
// time exists there, else on the device's clock.
Instant appointmentInstant(const ActivityFormRow& row, const Instant& now);

} // namespace quorvane
