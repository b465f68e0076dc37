// The PTV client: its request text as a table, the error decoding, and the calls against the fake
// service (a leg with tolls, shared requests in flight and the cache, three attempts on 429, the
// 30 s limit, an unreachable stop, tolls by route id) with the key only in its header.

#include "core/backend/NetworkHttpClient.h"
#include "core/tests/backend/ClockDriver.h"
#include "core/runtime/AppErrors.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/tests/StalledRequest.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/PtvRoutingFake.h"

#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::PtvRoutingFake;
using testing::RoutingFakeFailure;

// Latitude first. The two points lie about 340 km apart, far enough for the corridor race tested
// at the end, which needs at least 200 km.
const LatLng kPtvSofia{42.6977, 23.3219};
const LatLng kPtvBurgas{42.5048, 27.4626};

// The whole query is compared as one string, so the order of the parameters is part of what is
// fixed here, as is the number format: 42.0 keeps its decimal and a radius appears just on the
// stop that has one.
TEST(PtvRequest, RoutesQueryAndKeys)
{
    const Instant start = *Instant::parseIso(u"2026-12-19T10:00:00Z"_s);
    TruckVehicleProfile p = TruckVehicleProfile::standard();
    // The list type is spelled out because buildPtvRoutesQuery also accepts a route id as its last
    // argument, the form used by the lambda below.
    EXPECT_EQ(buildPtvRoutesQuery(u"POLYLINE"_s, start, p, QList<RouteWaypoint>{{.position = {42.0, 23.5}}, {.position = {43.25, 24.0}, .radius = 5000}}),
        u"waypoints=42.0,23.5&waypoints=43.25,24.0;radius=5000&results=POLYLINE&profile=EUR_TRUCK_40T&vehicle[numberOfAxles]=5"
        "&vehicle[totalPermittedWeight]=40000&vehicle[totalTechnicallyPermittedWeight]=40000&vehicle[emissionStandard]=EURO_6"
        "&vehicle[co2EmissionClass]=1&vehicle[height]=400&vehicle[length]=1650&vehicle[width]=255&vehicle[heightAboveFrontAxle]=400"
        "&options[trafficMode]=REALISTIC&options[startTime]=2026-12-19T10:00:00.000Z&options[currency]=EUR&options[routingMode]=FAST"_s);

    // Changes a copy of the standard profile, so one row cannot influence another. These queries
    // name a route by id in place of waypoints.
    const auto with = [&](auto change) {
        TruckVehicleProfile c = p;
        change(c);
        return buildPtvRoutesQuery(u"TOLL_COSTS"_s, start, c, u"r/1 2"_s);
    };
    // The id is percent-encoded: the slash becomes %2F and the space %20.
    EXPECT_TRUE(with([](auto&) {}).startsWith(u"routeId=r%2F1%202&results=TOLL_COSTS&"_s));
    // A row with present = false checks that the text is absent. Three-letter country codes are
    // shortened, AUT to AT, while XX and CH pass through as they are. A light-truck profile with
    // 18000 kg is sent as the 40 t one, with 7490 kg as the 11.99 t one. A weight of 0 replaces
    // the axle count as well: two axles become 5.
    const struct {
        const char* name;
        QString query;
        QString contains;
        bool present;
    } cases[] = {
        {"cheapest", with([](auto& c) { c.routingMode = RoutingMode::cheapest; }), u"&options[avoid]=TOLL,HIGHWAYS"_s, true},
        {"avoid tolls", with([](auto& c) { c.avoidTolls = true; }), u"&options[avoid]=TOLL"_s, true},
        {"monetary", with([](auto& c) { c.routingMode = RoutingMode::costEfficient; }), u"options[routingMode]=MONETARY"_s, true},
        {"countries to alpha-2", with([](auto& c) { c.excludeCountries = {u"AUT"_s, u"XX"_s, u"CH"_s}; }), u"&options[prohibitedCountries]=AT,XX,CH"_s, true},
        {"approvals", with([](auto& c) { c.lowEmissionZoneApprovals = {LowEmissionZoneApproval::deGreen}; }), u"&vehicle[lowEmissionZoneApprovals]=DE_GREEN"_s, true},
        {"tunnel", with([](auto& c) { c.tunnelRestrictionCode = TunnelRestrictionCode::c; }), u"&vehicle[tunnelRestrictionCode]=C"_s, true},
        {"car: no vehicle parameters", with([](auto& c) { c.profile = u"EUR_CAR"_s; }), u"vehicle["_s, false},
        {"custom: no profile", with([](auto& c) { c.profile = u"custom"_s; }), u"profile="_s, false},
        {"heavy light truck", with([](auto& c) { c.profile = u"EUR_TRUCK_7_49T"_s; c.totalPermittedWeight = 18000; }), u"profile=EUR_TRUCK_40T&"_s, true},
        {"light truck mapped", with([](auto& c) { c.profile = u"EUR_TRUCK_7_49T"_s; c.weight = 7; c.totalPermittedWeight = 7490; }), u"profile=EUR_TRUCK_11_99T&"_s, true},
        {"no weight: 40 t, 5 axles", with([](auto& c) { c.weight = 0; c.axles = AxleCount::two; }), u"vehicle[numberOfAxles]=5&vehicle[totalPermittedWeight]=40000"_s, true},
        {"no traffic", with([](auto& c) { c.considerTraffic = false; }), u"options[trafficMode]=AVERAGE"_s, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.query.contains(c.contains), c.present) << c.name << ": " << c.query.toStdString();

    // Start times are grouped in steps of 300 s. 10:00:00 lies exactly on a step, so 299 s later
    // is still the same bucket and 300 s later the next; a start in the middle of a step would
    // cross over sooner.
    EXPECT_EQ(startTimeBucket(start), startTimeBucket(start.addSecs(299)));
    EXPECT_NE(startTimeBucket(start), startTimeBucket(start.addSecs(300)));
    // Coordinates enter the key rounded to five decimals, 23.123456 as 23.12346, so stops that
    // differ by less than that can share a cached leg.
    const QString key = ptvRouteCacheKey(u"calculateLeg"_s, u"POLYLINE"_s, start, p, QList<LatLng>{{42.0, 23.123456}, {43.0, 24.0}});
    EXPECT_TRUE(key.startsWith(u"ptv-constraint-policy-v2::calculateLeg::POLYLINE::42.00000,23.12346|43.00000,24.00000::startBucket="_s)) << key.toStdString();
    // No hazardous goods, tunnel category or excluded countries: three empty fields.
    EXPECT_EQ(vehicleProfileFingerprint(p), u"EUR_TRUCK_40T|5|40|11|400|EURO_6|1|FAST|true|false||||diesel|30.0|1650|255|400|0|0|0|0||"_s);
}

TEST(PtvRequest, ErrorAnswers)
{
    // Keeps two outcomes apart: no value means the answer is not a waypoint error at all, while an
    // empty list means it is one that names no stop.
    const auto indexes = [](const char* body, int waypoints, const QString& path = u"/routing/v1/routes"_s) -> std::optional<QList<int>> {
        const auto error = ptvWaypointError(400, path, waypoints, QByteArray(body));
        return error ? std::optional(error->indexes()) : std::nullopt;
    };
    EXPECT_EQ(indexes(R"({"errorCode": "ROUTING_WAYPOINT_CANNOT_BE_MATCHED", "parameter": "waypoints[1]"})", 3), (QList<int>{1}));
    // The causes name stops 2, 0 and 2 again. The result keeps the order of first mention and
    // drops the repeat. The parameter may start with "$." and may go on after the index.
    EXPECT_EQ(indexes(R"({"errorCode": "ROUTING_ERROR", "causes": [
        {"errorCode": "ROUTING_WAYPOINT_CANNOT_BE_MATCHED", "parameter": "$.waypoints[2]"},
        {"errorCode": "ROUTING_WAYPOINT_CANNOT_BE_MATCHED", "parameter": "$.waypoints[0].location"},
        {"errorCode": "ROUTING_WAYPOINT_CANNOT_BE_MATCHED", "parameter": "$.waypoints[2]"}]})", 3), (QList<int>{2, 0}));
    // A route that was not found counts as a waypoint error, but with no stop to blame the list is
    // empty.
    EXPECT_EQ(indexes(R"({"errorCode": "ROUTING_ERROR", "causes": [{"errorCode": "ROUTING_ROUTE_NOT_FOUND"}]})", 3), (QList<int>{}));
    // Three stops have indexes 0 to 2, so index 5 is not usable and the answer is not treated as a
    // waypoint error.
    EXPECT_FALSE(indexes(R"({"errorCode": "ROUTING_ERROR", "causes": [{"errorCode": "ROUTING_WAYPOINT_CANNOT_BE_MATCHED", "parameter": "$.waypoints[5]"}]})", 3));
    EXPECT_FALSE(indexes(R"({"errorCode": "ROUTING_ERROR", "causes": [{"errorCode": "OTHER"}]})", 3));
    // Path and stop count matter too: a request for an existing route by id sent no stops, and a
    // single waypoint gives no such error either.
    EXPECT_FALSE(indexes(R"({"errorCode": "ROUTING_WAYPOINT_CANNOT_BE_MATCHED", "parameter": "waypoints[1]"})", 3, u"/routing/v1/routes/abc"_s));
    EXPECT_FALSE(indexes(R"({"errorCode": "ROUTING_WAYPOINT_CANNOT_BE_MATCHED", "parameter": "waypoints[0]"})", 1));
    EXPECT_FALSE(indexes("not json", 3));

    // The service's own description is appended when there is one. An empty description, a body
    // that is not JSON and a JSON array all lead to the fixed sentence and not to a parse error.
    EXPECT_EQ(ptvRateLimitError(R"({"description": "Slow down", "traceId": "t1", "errorCode": "GENERAL_RATE_LIMIT"})").message(),
        u"PTV rate limit exceeded: Slow down"_s);
    EXPECT_EQ(ptvRateLimitError(R"({"description": "Slow down", "traceId": "t1"})").traceId(), u"t1"_s);
    for (const char* body : {R"({"description": ""})", "<html>", "[1]"})
        EXPECT_EQ(ptvRateLimitError(body).message(), u"PTV rate limit exceeded. Please retry the toll calculation in a moment."_s) << body;
}

// Members are built in the order declared, which the initialisers rely on: the fake needs the
// server, and the client needs the clock and the fake's host. Destruction runs the other way, so
// the client is gone before the clock and the server.
struct PtvFixture {
    testing::FakeHttpServer server;
    PtvRoutingFake fake{server};
    testing::ManualClock clock;
    PtvRoutingClient client{std::make_shared<NetworkHttpClient>(), clock, fake.host(), QString::fromLatin1(PtvRoutingFake::kKey)};
    QList<std::chrono::milliseconds> pauses;

    PtvFixture()
    {
        // Replaces the client's own sleep by one that notes the wait and returns at once. The
        // lambda captures this, so a fixture has to stay where it was constructed.
        client.setSleep([this](std::chrono::milliseconds wait) -> QCoro::Task<void> {
            pauses.append(wait);
            co_return;
        });
    }
    QCoro::Task<RouteResult> leg() { return client.calculateLeg(TruckVehicleProfile::standard(), kPtvSofia, kPtvBurgas); }
};

TEST(PtvRoutingClient, ALegWithTollsSharedAndCached)
{
    PtvFixture f;
    // Both tasks are created before either is awaited. A QCoro task starts running when it is
    // created, so the second call finds the first one still in flight and joins it.
    auto first = f.leg();
    auto second = f.leg();
    const RouteResult a = testing::runTask(std::move(first));
    const RouteResult b = testing::runTask(std::move(second));
    EXPECT_EQ(f.fake.requestLog().size(), 1) << "two equal requests in flight share one";
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.provider, u"ptv"_s);
    EXPECT_TRUE(a.routeId.startsWith(u"ptv-route-"_s));
    ASSERT_TRUE(a.tollTotal);
    EXPECT_GT(*a.tollTotal, 0);
    EXPECT_TRUE(a.verifiedPolyline({kPtvSofia, kPtvBurgas}));
    // Two callers, one request sent, one request billed.
    EXPECT_EQ(f.client.billableCount(), 1);
    // The key travels in the ApiKey header and must not show up in the address, which is what the
    // request log holds.
    EXPECT_FALSE(f.fake.requestLog().first().contains(QString::fromLatin1(PtvRoutingFake::kKey)));
    EXPECT_EQ(f.server.lastRequest().header("ApiKey"), QByteArray(PtvRoutingFake::kKey));

    // Within two minutes from the cache; after them asked again.
    // Every hit is the whole route, not only the first.
    EXPECT_EQ(testing::runTask(f.leg()), a);
    EXPECT_EQ(testing::runTask(f.leg()), a);
    EXPECT_EQ(f.client.requestCount(), 1);
    // 121 s is one second past the two-minute lifetime of a cache entry.
    f.clock.advance(std::chrono::seconds(121));
    testing::runTask(f.leg());
    EXPECT_EQ(f.client.requestCount(), 2);
}

TEST(PtvRoutingClient, ThreeAttemptsOnRateLimits)
{
    // The pauses between attempts run on the clock: 1 s, then 2 s.
    const auto drivenSeconds = [](PtvFixture& fixture, auto task) {
        // Time is measured on the fixture's manual clock, which driveWithClock moves forward while
        // the task waits. The result is the pause the client asked for and not how long the test
        // took.
        const Instant started = fixture.clock.now();
        auto result = testing::driveWithClock(std::move(task), fixture.clock, std::chrono::milliseconds(50), std::chrono::milliseconds(20));
        return std::pair{std::move(result), double(fixture.clock.now().microsSinceEpoch() - started.microsSinceEpoch()) / 1e6};
    };
    PtvFixture f;
    // Two refusals, then a success on the third and last attempt: 1 s + 2 s = 3 s. The upper bound
    // of 4 s leaves room for the steps in which the clock is driven.
    f.fake.queue({RoutingFakeFailure::rateLimited, RoutingFakeFailure::rateLimited});
    const auto [route, waited] = drivenSeconds(f, f.leg());
    EXPECT_TRUE(route.tollTotal);
    EXPECT_GE(waited, 3.0);
    EXPECT_LT(waited, 4.0);
    EXPECT_TRUE(f.pauses.isEmpty()) << "the client's own sleep is for polls only";
    EXPECT_EQ(f.client.requestCount(), 3);

    // A rate limit that asks for longer than the client's own pause is waited out as asked.
    PtvFixture asked;
    // The service asks for 5 s where the client alone would pause for 1 s; the longer wait
    // applies, and the second attempt succeeds.
    asked.fake.queue({RoutingFakeFailure::rateLimitedFor5s});
    const auto [askedRoute, askedWait] = drivenSeconds(asked, asked.leg());
    EXPECT_TRUE(askedRoute.tollTotal);
    EXPECT_GE(askedWait, 5.0);
    EXPECT_LT(askedWait, 6.0);
    EXPECT_EQ(asked.client.requestCount(), 2);

    PtvFixture limited;
    // A third refusal uses up the attempts, so the exception reaches the caller, no fourth request
    // is sent, and nothing is left in the cache.
    limited.fake.queue({RoutingFakeFailure::rateLimited, RoutingFakeFailure::rateLimited, RoutingFakeFailure::rateLimited});
    EXPECT_THROW(drivenSeconds(limited, limited.leg()), PtvRateLimitException);
    EXPECT_EQ(limited.fake.requestLog().size(), 3);
    EXPECT_EQ(limited.client.requestCount(), 3);
    EXPECT_EQ(limited.client.cachedEntries(), 0);

    PtvFixture down;
    // Unlike a rate limit, a server error is not retried: one request, then an AppError.
    down.fake.queue({RoutingFakeFailure::serverError});
    try {
        testing::runTask(down.leg());
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), u"Failed to calculate primary truck route: Service Unavailable"_s);
    }
    EXPECT_EQ(down.fake.requestLog().size(), 1);
    // The failure is not kept: the next call asks again.
    EXPECT_TRUE(testing::runTask(down.leg()).tollTotal);
}

TEST(PtvRoutingClient, UnreachableStopsAndTimeouts)
{
    PtvFixture f;
    f.fake.addUnreachableZone(kPtvBurgas, 500);
    try {
        testing::runTask(f.leg());
        ADD_FAILURE();
    } catch (const PtvWaypointMatchException& e) {
        // Stops are numbered from 0, so 1 is the destination, the one inside the unreachable zone.
        EXPECT_EQ(e.indexes(), (QList<int>{1}));
    }

    PtvFixture slow;
    slow.fake.queue({RoutingFakeFailure::stalled});
    std::optional<TimeoutError> timedOut;
    // The helper can fail with a fatal assertion, which would end just the helper; this macro
    // makes it end the test too. The exception it caught comes back through timedOut.
    ASSERT_NO_FATAL_FAILURE(testing::expectEndedAtTheTimeout(slow.leg(), slow.server, slow.clock, PtvRoutingClient::kAttemptTimeout, timedOut));
    // The check for a value comes first, since reading the message of an empty optional would be
    // undefined.
    EXPECT_TRUE(timedOut && timedOut->message() == u"PTV API request timed out"_s);
    EXPECT_EQ(slow.fake.requestLog().size(), 1) << "a time-out is not repeated";
}

TEST(PtvRoutingClient, TollsOfAnotherRoute)
{
    PtvFixture f;
    RouteResult route = testing::runTask(f.client.calculateRouteForWaypoints(TruckVehicleProfile::standard(), {kPtvSofia, kPtvBurgas}));
    // Stands for a route from another provider: prices and navigation are cleared and the provider
    // renamed, but the PTV route id stays, and the toll request is made with that id.
    RouteResult unpriced = route;
    unpriced.tollTotal.reset();
    unpriced.tollsByCountry.reset();
    unpriced.guidedNavigation.reset();
    unpriced.provider = u"tomtom"_s;
    const RouteResult priced = testing::runTask(f.client.estimateTolls(unpriced, f.clock.now(), TruckVehicleProfile::standard()));
    EXPECT_EQ(priced.tollTotal, route.tollTotal);
    EXPECT_EQ(priced.tollSource, u"ptv"_s);
    // Origin of the route and origin of the price are kept separately: provider stays "tomtom"
    // while tollSource becomes "ptv". The missing navigation text is filled in by the same call.
    EXPECT_EQ(priced.provider, u"tomtom"_s);
    EXPECT_EQ(priced.guidedNavigation, u"Follow the route"_s);
    EXPECT_TRUE(f.fake.requestLog().last().startsWith(u"/ptv/routing/v1/routes/ptv-route-1?results=TOLL_COSTS"_s));
    // A priced route, or one without an id, asks nothing.
    const int before = f.client.requestCount();
    testing::runTask(f.client.estimateTolls(route, f.clock.now(), TruckVehicleProfile::standard()));
    // Without an id there is nothing to ask about, even though the tolls are missing. The
    // unchanged request count covers this call and the one for the priced route.
    RouteResult anonymous = unpriced;
    anonymous.routeId.clear();
    testing::runTask(f.client.estimateTolls(anonymous, f.clock.now(), TruckVehicleProfile::standard()));
    EXPECT_EQ(f.client.requestCount(), before);
    // One waypoint does not make a route and is refused with an AppError.
    EXPECT_THROW(testing::runTask(f.client.calculateRouteForWaypoints(TruckVehicleProfile::standard(), {kPtvSofia})), AppError);
}

// The requests a call made, by what they asked for: the batch with alternatives, a plain route, or
// an alternative fetched by id.
QList<QString> requestKinds(const PtvRoutingFake& fake)
{
    QList<QString> kinds;
    // Requests are told apart by their address alone. Fetches by id are recognised by the prefix
    // the fake gives its route ids, so changing that prefix would turn them into "route" here.
    for (const QString& target : fake.requestLog()) {
        if (target.contains(u"/routes/ptv-route-"_s))
            kinds.append(u"by id"_s);
        else if (target.contains(u"ALTERNATIVE_ROUTES"_s))
            kinds.append(u"alternatives"_s);
        else
            kinds.append(u"route"_s);
    }
    return kinds;
}

// Two stops without a radius, the shape that qualifies for alternatives. A radius on a stop or a
// third stop leads to a single route.
QList<RouteWaypoint> plainStops()
{
    return {RouteWaypoint{.position = kPtvSofia}, RouteWaypoint{.position = kPtvBurgas}};
}

TEST(PtvRoutes, StopCountsAreCheckedBeforeAnyRequest)
{
    PtvFixture f;
    EXPECT_THROW(testing::runTask(f.client.calculateRoutes(TruckVehicleProfile::standard(), {RouteWaypoint{.position = kPtvSofia}})), FormatError);
    // 26 stops are one more than allowed. After the failure one is removed and the same list
    // passes, which pins the limit at 25. As the log then holds one request, the two refused calls
    // sent nothing.
    QList<RouteWaypoint> many;
    for (int i = 0; i < 26; ++i)
        many.append(RouteWaypoint{.position = {42.0 + i * 0.01, 23.5}});
    try {
        testing::runTask(f.client.calculateRoutes(TruckVehicleProfile::standard(), many));
        ADD_FAILURE();
    } catch (const RoutePointLimitException& e) {
        EXPECT_EQ(e.requestedPoints(), 26);
    }
    many.removeLast();
    EXPECT_EQ(testing::runTask(f.client.calculateRoutes(TruckVehicleProfile::standard(), many, std::nullopt, false)).size(), 1);
    EXPECT_EQ(f.fake.requestLog().size(), 1) << "25 points are allowed";
}

TEST(PtvRoutes, AlternativesArriveOneByOneWithProgress)
{
    PtvFixture f;
    f.fake.setAlternatives(3, true);
    QList<QList<RouteResult>> reported;
    // Passing a callback changes what is asked: the batch and the fetches by id leave out tolls
    // and navigation, so the routes come back unpriced. The second half of the test makes the same
    // call without a callback and gets them.
    const QList<RouteResult> routes = testing::runTask(f.client.calculateRoutes(TruckVehicleProfile::standard(), plainStops(),
        f.clock.now(), true, [&](const QList<RouteResult>& list) { reported.append(list); }));
    ASSERT_EQ(routes.size(), 3) << "the blank id is skipped and two alternatives are kept";
    EXPECT_EQ(requestKinds(f.fake), (QList<QString>{u"alternatives"_s, u"by id"_s, u"by id"_s}));
    EXPECT_TRUE(f.fake.requestLog().first().contains(u"results=ROUTE_ID,ALTERNATIVE_ROUTES,POLYLINE,VIOLATION_EVENTS,WAYPOINT_EVENTS&"_s));
    EXPECT_TRUE(f.fake.requestLog()[1].endsWith(u"?results=POLYLINE,VIOLATION_EVENTS,WAYPOINT_EVENTS"_s)) << "progress asks no tolls";
    EXPECT_FALSE(routes[0].tollTotal);
    // The primary alone, then with each fetched alternative, then the whole list again.
    QList<qsizetype> sizes;
    for (const QList<RouteResult>& list : reported)
        sizes.append(list.size());
    EXPECT_EQ(sizes, (QList<qsizetype>{1, 2, 3, 3}));
    // The last report is the very list the call returns, so a caller that follows the progress
    // ends with the same routes as one that waits for the result.
    EXPECT_EQ(reported.last(), routes);
    EXPECT_EQ(reported.first().first(), routes.first());
    // Each alternative bends away from the primary line.
    EXPECT_GT(routes[1].details.distance, routes[0].details.distance);
    EXPECT_GT(routes[2].details.distance, routes[1].details.distance);
    for (const RouteResult& r : routes)
        EXPECT_EQ(r.provider, u"ptv"_s);

    // Without progress the batch and the alternatives carry tolls and navigation.
    PtvFixture full;
    // With no callback the tolls are part of the first request, and the alternatives are priced as
    // well.
    const QList<RouteResult> priced = testing::runTask(full.client.calculateRoutes(TruckVehicleProfile::standard(), plainStops()));
    ASSERT_EQ(priced.size(), 3);
    EXPECT_TRUE(full.fake.requestLog().first().contains(
        u"results=ROUTE_ID,ALTERNATIVE_ROUTES,POLYLINE,TOLL_COSTS,TOLL_SECTIONS,VIOLATION_EVENTS,WAYPOINT_EVENTS,GUIDED_NAVIGATION&"_s));
    for (const RouteResult& r : priced)
        EXPECT_TRUE(r.tollTotal);
}

TEST(PtvRoutes, WhatIsNotEligibleForAlternativesGetsOneRoute)
{
    // Either property alone rules out alternatives: a radius on one of two stops, or a third stop.
    const struct {
        const char* name;
        QList<RouteWaypoint> stops;
    } cases[] = {
        {"a shaping circle", {RouteWaypoint{.position = kPtvSofia}, RouteWaypoint{.position = kPtvBurgas, .radius = 2000}}},
        {"three stops", {RouteWaypoint{.position = kPtvSofia}, RouteWaypoint{.position = {42.6, 25.0}}, RouteWaypoint{.position = kPtvBurgas}}},
    };
    for (const auto& c : cases) {
        PtvFixture f;
        int progress = 0;
        // Alternatives and progress are both requested here and neither takes place. The client
        // sends one request that includes tolls and navigation, and the callback is not called.
        const QList<RouteResult> routes = testing::runTask(f.client.calculateRoutes(TruckVehicleProfile::standard(), c.stops, f.clock.now(),
            true, [&](const QList<RouteResult>&) { ++progress; }));
        EXPECT_EQ(routes.size(), 1) << c.name;
        ASSERT_EQ(f.fake.requestLog().size(), 1) << c.name;
        EXPECT_TRUE(f.fake.requestLog().first().contains(
            u"results=ROUTE_ID,POLYLINE,TOLL_COSTS,TOLL_SECTIONS,VIOLATION_EVENTS,WAYPOINT_EVENTS,GUIDED_NAVIGATION&"_s)) << c.name;
        EXPECT_TRUE(routes.first().tollTotal) << c.name;
        EXPECT_EQ(progress, 0) << c.name;
    }
}

TEST(PtvRoutes, RestrictedCandidatesGiveWayToAFreshCleanRoute)
{
    // Everything the batch answers crosses the zone; a plain calculation does not.
    PtvFixture f;
    // The zone lies near the middle of the way between the stops and is wide enough to catch the
    // primary route and both alternatives, so the batch has no unrestricted route to offer.
    f.fake.addBatchRestrictionZone({42.70, 25.39}, 30000);
    const QList<RouteResult> routes = testing::runTask(f.client.calculateRoutes(TruckVehicleProfile::standard(), plainStops(), f.clock.now()));
    ASSERT_EQ(routes.size(), 1);
    EXPECT_TRUE(routes.first().details.violations.isEmpty());
    QList<QString> kinds = requestKinds(f.fake);
    // The fresh calculation runs alongside the fetches by id, so the order of the requests is not
    // fixed. Sorting leaves the kinds and their number to compare: one batch, two by id and one
    // plain route.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (QList<QString>{u"alternatives"_s, u"by id"_s, u"by id"_s, u"route"_s}));
    // It is the verified primary route now: a plain request asks nothing.
    const QList<RouteResult> again = testing::runTask(f.client.calculateRoutes(TruckVehicleProfile::standard(), plainStops(), f.clock.now(), false));
    // The second call is answered from the cache, hence the same route and still four requests in
    // the log.
    EXPECT_EQ(again, routes);
    EXPECT_EQ(f.fake.requestLog().size(), 4);

    // One clean alternative is enough: the restricted primary stays with it.
    PtvFixture partly;
    // A smaller zone, centred on the midpoint between the stops, catches the primary line but not
    // the first alternative, which bends away from it.
    partly.fake.addBatchRestrictionZone({42.60, 25.39}, 5000);
    // This can return before the fresh calculation has ended. That is why the cached route is
    // waited for further down and not expected at once.
    const QList<RouteResult> mixed = testing::runTask(partly.client.calculateRoutes(TruckVehicleProfile::standard(), plainStops(), partly.clock.now()));
    ASSERT_EQ(mixed.size(), 3);
    EXPECT_FALSE(mixed[0].details.violations.isEmpty());
    EXPECT_TRUE(mixed[1].details.violations.isEmpty());
    // The fresh calculation was not needed for the answer; it still becomes the verified route.
    ASSERT_TRUE(testing::waitUntil([&] { return partly.client.cachedResult(ptvPrimaryRouteKey(plainStops(), TruckVehicleProfile::standard(), partly.clock.now())).has_value(); }));
}

TEST(PtvRoutes, FailedDetailsAreAbsorbedButAMissingIdIsNot)
{
    PtvFixture f;
    // The fake refuses the details of both alternatives. The log shows three requests, the batch
    // and two failed fetches, and the caller still gets the primary route.
    f.fake.setAlternativeDetailsFailing(true);
    const QList<RouteResult> routes = testing::runTask(f.client.calculateRoutes(TruckVehicleProfile::standard(), plainStops(), f.clock.now(),
        true, [](const QList<RouteResult>&) {}));
    EXPECT_EQ(routes.size(), 1) << "the primary is kept";
    EXPECT_EQ(f.fake.requestLog().size(), 3);

    PtvFixture anonymous;
    // The progressive batch leaves the route's details incomplete and needs the id to complete
    // them. A missing id is therefore an error of its own and not absorbed like a failed
    // alternative.
    anonymous.fake.setOmitRouteIds(true);
    try {
        testing::runTask(anonymous.client.calculateRoutes(TruckVehicleProfile::standard(), plainStops(), anonymous.clock.now(), true,
            [](const QList<RouteResult>&) {}));
        ADD_FAILURE();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), u"PTV did not return an ID for completing the route details."_s);
    }
    // Without progress the id is not needed.
    EXPECT_EQ(testing::runTask(anonymous.client.calculateRoutes(TruckVehicleProfile::standard(), plainStops())).size(), 3);

    // Without the batch there is no primary route to fall back on, so its failure goes to the
    // caller.
    PtvFixture down;
    down.fake.queue({RoutingFakeFailure::serverError});
    EXPECT_THROW(testing::runTask(down.client.calculateRoutes(TruckVehicleProfile::standard(), plainStops())), AppError)
        << "the batch itself failing fails the call";
}

TEST(PtvRoutes, AVerifiedPrimaryRouteIsCachedUnderItsOwnEnds)
{
    PtvFixture f;
    // With alternatives switched off the request is for one route without tolls, and the result is
    // kept as the verified primary route.
    const QList<RouteResult> first = testing::runTask(f.client.calculateRoutes(TruckVehicleProfile::standard(), plainStops(), f.clock.now(), false));
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(f.fake.requestLog().first().contains(u"results=ROUTE_ID,POLYLINE,VIOLATION_EVENTS,WAYPOINT_EVENTS&"_s));
    // Joins the points of the segments to find where the line itself begins and ends, which need
    // not be exactly at the requested stops.
    QList<LatLng> line;
    for (const QList<LatLng>& segment : first.first().details.segmentPoints())
        line.append(segment);
    // Asking from the ends of the returned line finds the same entry: the route is stored under
    // its own ends as well as under the stops of the request, and the log stays at one request.
    const QList<RouteResult> byEnds = testing::runTask(f.client.calculateRoutes(TruckVehicleProfile::standard(),
        {RouteWaypoint{.position = line.first()}, RouteWaypoint{.position = line.last()}}, f.clock.now(), false));
    EXPECT_EQ(byEnds, first);
    EXPECT_EQ(f.fake.requestLog().size(), 1);

    // A progressive request shows the verified route before asking.
    QList<QList<RouteResult>> reported;
    // The task is not awaited yet. The cached route is reported during the call itself, before
    // anything is sent, so the checks that follow need no event loop.
    auto running = f.client.calculateRoutes(TruckVehicleProfile::standard(), plainStops(), f.clock.now(), true,
        [&](const QList<RouteResult>& list) { reported.append(list); });
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.first(), first);
    EXPECT_EQ(f.fake.requestLog().size(), 1);
    // The task has to finish before the test ends, because the callback writes into a local list.
    // Of the four requests in the log, one is from the first call and three are the batch and its
    // two alternatives.
    testing::runTask(std::move(running));
    EXPECT_EQ(f.fake.requestLog().size(), 4);

    // Another truck or another five minutes is another key.
    const Instant at = f.clock.now();
    TruckVehicleProfile van = TruckVehicleProfile::standard();
    van.profile = u"EUR_VAN"_s;
    EXPECT_NE(ptvPrimaryRouteKey(plainStops(), van, at), ptvPrimaryRouteKey(plainStops(), TruckVehicleProfile::standard(), at));
    // Steps of 300 s have the same length as a bucket, so the keys differ wherever in its bucket
    // the clock stands.
    EXPECT_NE(ptvPrimaryRouteKey(plainStops(), van, at), ptvPrimaryRouteKey(plainStops(), van, at.addSecs(300)));
    // A stop without a radius is written with null, so a shaping circle and a plain stop at the
    // same place do not share a key.
    EXPECT_TRUE(ptvPrimaryRouteKey({RouteWaypoint{.position = {42.5, 23.0}, .radius = 1000}, RouteWaypoint{.position = {43.0, 24.0}}}, van, at)
                    .startsWith(u"[\"verified-work-order-primary-v5\",[[42.5,23.0,1000],[43.0,24.0,null]],\"EUR_VAN|"_s));
}

TEST(PtvRoutes, AroundExcludedCountriesACorridorRouteRacesTheDirectOne)
{
    TruckVehicleProfile avoiding = TruckVehicleProfile::standard();
    avoiding.excludeCountries = {u"SRB"_s};
    // Counts the waypoints in an address, the two stops included; more than 2 means that via
    // points were added.
    const auto viaCount = [](const QString& target) { return int(target.count(u"waypoints="_s)); };
    {
        // The direct answer is late: after 3 s the corridor is discovered (stops reversed) and
        // the route guided through it wins.
        PtvFixture f;
        // The first request, the direct one, takes the queued stall and answers late, which gives
        // the corridor time to win the race.
        f.fake.setStallDelay(std::chrono::milliseconds(1500));
        f.fake.queue({RoutingFakeFailure::stalled});
        auto running = f.client.calculateRoutes(avoiding, plainStops(), f.clock.now(), false);
        // The direct request must have reached the fake before the clock moves on, otherwise
        // another request could take the queued stall.
        ASSERT_TRUE(f.server.waitForRequests(1));
        f.clock.advance(PtvRoutingClient::kCorridorDelay);
        const QList<RouteResult> routes = testing::runTask(std::move(running));
        ASSERT_EQ(routes.size(), 1);
        const QList<QString> log = f.fake.requestLog();
        // The log reads in order: direct route, corridor discovery with the stops swapped, guided
        // route. The entries at 1 and 2 are read next, so at least three must be there.
        ASSERT_GE(log.size(), 3);
        EXPECT_TRUE(log[1].contains(u"waypoints=42.5048,27.4626&waypoints=42.6977,23.3219&"_s)) << "the corridor is asked in reverse";
        EXPECT_GT(viaCount(log[2]), 2);
        EXPECT_TRUE(log[2].contains(u";radius=10000"_s));
        EXPECT_EQ(f.client.corridorCount(), 1);
        // Stops a kilometre away within two minutes: the corridor is known, no wait, no discovery.
        f.fake.queue({RoutingFakeFailure::stalled});
        const qsizetype before = f.fake.requestLog().size();
        // Both stops move north by 0.009 degrees, about 1 km, and the clock is not advanced, so
        // the corridor found before still applies.
        const QList<RouteWaypoint> moved{RouteWaypoint{.position = {42.7067, 23.3219}}, RouteWaypoint{.position = {42.5138, 27.4626}}};
        testing::runTask(f.client.calculateRoutes(avoiding, moved, f.clock.now(), false));
        const QList<QString> later = f.fake.requestLog().mid(before);
        // The direct request comes first and the guided one right after it. A discovery in between
        // would be the second entry and hold just two waypoints.
        ASSERT_GE(later.size(), 2);
        EXPECT_GT(viaCount(later[1]), 2) << "straight to the guided route";
    }
    {
        // Stops closer than 200 km, or no excluded country: no race.
        PtvFixture f;
        // These stops are about 130 km apart, below the 200 km limit. The next call has the
        // distance but no excluded country, so each misses one of the two conditions.
        const QList<RouteWaypoint> near{RouteWaypoint{.position = kPtvSofia}, RouteWaypoint{.position = {42.1354, 24.7453}}};
        testing::runTask(f.client.calculateRoutes(avoiding, near, f.clock.now(), false));
        testing::runTask(f.client.calculateRoutes(TruckVehicleProfile::standard(), plainStops(), f.clock.now(), false));
        // Moving the clock past the delay and handling events gives a wrongly started race the
        // chance to send its request. The log still has the two direct ones.
        f.clock.advance(PtvRoutingClient::kCorridorDelay);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.fake.requestLog().size(), 2);
        EXPECT_EQ(f.client.corridorCount(), 0);
    }
}

} // namespace
} // namespace quorvane
