#include "core/util/SofiaTime.h"
#include "core/util/DateHelpers.h"
#include "testing/LocalTimeZone.h"
#include "testing/TestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::utc;

namespace {

// Wall times are zone-less: parsed without a designator they carry the fields as written.
Instant wall(const char* iso)
{
    const auto parsed = *Instant::parseIso(QString::fromUtf8(iso));
    EXPECT_FALSE(parsed.isUtc()) << iso;
    return parsed;
}

} // namespace

TEST(SofiaTime, SwitchesAtOneUtcOnTheLastSundaysOfMarchAndOctober)
{
    const struct {
        const char* instant;
        const char* wallTime;
    } cases[] = {
        {"2024-03-31T00:59:00Z", "2024-03-31T02:59:00"},
        {"2024-03-31T00:59:59.999999Z", "2024-03-31T02:59:59.999999"},
        {"2024-03-31T01:00:00Z", "2024-03-31T04:00:00"},
        {"2024-10-27T00:59:00Z", "2024-10-27T03:59:00"},
        {"2024-10-27T01:00:00Z", "2024-10-27T03:00:00"},
        {"2024-03-30T01:00:00Z", "2024-03-30T03:00:00"}, // the Saturday before: still winter
        {"2021-03-28T01:00:00Z", "2021-03-28T04:00:00"}, // last Sunday on the 28th
        {"2021-10-31T00:30:00Z", "2021-10-31T03:30:00"}, // last Sunday on the 31st
        {"2026-03-29T00:00:00Z", "2026-03-29T02:00:00"},
        {"2026-10-25T01:00:00Z", "2026-10-25T03:00:00"},
        {"2024-12-31T22:30:00Z", "2025-01-01T00:30:00"}, // the wall clock is already next year
        {"2024-07-01T09:00:00.123456Z", "2024-07-01T12:00:00.123456"},
    };
    for (const auto& c : cases) {
        const Instant result = utcToSofiaWallTime(utc(c.instant));
        EXPECT_FALSE(result.isUtc()) << c.instant;
        EXPECT_EQ(result, wall(c.wallTime)) << c.instant << " gave " << result.toTextForm().toStdString();
    }
}

TEST(SofiaTime, WallTimeToUtcResolvesRepeatedAndSkippedHoursWithTheWinterOffset)
{
    const struct {
        const char* wallTime;
        const char* instant;
    } cases[] = {
        {"2024-10-27T03:30:00", "2024-10-27T01:30:00Z"}, // occurs twice
        {"2024-03-31T03:30:00", "2024-03-31T01:30:00Z"}, // does not occur
        {"2024-07-01T12:00:00", "2024-07-01T09:00:00Z"},
        {"2024-01-15T08:15:30.000001", "2024-01-15T06:15:30.000001Z"},
        {"2024-10-27T02:59:00", "2024-10-26T23:59:00Z"}, // summer, just before the repeat
        {"2024-03-31T04:00:00", "2024-03-31T01:00:00Z"}, // first summer wall time
    };
    for (const auto& c : cases) {
        const Instant result = sofiaWallTimeToUtc(wall(c.wallTime));
        EXPECT_TRUE(result.isUtc()) << c.wallTime;
        EXPECT_EQ(result, utc(c.instant)) << c.wallTime << " gave " << result.toIsoUtc().toStdString();
    }
}

TEST(SofiaTime, RoundTripsEveryInstantExceptTheFirstPassOfTheRepeatedHour)
{
    const std::int64_t hour = 3600LL * 1000000;
    const Instant summerEnd = utc("2024-10-27T01:00:00Z");
    for (Instant t = utc("2024-01-01T00:17:00Z"); t < utc("2025-01-01T00:00:00Z"); t = t.addMicros(hour)) {
        const Instant back = sofiaWallTimeToUtc(utcToSofiaWallTime(t));
        if (t >= summerEnd.addMicros(-hour) && t < summerEnd)
            EXPECT_EQ(back, t.addMicros(hour)) << t.toIsoUtc().toStdString();
        else
            EXPECT_EQ(back, t) << t.toIsoUtc().toStdString();
    }
}

TEST(SofiaTime, AgreesWithTheZoneDatabase)
{
    const QTimeZone sofia("Europe/Sofia");
    if (!sofia.isValid())
        GTEST_SKIP() << "no zone database on this machine";
    // Every hour of the weeks around both switches, and the middle of every month, 2000-2037.
    for (int year = 2000; year <= 2037; ++year) {
        QList<QDateTime> samples;
        for (const auto& [month, day] : {std::pair{3, 22}, std::pair{10, 22}}) {
            const QDateTime from(QDate(year, month, day), QTime(0, 0), Qt::UTC);
            for (int h = 0; h < 14 * 24; ++h)
                samples.append(from.addSecs(h * 3600));
        }
        for (int month = 1; month <= 12; ++month)
            samples.append(QDateTime(QDate(year, month, 15), QTime(12, 0), Qt::UTC));
        for (const QDateTime& at : samples) {
            const Instant instant = Instant::fromDateTime(at);
            const std::int64_t offsetMicros =
                utcToSofiaWallTime(instant).microsSinceEpoch() - instant.microsSinceEpoch();
            ASSERT_EQ(offsetMicros / 1000000, sofia.offsetFromUtc(at)) << at.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(SofiaTime, TheCalendarDayIsTheWallClocksDate)
{
    const struct {
        Instant at;
        QDate day;
    } cases[] = {
        {utc("2025-03-09T21:59:59Z"), QDate(2025, 3, 9)},  // 23:59:59 in Sofia
        {utc("2025-03-09T22:00:00Z"), QDate(2025, 3, 10)}, // midnight in Sofia, winter
        {utc("2025-07-31T21:00:00Z"), QDate(2025, 8, 1)},  // midnight in Sofia, summer
        {wall("2025-03-10T00:00:00"), QDate(2025, 3, 10)}, // a wall time is its own date
        {wall("1969-12-31T23:30:00"), QDate(1969, 12, 31)},
        {utc("1969-12-31T21:00:00Z"), QDate(1969, 12, 31)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sofiaCalendarDay(c.at), c.day) << c.at.toIsoUtc().toStdString();
}

// Late in the evening UTC Sofia is already on the next day: the day, the wall clock shown and the
// start of "tomorrow" follow Sofia, whatever the computer's zone.
TEST(SofiaTime, LateEveningUtcIsAlreadyTheNextDayInSofia)
{
    const struct {
        const char* now;
        QDateTime wall;
    } cases[] = {
        {"2027-01-04T23:30:00Z", QDateTime(QDate(2027, 1, 5), QTime(1, 30))},
        {"2026-07-10T21:30:00Z", QDateTime(QDate(2026, 7, 11), QTime(0, 30))},
    };
    for (const auto& c : cases) {
        const Instant now = utc(c.now);
        EXPECT_EQ(sofiaCalendarDay(now), c.wall.date()) << c.now;
        const QDateTime shown = sofiaWallDateTime(now);
        EXPECT_EQ(shown.toString(Qt::ISODate), c.wall.toString(Qt::ISODate)) << c.now;
        EXPECT_EQ(shown.timeSpec(), Qt::LocalTime) << c.now;
        EXPECT_EQ(startOfNextDay(now), Instant::fromDateTime(QDateTime(c.wall.date().addDays(1), QTime(0, 0)))) << c.now;
    }
    // A zone-less instant keeps its own wall fields.
    EXPECT_EQ(sofiaWallDateTime(wall("2027-01-04T23:30:00")).toString(Qt::ISODate), QStringLiteral("2027-01-04T23:30:00"));
    EXPECT_EQ(startOfNextDay(wall("2027-01-04T23:30:00")), wall("2027-01-05T00:00:00"));
}

TEST(SofiaTime, KnownTimeZonesAreExactDatabaseNames)
{
    ensureTimeZonesInitialized();
    if (!QTimeZone("Europe/Amsterdam").isValid())
        GTEST_SKIP() << "no zone database on this machine";
    EXPECT_TRUE(isKnownTimeZone(QStringLiteral("Europe/Sofia")));
    EXPECT_TRUE(isKnownTimeZone(QStringLiteral("  Europe/Amsterdam ")));
    EXPECT_FALSE(isKnownTimeZone(QStringLiteral("europe/sofia")));
    EXPECT_FALSE(isKnownTimeZone(QStringLiteral("Europe/Atlantis")));
    EXPECT_FALSE(isKnownTimeZone(QStringLiteral("UTC+02:00"))); // a Qt offset id, not a zone
    EXPECT_FALSE(isKnownTimeZone(QStringLiteral("   ")));
    EXPECT_FALSE(isKnownTimeZone(std::nullopt));
}

// A picked day and a zone-less wall time become UTC on Sofia's clock, whatever the computer's zone.
TEST(SofiaTime, DaysAndWallTimesBecomeUtcOnSofiasClockOnAnyComputer)
{
    const struct {
        QDate day;
        const char* dayStart;
    } days[] = {
        {QDate(2027, 1, 5), "2027-01-04T22:00:00Z"},
        {QDate(2026, 7, 11), "2026-07-10T21:00:00Z"},
        {QDate(2026, 3, 29), "2026-03-28T22:00:00Z"}, // the clocks go forward later that night
        {QDate(2026, 10, 25), "2026-10-24T21:00:00Z"}, // and back
    };
    for (const char* zone : {"Europe/Sofia", "UTC", "America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        const quorvane::testing::LocalTimeZone machine(zone);
        for (const auto& c : days) {
            EXPECT_EQ(sofiaDayStartUtc(c.day), utc(c.dayStart)) << c.day.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(sofiaCalendarDay(sofiaDayStartUtc(c.day)), c.day);
        }
        EXPECT_EQ(sofiaToUtc(wall("2026-07-11T00:30:00")), utc("2026-07-10T21:30:00Z"));
        EXPECT_EQ(sofiaToUtc(utc("2026-07-10T21:30:00Z")), utc("2026-07-10T21:30:00Z"));
    }
}
