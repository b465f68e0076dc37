// The history map's rules without a window: which point list counts as another one (by content,
// not by count and ends), and what a list shows (journeys, start and end markers, the fit).

#include "gps/history/screen/GpsHistoryMapContent.h"

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

GpsHistoryPoint fix(std::int64_t seconds, double lat, double lng, double speed = 50)
{
    GpsHistoryPoint p;
    p.happens = Instant::fromUtcMicros(seconds * 1000000);
    p.position = LatLng{lat, lng};
    p.speed = speed;
    p.hasSpeed = true;
    p.ignition = true;
    return p;
}

// One vehicle's hour and another vehicle's hour with the same count and the same first and last
// times, on another road.
QList<GpsHistoryPoint> track(double lat, double lng)
{
    QList<GpsHistoryPoint> out;
    for (int i = 0; i < 120; ++i)
        out.append(fix(1793311200 + i * 30, lat + i * 0.001, lng + i * 0.0015));
    return out;
}

TEST(GpsHistoryMapSync, AnotherVehiclesTrackOfTheSameSpanIsTakenTheSameTrackAgainIsNot)
{
    const QList<GpsHistoryPoint> first = track(42.69, 23.32);
    const QList<GpsHistoryPoint> other = track(43.21, 27.91);
    ASSERT_EQ(first.size(), other.size());
    ASSERT_EQ(first.constFirst().happens, other.constFirst().happens);
    ASSERT_EQ(first.constLast().happens, other.constLast().happens);

    GpsHistoryMapSync sync;
    EXPECT_TRUE(sync.takePoints(first, false)) << "the first list is shown";
    EXPECT_FALSE(sync.takePoints(first, false)) << "the same list again";
    EXPECT_FALSE(sync.takePoints(track(42.69, 23.32), false)) << "an equal list, built again";
    EXPECT_TRUE(sync.takePoints(other, false)) << "another vehicle's track of the same span";
    EXPECT_TRUE(sync.takePoints(other, true)) << "the same points as one picked range";

    // A change inside the list that a point's card shows (a fuel reading, an address) counts too.
    QList<GpsHistoryPoint> fuel = other;
    fuel[60].totalFuelLiters = 412.5;
    EXPECT_TRUE(sync.takePoints(fuel, true));
    QList<GpsHistoryPoint> address = fuel;
    address[61].address = QStringLiteral("Sofia, Tsarigradsko shose 115");
    EXPECT_TRUE(sync.takePoints(address, true));
    EXPECT_TRUE(sync.takePoints({}, true)) << "an empty list after points";
    EXPECT_FALSE(sync.takePoints({}, true));
}

TEST(GpsHistoryMapContent, StartAndEndMarkersForAnyListWithAPoint)
{
    struct Case {
        const char* name;
        QList<GpsHistoryPoint> points;
        std::optional<LatLng> start, end;
        qsizetype fitPoints;
    };
    const Case cases[] = {
        {"no points", {}, std::nullopt, std::nullopt, 0},
        {"one point: both markers on it", {fix(0, 42.1, 23.1)}, LatLng{42.1, 23.1}, LatLng{42.1, 23.1}, 1},
        {"parked all along: no journey, the points fitted", {fix(0, 42.1, 23.1, 0), fix(30, 42.2, 23.2, 0)},
            LatLng{42.1, 23.1}, LatLng{42.2, 23.2}, 2},
        {"a drive", {fix(0, 42.1, 23.1), fix(30, 42.2, 23.2), fix(60, 42.3, 23.3)}, LatLng{42.1, 23.1},
            LatLng{42.3, 23.3}, 3},
    };
    for (const Case& c : cases) {
        const GpsHistoryMapContent content = gpsHistoryMapContent(c.points);
        EXPECT_EQ(content.start, c.start) << c.name;
        EXPECT_EQ(content.end, c.end) << c.name;
        EXPECT_EQ(content.fitPoints.size(), c.fitPoints) << c.name;
    }
}

} // namespace
} // namespace quorvane::testing
