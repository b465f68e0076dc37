#pragma once

// What the route draft's files share: the dates and positions its row rules and its edits read.

#include "core/models/LatLng.h"
#include "core/runtime/Instant.h"
#include "core/util/GeoMath.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

namespace quorvane::routeDraftParts {

inline QDate dateOf(const Instant& instant)
{
    return instant.toDateTime().date();
}

// The same wall-clock time of day on another date, keeping the instant's local or UTC form.
inline Instant onDate(const Instant& instant, const QDate& date)
{
    const QDateTime dt = instant.toDateTime();
    return Instant::fromDateTime(QDateTime(date, dt.time(), dt.timeSpec()))
        .addMicros(instant.microsSinceEpoch() % 1000);
}

inline Instant midnightOf(const QDate& date)
{
    return Instant::fromDateTime(QDateTime(date, QTime(0, 0), Qt::LocalTime));
}

inline bool isValidPosition(const std::optional<LatLng>& position)
{
    return position && isValidCoordinate(position->latitude, position->longitude);
}

} // namespace quorvane::routeDraftParts
