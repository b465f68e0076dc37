// The TomTom client against the fake service: routes with alternatives through the requested
// points, a stop in a restricted zone, an unreachable stop, an older appointment sent as now, the
// cache, every failure with its text and no repeat, the GET deadline, and the POST of supporting
// points.

#include "core/backend/NetworkHttpClient.h"
#include "core/util/GeoMath.h"
#include "core/runtime/AppErrors.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/api/RoutingErrors.h"
#include "routing/clients/TomTomRoutingClient.h"
#include "routing/tests/StalledRequest.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/TomTomRoutingFake.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::RoutingFakeFailure;
using testing::TomTomRoutingFake;

const LatLng kSofia{42.6977, 23.3219};
const LatLng kPlovdiv{42.1354, 24.7453};

// Members are built in this order and the order matters: the fake attaches to the server, and the
// client's initialiser asks the fake for its host. Destruction runs the other way, so the client
// goes before the clock and the server.
struct TomTomFixture {
    testing::FakeHttpServer server;
    TomTomRoutingFake fake{server};
    testing::ManualClock clock;
    TomTomRoutingClient client{std::make_shared<NetworkHttpClient>(), clock, fake.host(), QString::fromLatin1(TomTomRoutingFake::kKey)};

    // The fake keeps a time of its own, set here once. Advancing the clock does not move it, so a
    // test that goes on after an advance calls setNow again.
    TomTomFixture() { fake.setNow(clock.now()); }
    QCoro::Task<QList<RouteResult>> routes(std::optional<Instant> departure = std::nullopt, bool alternatives = true,
        TruckVehicleProfile profile = TruckVehicleProfile::standard())
    {
        return client.calculateRoutes(profile, {RouteWaypoint{.position = kSofia}, RouteWaypoint{.position = kPlovdiv}}, departure, alternatives);
    }
};

// Follows one question through the client: the request line it produces, the routes read back,
// then repeats inside and beyond the cache lifetime.
TEST(TomTomRoutingClient, RoutesFollowTheRequestedPoints)
{
    TomTomFixture f;
    const QList<RouteResult> routes = testing::runTask(f.routes());
    ASSERT_EQ(routes.size(), 3); // the route and two alternatives
    for (const RouteResult& route : routes) {
        EXPECT_EQ(route.provider, u"tomtom"_s);
        EXPECT_TRUE(route.verifiedPolyline({kSofia, kPlovdiv})) << route.routeId.toStdString();
    }
    // Alternatives come after the main route, and here the first of them is longer.
    EXPECT_GT(routes[1].details.distance, routes[0].details.distance);
    ASSERT_EQ(f.fake.requestLog().size(), 1);
    // Points go into the path as latitude,longitude with a colon between them, and the key goes
    // into the query.
    EXPECT_TRUE(f.fake.requestLog()[0].startsWith(u"GET /tomtom/routing/1/calculateRoute/42.6977,23.3219:42.1354,24.7453/json?key="_s))
        << f.fake.requestLog()[0].toStdString();

    // The same question within two minutes is answered from the cache; later it is asked again.
    EXPECT_EQ(testing::runTask(f.routes()), routes);
    EXPECT_EQ(testing::runTask(f.routes()), routes) << "a hit leaves the entry whole";
    // Three identical questions so far, one of them sent.
    EXPECT_EQ(f.client.requestCount(), 1);
    // Advances by exactly the lifetime, so an entry whose age equals the lifetime already counts
    // as expired.
    f.clock.advance(TomTomRoutingClient::kCacheLifetime);
    f.fake.setNow(f.clock.now());
    testing::runTask(f.routes());
    EXPECT_EQ(f.client.requestCount(), 2);
}

TEST(TomTomRoutingClient, AnOlderAppointmentIsSentAsNow)
{
    TomTomFixture f;
    // An appointment two days ago: TomTom refuses a past departAt, so the client sends now.
    const Instant past = f.clock.now().addSecs(-2 * 86400);
    EXPECT_EQ(testing::runTask(f.routes(past, false)).size(), 1);
    // The clock starts at 2025-01-01T00:00:00Z. The appointment lies 172,800 seconds earlier, on
    // 30 December, yet the request carries the clock's time. The colons are percent-encoded, hence
    // %3A.
    EXPECT_TRUE(f.fake.requestLog()[0].contains(u"departAt=2025-01-01T00%3A00%3A00.000Z"_s)) << f.fake.requestLog()[0].toStdString();
    // A future departure goes as it is, and keys its own bucket.
    const Instant later = f.clock.now().addSecs(3600);
    testing::runTask(f.routes(later, false));
    EXPECT_TRUE(f.fake.requestLog()[1].contains(u"departAt=2025-01-01T01%3A00%3A00.000Z"_s)) << f.fake.requestLog()[1].toStdString();
}

// Two ways in which an end can fail: truck travel stops short of it, which yields a point to show,
// or no route exists at all, which yields none.
TEST(TomTomRoutingClient, StopsATruckCannotReach)
{
    TomTomFixture f;
    // The last 1.5 km into Plovdiv are closed to trucks: the approach ends where truck travel ends.
    f.fake.addRestrictionZone(kPlovdiv, 1500);
    try {
        testing::runTask(f.routes(std::nullopt, false));
        ADD_FAILURE() << "a restricted stop";
    } catch (const EndpointAccessException& e) {
        EXPECT_TRUE(e.anyViolation());
        ASSERT_TRUE(e.destinationPoint());
        // Only the destination is closed, so the origin has no substitute point.
        EXPECT_FALSE(e.originPoint());
        // The distance in kilometres from where truck travel ends to the requested stop. The
        // zone's edge is 1.5 km out, but the reported place is a point of the route line, so the
        // check allows 1 to 3 km.
        const double gap = haversineKm(e.destinationPoint()->latitude, e.destinationPoint()->longitude, kPlovdiv.latitude, kPlovdiv.longitude);
        EXPECT_GT(gap, 1.0);
        EXPECT_LT(gap, 3.0);
    }

    TomTomFixture unreachable;
    unreachable.fake.addUnreachableZone(kPlovdiv, 500);
    try {
        testing::runTask(unreachable.routes(std::nullopt, false));
        ADD_FAILURE() << "an unreachable stop";
    } catch (const EndpointAccessException& e) {
        // anyViolation() holds even without a point: the end is known to be at fault, but there is
        // no nearer place to offer.
        EXPECT_TRUE(e.anyViolation());
        EXPECT_FALSE(e.destinationPoint());
    }
    EXPECT_EQ(unreachable.client.cachedEntries(), 0) << "nothing is kept after a failure";
}

TEST(TomTomRoutingClient, FailuresAreNeverRepeated)
{
    // These statuses share one text that differs only in the code, and all end as StateError.
    const struct {
        RoutingFakeFailure failure;
        QString message;
    } cases[] = {
        {RoutingFakeFailure::unauthorized, u"TomTom routing unavailable (HTTP 401). Retry the route calculation."_s},
        {RoutingFakeFailure::forbidden, u"TomTom routing unavailable (HTTP 403). Retry the route calculation."_s},
        {RoutingFakeFailure::rateLimited, u"TomTom routing unavailable (HTTP 429). Retry the route calculation."_s},
        {RoutingFakeFailure::serverError, u"TomTom routing unavailable (HTTP 503). Retry the route calculation."_s},
    };
    for (const auto& c : cases) {
        TomTomFixture f;
        // A new fixture and one queued failure for each case, so the log below counts the requests
        // of this case alone.
        f.fake.queue({c.failure});
        try {
            testing::runTask(f.routes());
            ADD_FAILURE() << c.message.toStdString();
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), c.message);
            // The key travels in the request's URL, so this makes sure that the text shown to a
            // user does not carry it.
            EXPECT_FALSE(e.message().contains(QString::fromLatin1(TomTomRoutingFake::kKey)));
        }
        EXPECT_EQ(f.fake.requestLog().size(), 1);
    }
    TomTomFixture broken;
    broken.fake.queue({RoutingFakeFailure::malformedJson});
    // A body that cannot be parsed is not turned into the StateError above; the parser's exception
    // passes through as it is.
    EXPECT_THROW(testing::runTask(broken.routes()), Json::exception);

    // Requests TomTom cannot express fail before anything is sent.
    TomTomFixture refused;
    TruckVehicleProfile avoiding = TruckVehicleProfile::standard();
    // The route is asked for without supporting points, and in that form an exclusion list is
    // refused up front.
    avoiding.excludeCountries = {u"RO"_s};
    EXPECT_THROW(testing::runTask(refused.routes(std::nullopt, true, avoiding)), RoutePlanningException);
    TruckVehicleProfile costly = TruckVehicleProfile::standard();
    costly.routingMode = RoutingMode::costEfficient;
    EXPECT_THROW(testing::runTask(refused.routes(std::nullopt, true, costly)), UnsupportedRouteRequestError);
    // Both refused calls share this fixture, so the empty log covers them both.
    EXPECT_TRUE(refused.fake.requestLog().isEmpty());
}

TEST(TomTomRoutingClient, AStalledGetEndsAfterFortySeconds)
{
    TomTomFixture f;
    f.fake.queue({RoutingFakeFailure::stalled});
    std::optional<TimeoutError> timedOut;
    // The clock is manual, so no real time is spent. The helper takes the exception type from
    // timedOut: a task that ended with any other exception would not be caught there, and the
    // helper's last wait would fail.
    ASSERT_NO_FATAL_FAILURE(testing::expectEndedAtTheTimeout(f.routes(), f.server, f.clock, TomTomRoutingClient::kGetTimeout, timedOut));
    EXPECT_TRUE(timedOut);
}

// The same call with a list of supporting points changes the method: the points go into a JSON
// body, while options such as reconstructionMode stay in the query.
TEST(TomTomRoutingClient, SupportingPointsArePosted)
{
    TomTomFixture f;
    // The list begins and ends at the two waypoints, with one point between them, and all three
    // must arrive in the body.
    const QList<LatLng> support{kSofia, {42.4, 24.0}, kPlovdiv};
    const QList<RouteResult> routes = testing::runTask(f.client.calculateRoutes(TruckVehicleProfile::standard(),
        {RouteWaypoint{.position = kSofia}, RouteWaypoint{.position = kPlovdiv}}, std::nullopt, false, support));
    ASSERT_EQ(routes.size(), 1);
    const testing::HttpRequest& sent = f.server.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.json()["supportingPoints"].size(), 3u);
    EXPECT_EQ(sent.queryValue(u"reconstructionMode"_s), u"track"_s);
}

} // namespace
} // namespace quorvane
