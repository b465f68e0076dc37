#pragma once

#include "core/enums/StartupEnums.h"
#include "core/models/DateTimeRange.h"
#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"

#include <QDate>
#include <QString>

namespace quorvane {

// The periods of the date-range presets and the date arithmetic of the date dialogs. Every range
// is made of local midnights of Bulgarian calendar days: a preset counts calendar days, never
// 24-hour durations, so a daylight-saving change inside the period does not move its start off
// midnight.

// Local midnight of `day` (a zone-less instant carrying the wall fields), and back.
Instant localMidnight(QDate day);
QDate dayOf(Instant local);

// The range of `preset` on the Bulgarian day of `now`; `custom` gives `customRange` unchanged.
// Ranges that run up to today end at the start of today.
DateTimeRange dateRangeForPreset(DateRangePreset preset, Instant now, const DateTimeRange& customRange = {});

// "1/3/2025 - 31/3/2025" in English: day/month/year without zero padding; "01.03.2025 - 31.03.2025"
// in Bulgarian, as every Bulgarian date of the application reads.
QString formatRangeDate(QDate day, Language language);
QString formatShortDateRange(const DateTimeRange& range, Language language);

QString dateRangePresetLabel(DateRangePreset preset, Language language);

// The last day number of `month` in `year`.
int daysInMonth(int year, int month);

// The custom range dialog's edits: a year or month change keeps the day where the new month has
// it, else takes the month's last day.
QDate withYear(QDate date, int year);
QDate withMonth(QDate date, int month);
QDate withDay(QDate date, int day);
// The years the custom dialog offers: 2020 up to the year of `today`.
QList<int> customRangeYears(QDate today);

// A start and an end that are never out of order: a new start after the end moves the end to it,
// a new end before the start moves the start to it.
struct OrderedDateRange {
    QDate start;
    QDate end;
    void setStart(QDate day);
    void setEnd(QDate day);
};

// The single-date dialog's bounds: 2000-01-01 to 2100-12-31.
inline const QDate singleDateFirst{2000, 1, 1};
inline const QDate singleDateLast{2100, 12, 31};

} // namespace quorvane
