/*
 * Pure functions that keep no state between calls. deriveTachoDetail builds its values in steps,
 * each resting on the one before: the default range from the records, the effective range, the
 * records inside it, then their totals. dayToSelectForRange works on that result, and day
 * comparisons go through tachoRecordDay so that they agree on UTC. The formatters at the end stand
 * alone.
 */
#include "tachograph/import/TachoDayRange.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace quorvane {

QDate tachoRecordDay(Instant instant)
{
    // Converted before the date is taken, because 23:30 UTC on the 5th is already the 6th in a
    // zone two hours ahead.
    return instant.toDateTime().toTimeZone(QTimeZone::utc()).date();
}

int tachoMinuteOfDay(Instant instant)
{
    const QTime time = instant.toDateTime().toTimeZone(QTimeZone::utc()).time();
    // Seconds are dropped: 13:45:50 gives 13 * 60 + 45 = 825.
    return time.hour() * 60 + time.minute();
}

std::optional<TachoDailyRecord> findDayRecord(const QList<TachoDailyRecord>& records, QDate day)
{
    for (const TachoDailyRecord& record : records) {
        if (tachoRecordDay(record.date) == day)
            return record;
    }
    return std::nullopt;
}

TachoActivityTotals computeRangeTotals(const QList<TachoDailyRecord>& records)
{
    TachoActivityTotals totals;
    for (const TachoDailyRecord& record : records) {
        totals.drivingMinutes += record.totalDrivingMinutes;
        totals.restMinutes += record.totalRestMinutes;
        totals.workMinutes += record.totalWorkMinutes;
        totals.availabilityMinutes += record.totalAvailabilityMinutes;
        if (record.distanceKm)
            totals.distanceKm = totals.distanceKm.value_or(0.0) + *record.distanceKm;
    }
    return totals;
}

TachoDetailValues deriveTachoDetail(const TachoState& state, const std::optional<TachoDayRange>& picked)
{
    TachoDetailValues values;
    // Any state other than loaded yields the empty values, with no ranges and zero totals.
    const auto* loaded = std::get_if<TachoStateLoaded>(&state);
    if (!loaded)
        return values;
    values.dailyRecords = loaded->file.dailyRecords;
    values.vehicleUsages = loaded->file.vehicleUsages;
    if (loaded->selectedDate)
        values.selectedDate = tachoRecordDay(*loaded->selectedDate);
    if (!values.dailyRecords.isEmpty()) {
        QDate first = tachoRecordDay(values.dailyRecords.first().date);
        QDate last = first;
        // Looks at every record for both ends, so the range is right whatever their order.
        for (const TachoDailyRecord& record : values.dailyRecords) {
            const QDate day = tachoRecordDay(record.date);
            first = std::min(first, day);
            last = std::max(last, day);
        }
        values.defaultRange = TachoDayRange{first, last};
    }
    // A picked range wins even when it covers no record; the records in range are then empty and
    // the totals zero.
    values.effectiveRange = picked ? picked : values.defaultRange;
    for (const TachoDailyRecord& record : values.dailyRecords) {
        if (!values.effectiveRange || values.effectiveRange->contains(tachoRecordDay(record.date)))
            values.rangeRecords.append(record);
    }
    values.rangeTotals = computeRangeTotals(values.rangeRecords);
    values.selectedDayRecord = loaded->selectedDayRecord;
    // Only the record is dropped here. selectedDate stays, and dayToSelectForRange uses it to see
    // that the selection lies outside the range.
    if (values.selectedDayRecord && values.effectiveRange
        && !values.effectiveRange->contains(tachoRecordDay(values.selectedDayRecord->date)))
        values.selectedDayRecord.reset();
    return values;
}

std::optional<QDate> dayToSelectForRange(const std::optional<TachoDayRange>& range, const TachoDetailValues& values)
{
    if (!range || values.rangeRecords.isEmpty())
        return std::nullopt;
    if (values.selectedDate && range->contains(*values.selectedDate))
        return std::nullopt;
    // Takes the first record as the newest, so it relies on the list being newest first. With the
    // 10th selected, a range from the 1st to the 7th and records on the 6th and 5th, the answer is
    // the 6th.
    return tachoRecordDay(values.rangeRecords.first().date);
}

QString formatTachoMinutes(qint64 minutes, Language language)
{
    const bool english = language == Language::english;
    const QString h = english ? QStringLiteral("h") : QStringLiteral(" ч");
    const QString m = english ? QStringLiteral("m") : QStringLiteral(" мин");
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    // A zero part is left out: 45 gives only minutes, 120 only hours (2, rest 0), and 125 gives
    // both (2, rest 5).
    if (hours < 1)
        return QString::number(rest) + m;
    if (rest < 1)
        return QString::number(hours) + h;
    return QString::number(hours) + h + u' ' + QString::number(rest) + m;
}

QString formatDistanceKm(double km, Language language)
{
    const bool english = language == Language::english;
    const QString unit = english ? QStringLiteral(" km") : QStringLiteral(" км");
    // The finite test comes first because infinity equals its own truncation, and converting it to
    // an integer is undefined.
    if (std::isfinite(km) && km == std::trunc(km))
        return QString::number(static_cast<qint64>(km)) + unit;
    QString number = QString::number(km, 'f', 1);
    if (!english)
        number.replace(u'.', u',');
    return number + unit;
}

QString formatTachoDay(QDate day, Language language)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Must precede the month lookup: an invalid date has month 0, which would index before the
    // array.
    if (!day.isValid())
        return QString();
    if (language == Language::bulgarian)
        return day.toString(QStringLiteral("dd.MM.yyyy"));
    return QString::number(day.day()) + u' ' + QLatin1StringView(months[day.month() - 1]) + u' ' + QString::number(day.year());
}

} // namespace quorvane
