// Approach points a provider finds for a stop a truck cannot fully reach (a 15 km probe leg and
// the restriction it reports), and how a leg between two towns uses them: before the direct route
// for long legs, in a race beside it for legs of 30 to 500 km, and only under the routing setting
// the leg began with.

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/api/RoutingErrors.h"
#include "routing/clients/TruckApproach.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;

const LatLng kStop{42.6977, 23.3219};

// GeoJSON puts longitude first, so the coordinates are swapped here. The whole line goes into a
// single segment, which is why later checks can take the first segment's points as the full route.
RouteResult lineRoute(const QList<LatLng>& points)
{
    Json coordinates = Json::array();
    for (const LatLng& p : points)
        coordinates.push_back(Json::array({p.longitude, p.latitude}));
    RouteResult route;
    route.provider = u"ptv"_s;
    route.details.distance = 1000;
    route.details.travelTime = 60;
    route.details.segments = {RouteSegment{.geometry = QString::fromStdString(Json{{"type", "LineString"}, {"coordinates", coordinates}}.dump())}};
    return route;
}

// Points every 20 m from `a` towards `b`.
QList<LatLng> every20m(LatLng a, LatLng b)
{
    // The loop stops short of the length and the end point is then added exactly, so the last gap
    // may be under 20 m. The route therefore ends on b itself and not on a computed neighbour.
    const double length = vincentyDistanceMeters(a, b);
    const double bearing = bearingDegrees(a, b);
    QList<LatLng> out;
    for (double d = 0; d < length; d += 20)
        out.append(vincentyDestination(a, bearing, d));
    out.append(b);
    return out;
}

TEST(TruckApproachDiscovery, ProbeLegsAndTheirProblemPoints)
{
    const LatLng east = vincentyDestination(kStop, 90, 100000);
    // Distances are measured from the stop, whichever end of the leg it is. With points every 20 m
    // and a restriction at 40 m, the expected answer is the route point at 200 m, 160 m beyond the
    // restriction. A sparse route has only its two ends, so the restriction's own position at 40 m
    // is returned.
    const struct {
        const char* name;
        LatLng other;
        bool isOrigin;
        QString profile;
        double problemMetres; // along the probe from the stop; < 0: no restriction
        bool sparse;
        int calls;
        double expectedMetres; // along the probe from the stop; < 0: none
    } cases[] = {
        {"a restriction 40 m out, points every 20 m", east, true, u"EUR_TRUCK_40T"_s, 40, false, 1, 200},
        {"the same at the end of a leg", east, false, u"EUR_TRUCK_40T"_s, 40, false, 1, 200},
        {"neighbour 12 km away", vincentyDestination(kStop, 90, 12000), true, u"EUR_TRUCK_40T"_s, 40, false, 0, -1},
        {"a van", east, true, u"EUR_VAN"_s, 40, false, 0, -1},
        {"a restriction 3 m from the stop", east, true, u"EUR_TRUCK_40T"_s, 3, false, 1, -1},
        {"no restriction", east, true, u"EUR_TRUCK_40T"_s, -1, false, 1, -1},
        {"a sparse route: the problem point itself", east, true, u"EUR_TRUCK_40T"_s, 40, true, 1, 40},
    };
    for (const auto& c : cases) {
        testing::ManualClock clock;
        int calls = 0;
        QList<RouteWaypoint> asked;
        // The fake records what it was asked and captures the loop's locals by reference, so the
        // task has to finish within the same iteration, which runTask ensures.
        TruckRoutesCall routes = [&](TruckVehicleProfile, QList<RouteWaypoint> waypoints, std::optional<Instant>) -> QCoro::Task<QList<RouteResult>> {
            ++calls;
            asked = waypoints;
            const LatLng a = waypoints.first().position, b = waypoints.last().position;
            QList<LatLng> line = c.sparse ? QList<LatLng>{a, b} : every20m(a, b);
            RouteResult route = lineRoute(line);
            if (c.problemMetres >= 0) {
                // When the stop is the destination the route runs from probe to stop. Taking the
                // bearing from the stop in both cases keeps the restriction at the same place on
                // the ground.
                const LatLng stopEnd = c.isOrigin ? a : b, probeEnd = c.isOrigin ? b : a;
                route.details.violations = {RouteViolation{.type = u"PROHIBITED"_s, .message = u"x"_s,
                    .position = vincentyDestination(stopEnd, bearingDegrees(stopEnd, probeEnd), c.problemMetres)}};
            }
            co_return QList<RouteResult>{route};
        };
        TruckVehicleProfile profile = TruckVehicleProfile::standard();
        // Only the profile name differs between the truck and van cases; the other values stay
        // standard, so the name alone decides that a van is not probed.
        profile.profile = c.profile;
        const std::optional<LatLng> found = runTask(discoverTruckApproach(routes, clock, std::nullopt, c.isOrigin, kStop, c.other, profile));
        EXPECT_EQ(calls, c.calls) << c.name;
        // Without a call the waypoint list is empty and taking its first element would be invalid,
        // so these checks run only after a probe.
        if (calls) {
            ASSERT_EQ(asked.size(), 2) << c.name;
            const LatLng stopEnd = c.isOrigin ? asked.first().position : asked.last().position;
            const LatLng probe = c.isOrigin ? asked.last().position : asked.first().position;
            EXPECT_EQ(stopEnd, kStop) << c.name;
            // The neighbour is 100 km away but the probe stops at 15 km. The neighbour at 12 km is
            // nearer than that, and the table expects no call for it.
            EXPECT_NEAR(vincentyDistanceMeters(kStop, probe), 15000, 0.01) << c.name;
        }
        if (c.expectedMetres < 0) {
            EXPECT_FALSE(found) << c.name;
        } else {
            ASSERT_TRUE(found) << c.name;
            EXPECT_NEAR(vincentyDistanceMeters(kStop, *found), c.expectedMetres, 1) << c.name;
        }
    }
}

TEST(TruckApproachDiscovery, FailuresGiveNone)
{
    testing::ManualClock clock;
    const LatLng east = vincentyDestination(kStop, 90, 100000);
    // A probe still running after 4 s.
    TruckRoutesCall slow = [&](TruckVehicleProfile, QList<RouteWaypoint>, std::optional<Instant>) -> QCoro::Task<QList<RouteResult>> {
        co_await clock.sleep(std::chrono::hours(1));
        co_return QList<RouteResult>{};
    };
    // A QCoro task starts running when it is created, so the probe is already waiting on the clock
    // when the time is moved on below.
    auto probing = discoverTruckApproach(slow, clock, std::nullopt, true, kStop, east, TruckVehicleProfile::standard());
    clock.advance(std::chrono::milliseconds(4001));
    EXPECT_FALSE(runTask(std::move(probing)));
    // Moves past the hour the fake sleeps for while the clock and the lambda it uses still exist.
    clock.advance(std::chrono::hours(2));

    // A failure without access information, and a stop the provider could not place.
    TruckRoutesCall failing = [](TruckVehicleProfile, QList<RouteWaypoint>, std::optional<Instant>) -> QCoro::Task<QList<RouteResult>> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
        // exception is therefore kept in the task and appears when that is awaited, not at the
        // call itself.
        throw StateError(u"PTV API request failed"_s);
        co_return QList<RouteResult>{};
    };
    EXPECT_FALSE(runTask(discoverTruckApproach(failing, clock, std::nullopt, true, kStop, east, TruckVehicleProfile::standard())));
    TruckRoutesCall unplaced = [](TruckVehicleProfile, QList<RouteWaypoint>, std::optional<Instant>) -> QCoro::Task<QList<RouteResult>> {
        // Index 0 is the first waypoint, which is the stop because the probe treats it as the
        // origin.
        throw PtvWaypointMatchException({0});
        co_return QList<RouteResult>{};
    };
    EXPECT_FALSE(runTask(discoverTruckApproach(unplaced, clock, std::nullopt, true, kStop, east, TruckVehicleProfile::standard())))
        << "the stop itself is the problem point: nothing nearer to offer";
}

// Two towns and a provider that knows a truck-accessible point 2 km outside each.
struct CityLeg {
    testing::ManualClock clock;
    TruckApproachCaches caches;
    LatLng from = kStop;
    LatLng to;
    std::chrono::milliseconds directDelay{0};
    QList<std::pair<LatLng, LatLng>> asked;
    int approachQuestions = 0;
    int tokens = 0;
    bool tokenChanges = false;
    std::shared_ptr<const void> token = std::make_shared<int>(1);

    explicit CityLeg(double km) : to(vincentyDestination(kStop, 90, km * 1000)) {}
    // A fixed offset of 2 km due north lets a test work out the expected approach point for either
    // town without storing it.
    LatLng approachOf(LatLng stop) const { return vincentyDestination(stop, 0, 2000); }

    TruckRouteCalculation calculation()
    {
        TruckRouteCalculation c(
            [this](LatLng a, LatLng b) -> QCoro::Task<RouteResult> {
                asked.append({a, b});
                // Only the request between the two towns themselves is delayed. A request between
                // approach points answers at once, which lets a test choose the winner of the
                // race.
                if (a == from && b == to && directDelay.count())
                    co_await clock.sleep(directDelay);
                co_return lineRoute({a, b});
            },
            caches, clock);
        c.setProvider(TruckApproachProvider{
                          .findTruckApproach = [this](std::optional<Instant>, LatLng stop, LatLng, TruckVehicleProfile, bool)
                              -> QCoro::Task<std::optional<LatLng>> {
                              ++approachQuestions;
                              co_return approachOf(stop);
                          },
                          .settingsToken = [this]() -> QCoro::Task<std::shared_ptr<const void>> {
                              ++tokens;
                              // The first reading gives the usual token and later ones a different
                              // token, as if the setting changed while the leg was being
                              // calculated.
                              if (tokenChanges && tokens > 1)
                                  co_return std::make_shared<int>(2);
                              co_return token;
                          }},
            std::nullopt);
        return c;
    }
};

TEST(TruckApproachDiscovery, TownLegsUseTheProvidersApproachPoints)
{
    // 100 km: the direct route is slow, the approach points win the race.
    {
        CityLeg leg(100);
        leg.directDelay = std::chrono::seconds(5);
        TruckRouteCalculation calculation = leg.calculation();
        QList<int> attempts;
        // The leg is started before the clock moves, so the direct request is already in its 5 s
        // sleep when the 300 ms pass. The approach route is then found with 4.7 s of that sleep
        // left.
        auto running = calculation.calculateLeg(leg.to, true, [] { return true; }, leg.from, true, TruckVehicleProfile::standard(),
            [&](int attempt, int) { attempts.append(attempt); });
        leg.clock.advance(std::chrono::milliseconds(300));
        const VerifiedLegRoute route = runTask(std::move(running));
        const QList<LatLng> line = route.route.details.segmentPoints().first();
        EXPECT_EQ(line.first(), leg.approachOf(leg.from));
        EXPECT_EQ(line.last(), leg.approachOf(leg.to));
        EXPECT_EQ(leg.approachQuestions, 2);
        EXPECT_EQ(attempts, QList<int>{1});
        // In total 6.3 s have now passed, so the sleeping direct request can end before the leg
        // and its clock are destroyed.
        leg.clock.advance(std::chrono::seconds(6));
    }
    // 100 km with a quick direct route: it decides and nobody is asked.
    {
        CityLeg leg(100);
        TruckRouteCalculation calculation = leg.calculation();
        const VerifiedLegRoute route = runTask(calculation.calculateLeg(leg.to, true, [] { return true; }, leg.from, true,
            TruckVehicleProfile::standard()));
        EXPECT_EQ(route.route.details.segmentPoints().first().last(), leg.to);
        // The clock passes the same 300 ms that brings the questions in the slow case, so a
        // question asked late would show in the count.
        leg.clock.advance(std::chrono::milliseconds(300));
        runTask([]() -> QCoro::Task<void> { co_return; }());
        EXPECT_EQ(leg.approachQuestions, 0) << "the race was over before the approach points were asked for";
    }
    // 20 km: no race, the direct route only.
    {
        // 20 km is below the 30 km at which the race begins, so one request and no questions are
        // expected.
        CityLeg leg(20);
        TruckRouteCalculation calculation = leg.calculation();
        runTask(calculation.calculateLeg(leg.to, true, [] { return true; }, leg.from, true, TruckVehicleProfile::standard()));
        EXPECT_EQ(leg.asked.size(), 1);
        EXPECT_EQ(leg.approachQuestions, 0);
    }
    // 600 km: the approach points come first, and the leg goes between them.
    {
        CityLeg leg(600);
        TruckRouteCalculation calculation = leg.calculation();
        runTask(calculation.calculateLeg(leg.to, true, [] { return true; }, leg.from, true, TruckVehicleProfile::standard()));
        // A single request between the two approach points proves that the direct route was not
        // tried at all, neither before nor beside it.
        ASSERT_EQ(leg.asked.size(), 1);
        EXPECT_EQ(leg.asked.first(), (std::pair{leg.approachOf(leg.from), leg.approachOf(leg.to)}));
    }
}

TEST(TruckApproachDiscovery, ApproachesFoundUnderOneSettingAreForgottenUnderTheNext)
{
    // At 600 km the approach points are asked for before any route, so this leg fills the caches
    // without needing the clock to move.
    CityLeg leg(600);
    {
        TruckRouteCalculation calculation = leg.calculation();
        runTask(calculation.calculateLeg(leg.to, true, [] { return true; }, leg.from, true, TruckVehicleProfile::standard()));
    }
    // One leg leaves one pair and two endpoints, one for each town.
    EXPECT_EQ(leg.caches.pairCount(), 1);
    EXPECT_EQ(leg.caches.endpointCount(), 2);
    // The same setting keeps them; a new one (another token) starts empty and asks again.
    {
        // This is a new calculation over the same caches, so what it remembers can only come from
        // them. The count stays at the 2 questions of the first run.
        TruckRouteCalculation calculation = leg.calculation();
        runTask(calculation.calculateLeg(leg.to, true, [] { return true; }, leg.from, true, TruckVehicleProfile::standard()));
    }
    EXPECT_EQ(leg.approachQuestions, 2) << "the cached pair went first";
    leg.token = std::make_shared<int>(7);
    {
        TruckRouteCalculation calculation = leg.calculation();
        runTask(calculation.calculateLeg(leg.to, true, [] { return true; }, leg.from, true, TruckVehicleProfile::standard()));
    }
    // The two earlier questions plus one more for each town.
    EXPECT_EQ(leg.approachQuestions, 4) << "asked again under the new setting";
}

TEST(TruckApproachDiscovery, AnAnswerUnderAnotherSettingIsDropped)
{
    // The short distance keeps approach points out of it: the token differs between its first and
    // second reading, and the direct answer falls under that change.
    CityLeg leg(20);
    leg.tokenChanges = true;
    TruckRouteCalculation calculation = leg.calculation();
    try {
        runTask(calculation.calculateLeg(leg.to, false, [] { return true; }, leg.from, false, TruckVehicleProfile::standard()));
        // Reached only when no exception was thrown, so a route that is returned normally fails
        // the test.
        ADD_FAILURE();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), u"Route inputs changed."_s);
    }
    // One request shows that the leg failed after the provider had answered, not before it was
    // asked, and that it was not retried.
    EXPECT_EQ(leg.asked.size(), 1) << "the answer came and was dropped";
}

} // namespace
} // namespace quorvane
