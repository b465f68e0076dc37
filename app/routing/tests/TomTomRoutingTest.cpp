// The TomTom request and answer rules as tables: locations and their limits, the query of each
// profile, hazardous goods, the geometry reading, the truck-access check and the country check.

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"
#include "routing/api/RoutingErrors.h"
#include "routing/clients/TomTomRouting.h"

#include <gtest/gtest.h>

#include <QMultiMap>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

RouteWaypoint waypoint(double lat, double lng)
{
    return RouteWaypoint{.position = {lat, lng}};
}

// A multi-map because sectionType, avoid and vehicleLoadType can repeat. It loses the order in
// which the parameters were built, so a test of the order has to read the list itself.
QMultiMap<QString, QString> queryMap(const QList<std::pair<QString, QString>>& query)
{
    QMultiMap<QString, QString> out;
    for (const auto& [k, v] : query)
        out.insert(k, v);
    return out;
}

// One leg in the shape of the service's answer: an object whose points are latitude and longitude
// pairs.
Json legOf(const QList<LatLng>& points)
{
    Json list = Json::array();
    for (const LatLng& p : points)
        list.push_back(Json{{"latitude", p.latitude}, {"longitude", p.longitude}});
    return Json{{"points", list}};
}

// A section from one point index to another, both included, so neighbours share their border: 0 to
// 5 and then 5 to 9 cover ten points without a gap.
Json section(const char* type, qint64 start, qint64 end, const char* key, const char* value)
{
    Json s{{"sectionType", type}, {"startPointIndex", start}, {"endPointIndex", end}};
    // The name of the value differs by section type (travelMode or countryCode), so it is set from
    // a parameter.
    s[key] = value;
    return s;
}

// A straight route north from 45,10 with a point every `step` metres.
QList<LatLng> northLine(int points, double step)
{
    QList<LatLng> out{{45.0, 10.0}};
    // Each point is measured from the first one, not from its predecessor, so rounding does not
    // add up along the line.
    for (int i = 1; i < points; ++i)
        out.append(destinationPoint(out.first(), 0, step * i));
    return out;
}

// A minimal route with one leg, so section indices count straight along `points`. The summary is
// fixed at 1,000 m and 60 s whatever the points are; the access and country tests don't look at
// it.
Json routeOf(const QList<LatLng>& points, Json sections)
{
    return Json{{"summary", {{"lengthInMeters", 1000}, {"travelTimeInSeconds", 60}}},
        {"legs", Json::array({legOf(points)})}, {"sections", std::move(sections)}};
}

// Runs the step and returns the text of the E it threw, so one comparison checks both type and
// wording. An exception of another type is not caught and fails the test that called.
template<typename E>
QString failureText(auto&& step)
{
    try {
        step();
    } catch (const E& e) {
        // The project's errors offer message() as a QString; for a type without it the text comes
        // from what().
        if constexpr (requires { e.message(); })
            return e.message();
        else
            return QString::fromUtf8(e.what());
    }
    // Differs from every expected text, so a step that wrongly succeeds shows up as a readable
    // mismatch.
    return u"(no failure)"_s;
}

TEST(TomTomRequest, LocationsAndTheirLimits)
{
    // A point with a radius becomes a circle with its radius in metres, and 135,000 is still
    // allowed. Numbers are written in their short form, 43.2 and not 43.200000.
    EXPECT_EQ(tomTomLocations({waypoint(42.6977, 23.3219), RouteWaypoint{.position = {43.2, 24.5}, .radius = 135000}, waypoint(48.2, 16.37)}),
        u"42.6977,23.3219:circle(43.2,24.5,135000):48.2,16.37"_s);
    QList<RouteWaypoint> many;
    // 152 points are two ends and 150 between them, the largest list allowed. The point appended
    // below makes 151 between and is refused.
    for (int i = 0; i < 152; ++i)
        many.append(waypoint(40 + i * 0.01, 20));
    EXPECT_NO_THROW(tomTomLocations(many));
    many.append(waypoint(50, 20));
    const QString endpoints = u"TomTom requires two operational endpoints and at most 150 intermediate points."_s;
    EXPECT_EQ(failureText<FormatError>([&] { tomTomLocations(many); }), endpoints);
    EXPECT_EQ(failureText<FormatError>([&] { tomTomLocations({waypoint(1, 2)}); }), endpoints);
    // A point with a radius only shapes the route, so it cannot stand at an end, however small the
    // radius is.
    EXPECT_EQ(failureText<FormatError>([&] { tomTomLocations({RouteWaypoint{.position = {1, 2}, .radius = 10}, waypoint(3, 4)}); }), endpoints);
    // One metre over the limit. This has its own type and text, apart from the errors about the
    // number of points.
    EXPECT_EQ(failureText<UnsupportedRouteRequestError>(
                  [&] { tomTomLocations({waypoint(1, 2), RouteWaypoint{.position = {2, 2}, .radius = 135001}, waypoint(3, 4)}); }),
        u"TomTom route shaping radius must not exceed 135 km."_s);
}

TEST(TomTomRequest, QueryOfEachProfile)
{
    const TruckVehicleProfile standard = TruckVehicleProfile::standard();
    const Instant departAt = *Instant::parseIso(u"2026-12-19T10:15:30.250Z"_s);
    const QList<RouteWaypoint> near{waypoint(42.0, 23.0), waypoint(43.0, 24.0)};
    const auto query = buildTomTomRouteQuery(standard, u"k"_s, departAt, true, near);
    QStringList keys;
    for (const auto& [k, v] : query)
        keys.append(k);
    // Fixes the exact order of the parameters. The standard profile sends no avoid and no tunnel
    // code, and reconstructionMode is missing because the last argument is left out.
    EXPECT_EQ(keys.join(u','), u"key,travelMode,vehicleCommercial,vehicleWeight,vehicleAxleWeight,vehicleNumberOfAxles,vehicleLength,"
                               "vehicleWidth,vehicleHeight,routeType,traffic,departAt,routeRepresentation,sectionType,sectionType,"
                               "sectionType,sectionType,sectionType,sectionType,maxAlternatives"_s);
    const auto q = queryMap(query);
    EXPECT_EQ(q.value(u"vehicleWeight"_s), u"40000"_s);
    EXPECT_EQ(q.value(u"vehicleAxleWeight"_s), u"11000"_s);
    // Dimensions go out without padding: 16.5, 2.55 and plain 4.
    EXPECT_EQ(q.value(u"vehicleLength"_s), u"16.5"_s);
    EXPECT_EQ(q.value(u"vehicleWidth"_s), u"2.55"_s);
    EXPECT_EQ(q.value(u"vehicleHeight"_s), u"4"_s);
    EXPECT_EQ(q.value(u"departAt"_s), u"2026-12-19T10:15:30.250Z"_s);
    EXPECT_EQ(q.values(u"sectionType"_s).size(), 6);

    // Alternatives: 1 beyond 1,000 km between the ends, else 2.
    const LatLng origin{45, 10};
    // Places the second point due north of the first at the given distance on the ellipsoid. The
    // two calls below then sit one metre on either side of the limit.
    const auto alternativesAt = [&](double metres) {
        const LatLng end = vincentyDestination(origin, 0, metres);
        return queryMap(buildTomTomRouteQuery(standard, u"k"_s, departAt, true, {RouteWaypoint{.position = origin}, RouteWaypoint{.position = end}}))
            .value(u"maxAlternatives"_s);
    };
    EXPECT_EQ(alternativesAt(1000001), u"1"_s);
    EXPECT_EQ(alternativesAt(999999), u"2"_s);
    // Without alternatives the parameter is left out, not sent as zero.
    EXPECT_FALSE(queryMap(buildTomTomRouteQuery(standard, u"k"_s, departAt, false, near)).contains(u"maxAlternatives"_s));

    // Applies one change to a copy of the standard profile, so changes do not carry over between
    // cases. The closing true adds reconstructionMode to these queries.
    const auto with = [&](auto change) {
        TruckVehicleProfile p = standard;
        change(p);
        return queryMap(buildTomTomRouteQuery(p, u"k"_s, departAt, false, near, true));
    };
    // There is no routeType of its own for this mode: it asks for the fastest route and avoids
    // toll roads and motorways, even though avoidTolls is off.
    const auto cheapest = with([](auto& p) { p.routingMode = RoutingMode::cheapest; p.avoidTolls = false; });
    EXPECT_EQ(cheapest.value(u"routeType"_s), u"fastest"_s);
    const QList<QString> avoided = cheapest.values(u"avoid"_s);
    // Compared as sets because QMultiMap does not return repeated values in the order they were
    // inserted.
    EXPECT_EQ(QSet<QString>(avoided.begin(), avoided.end()), (QSet<QString>{u"tollRoads"_s, u"motorways"_s}));
    const auto shortest = with([](auto& p) { p.routingMode = RoutingMode::shortest; p.avoidTolls = false; });
    EXPECT_EQ(shortest.value(u"routeType"_s), u"shortest"_s);
    EXPECT_FALSE(shortest.contains(u"avoid"_s));
    EXPECT_EQ(with([](auto& p) { p.avoidTolls = true; }).values(u"avoid"_s), QList<QString>{u"tollRoads"_s});
    // Switched-off traffic is stated as false rather than dropped from the query.
    EXPECT_EQ(with([](auto& p) { p.considerTraffic = false; }).value(u"traffic"_s), u"false"_s);
    EXPECT_EQ(with([](auto&) {}).value(u"reconstructionMode"_s), u"track"_s);
    // The restriction code wins over the category; a category alone is sent when it is B to E.
    EXPECT_EQ(with([](auto& p) { p.tunnelRestrictionCode = TunnelRestrictionCode::d; p.tunnelCategory = u"B"_s; })
                  .value(u"vehicleAdrTunnelRestrictionCode"_s), u"D"_s);
    EXPECT_EQ(with([](auto& p) { p.tunnelCategory = u"C"_s; }).value(u"vehicleAdrTunnelRestrictionCode"_s), u"C"_s);
    EXPECT_FALSE(with([](auto&) {}).contains(u"vehicleAdrTunnelRestrictionCode"_s));
    // Three categories give two load types: explosives have their own, while gas and toxic both
    // fall under the general one, which is sent once. Upper and lower case make no difference.
    const auto goods = with([](auto& p) { p.shippedHazardousGoods = {u"Explosives"_s, u"GAS"_s, u"toxic"_s}; });
    EXPECT_EQ(goods.values(u"vehicleLoadType"_s).size(), 2);
    EXPECT_TRUE(goods.values(u"vehicleLoadType"_s).contains(u"otherHazmatExplosive"_s));
    EXPECT_TRUE(goods.values(u"vehicleLoadType"_s).contains(u"otherHazmatGeneral"_s));

    // Profiles that cannot be put into a query. Tunnel categories are case-sensitive, unlike cargo
    // names, so "c" is refused where "C" was accepted above, and the cargo message repeats the
    // name as it was given.
    const struct {
        const char* name;
        std::function<void(TruckVehicleProfile&)> change;
        QString failure;
    } refused[] = {
        {"cost efficient", [](auto& p) { p.routingMode = RoutingMode::costEfficient; },
            u"Cheapest total cost routing is available with PTV. Select another routing mode."_s},
        {"lower-case tunnel", [](auto& p) { p.tunnelCategory = u"c"_s; }, u"Unsupported TomTom ADR tunnel restriction."_s},
        {"tunnel A", [](auto& p) { p.tunnelCategory = u"A"_s; }, u"Unsupported TomTom ADR tunnel restriction."_s},
        {"unknown cargo", [](auto& p) { p.shippedHazardousGoods = {u"Lithium"_s}; },
            u"Unsupported hazardous cargo category for TomTom: Lithium"_s},
    };
    for (const auto& r : refused) {
        TruckVehicleProfile p = standard;
        r.change(p);
        EXPECT_EQ(failureText<UnsupportedRouteRequestError>([&] { buildTomTomRouteQuery(p, u"k"_s, departAt, false, near); }), r.failure)
            << r.name;
    }
    // Several spellings lead to one type: both the long and the short water category, in either
    // case, give otherHazmatHarmfulToWater.
    const struct {
        const char* category;
        const char* type;
    } loads[] = {{"explosive", "otherHazmatExplosive"}, {"GOODS_HARMFUL_TO_WATER", "otherHazmatHarmfulToWater"},
        {"Harmful_To_Water", "otherHazmatHarmfulToWater"}, {"radioactive", "otherHazmatGeneral"}, {"GENERAL", "otherHazmatGeneral"}};
    for (const auto& l : loads)
        EXPECT_EQ(tomTomLoadType(QString::fromLatin1(l.category)), QString::fromLatin1(l.type));
}

TEST(TomTomAnswer, GeometryIsCompleteAndConnected)
{
    // The second leg starts exactly where the first one ends, which is the condition for joining
    // them.
    const QList<LatLng> a{{45, 10}, {45.1, 10}}, b{{45.1, 10}, {45.2, 10}};
    // The text between the two legs is passed over and does not count as a break.
    Json two = Json{{"legs", Json::array({legOf(a), "not a leg", legOf(b)})}};
    // 2 + 2 points: 45.1,10 stands at index 1 and again at index 2, which matters to anything that
    // addresses points by index.
    EXPECT_EQ(tomTomRoutePoints(two).size(), 4); // the joint kept twice
    // No legs means an empty list here, not an exception.
    EXPECT_TRUE(tomTomRoutePoints(Json::object()).isEmpty());
    // Joints are compared exactly, so a gap of 0.0000001 degrees, about a centimetre, already
    // counts as a break. A latitude sent as text is not converted, and a number outside the range
    // of latitudes has a message of its own.
    const struct {
        Json route;
        QString failure;
    } bad[] = {
        {Json{{"legs", Json::array({legOf(a), legOf({{45.1, 10.0000001}, {45.2, 10}})})}}, u"Disconnected TomTom route legs."_s},
        {Json{{"legs", Json::array({Json{{"points", Json::array({Json{{"latitude", "45"}, {"longitude", 10}}})}}})}}, u"Invalid TomTom geometry."_s},
        {Json{{"legs", Json::array({legOf({{95, 10}})})}}, u"Invalid TomTom coordinates."_s},
    };
    for (const auto& c : bad)
        EXPECT_EQ(failureText<FormatError>([&] { tomTomRoutePoints(c.route); }), c.failure);

    const Instant now = Instant::fromUtcMicros(1766139330123456);
    Json good = routeOf(a, Json::array({section("TRAVEL_MODE", 0, 1, "travelMode", "truck")}));
    // Optional in the summary: routeOf leaves it out, and the answers read further down are
    // accepted without it.
    good["summary"]["trafficDelayInSeconds"] = 42;
    const RouteResult route = parseTomTomRoute(good, now);
    // The id is the provider's name and the time of reading in microseconds, the same digits as in
    // `now`.
    EXPECT_EQ(route.routeId, u"tomtom-1766139330123456"_s);
    EXPECT_EQ(route.provider, u"tomtom"_s);
    EXPECT_EQ(route.details.distance, 1000);
    EXPECT_EQ(route.details.trafficDelay, 42);
    EXPECT_EQ(route.details.segmentPoints(), (QList<QList<LatLng>>{a}));
    // The toll stays unset rather than zero, so nobody can take the route for a free one.
    EXPECT_FALSE(route.tollTotal);

    // The points are still there, but a route without a summary counts as incomplete as well.
    Json noSummary = good;
    noSummary.erase("summary");
    EXPECT_EQ(failureText<FormatError>([&] { parseTomTomRoute(noSummary, now); }), u"TomTom returned incomplete route geometry."_s);
    Json negative = good;
    negative["summary"]["lengthInMeters"] = -5;
    EXPECT_EQ(failureText<FormatError>([&] { parseTomTomRoute(negative, now); }), u"Invalid TomTom route summary."_s);
}

// verifyTomTomTruckAccess returns nothing when trucks may use the whole line, and otherwise a
// value that says where they may not. Sections that don't describe the whole line, or that have
// impossible indices, throw instead, so missing data is not read as permission.
TEST(TomTomAnswer, TruckAccessOfEveryStretch)
{
    // 100 points 1 km apart: 99 km.
    const QList<LatLng> line = northLine(100, 1000);
    // 100 points have indices 0 to 99 and 99 stretches between them; a section from 98 to 99
    // covers just the last one.
    const auto check = [&](Json sections) { return verifyTomTomTruckAccess(routeOf(line, std::move(sections))); };
    EXPECT_FALSE(check(Json::array({section("TRAVEL_MODE", 0, 99, "travelMode", "truck")})));
    // The last 1 km is not for trucks: the destination point is where that stretch begins.
    const auto atEnd = check(Json::array({section("TRAVEL_MODE", 0, 98, "travelMode", "truck"), section("TRAVEL_MODE", 98, 99, "travelMode", "other")}));
    ASSERT_TRUE(atEnd);
    EXPECT_TRUE(atEnd->anyViolation());
    // Point 98 is the farthest a truck gets, 1 km before the requested end.
    EXPECT_EQ(atEnd->destinationPoint(), line[98]);
    EXPECT_FALSE(atEnd->originPoint());
    // The first 2 km: truck travel begins at point 2.
    const auto atStart = check(Json::array({section("TRAVEL_MODE", 0, 2, "travelMode", "other"), section("TRAVEL_MODE", 2, 99, "travelMode", "truck")}));
    ASSERT_TRUE(atStart);
    // At the start it is the end of the closed stretch that counts: point 2, where a truck could
    // join the route.
    EXPECT_EQ(atStart->originPoint(), line[2]);
    EXPECT_FALSE(atStart->destinationPoint());
    // In the middle, 50 km from both ends: the truck cannot use the route at all.
    const auto middle = check(Json::array({section("TRAVEL_MODE", 0, 50, "travelMode", "truck"), section("TRAVEL_MODE", 50, 51, "travelMode", "ferry"),
        section("TRAVEL_MODE", 51, 99, "travelMode", "truck")}));
    ASSERT_TRUE(middle);
    // A result with anyViolation() false means that the route is unusable although neither end is
    // to blame. The ferry stretch runs from 50 to 51 km, far from both ends, and counts as closed
    // to trucks.
    EXPECT_FALSE(middle->anyViolation());
    // A non-truck mark is never undone by a later truck section.
    EXPECT_TRUE(check(Json::array({section("TRAVEL_MODE", 98, 99, "travelMode", "other"), section("TRAVEL_MODE", 0, 99, "travelMode", "truck")})));
    // A zero-length non-truck section.
    const auto point = check(Json::array({section("TRAVEL_MODE", 0, 99, "travelMode", "truck"), section("TRAVEL_MODE", 40, 40, "travelMode", "other")}));
    ASSERT_TRUE(point);
    // Start and end are both 40, so the section covers no stretch, yet it still makes the route
    // unusable.
    EXPECT_FALSE(point->anyViolation());

    // The stretches after point 50 have no travel mode at all, and that is a failure rather than
    // an assumed yes.
    EXPECT_EQ(failureText<FormatError>([&] { check(Json::array({section("TRAVEL_MODE", 0, 50, "travelMode", "truck")})); }),
        u"TomTom truck access could not be verified."_s);
    // The last valid index is 99, one less than the number of points.
    EXPECT_EQ(failureText<FormatError>([&] { check(Json::array({section("TRAVEL_MODE", 0, 100, "travelMode", "truck")})); }),
        u"Invalid TomTom travel-mode section."_s);
    // A section may start and end at the same point, as above, but may not run backwards.
    EXPECT_EQ(failureText<FormatError>([&] { check(Json::array({section("TRAVEL_MODE", 5, 4, "travelMode", "truck")})); }),
        u"Invalid TomTom travel-mode section."_s);
}

// Sections carry three-letter codes and the exclusion list two-letter ones, so the check has to
// match DE with DEU. Every stretch must have a country before the route can pass.
TEST(TomTomAnswer, CountriesOfTheRoute)
{
    const QList<LatLng> line = northLine(10, 1000);
    const auto check = [&](Json sections, QList<QString> excluded) { verifyTomTomCountries(routeOf(line, std::move(sections)), excluded); };
    // Austria up to point 5 and Germany from there to point 9, the last of the ten; the shared
    // index leaves no gap.
    const Json covered = Json::array({section("COUNTRY", 0, 5, "countryCode", "AUT"), section("COUNTRY", 5, 9, "countryCode", "DEU")});
    EXPECT_NO_THROW(check(covered, {u"CH"_s}));
    // The excluded code is accepted in lower case. The same leniency does not extend to the
    // service's own codes, as the next case shows.
    EXPECT_EQ(failureText<RoutePlanningException>([&] { check(covered, {u"de"_s}); }), u"country_avoidance_unavailable"_s);
    EXPECT_EQ(failureText<FormatError>([&] { check(Json::array({section("COUNTRY", 0, 9, "countryCode", "deu")}), {}); }),
        u"Invalid country section coverage."_s);
    // Nothing is excluded here, and the stretches after point 5 still may not go without a
    // country.
    EXPECT_EQ(failureText<FormatError>([&] { check(Json::array({section("COUNTRY", 0, 5, "countryCode", "AUT")}), {}); }),
        u"Country coverage could not be verified."_s);
    // A single point has no stretch to check, so it fails before any section is looked at.
    EXPECT_EQ(failureText<FormatError>([&] { verifyTomTomCountries(routeOf({{45, 10}}, Json::array()), {}); }),
        u"Incomplete country verification geometry."_s);
}

// Takes whole answers, status and body, through the reader. It shows which failure wins when
// several could apply, and which error type the caller gets.
TEST(TomTomAnswer, AnswersAndTheirFailures)
{
    const Instant now = Instant::fromUtcMicros(1);
    const QList<LatLng> line = northLine(10, 1000);
    const Json truck = Json::array({section("TRAVEL_MODE", 0, 9, "travelMode", "truck")});
    const auto body = [](const Json& j) { return QByteArray::fromStdString(j.dump()); };

    Json at = routeOf(line, truck);
    // Both kinds of section are needed: the travel mode for the truck check and the country for
    // the exclusion list.
    at["sections"].push_back(section("COUNTRY", 0, 9, "countryCode", "AUT"));
    Json de = routeOf(line, truck);
    de["sections"].push_back(section("COUNTRY", 0, 9, "countryCode", "DEU"));
    // With supporting points: a route through an excluded country is skipped, the rest come back.
    EXPECT_EQ(readTomTomRoutesAnswer(200, body(Json{{"routes", Json::array({de, at, at})}}), {u"DE"_s}, true, now).size(), 2);
    // With all three routes dropped the reason is kept: the caller learns that the exclusion could
    // not be met, not that there was no route.
    EXPECT_EQ(failureText<RoutePlanningException>([&] { readTomTomRoutesAnswer(200, body(Json{{"routes", Json::array({de, de, de})}}), {u"DE"_s}, true, now); }),
        u"country_avoidance_unavailable"_s);
    // An unreachable end wins over the generic failure.
    Json blocked = routeOf(line, Json::array({section("TRAVEL_MODE", 0, 8, "travelMode", "truck"), section("TRAVEL_MODE", 8, 9, "travelMode", "other")}));
    // The stretch from point 8 to 9 touches the destination, so the caller gets the exception that
    // can name the nearest reachable point.
    EXPECT_THROW(readTomTomRoutesAnswer(200, body(Json{{"routes", Json::array({blocked})}}), {}, false, now), EndpointAccessException);
    EXPECT_EQ(failureText<FormatError>([&] { readTomTomRoutesAnswer(200, body(Json{{"routes", Json::array()}}), {}, false, now); }),
        u"TomTom returned no truck route."_s);
    // A missing list of routes is treated like an empty one.
    EXPECT_EQ(failureText<FormatError>([&] { readTomTomRoutesAnswer(200, body(Json::object()), {}, false, now); }),
        u"TomTom returned no truck route."_s);
    try {
        // The one code shown here that turns an HTTP 400 into an access failure: an end is at
        // fault, but no geometry came back to take a point from.
        readTomTomRoutesAnswer(400, R"({"detailedError": {"code": "NO_ROUTE_FOUND"}})", {}, false, now);
        ADD_FAILURE();
    } catch (const EndpointAccessException& e) {
        EXPECT_TRUE(e.anyViolation());
        EXPECT_FALSE(e.originPoint());
    }
    // The same status with another code stays a plain service failure.
    EXPECT_EQ(failureText<StateError>([&] { readTomTomRoutesAnswer(400, R"({"detailedError": {"code": "INVALID_REQUEST"}})", {}, false, now); }),
        u"TomTom routing unavailable (HTTP 400). Retry the route calculation."_s);
    // The body is not JSON. On an error status that must not surface as a parse error and hide the
    // HTTP code.
    EXPECT_EQ(failureText<StateError>([&] { readTomTomRoutesAnswer(503, "down", {}, false, now); }),
        u"TomTom routing unavailable (HTTP 503). Retry the route calculation."_s);
    // With status 200 the body has to be JSON, so a cut-off one ends in the parser's own
    // exception.
    EXPECT_THROW(readTomTomRoutesAnswer(200, "{\"routes\": [", {}, false, now), Json::exception);
}

// The key is a JSON array of a version text, the locations, the profile, the departure's bucket
// and the options. Two questions share an answer only when all of these agree.
TEST(TomTomAnswer, CacheKeysBucketTheDeparture)
{
    const TruckVehicleProfile p = TruckVehicleProfile::standard();
    const Instant at = *Instant::parseIso(u"2026-12-19T10:00:00Z"_s);
    const QString base = tomTomRouteCacheKey(u"1,2:3,4"_s, p, at, true);
    // The version text comes first, so changing it stops earlier keys from matching.
    EXPECT_TRUE(base.startsWith(u"[\"verified-truck-access-departure-v3\",\"1,2:3,4\",{\"mapEngine\""_s)) << base.toStdString();
    // Buckets are five minutes long and 10:00:00 opens one: 299 seconds later, at 10:04:59, the
    // key is the same, and at 10:05:00 it changes.
    EXPECT_EQ(tomTomRouteCacheKey(u"1,2:3,4"_s, p, at.addSecs(299), true), base);
    EXPECT_NE(tomTomRouteCacheKey(u"1,2:3,4"_s, p, at.addSecs(300), true), base);
    // An answer without alternatives must not serve a question that wants them, so the flag is
    // part of the key.
    EXPECT_NE(tomTomRouteCacheKey(u"1,2:3,4"_s, p, at, false), base);
    // Supporting points close the key, so a shaped route and a plain one between the same ends are
    // stored apart.
    EXPECT_TRUE(tomTomRouteCacheKey(u"1,2:3,4"_s, p, at, true, {{1.5, 2.5}}).endsWith(u"[[1.5,2.5]]"_s));
}

} // namespace
} // namespace quorvane
