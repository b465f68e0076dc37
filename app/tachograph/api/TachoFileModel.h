#pragma once

// Small rules over a parsed or saved tachograph download.
//
// Tachographs keep UTC: a day is the UTC midnight of the calendar day the download names, and an
// activity time is that midnight plus the download's minute of the day. A day therefore always
// spans the download's own 00:00-24:00, whatever the local clock does that day.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/TachographRecords.h"

#include <QString>


namespace quorvane {

// "YYYY-MM-DD" of the instant's own calendar day (UTC for a UTC instant, local for a local one).
QString tachoDateKey(Instant day);

// The English label of a data source ("ddd" -> "DDD file"; an unknown one "Unknown source"), as the
// loaded summaries keep it.
QString tachoDistanceSourceLabel(const QString& sourceType);
// Such a label (or "No source", "No historical source") as a screen shows it in `language`; any
// other text as it is.
QString tachoSourceLabelText(const QString& label, Language language);

// The UTC midnight of the day a tachograph time (seconds since 1970-01-01 00:00 UTC) falls on.
Instant tachoUtcDayOf(qint64 secondsSinceEpoch);


} // namespace quorvane
