/*
 * Converts between UTC and Sofia wall time with a computed summer-time rule, and separately
 * answers whether a zone name exists in the system's database. Conversions from UTC ask
 * sofiaOffsetAt for the offset, which takes the year's boundaries from a cache; conversions to UTC
 * try both possible offsets and check them through the same function. The zone database is loaded
 * on first use and plays no part in the Sofia calculations.
 */
#include "core/util/SofiaTime.h"

#include "core/runtime/CivilTime.h"

#include <QByteArray>
#include <QSet>
#include <QTimeZone>
#include <QtDebug>
#include <atomic>
#include <climits>
#include <mutex>
#include <unordered_map>

namespace quorvane {

namespace {

constexpr std::int64_t kMicrosPerHour = 3600 * civil::kMicrosPerSecond;

struct SummerTime {
    std::int64_t start = 0; // first UTC microsecond of summer time
    std::int64_t end = 0;   // first UTC microsecond after it
};

std::int64_t lastSundayAtOneUtc(int year, int month)
{
    const std::int64_t lastDay = civil::daysFromCivil(year, month, civil::daysInMonth(year, month));
    // Relies on weekdays counting from Monday as 1, with Sunday 0 modulo 7. 31 October 2024 is a
    // Thursday (4), so this steps back to the 27th; a month ending on a Sunday steps back none.
    const std::int64_t sunday = lastDay - civil::weekday(lastDay) % 7;
    return sunday * civil::kMicrosPerDay + kMicrosPerHour;
}

// Boundaries are kept per year for the life of the process; the last year looked up is also
// kept per thread, as nearly every call asks for the same year.
SummerTime summerTimeOf(int year)
{
    thread_local int lastYear = INT_MIN;
    thread_local SummerTime last;
    if (year == lastYear)
        return last;

    static std::mutex mutex;
    static std::unordered_map<int, SummerTime> table;
    // Reached only when a thread changes year. The new entry is filled before the lock is
    // released, so no other thread can read its zero boundaries.
    std::lock_guard lock(mutex);
    auto [it, inserted] = table.try_emplace(year);
    if (inserted)
        it->second = SummerTime{lastSundayAtOneUtc(year, 3), lastSundayAtOneUtc(year, 10)};
    lastYear = year;
    last = it->second;
    return last;
}

// The end is exclusive: at exactly 01:00 UTC on the October Sunday the offset is already two
// hours. Both boundaries lie well inside the year, so taking the year in UTC cannot pick the wrong
// pair.
std::int64_t sofiaOffsetAt(std::int64_t utcMicros)
{
    const int year = civil::fieldsFromMicros(utcMicros).date.year;
    const SummerTime summer = summerTimeOf(year);
    const bool isSummer = summer.start <= utcMicros && utcMicros < summer.end;
    return (isSummer ? 3 : 2) * kMicrosPerHour;
}

// Kept apart from the set so that timeZonesInitialized can answer without triggering the load.
std::atomic<bool> zonesLoaded{false};

const QSet<QByteArray>& knownZoneIds()
{
    static const QSet<QByteArray> ids = [] {
        zonesLoaded = true;
        QSet<QByteArray> out;
        // Qt adds its own fixed-offset ids ("UTC+02:00"); they are not zones of the database.
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        const auto qtOffsetId = [&digit](const QByteArray& id) {
            return id.size() == 9 && id.startsWith("UTC") && (id[3] == '+' || id[3] == '-') && digit(id[4])
                && digit(id[5]) && id[6] == ':' && digit(id[7]) && digit(id[8]);
        };
        for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
            if (!qtOffsetId(id))
                out.insert(id);
        }
        // One common zone serves as the probe for the whole database. Its absence is only logged;
        // look-ups go on with whatever was found.
        if (!out.contains("Europe/Amsterdam"))
            qWarning("Time zones: the system's zone database is missing or incomplete");
        return out;
    }();
    return ids;
}

} // namespace

Instant utcToSofiaWallTime(Instant instant)
{
    const std::int64_t utc = instant.toUtc().microsSinceEpoch();
    return Instant::fromLocalMicros(utc + sofiaOffsetAt(utc));
}

QString sofiaZoneAbbreviation(Instant instant)
{
    const std::int64_t utc = instant.toUtc().microsSinceEpoch();
    return sofiaOffsetAt(utc) == 3 * kMicrosPerHour ? QStringLiteral("EEST") : QStringLiteral("EET");
}

QDate sofiaCalendarDay(Instant instant)
{
    const Instant wall = instant.isUtc() ? utcToSofiaWallTime(instant) : instant;
    // The wall reading's own date, counted from the epoch: a local date-time would look the
    // machine's zone up on every call, and figures ask this of every document.
    const std::int64_t micros = wall.microsSinceEpoch();
    const std::int64_t perDay = std::int64_t(86400) * 1000000;
    // Division truncates toward zero, so readings before 1970 need one day less: -1 microsecond
    // divides to 0 and becomes day -1, 31 December 1969. Exact multiples have no remainder and
    // stay.
    const std::int64_t days = micros / perDay - (micros % perDay < 0 ? 1 : 0);
    return QDate(1970, 1, 1).addDays(days);
}

QDateTime sofiaWallDateTime(Instant instant)
{
    return (instant.isUtc() ? utcToSofiaWallTime(instant) : instant).toDateTime();
}

Instant sofiaWallTimeToUtc(Instant wallTime)
{
    const std::int64_t wall = wallTime.microsSinceEpoch();
    const std::int64_t winter = wall - 2 * kMicrosPerHour;
    const std::int64_t summer = wall - 3 * kMicrosPerHour;
    // An offset is right only if it applies at the UTC time it yields. July 12:00 fails as 10:00
    // UTC (reads 13:00) and passes as 09:00 UTC. In October 03:30 passes both ways and in March
    // neither, so winter is taken: 01:30 UTC.
    const bool winterRoundTrips = winter + sofiaOffsetAt(winter) == wall;
    const bool summerRoundTrips = summer + sofiaOffsetAt(summer) == wall;
    return Instant::fromUtcMicros(!winterRoundTrips && summerRoundTrips ? summer : winter);
}

// Midnight is never in the skipped or repeated hour, which starts at 03:00, so the answer is
// unique: 1 July begins at 21:00 UTC on 30 June.
Instant sofiaDayStartUtc(QDate day)
{
    const std::int64_t days = civil::daysFromCivil(day.year(), day.month(), day.day());
    return sofiaWallTimeToUtc(Instant::fromLocalMicros(days * civil::kMicrosPerDay));
}

Instant sofiaToUtc(Instant instant)
{
    return instant.isUtc() ? instant : sofiaWallTimeToUtc(instant);
}

void ensureTimeZonesInitialized()
{
    knownZoneIds();
}

bool timeZonesInitialized()
{
    return zonesLoaded;
}

// The match is case-sensitive, and the first non-blank name loads the database.
bool isKnownTimeZone(const std::optional<QString>& name)
{
    if (!name)
        return false;
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        return false;
    return knownZoneIds().contains(trimmed.toUtf8());
}

} // namespace quorvane
