#pragma once

#include "core/runtime/Instant.h"

#include <QDate>
#include <QStringView>
#include <optional>

namespace quorvane {

// Bulgarian wall-clock time. Bulgaria is UTC+2, and UTC+3 during EU summer time, which runs from
// 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday of October (Directive
// 2000/84/EC). Computed here rather than read from the system's zone database so that every
// machine shows the same Bulgarian day, whatever its database holds.

// The Sofia wall clock at `instant`, as a local (zone-less) instant carrying the wall fields
// down to the microsecond. A local `instant` is first converted to UTC.
Instant utcToSofiaWallTime(Instant instant);

// "EEST" while Bulgarian summer time runs at `instant`, else "EET".
QString sofiaZoneAbbreviation(Instant instant);

// The Sofia calendar day of an instant: a UTC instant's Sofia wall date, a zone-less one's own
// wall date (stop times are kept as wall-clock times).
QDate sofiaCalendarDay(Instant instant);

// The same reading as a local-time QDateTime for display and pickers: a UTC instant's Sofia wall
// fields, a zone-less one's own.
QDateTime sofiaWallDateTime(Instant instant);

// The UTC instant at which Sofia's wall clock reads the fields of `wallTime` (its flag is ignored).
// A wall time that occurs twice (the repeated hour in October) and one that does not occur (the
// skipped hour in March) both resolve with the winter offset.
Instant sofiaWallTimeToUtc(Instant wallTime);

// The UTC instant at which the Sofia day `day` begins (00:00 on Sofia's wall clock).
Instant sofiaDayStartUtc(QDate day);

// An instant as UTC: a UTC one as it is, a zone-less one read on Sofia's wall clock (never the
// computer's zone).
Instant sofiaToUtc(Instant instant);

// Loads the time-zone database once per process so that zone look-ups work.
void ensureTimeZonesInitialized();
// True once the database has been loaded in this process.
bool timeZonesInitialized();

// Whether the time-zone database has a zone of exactly this (trimmed) name.
bool isKnownTimeZone(const std::optional<QString>& name);

} // namespace quorvane
