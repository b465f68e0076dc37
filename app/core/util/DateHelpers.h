#pragma once

#include "core/runtime/Clock.h"
#include "core/runtime/Instant.h"

#include <QDate>
#include <QString>

namespace quorvane {

// Calendar helpers on the fields an instant carries: a UTC instant's UTC fields, a local
// instant's wall fields. None of them converts between zones.

// "yyyy-MM-ddTHH:mm:ss.zzz": no zone suffix, no microseconds.
QString formatLocalIsoDateTime(Instant dateTime);
// "dd.MM.y" with the year not padded.
QString formatDateDotted(QDate date);
// Local midnight of the same calendar day.
Instant dateOnly(Instant dateTime);
// Whether the calendar day of `date` lies within the days of `start` and `end`, both included,
// whatever the times of day.
bool isDateInRangeInclusive(Instant date, Instant start, Instant end);
// 00:00 (zone-less) of the day after `dateTime`'s Bulgarian calendar day (31 December -> 1 January).
Instant startOfNextDay(Instant dateTime);
// 00:00 (zone-less) of tomorrow in Bulgaria: a default date, not the start of today.
Instant startOfTomorrow(const Clock& clock);

} // namespace quorvane
