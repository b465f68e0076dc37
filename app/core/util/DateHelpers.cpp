/*
 * Formats and compares dates by splitting an instant's microseconds into calendar fields. The
 * helpers for the next day differ: they first ask for the Sofia calendar day, then build a
 * midnight from it.
 */
#include "core/util/DateHelpers.h"

#include "core/runtime/CivilTime.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"

#include <QDateTime>

namespace quorvane {

namespace {

QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

int dayKey(Instant instant)
{
    const auto d = civil::fieldsFromMicros(instant.microsSinceEpoch()).date;
    // Month and day take at most 12 * 32 + 31 = 415, below 512, so keys sort as dates do: 5 March
    // 2024 gives 1036389.
    return d.year * 512 + d.month * 32 + d.day;
}

} // namespace

QString formatLocalIsoDateTime(Instant dateTime)
{
    const auto f = civil::fieldsFromMicros(dateTime.microsSinceEpoch());
    QString out;
    out.reserve(23);
    out += padded(f.date.year, 4);
    out += u'-';
    out += padded(f.date.month, 2);
    out += u'-';
    out += padded(f.date.day, 2);
    out += u'T';
    out += padded(f.hour, 2);
    out += u':';
    out += padded(f.minute, 2);
    out += u':';
    out += padded(f.second, 2);
    out += u'.';
    // Cut, not rounded: 999999 microseconds give 999 and never spill into the next second.
    out += padded(f.microsecond / 1000, 3);
    return out;
}

QString formatDateDotted(QDate date)
{
    return padded(date.day(), 2) + u'.' + padded(date.month(), 2) + u'.' + QString::number(date.year());
}

Instant dateOnly(Instant dateTime)
{
    // Floor division keeps instants before the epoch on their own day: -1 microsecond belongs to
    // day -1, where truncation would give day 0.
    const std::int64_t days = civil::floorDiv(dateTime.microsSinceEpoch(), civil::kMicrosPerDay);
    return Instant::fromLocalMicros(days * civil::kMicrosPerDay);
}

bool isDateInRangeInclusive(Instant date, Instant start, Instant end)
{
    const int key = dayKey(date);
    return dayKey(start) <= key && key <= dayKey(end);
}

Instant startOfNextDay(Instant dateTime)
{
    return localMidnight(sofiaCalendarDay(dateTime).addDays(1));
}

Instant startOfTomorrow(const Clock& clock)
{
    return startOfNextDay(clock.now());
}

} // namespace quorvane
