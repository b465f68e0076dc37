// The HERE client: its query as a table of profiles, the reading of answers, and the calls against
// the fake service (success, the failures each map to one text, the 30 s deadline, the key kept out
// of every error).

#include "core/backend/NetworkHttpClient.h"
#include "core/util/Polylines.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/clients/HereRoutingClient.h"
#include "routing/tests/StalledRequest.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/HereRoutingFake.h"

#include <QCoreApplication>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::HereRoutingFake;
using testing::RoutingFakeFailure;

// Turns a query into decoded names and values, so that a test can ask for truck[height] without
// knowing its encoding or position. A name that occurs twice keeps its last value, so repeated
// parameters cannot be noticed here.
QMap<QString, QString> queryOf(const QString& text)
{
    QMap<QString, QString> out;
    for (const auto& [key, value] : QUrlQuery(text).queryItems(QUrl::FullyDecoded))
        out.insert(key, value);
    return out;
}

TEST(HereRouteQuery, ProfilesBecomeTheDocumentedParameters)
{
    TruckVehicleProfile standard = TruckVehicleProfile::standard();
    // The raw text is compared here because queryOf() decodes it and loses the order. The key is
    // given characters that have a meaning of their own in a URL, and it has to come last.
    const QString text = buildHereRouteQuery(standard, {42.6977, 23.3219}, {48.2, 16.37}, u"k/ey+1"_s);
    // Every key and value is encoded: brackets, commas and the key's own characters.
    EXPECT_TRUE(text.startsWith(u"origin=42.6977%2C23.3219&destination=48.2%2C16.37&transportMode=truck&return=polyline%2Ctolls%2Csummary&currency=EUR&truck%5BaxleCount%5D="_s))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"&apiKey=k%2Fey%2B1"_s)) << text.toStdString();

    // Applies one change to a copy of the standard profile and returns the decoded query, so the
    // cases below cannot affect one another. The coordinates play no part in them.
    const auto with = [&](auto change) {
        TruckVehicleProfile p = standard;
        change(p);
        return queryOf(buildHereRouteQuery(p, {1, 2}, {3, 4}, u"key"_s));
    };
    // A case without a value means that the parameter must be missing, not that it is empty. The
    // rows also fix the conversions: a weight of 40 is sent as 40000 kg, and a height or trailer
    // count of 0 is left out.
    const struct {
        const char* name;
        QMap<QString, QString> query;
        QString key;
        std::optional<QString> value;
    } cases[] = {
        {"euro 3", with([](auto& p) { p.euroNorm = EmissionClass::euro3; }), u"toll[emissionType]"_s, u"euro3"_s},
        {"weight in kg", with([](auto& p) { p.weight = 40; }), u"truck[grossWeight]"_s, u"40000"_s},
        {"axles", with([](auto& p) { p.axles = AxleCount::three; }), u"truck[axleCount]"_s, u"3"_s},
        {"no height", with([](auto& p) { p.maxHeight = 0; }), u"truck[height]"_s, std::nullopt},
        {"height", with([](auto& p) { p.maxHeight = 400; }), u"truck[height]"_s, u"400"_s},
        {"no trailers", with([](auto& p) { p.trailerCount = 0; }), u"truck[trailerCount]"_s, std::nullopt},
        {"cheapest avoids both, tolls off", with([](auto& p) { p.routingMode = RoutingMode::cheapest; p.avoidTolls = false; }),
            u"avoid[features]"_s, u"tollRoad,controlledAccessHighway"_s},
        {"cheapest is fast", with([](auto& p) { p.routingMode = RoutingMode::cheapest; }), u"routingMode"_s, u"fast"_s},
        {"shortest", with([](auto& p) { p.routingMode = RoutingMode::shortest; }), u"routingMode"_s, u"short"_s},
        {"avoid tolls", with([](auto& p) { p.routingMode = RoutingMode::fastest; p.avoidTolls = true; }), u"avoid[features]"_s, u"tollRoad"_s},
        {"nothing avoided", with([](auto& p) { p.routingMode = RoutingMode::fastest; p.avoidTolls = false; }), u"avoid[features]"_s, std::nullopt},
        {"excluded countries", with([](auto& p) { p.excludeCountries = {u"AUT"_s, u"CHE"_s}; }), u"exclude[countries]"_s, u"AUT,CHE"_s},
        {"hazardous goods", with([](auto& p) { p.shippedHazardousGoods = {u"explosive"_s, u"gas"_s}; }), u"truck[shippedHazardousGoods]"_s, u"explosive,gas"_s},
        {"tunnel", with([](auto& p) { p.tunnelCategory = u"C"_s; }), u"truck[tunnelCategory]"_s, u"C"_s},
        {"traffic", with([](auto& p) { p.considerTraffic = true; }), u"departureTime"_s, u"any"_s},
        {"no traffic", with([](auto& p) { p.considerTraffic = false; }), u"departureTime"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        // QMap::value() gives an empty string for a missing key, so absence has to be checked with
        // contains().
        if (c.value)
            EXPECT_EQ(c.query.value(c.key), *c.value) << c.name;
        else
            EXPECT_FALSE(c.query.contains(c.key)) << c.name;
    }
}

TEST(HereRouteAnswer, SectionsTollsAndFailures)
{
    // Each toll counts its first fare alone, and the converted price goes before the plain one.
    // The first Austrian toll thus gives 2.5, not 99 and not 9.5, and the second section adds 1.0,
    // which makes 3.5. The unnamed country gives 1.25, and both German tolls give 0.
    const HereRoute route = parseHereRoute(Json::parse(R"({"routes": [{"id": "r1", "sections": [
        {"summary": {"length": 1000, "duration": 60}, "polyline": "BFoz5xJ67i1B1B7PzIhaxL7Y",
         "tolls": [{"countryCode": "AUT", "fares": [{"convertedPrice": {"value": 2.5}, "price": {"value": 99}}, {"price": {"value": 7}}]},
                   {"fares": [{"price": {"value": 1.25}}]},
                   {"countryCode": "DEU", "fares": []},
                   {"countryCode": "DEU", "fares": [{"convertedPrice": {"currency": "EUR"}, "price": {"value": 5}}]}]},
        {"summary": {"length": 500}, "polyline": "BFxyz",
         "tolls": [{"countryCode": "AUT", "fares": [{"price": {"value": 1.0}}]}]},
        {"polyline": ""}]}]})"));
    EXPECT_EQ(route.id, u"r1"_s);
    // Lengths are summed over the sections, 1000 + 500, and what is missing counts as 0: the
    // second section has no duration and the third no summary at all.
    EXPECT_EQ(route.distance, 1500);
    EXPECT_EQ(route.time, 60);
    EXPECT_EQ(route.polyline, u"BFoz5xJ67i1B1B7PzIhaxL7Y"_s); // the first non-empty one only
    EXPECT_EQ(route.points().size(), 4);
    // A convertedPrice without value counts 0 even beside a price; no code is "XX".
    EXPECT_EQ(route.tollsByCountry, (QMap<QString, double>{{u"AUT"_s, 3.5}, {u"XX"_s, 1.25}, {u"DEU"_s, 0.0}}));
    // The sum over the countries: 3.5 + 1.25 + 0.
    EXPECT_EQ(route.tollCost, 4.75);

    // A fare of 0 is still recorded for its country while the total stays unset, so the two
    // members do not have to be present together.
    const HereRoute free = parseHereRoute(Json::parse(R"({"routes": [{"sections": [{"tolls": [{"countryCode": "BGR", "fares": [{"price": {"value": 0}}]}]}]}]})"));
    EXPECT_FALSE(free.tollCost); // a sum of 0 is no toll
    EXPECT_EQ(free.tollsByCountry, (QMap<QString, double>{{u"BGR"_s, 0.0}}));
    EXPECT_TRUE(free.id.isEmpty());
    EXPECT_TRUE(free.points().isEmpty());
    // With no tolls in any section the map is unset, not empty, which tells an answer without toll
    // data from one whose tolls are 0.
    EXPECT_EQ(parseHereRoute(Json::parse(R"({"routes": [{"sections": [{}]}]})")).tollsByCountry, std::nullopt);
    // The whole text is compared, which fixes the order of the members. Countries come out sorted
    // because QMap orders its keys, whatever their order in the answer.
    EXPECT_EQ(records::toJson(route).dump(),
        R"({"id":"r1","distance":1500,"time":60,"tollCost":4.75,"tollsByCountry":{"AUT":3.5,"DEU":0.0,"XX":1.25},"polyline":"BFoz5xJ67i1B1B7PzIhaxL7Y"})");
    // An unset total is written as null and is not left out, so a reader finds the same members
    // for each route.
    EXPECT_EQ(records::toJson(free).dump(), R"({"id":"","distance":0,"time":0,"tollCost":null,"tollsByCountry":{"BGR":0.0},"polyline":""})");
    EXPECT_EQ(records::toJson(HereRoute{.distance = 5}).dump(),
        R"({"id":"","distance":5,"time":0,"tollCost":null,"tollsByCountry":null,"polyline":""})");
    // Numbers sent as strings are refused and not converted. This raises a FormatError, a
    // different type from the HereRoutingException of the answers without a route below.
    for (const char* wrongKind : {R"({"routes": [{"sections": [{"summary": {"length": "1"}}]}]})",
             R"({"routes": [{"sections": [{"tolls": [{"fares": [{"price": {"value": "2"}}]}]}]}]})"}) {
        try {
            parseHereRoute(Json::parse(wrongKind));
            // Reached when nothing was thrown; without it a parser that accepts the text would
            // pass unnoticed.
            ADD_FAILURE() << wrongKind;
        } catch (const FormatError& e) {
            EXPECT_TRUE(e.message().startsWith(u"HERE member \""_s) && e.message().endsWith(u"\" is not a number."_s))
                << e.message().toStdString();
        }
    }

    // A missing list, an empty list and a value of the wrong kind lead to the same text, so the
    // caller need not tell them apart.
    const struct {
        const char* json;
        QString message;
    } failures[] = {
        {R"({})", u"No routes found in response"_s},
        {R"({"routes": []})", u"No routes found in response"_s},
        {R"({"routes": {}})", u"No routes found in response"_s},
        {R"({"routes": [{"sections": []}]})", u"No sections found in route"_s},
        {R"({"routes": [{}]})", u"No sections found in route"_s},
    };
    for (const auto& f : failures) {
        try {
            parseHereRoute(Json::parse(f.json));
            ADD_FAILURE() << f.json;
        } catch (const HereRoutingException& e) {
            EXPECT_EQ(e.message(), f.message) << f.json;
            // The details hold the whole answer. The expected text goes through the same parse and
            // dump, so differences in spacing do not matter.
            EXPECT_EQ(e.details(), QString::fromStdString(Json::parse(f.json).dump()));
        }
    }
}

// A client with a real HTTP transport talking to the fake service. The members depend on those
// before them: the fake is set up on the server, and the client takes its host and the clock. The
// clock is manual, so the request deadline does not pass by itself.
struct HereFixture {
    testing::FakeHttpServer server;
    HereRoutingFake fake{server};
    testing::ManualClock clock;
    HereRoutingClient client{std::make_shared<NetworkHttpClient>(), clock, fake.host(), QString::fromLatin1(HereRoutingFake::kKey)};

    // The task works with the fixture's client, so the fixture has to outlive it.
    QCoro::Task<HereRoute> sofiaToVienna() { return client.calculateRoute(TruckVehicleProfile::standard(), 42.6977, 23.3219, 48.2082, 16.3738); }
};

std::pair<QString, QString> hereFailure(QCoro::Task<HereRoute> task)
{
    // Catches HereRoutingException alone. Another type escapes and fails the test, which is how
    // the callers also check that failures of the transport and the parser arrive under this one
    // type.
    try {
        testing::runTask(std::move(task));
    } catch (const HereRoutingException& e) {
        return {e.message(), e.details()};
    }
    // The task succeeded although a failure was due. The test is marked as failed and goes on with
    // empty texts.
    ADD_FAILURE() << "no HereRoutingException";
    return {};
}

TEST(HereRoutingClient, RoutesFromTheFake)
{
    HereFixture f;
    const HereRoute route = testing::runTask(f.sofiaToVienna());
    EXPECT_EQ(route.id, u"fake-here-route-1"_s);
    // The distance is in metres, and the range is wide enough not to depend on how exactly the
    // fake draws its line.
    EXPECT_GT(route.distance, 800000);
    EXPECT_LT(route.distance, 900000);
    const QList<LatLng> points = route.points();
    // Asserted, because first() must not be called on an empty list.
    ASSERT_GE(points.size(), 2);
    // The coordinates went through the encoded line and back, which rounds them, so they are
    // compared with a tolerance and not for equality.
    EXPECT_NEAR(points.first().latitude, 42.6977, 1e-5);
    EXPECT_NEAR(points.first().longitude, 23.3219, 1e-5);
    ASSERT_TRUE(route.tollsByCountry);
    EXPECT_TRUE(route.tollsByCountry->contains(u"BGR"_s));
    // Checks the request as the service received it: a single one, with the comma in the origin
    // still encoded.
    ASSERT_EQ(f.fake.requestLog().size(), 1);
    EXPECT_TRUE(f.fake.requestLog().first().startsWith(u"/here/v8/routes?origin=42.6977%2C23.3219&"_s));
}

TEST(HereRoutingClient, EveryFailureHasItsText)
{
    // A refused request puts its HTTP status into the message and the service's reason into the
    // details. A body that cannot be read as JSON counts as a network error and carries no status.
    const struct {
        RoutingFakeFailure failure;
        QString message;
        QString detailsContain;
    } cases[] = {
        {RoutingFakeFailure::unauthorized, u"Failed to calculate route: 401"_s, u"Invalid API key"_s},
        {RoutingFakeFailure::forbidden, u"Failed to calculate route: 403"_s, u"Forbidden"_s},
        {RoutingFakeFailure::rateLimited, u"Failed to calculate route: 429"_s, u"Too Many Requests"_s},
        {RoutingFakeFailure::serverError, u"Failed to calculate route: 503"_s, u"Service Unavailable"_s},
        {RoutingFakeFailure::malformedJson, u"Network error"_s, u""_s},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so the request log starts empty and the count of 1 belongs
        // to this failure alone.
        HereFixture f;
        // Queued before the call, because the fake must have the failure ready when the request
        // arrives.
        f.fake.queue({c.failure});
        const auto [message, details] = hereFailure(f.sofiaToVienna());
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(details.contains(c.detailsContain)) << details.toStdString();
        EXPECT_FALSE(details.contains(QString::fromLatin1(HereRoutingFake::kKey))) << details.toStdString();
        // One request, never repeated: not even the 429.
        EXPECT_EQ(f.fake.requestLog().size(), 1);
    }

    // The place is the destination that sofiaToVienna() asks for. Here the service does answer,
    // but without a route, so the text is the parser's and not one of the HTTP failures above.
    HereFixture unreachable;
    unreachable.fake.setUnreachable({48.2082, 16.3738}, 1000);
    EXPECT_EQ(hereFailure(unreachable.sofiaToVienna()).first, u"No routes found in response"_s);
}

TEST(HereRoutingClient, AStalledAnswerEndsAfterThirtySeconds)
{
    HereFixture f;
    f.fake.queue({RoutingFakeFailure::stalled});
    std::optional<HereRoutingException> failure;
    // The helper takes the manual clock and the client's own timeout, so the deadline is tested
    // without waiting thirty real seconds. The macro is needed because a fatal assertion inside a
    // helper returns from the helper alone, and the test would go on to read a failure that was
    // never set.
    ASSERT_NO_FATAL_FAILURE(testing::expectEndedAtTheTimeout(f.sofiaToVienna(), f.server, f.clock, HereRoutingClient::kRequestTimeout, failure));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), u"Request timeout"_s);
    // A timeout has its own message and details, so a caller can tell it from a connection that
    // failed, which reads Network error.
    EXPECT_EQ(failure->details(), u"HERE Routing API request timed out after 30 seconds"_s);
}

TEST(HereRoutingClient, TheKeyStaysOutOfNetworkErrors)
{
    testing::ManualClock clock;
    // Nothing listens here: the transport's message carries the URL with its query.
    HereRoutingClient client{std::make_shared<NetworkHttpClient>(), clock, QUrl(u"http://127.0.0.1:1/v8"_s), u"secret-key-42"_s};
    // The coordinates do not matter, as no connection comes about. What counts is that the
    // transport's message, passed on as details, has lost the key.
    const auto [message, details] = hereFailure(client.calculateRoute(TruckVehicleProfile::standard(), 1, 2, 3, 4));
    EXPECT_EQ(message, u"Network error"_s);
    EXPECT_FALSE(details.contains(u"secret-key-42"_s)) << details.toStdString();
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// Where parseHereRoute() keeps the first line it finds, the editor's legs need the geometry of
// each section. Both sections use the same line, so the test can compare the two segments
// directly.
TEST(HereRouteAnswer, EditorLegsKeepEverySection)
{
    // The public test vector twice: two sections, each its own segment, in order.
    const RouteResult leg = routeResultFromHereResponse(Json::parse(R"({"routes": [{"id": "r1", "sections": [
        {"summary": {"length": 1000, "duration": 60}, "polyline": "BFoz5xJ67i1B1B7PzIhaxL7Y",
         "tolls": [{"countryCode": "AUT", "fares": [{"price": {"value": 2.5}}]}]},
        {"polyline": ""},
        {"summary": {"length": 500, "duration": 30}, "polyline": "BFoz5xJ67i1B1B7PzIhaxL7Y"}]}]})"));
    // Three sections give two segments: the one with an empty line is dropped and does not become
    // a segment without points.
    ASSERT_EQ(leg.details.segments.size(), 2);
    EXPECT_EQ(leg.details.segmentPoints()[0].size(), 4);
    EXPECT_EQ(leg.details.segmentPoints()[1], leg.details.segmentPoints()[0]);
    // Length and duration are summed over the sections, 1000 + 500 and 60 + 30. The section
    // without a summary adds nothing.
    EXPECT_EQ(leg.details.distance, 1500);
    EXPECT_EQ(leg.details.travelTime, 90);
    EXPECT_EQ(leg.tollTotal, 2.5);
    // The provider and the source of the tolls are set apart from each other, and for this answer
    // both are HERE.
    EXPECT_EQ(leg.provider, u"here"_s);
    EXPECT_EQ(leg.tollSource, u"here"_s);
    EXPECT_EQ(leg.routeId, u"r1"_s);

    // This reading is stricter about geometry than parseHereRoute(), which accepts a route without
    // a line. Here a route whose lines are all empty counts as having no sections, and a line that
    // cannot be decoded is reported as a network error.
    const struct {
        const char* name;
        const char* json;
        QString message;
    } failures[] = {
        {"no line at all", R"({"routes": [{"sections": [{"polyline": ""}]}]})", u"No sections found in route"_s},
        {"a malformed line", R"({"routes": [{"sections": [{"polyline": "B"}]}]})", u"Network error"_s},
        {"no routes", R"({"routes": []})", u"No routes found in response"_s},
    };
    for (const auto& c : failures) {
        try {
            routeResultFromHereResponse(Json::parse(c.json));
            ADD_FAILURE() << c.name;
        } catch (const HereRoutingException& e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
    }
}

} // namespace
} // namespace quorvane
