#pragma once

// What the page of one saved import derives from its loaded download: the range of days being
// viewed, the records in it, their totals, and the selected day's record. Days are the UTC calendar
// days the download names.

#include "domain/catalogue/TachoState.h"
#include "domain/catalogue/TachographRecords.h"
#include "core/runtime/TextPair.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// Two calendar days, both included.
struct TachoDayRange {
    QDate start;
    QDate end;
    bool contains(QDate day) const { return day >= start && day <= end; }
    friend bool operator==(const TachoDayRange&, const TachoDayRange&) = default;
};

struct TachoActivityTotals {
    qint64 drivingMinutes = 0;
    qint64 restMinutes = 0;
    qint64 workMinutes = 0;
    qint64 availabilityMinutes = 0;
    // None when no record had a distance.
    std::optional<double> distanceKm;
    friend bool operator==(const TachoActivityTotals&, const TachoActivityTotals&) = default;
};

// The UTC calendar day of a stored day or time.
QDate tachoRecordDay(Instant instant);
// The minute of its UTC day an activity starts at (0-1439).
int tachoMinuteOfDay(Instant instant);

// The first record of that day, or none.
std::optional<TachoDailyRecord> findDayRecord(const QList<TachoDailyRecord>& records, QDate day);
// Sums of the four activities; the distance sums the records that have one, none when none has.
TachoActivityTotals computeRangeTotals(const QList<TachoDailyRecord>& records);

// Everything the detail body shows, from the controller's state and the range the user picked.
struct TachoDetailValues {
    QList<TachoDailyRecord> dailyRecords;
    QList<TachoVehicleUsage> vehicleUsages;
    std::optional<QDate> selectedDate;
    // The earliest to the latest record's day; none without records.
    std::optional<TachoDayRange> defaultRange;
    // The picked range, else the default one.
    std::optional<TachoDayRange> effectiveRange;
    // The records within the effective range, newest first (all of them without a range).
    QList<TachoDailyRecord> rangeRecords;
    TachoActivityTotals rangeTotals;
    // None when its day lies outside the effective range.
    std::optional<TachoDailyRecord> selectedDayRecord;
};
TachoDetailValues deriveTachoDetail(const TachoState& state, const std::optional<TachoDayRange>& picked);

// When the effective range changed to `range`: the day to select so that the selection lies in
// it (the newest record day in range), or none to keep the selection.
std::optional<QDate> dayToSelectForRange(const std::optional<TachoDayRange>& range, const TachoDetailValues& values);

// 0 -> "0m", 61 -> "1h 1m", 600 -> "10h"; in Bulgarian "0 мин", "1 ч 1 мин", "10 ч".
QString formatTachoMinutes(qint64 minutes, Language language);
// 412 -> "412 km", 412.46 -> "412.5 km"; in Bulgarian "412 км", "412,5 км".
QString formatDistanceKm(double km, Language language);
// "5 Jan 2024"; in Bulgarian "05.01.2024".
QString formatTachoDay(QDate day, Language language);

} // namespace quorvane
