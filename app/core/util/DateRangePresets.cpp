/*
 * Turns a named period into a pair of midnights and supplies the labels, date texts and day
 * arithmetic for choosing one by hand. Presets are worked out from the Sofia calendar day of the
 * given instant, as plain dates, and become instants only at the end. The with... helpers change
 * one part of a date and keep the result a real day, while the ordered range keeps its start from
 * passing its end.
 */
#include "core/util/DateRangePresets.h"

#include "core/runtime/CivilTime.h"
#include "core/util/SofiaTime.h"

#include <algorithm>

namespace quorvane {

Instant localMidnight(QDate day)
{
    return Instant::fromLocalMicros(civil::daysFromCivil(day.year(), day.month(), day.day()) * civil::kMicrosPerDay);
}

QDate dayOf(Instant local)
{
    const auto date = civil::fieldsFromMicros(local.microsSinceEpoch()).date;
    return QDate(date.year, date.month, date.day);
}

DateTimeRange dateRangeForPreset(DateRangePreset preset, Instant now, const DateTimeRange& customRange)
{
    const QDate today = sofiaCalendarDay(now);
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday steps back two days and a
    // Monday stays.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // The end is the midnight that opens the last day, not the one that closes it.
    const auto range = [](QDate start, QDate end) { return DateTimeRange{localMidnight(start), localMidnight(end)}; };
    switch (preset) {
    case DateRangePreset::allTime:
        return range(QDate(2020, 1, 1), today);
    case DateRangePreset::yearToDate:
        return range(QDate(today.year(), 1, 1), today);
    case DateRangePreset::lastYear:
        return range(QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31));
    case DateRangePreset::currentMonth:
        return range(QDate(today.year(), today.month(), 1), today);
    case DateRangePreset::lastMonth: {
        // Stepping from the first of the month avoids uneven month lengths: 15 March 2024 gives 1
        // to 29 February, and any day in January gives the December before.
        const QDate firstOfThisMonth(today.year(), today.month(), 1);
        return range(firstOfThisMonth.addMonths(-1), firstOfThisMonth.addDays(-1));
    }
    case DateRangePreset::currentWeek:
        return range(monday, today);
    case DateRangePreset::lastWeek:
        return range(monday.addDays(-7), monday.addDays(-1));
    case DateRangePreset::last30Days:
        return range(today.addDays(-30), today);
    case DateRangePreset::last90Days:
        return range(today.addDays(-90), today);
    case DateRangePreset::custom:
        return customRange;
    }
    // Reached only by a value outside the enumeration, which is treated like a custom range.
    return customRange;
}

QString formatRangeDate(QDate day, Language language)
{
    if (language == Language::bulgarian)
        return day.toString(QStringLiteral("dd.MM.yyyy"));
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString formatShortDateRange(const DateTimeRange& range, Language language)
{
    return formatRangeDate(dayOf(range.start), language) + QStringLiteral(" - ") + formatRangeDate(dayOf(range.end), language);
}

QString dateRangePresetLabel(DateRangePreset preset, Language language)
{
    // In the order of the enumeration: the presets dialog's rows and the preset button.
    static constexpr TextPair labels[] = {
        {"All time", "Всички"},
        {"Year to Date", "От началото на годината"},
        {"Last Year", "Миналата година"},
        {"Current Month", "Текущ месец"},
        {"Last Month", "Миналия месец"},
        {"Current Week", "Текуща седмица"},
        {"Last Week", "Миналата седмица"},
        {"30 days", "30 дни"},
        {"90 days", "90 дни"},
        {"Custom Range", "Персонализиран"},
    };
    // Catches a preset added without a label, but not labels in the wrong order, as they are
    // picked by position.
    static_assert(std::size(labels) == enumValues<DateRangePreset>().size());
    return labels[enumIndex(preset)].pick(language);
}

int daysInMonth(int year, int month)
{
    return civil::daysInMonth(year, month);
}

QDate withYear(QDate date, int year)
{
    // 29 February 2024 moved to 2023 becomes 28 February; without the limit the QDate would be
    // invalid.
    return QDate(year, date.month(), std::min(date.day(), daysInMonth(year, date.month())));
}

QDate withMonth(QDate date, int month)
{
    return QDate(date.year(), month, std::min(date.day(), daysInMonth(date.year(), month)));
}

QDate withDay(QDate date, int day)
{
    // Day 0 becomes 1, and 31 in April becomes 30.
    return QDate(date.year(), date.month(), std::clamp(day, 1, daysInMonth(date.year(), date.month())));
}

QList<int> customRangeYears(QDate today)
{
    QList<int> years;
    // Starts in the same year as the allTime preset; the list is empty if today lies before it.
    for (int year = 2020; year <= today.year(); ++year)
        years << year;
    return years;
}

void OrderedDateRange::setStart(QDate day)
{
    start = day;
    // The bound just set wins and drags the other along: with 1 to 10 May, a start of 15 May gives
    // 15 to 15 May. setEnd mirrors this.
    if (start > end)
        end = start;
}

void OrderedDateRange::setEnd(QDate day)
{
    end = day;
    if (end < start)
        start = end;
}

} // namespace quorvane
