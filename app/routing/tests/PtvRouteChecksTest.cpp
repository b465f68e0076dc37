// The PTV client's second looks at a truck route against the fake on 127.0.0.1: a restricted leg
// recovered through a permitted corridor (in both waypoint orders), the cases that leave the route
// as it is, and the loop and detour checks that replace a roundabout route with a verified shorter
// one, each keeping the given route when a request fails.

#include "core/backend/NetworkHttpClient.h"
#include "core/util/GeoMath.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/tests/RouteTestLines.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/fakes/PtvRoutingFake.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::PtvRoutingFake;
using testing::RoutingFakeFailure;
using testing::runTask;
using testing::walkOn;

// kWest and kEast lie about 83 km apart at the same latitude with kMiddle halfway, so a zone there
// sits on the direct route. kNorthOfMiddle is about 22 km further north, well clear of a 3 km
// zone.
const LatLng kWest{42.0, 23.0};
const LatLng kEast{42.0, 24.0};
const LatLng kMiddle{42.0, 23.5};
const LatLng kNorthOfMiddle{42.2, 23.5};

// Declaration order matters: fake is built on server, and client on clock and the fake's host, so
// each has to stand after what it uses.
struct ChecksFixture {
    testing::FakeHttpServer server;
    PtvRoutingFake fake{server};
    testing::ManualClock clock;
    PtvRoutingClient client{std::make_shared<NetworkHttpClient>(), clock, fake.host(), QString::fromLatin1(PtvRoutingFake::kKey)};

    int requestsWith(const QString& part) const
    {
        // Held in a local so that begin and end belong to the same list.
        const QList<QString> log = fake.requestLog();
        return int(std::count_if(log.begin(), log.end(), [&](const QString& line) { return line.contains(part); }));
    }
};

TEST(PtvConstraintRecovery, ARestrictedLegIsRecoveredThroughAPermittedCorridor)
{
    for (const bool realistic : {true, false}) {
        ChecksFixture f;
        f.fake.addRestrictionZone(kMiddle, 3000);
        f.fake.setAverageTrafficRoadThrough(kNorthOfMiddle);
        TruckVehicleProfile profile = TruckVehicleProfile::standard();
        profile.considerTraffic = realistic;
        const RouteResult route = runTask(f.client.calculateLeg(profile, kWest, kEast));
        EXPECT_TRUE(route.details.violations.isEmpty()) << realistic;
        const QList<QString> log = f.fake.requestLog();
        // The direct request, the corridor search and the verification make three. It asserts
        // because the lines below index into the log.
        ASSERT_EQ(log.size(), 3) << realistic;
        EXPECT_TRUE(log[1].contains(u"AVERAGE"_s)) << "the corridor search runs at average traffic: " << log[1].toStdString();
        // Realistic traffic keeps the order; otherwise the corridor is asked for backwards.
        EXPECT_EQ(log[1].contains(u"waypoints=42.0,24.0&waypoints=42.0,23.0"_s), !realistic) << log[1].toStdString();
        // The verification goes through via points along the corridor, without alternatives.
        EXPECT_GT(log[2].count(u"waypoints="_s), 2);
        // The radius tells the kinds of request apart: via points along a corridor carry 5000,
        // while the loop check further down sends 100.
        EXPECT_TRUE(log[2].contains(u";radius=5000"_s)) << log[2].toStdString();
        EXPECT_FALSE(log[2].contains(u"ALTERNATIVE_ROUTES"_s));
        // The answer is cached as recovered: the next leg asks nothing.
        runTask(f.client.calculateLeg(profile, kWest, kEast));
        EXPECT_EQ(f.fake.requestLog().size(), 3);
    }
}

TEST(PtvConstraintRecovery, RoutesItLeavesAlone)
{
    const struct {
        const char* name;
        LatLng zone;
        bool detour;
        QString profile;
        // Shows how far the recovery got: 1 is the direct request alone, and 2 means the corridor
        // search ran but found a restricted road as well, so no verification followed. In each
        // case the restricted route is still returned, not an error.
        int requests;
        bool restricted;
    } cases[] = {
        {"a restriction 2.5 km from a stop", vincentyDestination(kEast, 270, 2500), true, u"EUR_TRUCK_40T"_s, 1, true},
        {"a van", kMiddle, true, u"EUR_VAN"_s, 1, true},
        {"the corridor is restricted too", kMiddle, false, u"EUR_TRUCK_40T"_s, 2, true},
    };
    for (const auto& c : cases) {
        ChecksFixture f;
        // With a radius of 1 km, the zone 2.5 km from kEast blocks the road near the stop but not
        // the stop itself.
        f.fake.addRestrictionZone(c.zone, 1000);
        if (c.detour)
            f.fake.setAverageTrafficRoadThrough(kNorthOfMiddle);
        TruckVehicleProfile profile = TruckVehicleProfile::standard();
        profile.profile = c.profile;
        const RouteResult route = runTask(f.client.calculateLeg(profile, kWest, kEast));
        EXPECT_EQ(!route.details.violations.isEmpty(), c.restricted) << c.name;
        EXPECT_EQ(f.fake.requestLog().size(), c.requests) << c.name;
    }
}

TEST(PtvConstraintRecovery, CallbacksAndFailures)
{
    ChecksFixture f;
    f.fake.addRestrictionZone(kMiddle, 3000);
    f.fake.setAverageTrafficRoadThrough(kNorthOfMiddle);
    const TruckVehicleProfile profile = TruckVehicleProfile::standard();
    const QList<RouteWaypoint> stops{{.position = kWest}, {.position = kEast}};
    // The same address serves the first calculation and both recoveries below, so they all speak
    // of one request.
    const QString address = u"routing/v1/routes?"_s + buildPtvRoutesQuery(PtvRoutingClient::kLegResults, f.clock.now(), profile, stops);
    // Answering false ends the work after the first request, which yields the restricted route
    // that is then handed to recoverTruckConstraints directly.
    const RouteResult restricted = runTask(f.client.calculatePrimaryTruckRoute(address, profile, stops, {}, [] { return false; }));
    ASSERT_FALSE(restricted.details.violations.isEmpty()) << "a caller that no longer wants the answer gets it as it came";
    EXPECT_EQ(f.fake.requestLog().size(), 1);

    int started = 0;
    const RouteResult recovered = runTask(f.client.recoverTruckConstraints(restricted, address, profile, stops, [&] { ++started; }));
    // The callback reports the start of a recovery, not each request it sends.
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(recovered.details.violations.isEmpty());

    // A failing corridor request: the route as given.
    ChecksFixture g;
    g.fake.addRestrictionZone(kMiddle, 3000);
    g.fake.setAverageTrafficRoadThrough(kNorthOfMiddle);
    // The queued failure meets the corridor search, because restricted came from the other fixture
    // and this server has answered nothing yet.
    g.fake.queue({RoutingFakeFailure::serverError});
    EXPECT_EQ(runTask(g.client.recoverTruckConstraints(restricted, address, profile, stops)), restricted);
    EXPECT_EQ(g.fake.requestLog().size(), 1) << "no verification without a corridor";
}

// A route through `points` as PTV would answer it, 80 km/h.
RouteResult routeThrough(const QList<LatLng>& points)
{
    Json coordinates = Json::array();
    double metres = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        coordinates.push_back(Json::array({points[i].longitude, points[i].latitude}));
        if (i > 0)
            metres += vincentyDistanceMeters(points[i - 1], points[i]);
    }
    RouteResult route;
    route.provider = u"ptv"_s;
    route.details.distance = qint64(metres);
    // In seconds: 80000 m / 1000 / 80 * 3600 = 3600. Distance and time are both derived from the
    // line and cut to whole units, so they agree with its geometry.
    route.details.travelTime = qint64(metres / 1000 / 80 * 3600);
    route.details.segments = {RouteSegment{.geometry = QString::fromStdString(Json{{"type", "LineString"}, {"coordinates", coordinates}}.dump())}};
    return route;
}

TEST(PtvDetourChecks, ALoopIsCutAndARoundaboutRouteFollowsTheCarsCorridor)
{
    const TruckVehicleProfile profile = TruckVehicleProfile::standard();
    // applyDetourChecks is given no list of waypoints, so the stops, including a radius on one of
    // them, reach it through this query.
    const auto addressFor = [&](LatLng a, LatLng b, const Instant& at) {
        return u"routing/v1/routes?"_s + buildPtvRoutesQuery(PtvRoutingClient::kLegResults, at, profile,
                   QList<RouteWaypoint>{{.position = a}, {.position = b}});
    };

    // 10 km east, a 10 km excursion north and back, 10 km east.
    ChecksFixture f;
    // Read from the inside out, each walkOn adding a stretch by bearing and kilometres: east 10,
    // north 10, east 4, south 10, east 10, which is 44 km. The two sides of the excursion make 20
    // of them, so the 15 km demanded below leaves some slack for where the cut is made.
    const QList<LatLng> looping = walkOn(walkOn(walkOn(walkOn(walkOn({kWest}, 90, 10), 0, 10), 90, 4), 180, 10), 90, 10);
    const RouteResult loop = routeThrough(looping);
    const RouteResult cut = runTask(f.client.applyDetourChecks(loop, addressFor(looping.first(), looping.last(), f.clock.now()), profile));
    EXPECT_LT(cut.details.distance, loop.details.distance - 15000);
    ASSERT_EQ(f.fake.requestLog().size(), 1);
    EXPECT_TRUE(f.fake.requestLog().first().contains(u";radius=100&"_s)) << f.fake.requestLog().first().toStdString();

    // A truck route bowed 45 km north of the straight line: the car's corridor is tried.
    ChecksFixture g;
    // About 121 km against 83 km straight. The line does not double back on itself, so there is no
    // loop to cut and the detour check decides.
    const RouteResult bowed = routeThrough({kWest, LatLng{42.4, 23.5}, kEast});
    const RouteResult straightened = runTask(g.client.applyDetourChecks(bowed, addressFor(kWest, kEast, g.clock.now()), profile));
    // 0.9 of the bow is about 109 km, which a route close to the straight line clears easily.
    EXPECT_LT(double(straightened.details.distance), 0.9 * double(bowed.details.distance));
    EXPECT_EQ(g.requestsWith(u"profile=EUR_CAR"_s), 1) << "one car reference";
    EXPECT_EQ(g.requestsWith(u";radius=5000"_s), 1) << "one truck request through the car's corridor";
    // Both requests are cached: the same check again asks nothing.
    runTask(g.client.applyDetourChecks(bowed, addressFor(kWest, kEast, g.clock.now()), profile));
    EXPECT_EQ(g.fake.requestLog().size(), 2 + 0) << "loop check found no loop; the detour requests came from the cache";
}

TEST(PtvDetourChecks, RoutesTheyLeaveAlone)
{
    // The test above sees this very route replaced, so when it comes back unchanged here the cause
    // is the condition that the case alters.
    const RouteResult bowed = routeThrough({kWest, LatLng{42.4, 23.5}, kEast});
    const struct {
        const char* name;
        std::function<void(TruckVehicleProfile&)> change;
        RouteResult route;
        bool radius;
        QList<RoutingFakeFailure> failures;
        // Zero means the checks stepped back before asking anything; 1 means the car request
        // failed and no truck request was sent after it.
        int requests;
    } cases[] = {
        {"a van", [](TruckVehicleProfile& p) { p.profile = u"EUR_VAN"_s; }, bowed, false, {}, 0},
        {"the shortest mode", [](TruckVehicleProfile& p) { p.routingMode = RoutingMode::shortest; }, bowed, false, {}, 0},
        {"tolls avoided", [](TruckVehicleProfile& p) { p.avoidTolls = true; }, bowed, false, {}, 0},
        {"a stop with a radius", [](TruckVehicleProfile&) {}, bowed, true, {}, 0},
        {"only 1.3 times the straight line", [](TruckVehicleProfile&) {}, routeThrough({kWest, LatLng{42.26, 23.5}, kEast}), false, {}, 0},
        {"the car reference fails", [](TruckVehicleProfile&) {}, bowed, false, {RoutingFakeFailure::serverError}, 1},
    };
    for (const auto& c : cases) {
        ChecksFixture f;
        f.fake.queue(c.failures);
        TruckVehicleProfile profile = TruckVehicleProfile::standard();
        // Has to come before the address is built, since the query is made from the profile as
        // well as from the stops.
        c.change(profile);
        const QString address = u"routing/v1/routes?"_s + buildPtvRoutesQuery(PtvRoutingClient::kLegResults, f.clock.now(), profile,
            QList<RouteWaypoint>{{.position = kWest, .radius = c.radius ? std::optional<qint64>(500) : std::nullopt}, {.position = kEast}});
        const RouteResult out = runTask(f.client.applyDetourChecks(c.route, address, profile));
        EXPECT_EQ(out, c.route) << c.name;
        EXPECT_EQ(f.fake.requestLog().size(), c.requests) << c.name;
    }
}

} // namespace
} // namespace quorvane
