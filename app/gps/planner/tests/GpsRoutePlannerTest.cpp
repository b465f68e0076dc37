// The GPS route planner: the ordering and calculability of its stops, the map markers, and the
// calculation through the company's client against the PTV fake, with its fuel estimate, its
// failures and an edit that makes a running calculation's outcome stale. And GPS-history tolls
// counting the requests of one run against the PTV fake.

#include "core/backend/NetworkHttpClient.h"
#include "core/runtime/AppErrors.h"
#include "routing/api/CompanyRoutingClient.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/clients/TomTomRoutingClient.h"
#include "gps/planner/GpsRoutePlanner.h"
#include "gps/planner/HistoryTolls.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/PtvRoutingFake.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::RoutingFakeFailure;
using testing::runTask;

// Argument order follows what the tests vary most: the label and country can be left out, and a
// stop without a position is passed as nullopt.
GpsRoutePlannerStop plannerStop(const char* id, GpsRouteStopRole role, std::optional<LatLng> at, const char* label = "",
    std::optional<QString> country = std::nullopt)
{
    return GpsRoutePlannerStop{QString::fromLatin1(id), role, QString::fromUtf8(label), at, std::move(country)};
}

// Reduces stops to their ids, so an order can be compared without spelling out labels and
// positions.
QList<QString> idsOf(const QList<GpsRoutePlannerStop>& stops)
{
    QList<QString> ids;
    for (const GpsRoutePlannerStop& s : stops)
        ids.append(s.id);
    return ids;
}

// Covers where the destination falls among the waypoints, how the truck replaces the custom
// origin, and which positions allow a calculation.
TEST(GpsRoutePlannerState, OrderedStopsAndWhenARouteMayBeCalculated)
{
    GpsRoutePlannerState state;
    EXPECT_EQ(idsOf(state.orderedStops()), (QList<QString>{u"origin"_s, u"destination"_s}));
    EXPECT_FALSE(state.canCalculate()) << "nothing resolved yet";
    state.waypoints = {plannerStop("waypoint-1", GpsRouteStopRole::waypoint, LatLng{42.1, 24.7}),
        plannerStop("waypoint-2", GpsRouteStopRole::waypoint, LatLng{42.5, 27.4})};
    // The index is the number of waypoints ahead of the destination, and it is clamped when used:
    // with two waypoints 7 acts as 2 and -3 acts as 0. The origin stays first throughout.
    const struct {
        int index;
        QList<QString> order;
    } positions[] = {
        {0, {u"origin"_s, u"destination"_s, u"waypoint-1"_s, u"waypoint-2"_s}},
        {1, {u"origin"_s, u"waypoint-1"_s, u"destination"_s, u"waypoint-2"_s}},
        {7, {u"origin"_s, u"waypoint-1"_s, u"waypoint-2"_s, u"destination"_s}},
        {-3, {u"origin"_s, u"destination"_s, u"waypoint-1"_s, u"waypoint-2"_s}},
    };
    for (const auto& p : positions) {
        state.destinationIndex = p.index;
        EXPECT_EQ(idsOf(state.orderedStops()), p.order) << p.index;
    }
    // The truck's own position as origin.
    state.originMode = GpsRouteOriginMode::truckCurrent;
    state.truckName = u"CB 1234 AB"_s;
    state.truckPosition = LatLng{42.69, 23.32};
    // In this mode the origin is built from the truck's name and position and has an id of its
    // own, "truck-origin" instead of "origin".
    EXPECT_EQ(state.orderedStops().first(), plannerStop("truck-origin", GpsRouteStopRole::origin, LatLng{42.69, 23.32}, "CB 1234 AB"));

    // Works on a copy in which the origin and both waypoints are already placed, so the
    // destination and the running flag alone decide the answer.
    const auto with = [&](std::optional<LatLng> destination, bool calculating = false) {
        GpsRoutePlannerState s = state;
        s.destination.position = destination;
        s.calculating = calculating;
        return s.canCalculate();
    };
    // NaN compares false against both bounds, so a check that only looks for values outside the
    // range would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(with(LatLng{43.2, 27.9}));
    EXPECT_TRUE(with(LatLng{90, 180}) && with(LatLng{-90, -180})) << "bounds included";
    EXPECT_FALSE(with(LatLng{90.0001, 20}));
    EXPECT_FALSE(with(LatLng{nan, 20}));
    EXPECT_FALSE(with(std::nullopt));
    EXPECT_FALSE(with(LatLng{43.2, 27.9}, true)) << "not while one runs";
}

// Markers are made for placed stops only: four stops go in and three markers come out. A stop
// without a label gets a text for its role.
TEST(GpsRoutePlannerState, StopMarkers)
{
    const QList<Json> markers = gpsRouteStopMarkers({plannerStop("origin", GpsRouteStopRole::origin, LatLng{42.0, 23.0}),
        plannerStop("waypoint-1", GpsRouteStopRole::waypoint, std::nullopt, "Not placed"),
        plannerStop("waypoint-2", GpsRouteStopRole::waypoint, LatLng{42.1, 24.0}),
        plannerStop("destination", GpsRouteStopRole::destination, LatLng{42.5, 27.4}, "Burgas port")});
    ASSERT_EQ(markers.size(), 3);
    EXPECT_EQ(markers[0], (Json{{"lat", 42.0}, {"lng", 23.0}, {"address", "Origin"}, {"type", "loading"}}));
    EXPECT_EQ(markers[1], (Json{{"lat", 42.1}, {"lng", 24.0}, {"address", "Stop"}, {"type", "midpoint"}}));
    EXPECT_EQ(markers[2], (Json{{"lat", 42.5}, {"lng", 27.4}, {"address", "Burgas port"}, {"type", "unloading"}}));
    // The marker type follows the place in the list, not the role. A lone destination is the first
    // stop and so becomes "loading", although it is also the last.
    EXPECT_EQ(gpsRouteStopMarkers({plannerStop("destination", GpsRouteStopRole::destination, LatLng{1, 2})}).first()["type"], "loading");
}

// The stop operations on a planner that never calculates: ids from the counter, moves past the
// destination, removal, reverse and the signature that decides a new calculation.
TEST(GpsRoutePlannerStops, IdsMovesReverseAndTheSignature)
{
    // The route function and the missing fuel estimator only fill the constructor here, as no step
    // below calls calculate().
    GpsRoutePlannerController planner{[](TruckVehicleProfile, QList<LatLng>) -> QCoro::Task<RouteResult> { co_return RouteResult{}; },
        std::shared_ptr<RouteFuelEstimator>()};
    GpsVehicle truck;
    truck.id = u"7"_s;
    truck.name = u"CB 1234 AB"_s;
    truck.position = LatLng{42.6977, 23.3219};
    planner.useVehicleAsOrigin(u"rangeGps|a|7"_s, truck);
    EXPECT_EQ(planner.state().originMode, GpsRouteOriginMode::truckCurrent);
    EXPECT_EQ(planner.state().truckName, u"CB 1234 AB"_s) << "no address: the name";
    planner.addStop();
    planner.addStop();
    EXPECT_EQ(idsOf(planner.state().waypoints), (QList<QString>{u"waypoint-1"_s, u"waypoint-2"_s}));
    planner.removeStop(u"waypoint-1"_s);
    planner.addStop();
    // A removed id is not handed out again: after waypoint-1 goes, the next stop is waypoint-3, so
    // an id held elsewhere cannot come to mean another stop.
    EXPECT_EQ(idsOf(planner.state().waypoints), (QList<QString>{u"waypoint-2"_s, u"waypoint-3"_s}));
    // Unknown ids and moves beyond either end change nothing.
    const QString before = routePlannerSignature(planner.state());
    planner.moveStop(u"nowhere"_s, 1);
    planner.moveStop(u"destination"_s, -1);
    planner.removeStop(u"nowhere"_s);
    EXPECT_EQ(routePlannerSignature(planner.state()), before);
    // Added stops go behind the destination, which is therefore still first and cannot move
    // further up.
    EXPECT_EQ(planner.state().destinationIndex, 0);
    // Down past the destination: the destination comes first.
    planner.moveStop(u"destination"_s, 1);
    EXPECT_EQ(idsOf(planner.state().waypointsWithDestination()), (QList<QString>{u"waypoint-2"_s, u"destination"_s, u"waypoint-3"_s}));
    planner.moveStop(u"waypoint-3"_s, -1);
    EXPECT_EQ(idsOf(planner.state().waypointsWithDestination()), (QList<QString>{u"waypoint-2"_s, u"waypoint-3"_s, u"destination"_s}));
    // Passing the destination changes the index and not the waypoint list: waypoint-2 and
    // waypoint-3 keep their order while the index goes from 1 to 2.
    EXPECT_EQ(planner.state().destinationIndex, 2);
    planner.applyStopOrder({planner.state().waypoints});
    EXPECT_EQ(planner.state().destinationIndex, 2) << "an order without a destination is refused";

    // Typed coordinates: the position and the country only with a position.
    planner.updateWaypoint(LatLng{42.15, 24.75}, u"waypoint-2"_s, u"Plovdiv"_s, u"BG"_s);
    // The RO given here is dropped because there is no position to go with it.
    planner.updateWaypoint(std::nullopt, u"waypoint-3"_s, u"somewhere"_s, u"RO"_s);
    planner.setDestination(LatLng{43.21, 27.91}, u"Varna"_s, std::nullopt);
    EXPECT_EQ(planner.state().waypoints[0].countryCode, u"BG"_s);
    EXPECT_FALSE(planner.state().waypoints[1].countryCode.has_value());
    EXPECT_FALSE(planner.state().canCalculate()) << "a stop without a position";
    const QString edited = routePlannerSignature(planner.state());
    EXPECT_NE(edited, before);
    // The flags are set on a copy, since they belong to the progress of a calculation and not to
    // the plan. If they counted, starting a calculation would already make its own outcome look
    // stale.
    GpsRoutePlannerState busy = planner.state();
    busy.calculating = true;
    busy.error = GpsRoutePlannerError::calculationFailed;
    EXPECT_EQ(routePlannerSignature(busy), edited) << "busy and error do not count";
    // Removing the one unplaced stop makes the plan calculable again, with the truck as origin,
    // one waypoint and Varna.
    planner.removeStop(u"waypoint-3"_s);
    ASSERT_TRUE(planner.state().canCalculate());

    // Reversed: Varna is the custom origin, the truck the destination, the stop keeps its id.
    planner.reverseRoute();
    const GpsRoutePlannerState& reversed = planner.state();
    EXPECT_EQ(reversed.originMode, GpsRouteOriginMode::custom);
    EXPECT_EQ(reversed.customOrigin, plannerStop("origin", GpsRouteStopRole::origin, LatLng{43.21, 27.91}, "Varna"));
    EXPECT_EQ(reversed.destination, plannerStop("destination", GpsRouteStopRole::destination, LatLng{42.6977, 23.3219}, "CB 1234 AB"));
    EXPECT_EQ(idsOf(reversed.waypoints), QList<QString>{u"waypoint-2"_s});
    // One waypoint lies ahead of the destination, so the truck ends up last.
    EXPECT_EQ(reversed.destinationIndex, 1);

    // The same vehicle moved: only its position; another vehicle, or a reset: a new plan from 1.
    truck.position = LatLng{42.70, 23.33};
    // The key is the one from the first call, so the waypoint survives although the vehicle has
    // moved.
    planner.useVehicleAsOrigin(u"rangeGps|a|7"_s, truck);
    EXPECT_EQ(planner.state().truckPosition, (LatLng{42.70, 23.33}));
    EXPECT_EQ(idsOf(planner.state().waypoints), QList<QString>{u"waypoint-2"_s});
    // A different key starts a new plan even though the vehicle object is the same; the key
    // decides, not the vehicle's own id.
    planner.useVehicleAsOrigin(u"rangeGps|a|8"_s, truck);
    EXPECT_TRUE(planner.state().waypoints.isEmpty());
    planner.addStop();
    EXPECT_EQ(idsOf(planner.state().waypoints), QList<QString>{u"waypoint-1"_s});
    // Brings the counter to two, so a reset that kept it would name the next stop waypoint-3.
    planner.addStop();
    planner.reset();
    EXPECT_FALSE(planner.state().vehicleKey.has_value());
    planner.addStop();
    EXPECT_EQ(idsOf(planner.state().waypoints), QList<QString>{u"waypoint-1"_s}) << "a reset plan counts from 1";
}

// A controller wired to the real company and PTV clients, with the fake server at the far end.
// Members are initialised in the order they are declared, and later ones use earlier ones: the
// fake needs the server, the company client needs the clock and the fake's host, and the planner
// calls the company client. Keep that order when adding members.
struct PlannerFixture {
    testing::FakeHttpServer server;
    testing::PtvRoutingFake ptvFake{server};
    testing::ManualClock clock;
    CompanyRoutingClient company{
        []() -> QCoro::Task<CompanyRoutingSettings> {
            // The settings stay at PTV for the whole test, which is why the TomTom client below
            // can be built without an HTTP client.
            co_return CompanyRoutingSettings{.companyId = u"c1"_s, .provider = RoutingProvider::ptv, .updatedAt = u"1"_s};
        },
        std::make_shared<PtvRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, ptvFake.host(), QString::fromLatin1(testing::PtvRoutingFake::kKey)),
        [this](const QString&) { return std::make_unique<TomTomRoutingClient>(nullptr, clock, QString(), QString()); }, clock};
    QList<QStringList> askedPrices;
    // Read at each lookup, so a test can set it after the fixture is built.
    bool pricesFail = false;
    GpsRoutePlannerController planner{
        [this](TruckVehicleProfile profile, QList<LatLng> points) { return company.calculateRouteForWaypoints(std::move(profile), std::move(points)); },
        std::make_shared<RouteFuelEstimator>(
            [this](QStringList codes, Instant) -> QCoro::Task<QMap<QString, double>> {
                // Recorded before the possible throw, so failed lookups are counted too.
                askedPrices.append(codes);
                if (pricesFail)
                    throw StateError(u"fuel prices unavailable"_s);
                // Both prices are returned whatever was asked.
                co_return QMap<QString, double>{{u"BG"_s, 1.40}, {u"RO"_s, 1.60}};
            },
            clock)};
    // One copy of the state per notification, so a test can check the steps in between and not
    // just the final state.
    QList<GpsRoutePlannerState> seen;

    PlannerFixture()
    {
        planner.addListener([this] { seen.append(planner.state()); });
        planner.selectVehicle(u"gps-1"_s, u"CB 1234 AB"_s, LatLng{42.6977, 23.3219});
        // Together with the selected vehicle this makes the plan calculable. The country is given
        // in its three-letter form, while the price lookup is expected to ask for BG.
        planner.edit([](GpsRoutePlannerState& s) {
            s.destination = plannerStop("destination", GpsRouteStopRole::destination, LatLng{42.5048, 27.4626}, "Burgas", u"BGR"_s);
        });
        // Drops the notifications of the set-up, so that seen[0] is the first step of the
        // calculation under test.
        seen.clear();
    }
};

// Follows one successful calculation from the request to the finished estimate.
TEST(GpsRoutePlanner, TheRouteShowsFirstAndItsFuelEstimateFollows)
{
    PlannerFixture f;
    runTask(f.planner.calculate(std::nullopt));
    ASSERT_EQ(f.ptvFake.requestLog().size(), 1);
    // With no truck given, the request carries the standard 40 t profile; defaultProfile below
    // reports the same choice to the user of the result.
    EXPECT_TRUE(f.ptvFake.requestLog().first().contains(u"profile=EUR_TRUCK_40T"_s));
    // calculating, the route without fuel, then with it
    ASSERT_EQ(f.seen.size(), 3);
    EXPECT_TRUE(f.seen[0].calculating);
    ASSERT_TRUE(f.seen[1].result);
    EXPECT_FALSE(f.seen[1].calculating);
    // The route is published while the prices are still awaited, and this flag tells a pending
    // estimate from one that failed.
    EXPECT_TRUE(f.seen[1].result->fuelEstimating);
    EXPECT_FALSE(f.seen[1].result->fuelEstimate);

    const GpsRoutePlannerResult& result = *f.planner.state().result;
    EXPECT_FALSE(result.fuelEstimating);
    EXPECT_TRUE(result.defaultProfile);
    EXPECT_EQ(result.provider, u"ptv"_s);
    EXPECT_TRUE(result.tollTotal && *result.tollTotal > 0);
    // The distance is in metres, so this expects more than 300 km between the two stops.
    EXPECT_GT(result.distance, 300000);
    ASSERT_GE(result.routePoints.size(), 2);
    // The drawn line starts at the truck, latitude first.
    EXPECT_EQ(result.routePoints.first(), (QList<double>{42.6977, 23.3219}));
    ASSERT_EQ(result.stopMarkers.size(), 2);
    EXPECT_EQ(result.stopMarkers[0]["address"], "CB 1234 AB");
    // The stop's country and the toll countries, each once: the mean of their prices.
    ASSERT_EQ(f.askedPrices.size(), 1);
    EXPECT_EQ(f.askedPrices[0].first(), u"BG"_s);
    ASSERT_TRUE(result.fuelEstimate);
    EXPECT_FALSE(result.fuelEstimate->defaultPrice);
    // Computed from the distance PTV returned, in metres: 300000 m would give 300 / 100 * 30 = 90
    // litres.
    EXPECT_NEAR(result.fuelEstimate->litres, result.distance / 1000.0 / 100 * 30, 1e-9);
    // The mean depends on which countries the route's tolls name, so only its range is checked.
    // The fallback price of 1.5 lies in that range as well; the defaultPrice check above is what
    // rules it out.
    EXPECT_GE(result.fuelEstimate->price, 1.40);
    EXPECT_LE(result.fuelEstimate->price, 1.60);
}

// Each block builds its own fixture, so queued failures, logged requests and planner state do not
// carry over.
TEST(GpsRoutePlanner, FailuresAndStaleCalculations)
{
    {
        // A stop without a position: no request.
        PlannerFixture f;
        // The destination is still placed, so the new waypoint alone makes the plan unresolved.
        f.planner.edit([](GpsRoutePlannerState& s) { s.waypoints = {plannerStop("waypoint-1", GpsRouteStopRole::waypoint, std::nullopt)}; });
        runTask(f.planner.calculate(std::nullopt));
        EXPECT_EQ(f.planner.state().error, GpsRoutePlannerError::unresolvedStops);
        EXPECT_TRUE(f.ptvFake.requestLog().isEmpty());
    }
    {
        PlannerFixture f;
        // The server error has to be queued before calculate(), as the request goes out during
        // that call.
        f.ptvFake.queue({RoutingFakeFailure::serverError});
        runTask(f.planner.calculate(std::nullopt));
        EXPECT_EQ(f.planner.state().error, GpsRoutePlannerError::calculationFailed);
        EXPECT_FALSE(f.planner.state().result);
        EXPECT_FALSE(f.planner.state().calculating);
    }
    {
        // Fuel prices failing keep the route, without an estimate.
        PlannerFixture f;
        // The two outcomes are kept apart: a price failure ends the estimating state without
        // setting the planner's error, because the route itself is good.
        f.pricesFail = true;
        runTask(f.planner.calculate(std::nullopt));
        ASSERT_TRUE(f.planner.state().result);
        EXPECT_FALSE(f.planner.state().result->fuelEstimate);
        EXPECT_FALSE(f.planner.state().result->fuelEstimating);
        EXPECT_FALSE(f.planner.state().error);
    }
    {
        // An edit while the route is on its way: the answer no longer counts; a second press
        // while calculating starts nothing.
        PlannerFixture f;
        f.ptvFake.queue({RoutingFakeFailure::stalled});
        // Holds the answer back long enough for the second press and the edit to happen while the
        // request is open.
        f.ptvFake.setStallDelay(std::chrono::milliseconds(300));
        // The task starts running when it is called and not when it is awaited, so calculating is
        // already set on the next line.
        auto running = f.planner.calculate(std::nullopt);
        ASSERT_TRUE(f.planner.state().calculating);
        // Returns without waiting for the first calculation, which is still held back at this
        // point.
        runTask(f.planner.calculate(std::nullopt));
        // Only the label changes, yet that is enough: it is part of the signature, and the running
        // calculation was started for another one.
        f.planner.edit([](GpsRoutePlannerState& s) { s.destination.label = u"Burgas, port gate 2"_s; });
        runTask(std::move(running));
        // One request shows that the second press sent nothing and that the edit did not start a
        // new calculation. The outdated outcome leaves neither a result nor an error, but
        // calculating must still be cleared or the planner would stay blocked.
        EXPECT_EQ(f.ptvFake.requestLog().size(), 1);
        EXPECT_FALSE(f.planner.state().result);
        EXPECT_FALSE(f.planner.state().calculating);
        EXPECT_FALSE(f.planner.state().error);
    }
    {
        // A fleet truck: its profile, and no default flag.
        PlannerFixture f;
        Truck truck;
        // A profile other than the standard one, so the request shows that the truck's own was
        // used.
        truck.vehicleProfile = u"EUR_TRUCK_11_99T"_s;
        truck.totalPermittedWeightKg = 11990;
        runTask(f.planner.calculate(truck));
        ASSERT_TRUE(f.planner.state().result);
        EXPECT_FALSE(f.planner.state().result->defaultProfile);
        EXPECT_TRUE(f.ptvFake.requestLog().first().contains(u"profile=EUR_TRUCK_11_99T"_s));
    }
}

// Runs two ranges through the service twice, first against PTV and then from its cache, and
// compares the counts of each run.
TEST(HistoryTolls, ACountedRunCountsItsOwnRequests)
{
    testing::FakeHttpServer server;
    testing::PtvRoutingFake ptvFake{server};
    testing::ManualClock clock;
    PtvRoutingClient ptv{std::make_shared<NetworkHttpClient>(), clock, ptvFake.host(), QString::fromLatin1(testing::PtvRoutingFake::kKey)};
    // No matched paths: every range is priced through its waypoints at PTV.
    HistoryTollService service{HistoryTollMatching{
                                   .match = [](QList<TrackPosition>, PtvRequestBudget*) -> QCoro::Task<QList<HistoryMatchedPath>> {
                                       co_return QList<HistoryMatchedPath>{};
                                   },
                                   .priceRouteId = {},
                                   .priceWaypoints = [&](Instant at, TruckVehicleProfile profile, QList<LatLng> points,
                                                         PtvRequestBudget* budget) {
                                       return ptv.calculateTollForWaypoints(at, std::move(profile), std::move(points), budget);
                                   }},
        [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }};
    const Instant start = clock.now();
    // A range of two points an hour apart, the least that gives a start and an end to route
    // between.
    const auto range = [&](const char* key, LatLng a, LatLng b) {
        return HistoryTollRange{.key = QString::fromLatin1(key),
            .points = {HistoryRangePoint{.position = a, .time = start}, HistoryRangePoint{.position = b, .time = start.addSecs(3600)}}};
    };
    const HistoryTollPlan plan = service.plan({range("r1", {42.6977, 23.3219}, {42.1354, 24.7453}), range("r2", {42.1354, 24.7453}, {42.5048, 27.4626})}, 40, 4);
    // Neither range has a matched path, so both count as fallbacks, and each costs one request and
    // one billable transaction.
    const HistoryTollResult first = runTask(service.calculateCounted(plan, TruckVehicleProfile::standard()));
    EXPECT_EQ(first.apiRequests, 2);
    EXPECT_EQ(first.billableTransactions, 2);
    EXPECT_GT(first.totalToll, 0);
    EXPECT_EQ(first.fallbackRanges, 2);
    // Again: every range from the cache, nothing asked, nothing counted.
    const HistoryTollResult again = runTask(service.calculateCounted(service.plan(plan.ranges, 40, 4), TruckVehicleProfile::standard()));
    EXPECT_EQ(again.apiRequests, 0);
    EXPECT_EQ(again.cachedRanges, 2);
    EXPECT_EQ(again.totalToll, first.totalToll);
    // The fake's own log confirms the counts from the other side: still the two requests of the
    // first run.
    EXPECT_EQ(ptvFake.requestLog().size(), 2);
    // A plain run counts nothing of its own.
    EXPECT_EQ(runTask(service.calculate(plan, TruckVehicleProfile::standard())).apiRequests, 0);
}

} // namespace
} // namespace quorvane
