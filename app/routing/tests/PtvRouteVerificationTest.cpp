// The geometry of the PTV client's second looks at a truck route: via points along a corridor, the
// end of a long loop, and the rewriting of a request's query.

#include "core/util/GeoMath.h"
#include "routing/clients/PtvRouteVerification.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// `km` + 1 points a kilometre apart going east.
QList<LatLng> eastwardPath(LatLng from, int km)
{
    QList<LatLng> out{from};
    for (int i = 0; i < km; ++i)
        out.append(vincentyDestination(out.last(), 90, 1000));
    return out;
}

QList<LatLng> heading(QList<LatLng> line, double bearing, int km)
{
    for (int i = 0; i < km; ++i)
        line.append(vincentyDestination(line.last(), bearing, 1000));
    return line;
}

TEST(PtvRouteVerification, CorridorViaPoints)
{
    const QList<LatLng> corridor = eastwardPath({42.0, 23.0}, 100);
    const RouteWaypoint start{.position = corridor.first()}, end{.position = corridor.last()};

    const QList<RouteWaypoint> two = corridorWaypoints(corridor, {start, end});
    ASSERT_EQ(two.size(), 13) << "eleven via points between two stops";
    EXPECT_EQ(two.first(), start);
    EXPECT_EQ(two.last(), end);
    // round(k * 100 / 12): 8, 17, 25, ...
    EXPECT_EQ(two[1].position, corridor[8]);
    EXPECT_EQ(two[2].position, corridor[17]);
    EXPECT_EQ(two[1].radius, 5000);

    // An inner stop keeps its place by its nearest corridor point; an extra point on the same
    // index or within 5 km of it is skipped.
    const RouteWaypoint middle{.position = vincentyDestination(corridor[50], 0, 300)};
    const QList<RouteWaypoint> three = corridorWaypoints(corridor, {start, middle, end});
    EXPECT_EQ(three.size(), 3 + 10);
    const qsizetype at = three.indexOf(middle);
    ASSERT_GT(at, 0);
    EXPECT_EQ(three[at - 1].position.longitude < middle.position.longitude, true);
    EXPECT_EQ(three[at + 1].position.longitude > middle.position.longitude, true);
    for (const RouteWaypoint& w : three) {
        if (w.radius) {
            EXPECT_GE(vincentyDistanceMeters(w.position, middle.position), 5000) << "no via point beside a stop";
        }
    }

    // 24 stops leave room for one via point (at the middle, far from the stops).
    QList<RouteWaypoint> many{start};
    for (int i = 0; i < 22; ++i)
        many.append(RouteWaypoint{.position = corridor[1 + i]});
    many.append(end);
    EXPECT_EQ(corridorWaypoints(corridor, many).size(), many.size() + 1);

    // A corridor too short for any point 5 km from both stops adds none.
    const QList<LatLng> shortCorridor = eastwardPath({42.0, 23.0}, 9);
    EXPECT_EQ(corridorWaypoints(shortCorridor, {RouteWaypoint{.position = shortCorridor.first()}, RouteWaypoint{.position = shortCorridor.last()}}).size(), 2);
}

TEST(PtvRouteVerification, LoopEnds)
{
    // 10 km east, a 10 km excursion north and back 4 km further on, then 10 km east.
    QList<LatLng> loop = heading(heading(heading(heading(eastwardPath({42.0, 23.0}, 10), 0, 10), 90, 4), 180, 10), 90, 10);
    const std::optional<LatLng> end = findDetourLoopPoint({loop});
    ASSERT_TRUE(end);
    // The loop's end lies on the way back down, near where the excursion rejoins the road.
    EXPECT_LT(vincentyDistanceMeters(*end, loop[34]), 5000);
    EXPECT_GT(vincentyDistanceMeters(*end, loop[10]), 3000);

    const struct {
        const char* name;
        QList<LatLng> line;
    } none[] = {
        {"straight", eastwardPath({42.0, 23.0}, 60)},
        {"too short a loop", heading(heading(heading(heading(eastwardPath({42.0, 23.0}, 10), 0, 3), 90, 4), 180, 3), 90, 10)},
        {"an excursion saving under 15 km", heading(heading(heading(heading(eastwardPath({42.0, 23.0}, 10), 0, 5), 90, 4), 180, 5), 90, 10)},
        {"two points", {{42.0, 23.0}, {42.5, 23.0}}},
    };
    for (const auto& c : none)
        EXPECT_FALSE(findDetourLoopPoint({c.line})) << c.name;
}

TEST(PtvRouteVerification, QueryRewriting)
{
    const QString address = u"routing/v1/routes?waypoints=1,2&waypoints=3,4&results=ROUTE_ID,ALTERNATIVE_ROUTES,POLYLINE&options[trafficMode]=REALISTIC"_s;
    EXPECT_EQ(ptvQueryItems(address).size(), 4);
    EXPECT_EQ(withPtvQueryValues(address, u"waypoints"_s, {u"3,4"_s, u"5,6;radius=100"_s, u"1,2"_s}),
        u"routing/v1/routes?waypoints=3,4&waypoints=5,6;radius=100&waypoints=1,2&results=ROUTE_ID,ALTERNATIVE_ROUTES,POLYLINE&options[trafficMode]=REALISTIC"_s);
    EXPECT_EQ(withPtvQueryValues(address, u"options[trafficMode]"_s, {u"AVERAGE"_s}),
        u"routing/v1/routes?waypoints=1,2&waypoints=3,4&results=ROUTE_ID,ALTERNATIVE_ROUTES,POLYLINE&options[trafficMode]=AVERAGE"_s);
    EXPECT_TRUE(withPtvQueryValues(address, u"options[startTime]"_s, {u"x"_s}).endsWith(u"&options[startTime]=x"_s));
    EXPECT_EQ(withoutResult(u"ROUTE_ID,ALTERNATIVE_ROUTES,POLYLINE"_s, u"ALTERNATIVE_ROUTES"_s), u"ROUTE_ID,POLYLINE"_s);
    EXPECT_EQ(withoutResult(u"POLYLINE"_s, u"ALTERNATIVE_ROUTES"_s), u"POLYLINE"_s);
}

} // namespace
} // namespace quorvane
