// Thinning a route line, and the instant a stop's appointment means: in the stop's zone across the
// nights the clocks change, on the device's clock when the zone cannot say, and never in the past
// for a date without time. The device runs in Sofia for these cases, whatever the machine's zone.

#include "routing/planning/RouteTimes.h"
#include "work_orders/api/RouteDraft.h"
#include "testing/LocalTimeZone.h"

#include <QTimeZone>

#include <ctime>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Both ends of a line stay, and a point between them goes when it lies close enough to the
// straight line joining its neighbours that were kept.
TEST(RouteTimes, SimplifiedLines)
{
    // Three points on one parallel, 0.001 degrees apart. The cases move the middle one off the
    // line by 0.001 degrees, which keeps it, and by 0.000005 degrees, which drops it, so the
    // tolerance lies between the two.
    const LatLng a{42.0, 23.0}, b{42.0, 23.001}, c{42.0, 23.002};
    // A closed loop starts and ends on the same point, so there is no line to measure from and the
    // farthest point splits it first. In the last case that is 42.001, 23.002. On the way there
    // `c` is a real corner and stays, while `b` lies exactly between `a` and `c` and goes.
    const struct {
        const char* name;
        QList<LatLng> points;
        QList<LatLng> expected;
    } cases[] = {
        {"three in a line", {a, b, c}, {a, c}},
        {"a point 0.001 off", {a, {42.001, 23.001}, c}, {a, {42.001, 23.001}, c}},
        {"a hair off stays off the list", {a, {42.000005, 23.001}, c}, {a, c}},
        {"two points", {a, c}, {a, c}},
        {"one point", {a}, {a}},
        {"a closed loop keeps its farthest point and what the recursion then needs", {a, b, {42.001, 23.002}, {42.001, 23.0}, a},
            {a, b, {42.001, 23.002}, {42.001, 23.0}, a}},
        {"a closed loop's straight stretch is thinned", {a, b, c, {42.001, 23.002}, a}, {a, c, {42.001, 23.002}, a}},
    };
    for (const auto& c2 : cases)
        EXPECT_EQ(simplifyPolyline(c2.points), c2.expected) << c2.name;
    // A long straight line is thinned without running out of stack.
    QList<LatLng> straight;
    // The points cover about 0.2 degrees in steps far below the tolerance, and still both ends
    // have to remain.
    for (int i = 0; i < 200000; ++i)
        straight.append(LatLng{42.0, 23.0 + i * 1e-6});
    EXPECT_EQ(simplifyPolyline(straight).size(), 2);
}

// Rows are built from wall-clock times while the device's zone is set to Sofia, which the fixture
// holds for the whole length of a test.
class AppointmentTimes : public ::testing::Test {
protected:
    static QDateTime wall(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }
    // The zone travels beside the time and does not change it: 14:00 with Europe/London means
    // 14:00 on London's clocks, although the device runs in Sofia.
    static ActivityFormRow rowAt(const QDateTime& wallClock, ActivityTimeType type, std::optional<QString> zone)
    {
        ActivityFormRow row;
        row.dateTime = Instant::fromDateTime(wallClock);
        row.timeType = type;
        row.timeZone = zone;
        return row;
    }

private:
    const testing::LocalTimeZone m_zone{"Europe/Sofia"};
};

TEST_F(AppointmentTimes, ZonedWallClockTimes)
{
    // Dereferences the parsed value without a check, so pass it well-formed ISO texts only.
    const auto utc = [](const char* text) { return *Instant::parseIso(QString::fromLatin1(text)); };
    // Sofia: clocks go forward at 03:00 on 29 March 2026 and back at 04:00 on 25 October 2026.
    EXPECT_FALSE(resolveZonedLocalTime(u"Europe/Sofia"_s, wall(2026, 3, 29, 3, 30))) << "a time the clocks skip";
    // 03:30 comes twice that night, first at UTC+3 (00:30Z) and an hour later at UTC+2 (01:30Z).
    // The result carries the first and sets the flag that tells callers there was a choice.
    const std::optional<ZonedLocalTime> repeated = resolveZonedLocalTime(u"Europe/Sofia"_s, wall(2026, 10, 25, 3, 30));
    ASSERT_TRUE(repeated);
    EXPECT_TRUE(repeated->ambiguous);
    EXPECT_EQ(repeated->instant, utc("2026-10-25T00:30:00Z")) << "the earlier of the two";
    // Berlin is at UTC+2 in July, so 14:00 there is 12:00Z.
    const std::optional<ZonedLocalTime> plain = resolveZonedLocalTime(u"Europe/Berlin"_s, wall(2026, 7, 1, 14, 0));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->ambiguous);
    EXPECT_EQ(plain->instant, utc("2026-07-01T12:00:00Z"));
    EXPECT_EQ(resolveZonedLocalTime(u"UTC"_s, wall(2026, 7, 1, 14, 0))->instant, utc("2026-07-01T14:00:00Z"));
    // An unknown zone name gives an empty result, just like a skipped time, so a caller cannot
    // tell the two apart from the result alone.
    EXPECT_FALSE(resolveZonedLocalTime(u"Mars/Olympus"_s, wall(2026, 7, 1, 14, 0)));

    const Instant now = utc("2026-07-01T06:00:00Z");
    // Offsets behind the expected values: London in July is UTC+1, so 14:00 is 13:00Z. Sofia is
    // UTC+3 in summer and UTC+2 in winter, so 00:30 on 5 January falls on the evening before in
    // UTC. A row without a time drops its 16:45 and counts from London's midnight, 23:00Z the day
    // before. Such a row is raised to `now` once its day has passed, whereas a fixed time may stay
    // in the past.
    const struct {
        const char* name;
        ActivityFormRow row;
        Instant expected;
    } cases[] = {
        {"in the stop's zone", rowAt(wall(2026, 7, 3, 14, 0), ActivityTimeType::fixed, u"Europe/London"_s), utc("2026-07-03T13:00:00Z")},
        {"no zone: Sofia's clock", rowAt(wall(2026, 7, 3, 14, 0), ActivityTimeType::fixed, std::nullopt), utc("2026-07-03T11:00:00Z")},
        {"no zone in winter: Sofia's clock", rowAt(wall(2027, 1, 5, 0, 30), ActivityTimeType::fixed, std::nullopt),
            utc("2027-01-04T22:30:00Z")},
        {"no zone, a UTC time: that instant", [&] {
             ActivityFormRow row = rowAt(wall(2026, 7, 3, 14, 0), ActivityTimeType::fixed, std::nullopt);
             // Replaces the wall-clock value with one parsed from a text ending in Z. It must come
             // back unchanged, where the same 14:00 as a wall-clock time becomes 11:00Z.
             row.dateTime = utc("2026-07-03T14:00:00Z");
             return row;
         }(),
            utc("2026-07-03T14:00:00Z")},
        {"an unknown zone: Sofia's clock", rowAt(wall(2026, 7, 3, 14, 0), ActivityTimeType::slot, u"Nowhere/Else"_s),
            utc("2026-07-03T11:00:00Z")},
        {"a skipped time: Sofia's winter offset", rowAt(wall(2027, 3, 28, 3, 30), ActivityTimeType::fixed, u"Europe/Sofia"_s),
            utc("2027-03-28T01:30:00Z")},
        {"a timed appointment in the past stays", rowAt(wall(2026, 6, 1, 8, 0), ActivityTimeType::fixed, u"Europe/Sofia"_s),
            utc("2026-06-01T05:00:00Z")},
        {"a date only, next week: the start of that day", rowAt(wall(2026, 7, 8, 16, 45), ActivityTimeType::none, u"Europe/London"_s),
            utc("2026-07-07T23:00:00Z")},
        {"a date only, yesterday: now", rowAt(wall(2026, 6, 30, 10, 0), ActivityTimeType::none, u"Europe/Sofia"_s), now},
        {"no appointment: now", ActivityFormRow{}, now},
    };
    // The same instants on a computer in any zone.
    for (const char* zone : {"Europe/Sofia", "UTC", "America/New_York", "Asia/Tokyo"}) {
        // The inner loop names just the row, so the trace adds which machine zone a failure
        // belongs to.
        SCOPED_TRACE(zone);
        // The rows above were built once under Sofia's zone and are not rebuilt here. Equal
        // results in four zones show that neither reading a row nor the fallback to Sofia's clock
        // depends on the machine's zone at the time of the call.
        const testing::LocalTimeZone machine(zone);
        for (const auto& c : cases)
            EXPECT_EQ(appointmentInstant(c.row, now), c.expected) << c.name;
    }
}

} // namespace
} // namespace quorvane
