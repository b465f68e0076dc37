/*
 * Checks how PTV route answers, written as JSON literals, become RouteDetails, RouteResult,
 * violation signatures and display texts, with no client or network involved. Text goes through
 * parse() into the parser, and the tests compare the resulting segments, tolls, violations and
 * errors with literal values. Messages and signatures are matched word for word, so a change of
 * wording or key order in the parser must be made here too. Variants of one rule sit in tables
 * whose loop prints the input or a name in most assertions, which makes the failing row easy to
 * find.
 */
#include "routing/clients/PtvRouteParser.h"

#include "core/runtime/AppErrors.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace Qt::Literals::StringLiterals;

namespace {

Json parse(const char* text)
{
    return Json::parse(text);
}

// Builds a GeoJSON line as text, because the polyline member of an answer is a string that itself
// holds JSON and not a nested object. Points are given longitude first, the GeoJSON order, which
// is the reverse of LatLng.
QString lineStringJson(std::initializer_list<std::pair<double, double>> lngLat)
{
    // Starting from an explicit array keeps an empty point list as [] and not null.
    Json coordinates = Json::array();
    for (const auto& [lng, lat] : lngLat)
        coordinates.push_back(Json::array({lng, lat}));
    return QString::fromStdString(Json{{"type", "LineString"}, {"coordinates", coordinates}}.dump());
}

} // namespace

// The top-level polyline replaces the segments only when none of them has a line. One segment with
// a line is enough to keep the whole list, blanks included, so positions in it still match the
// answer.
TEST(PtvRouteParser, SegmentsTollsAndNumbers)
{
    // Two different lines, so that a geometry taken from the wrong place cannot compare equal by
    // accident.
    const QString a = lineStringJson({{23.3, 42.7}, {23.4, 42.8}});
    const QString top = lineStringJson({{1, 2}, {3, 4}});
    const struct {
        const char* name;
        Json route;
        QList<QString> segments;
    } cases[] = {
        {"no segments, empty polyline: one empty segment", Json{{"distance", 10}}, {u""_s}},
        {"no segments: the top-level polyline", Json{{"polyline", top}}, {top}},
        {"segments all empty: replaced by the top-level line",
            Json{{"polyline", top}, {"segments", Json::array({Json::object(), Json{{"polyline", ""}}})}}, {top}},
        {"segments all empty and no top-level line: kept",
            Json{{"segments", Json::array({Json::object(), Json{{"name", "A1"}}})}}, {u""_s, u""_s}},
        {"segments with lines are kept", Json{{"polyline", top}, {"segments", Json::array({Json{{"polyline", a}}, Json::object()})}},
            {a, u""_s}},
    };
    // Geometries are compared as strings: the polyline text has to pass through the parser
    // unchanged. In the last row the first segment holds a line and the second is an empty object,
    // which gives {a, ""} although a top-level line exists.
    for (const auto& c : cases) {
        const RouteDetails details = parsePtvRouteDetails(c.route);
        QList<QString> geometries;
        for (const RouteSegment& s : details.segments)
            geometries.append(s.geometry);
        EXPECT_EQ(geometries, c.segments) << c.name;
    }

    // The DE entry has no convertedPrice and falls back to its plain price, 20.25. HU has neither
    // and gets no key in the map, so a country without a price is not shown as costing 0.
    const RouteDetails tolled = parsePtvRouteDetails(parse(R"({
        "distance": 812345, "travelTime": 30000, "trafficDelay": 120,
        "toll": {"costs": {"convertedPrice": {"price": 88.5, "currency": "EUR"}, "countries": [
            {"countryCode": "AT", "convertedPrice": {"price": 10.0}},
            {"countryCode": "DE", "price": {"price": 20.25}},
            {"countryCode": "HU"},
            {"countryCode": "AT", "convertedPrice": {"price": 12.5}}]}}})"));
    EXPECT_EQ(tolled.distance, 812345);
    EXPECT_EQ(tolled.travelTime, 30000);
    EXPECT_EQ(tolled.trafficDelay, 120);
    // The total is read from the costs' own convertedPrice and is not a sum of the countries: 12.5
    // + 20.25 would give 32.75.
    EXPECT_EQ(tolled.tollTotal, 88.5);
    // The later AT entry replaces the first; an entry without a price is skipped.
    EXPECT_EQ(tolled.tollsByCountry, (QMap<QString, double>{{u"AT"_s, 12.5}, {u"DE"_s, 20.25}}));

    // A toll object without prices leaves both values unset, which keeps "nothing known about
    // tolls" apart from a total of 0 or an empty map.
    const RouteDetails noCountries = parsePtvRouteDetails(parse(R"({"toll": {"costs": {}}})"));
    EXPECT_FALSE(noCountries.tollTotal);
    EXPECT_FALSE(noCountries.tollsByCountry);
    // An empty object is a valid answer. Distance and travel time fall back to 0, while the
    // traffic delay stays unset.
    const RouteDetails bare = parsePtvRouteDetails(Json::object());
    EXPECT_EQ(bare.distance, 0);
    EXPECT_EQ(bare.travelTime, 0);
    EXPECT_FALSE(bare.trafficDelay);
    EXPECT_TRUE(bare.violations.isEmpty());
}

// A member of the wrong JSON type must end in a FormatError and must not be converted: "812",
// 812.5 and true are all refused where an integer is expected. The message names the innermost
// member without its path, so a bad distance in a segment reads the same as one in the route.
TEST(PtvRouteParser, MembersOfTheWrongKindAreProviderErrors)
{
    const std::pair<const char*, const char*> answers[] = {
        {R"({"distance": "812"})", "PTV route member \"distance\" is not an integer."},
        {R"({"distance": 812.5})", "PTV route member \"distance\" is not an integer."},
        {R"({"travelTime": 1.5})", "PTV route member \"travelTime\" is not an integer."},
        {R"({"trafficDelay": true})", "PTV route member \"trafficDelay\" is not an integer."},
        {R"({"violationEvents": {"type": "X"}})", "PTV route member \"violationEvents\" is not a list."},
        {R"({"violationEvents": [3]})", "PTV route member \"violationEvents\" is not a list of objects."},
        {R"({"violationEvents": [{"description": 3}]})", "PTV route member \"description\" is not a text."},
        {R"({"segments": [{"name": 4}]})", "PTV route member \"name\" is not a text."},
        {R"({"segments": [{"distance": 1.5}]})", "PTV route member \"distance\" is not an integer."},
        {R"({"segments": "none"})", "PTV route member \"segments\" is not a list."},
        {R"({"polyline": 7})", "PTV route member \"polyline\" is not a text."},
        {R"({"toll": []})", "PTV route member \"toll\" is not an object."},
        {R"({"toll": {"costs": 5}})", "PTV route member \"costs\" is not an object."},
        {R"({"toll": {"costs": {"countries": {}}}})", "PTV route member \"countries\" is not a list."},
        {R"({"toll": {"costs": {"countries": [{"countryCode": 5, "price": {"price": 1}}]}}})",
            "PTV route member \"countryCode\" is not a text."},
        {R"({"toll": {"costs": {"countries": [{"countryCode": "AT", "price": {"price": "1"}}]}}})",
            "PTV route member \"price\" is not a number."},
        {R"({"events": {}})", "PTV route member \"events\" is not a list."},
    };
    for (const auto& [answer, message] : answers) {
        try {
            // ADD_FAILURE is reached only if the parser accepts the answer. An exception of
            // another type is not caught here and fails the test as well.
            parsePtvRouteDetails(parse(answer));
            ADD_FAILURE() << answer;
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(message)) << answer;
        }
    }
    // An array at the root is refused too, though here just the exception type is checked.
    EXPECT_THROW(parsePtvRouteDetails(parse(R"([1, 2])")), FormatError);
    // Nulls count as absent.
    EXPECT_NO_THROW(parsePtvRouteDetails(parse(R"({"distance": null, "segments": null, "toll": null})")));
}

// The list is ordered by source: first violationEvents, then waypointEvents, then events. Here
// that gives 4 + 1 + 3 = 8 entries. In "events" a plain WAYPOINT entry and an element that is not
// an object are passed over, whereas a non-object inside violationEvents is an error.
TEST(PtvRouteParser, ViolationsInTheirOrder)
{
    const RouteDetails details = parsePtvRouteDetails(parse(R"({
        "distance": 5000, "violated": true,
        "violationEvents": [
            {"type": "PROHIBITED", "accessType": "ENTER", "description": "ignored"},
            {"type": "SCHEDULE", "description": "Closed at night"},
            {"type": "TRUCK_ROUTE_VIOLATION"},
            {}],
        "waypointEvents": [{"violated": false}, {"violated": true}],
        "events": [
            "not an object",
            {"type": "WAYPOINT"},
            {"type": "LEZ_RESTRICTION", "description": "Zone"},
            {"type": "SOME_VIOLATION"},
            {"countryCode": "DE", "latitude": 48.123456, "longitude": 11.5,
             "violation": {"type": "VEHICLE_PROPERTY", "accessType": "ENTER", "temporary": true,
                           "violatedVehicleProperties": [{"property": "WEIGHT", "limit": 7500, "value": 40000}],
                           "scheduleViolationTypes": ["NIGHT", "WEEKEND"]}}]})"));
    // For PROHIBITED the access type decides the text and the description is dropped; SCHEDULE
    // shows its description; an entry without a type becomes UNKNOWN. The route's own "violated"
    // flag adds nothing, because other violations are present.
    const QList<std::pair<QString, QString>> expected{
        {u"PROHIBITED"_s, u"Road restriction: ENTER"_s},
        {u"SCHEDULE"_s, u"Closed at night"_s},
        {u"TRUCK_ROUTE_VIOLATION"_s, u"Route not suitable for trucks"_s},
        {u"UNKNOWN"_s, u"Route restriction: UNKNOWN"_s},
        {u"WAYPOINT_VIOLATED"_s, u"Stop 2 may have access restrictions for trucks"_s},
        {u"LEZ_RESTRICTION"_s, u"Zone"_s},
        {u"SOME_VIOLATION"_s, u"Route restriction: SOME_VIOLATION"_s},
        {u"VEHICLE_PROPERTY"_s,
            u"Vehicle properties exceed road restrictions; Access: ENTER; Temporary restriction; DE; at 48.12346, 11.50000; "
            "WEIGHT: limit 7500 kg: 40000; Schedule: NIGHT, WEEKEND"_s},
    };
    // The sizes must match before the loop indexes both lists, hence the assertion that stops the
    // test.
    ASSERT_EQ(details.violations.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(details.violations[i].type, expected[i].first) << i;
        EXPECT_EQ(details.violations[i].message, expected[i].second) << i;
    }
    // The index counts from 0 and the message from 1: the second waypoint has index 1 and reads
    // "Stop 2".
    EXPECT_EQ(details.violations[4].waypointIndex, 1);
    // The position keeps its full precision; the message alone rounds to five decimals, 48.123456
    // to 48.12346.
    EXPECT_EQ(details.violations[7].position, (LatLng{48.123456, 11.5}));
    // The signature is compact JSON with sorted keys. It takes the country from the surrounding
    // event as eventCountryCode and leaves the coordinates out, so the same restriction met at
    // another place gives the same text.
    EXPECT_EQ(details.violations[7].signature,
        uR"({"accessType":"ENTER","eventCountryCode":"DE","scheduleViolationTypes":["NIGHT","WEEKEND"],"temporary":true,"type":"VEHICLE_PROPERTY","violatedVehicleProperties":[{"limit":7500,"property":"WEIGHT","value":40000}]})"_s);

    // "violated" alone: one generic violation; with any other violation: none added.
    const auto onlyFlag = parsePtvRouteDetails(parse(R"({"violated": true})")).violations;
    ASSERT_EQ(onlyFlag.size(), 1);
    EXPECT_EQ(onlyFlag[0].type, u"ROUTE_VIOLATED"_s);
    EXPECT_EQ(onlyFlag[0].message, u"PTV marked the route as violated but supplied no restriction details"_s);
    EXPECT_EQ(parsePtvRouteDetails(parse(R"({"violated": true, "violationEvents": [{"type": "SCHEDULE"}]})")).violations.size(), 1);
}

TEST(PtvRouteParser, SignaturesIgnoreLinksLinesAndPropertyOrder)
{
    // The two objects differ in member order, in the order of the property list, and in
    // relatedEventIndex and polyline, which just a has. Equal signatures therefore need the list
    // sorted and those two members removed. The properties themselves must stay in, as the
    // comparison with the bare type shows.
    const Json a = parse(R"({"type": "VEHICLE_PROPERTY", "relatedEventIndex": 3, "polyline": "x",
        "violatedVehicleProperties": [{"property": "WEIGHT", "limit": 7500}, {"property": "HEIGHT", "limit": 400}]})");
    const Json b = parse(R"({"violatedVehicleProperties": [{"limit": 400, "property": "HEIGHT"}, {"limit": 7500, "property": "WEIGHT"}],
        "type": "VEHICLE_PROPERTY"})");
    EXPECT_EQ(violationSignature(a), violationSignature(b));
    EXPECT_NE(violationSignature(a), violationSignature(parse(R"({"type": "VEHICLE_PROPERTY"})")));
    // Reals stay reals in the key, so 40 and 40.0 are two restrictions.
    EXPECT_NE(violationSignature(parse(R"({"limit": 40})")), violationSignature(parse(R"({"limit": 40.0})")));
}

TEST(PtvRouteParser, RestrictionZonesHoldingAnEndPairTheirEvents)
{
    // Event 0 enters a zone; event 1 is the waypoint event of the destination inside the same zone.
    const auto route = [](const char* relatedAccess, double partnerDistance, const char* partnerCountry) {
        // The events refer to each other by their index in this array, 1 from the first and 0 from
        // the second, so the order of the two push_back calls matters.
        Json events = Json::array();
        events.push_back(Json{{"countryCode", "AT"}, {"latitude", 47.1}, {"longitude", 13.1},
            {"violation", {{"type", "PROHIBITED"}, {"accessType", "ENTER"}, {"relatedEventIndex", 1}}}});
        // The partner counts as an end of the route by its distanceFromStart: 9000 equals the
        // route's distance and marks the destination, 0 marks the start.
        events.push_back(Json{{"countryCode", partnerCountry}, {"latitude", 47.2}, {"longitude", 13.2},
            {"distanceFromStart", partnerDistance}, {"waypoint", Json::object()},
            {"violation", {{"type", "PROHIBITED"}, {"accessType", relatedAccess}, {"relatedEventIndex", 0}}}});
        return Json{{"distance", 9000}, {"events", events}};
    };
    // value(0) yields a default element for an empty list, so the lambda can be used on a route
    // without violations.
    const auto endpoint = [](const Json& r) { return parsePtvRouteDetails(r).violations.value(0).endpointPosition; };
    // The violation at index 0 comes from event 0, but the endpoint it carries is the position of
    // the partner, 47.2, 13.2.
    EXPECT_EQ(endpoint(route("EXIT", 9000, "AT")), (LatLng{47.2, 13.2}));
    EXPECT_FALSE(endpoint(route("EXIT", 8999, "AT")));   // the partner is not at the destination
    EXPECT_FALSE(endpoint(route("ENTER", 9000, "AT")));  // not an ENTER/EXIT pair
    EXPECT_FALSE(endpoint(route("EXIT", 9000, "DE")));   // another country's restriction
    // At the start the roles are reversed: the route begins inside the zone, so event 0 is the
    // EXIT and its partner at 0 m the ENTER.
    Json start = route("EXIT", 0, "AT");
    start["events"][0]["violation"]["accessType"] = "EXIT";
    start["events"][1]["violation"]["accessType"] = "ENTER";
    EXPECT_EQ(endpoint(start), (LatLng{47.2, 13.2})); // leaving a zone that holds the start
    // Matching access types, country and distance are not enough; both events must also name the
    // same restriction type.
    Json otherRestriction = route("EXIT", 9000, "AT");
    otherRestriction["events"][1]["violation"]["type"] = "DELIVERY_ONLY";
    EXPECT_FALSE(endpoint(otherRestriction));
}

TEST(PtvRouteParser, RouteResultOfAPtvRoute)
{
    // routeId is trimmed and wins over id. The navigation text arrives as base64 of UTF-8 and is
    // stored decoded.
    const RouteResult result = routeResultFromPtvRoute(parse(R"({"routeId": "  r-17 ", "id": "other",
        "distance": 1, "travelTime": 2, "guidedNavigation": "VHVybiByaWdodCDihpIgQTE=",
        "toll": {"costs": {"convertedPrice": {"price": 3.5}, "countries": [{"countryCode": "BG", "price": {"price": 3.5}}]}}})"));
    EXPECT_EQ(result.routeId, u"r-17"_s);
    EXPECT_EQ(result.provider, u"ptv"_s);
    EXPECT_EQ(result.tollSource, u"ptv"_s);
    EXPECT_EQ(result.tollTotal, 3.5);
    EXPECT_EQ(result.tollsByCountry, (QMap<QString, double>{{u"BG"_s, 3.5}}));
    EXPECT_EQ(result.guidedNavigation, u"Turn right \u2192 A1"_s);
    EXPECT_FALSE(result.verified);

    // A blank routeId gives way to id, and a numeric id is taken as text. With neither, the id is
    // empty and no error is raised. Navigation that is empty or cannot be decoded is left unset,
    // so a bad instruction text does not cost the caller the route.
    const struct {
        const char* route;
        QString id;
        std::optional<QString> navigation;
    } cases[] = {
        {R"({"routeId": " ", "id": 42})", u"42"_s, std::nullopt},
        {R"({"id": "abc", "guidedNavigation": ""})", u"abc"_s, std::nullopt},
        {R"({"guidedNavigation": "not base64!"})", u""_s, std::nullopt},
        {R"({"guidedNavigation": "//79"})", u""_s, std::nullopt}, // bytes that are not UTF-8
    };
    for (const auto& c : cases) {
        const RouteResult r = routeResultFromPtvRoute(parse(c.route));
        EXPECT_EQ(r.routeId, c.id) << c.route;
        EXPECT_EQ(r.guidedNavigation, c.navigation) << c.route;
    }
}

TEST(PtvRouteParser, TextsOfCodesAndProperties)
{
    // Codes are matched exactly, case included: "prohibited" misses the entry for PROHIBITED and
    // gets the generic text, which repeats the code as given.
    const struct {
        QString code;
        QString text;
    } codes[] = {
        {u"PROHIBITED"_s, u"Road prohibited for the selected vehicle"_s},
        {u"COMBINED_TRANSPORT"_s, u"Ferry or train connection is restricted for this vehicle"_s},
        {u"DELIVERY_ONLY_VIOLATION"_s, u"Road restricted to delivery vehicles only"_s},
        {u"prohibited"_s, u"Route restriction: prohibited"_s},
        {u""_s, u"Route restriction: "_s},
    };
    for (const auto& c : codes)
        EXPECT_EQ(ptvViolationText(c.code), c.text);

    // The label comes from "property", then "name", then a fixed wording. The unit follows from
    // the label, and one without a known unit is marked "(PTV units)". Limit and value are both
    // optional: with a limit of 400 and no value the text ends after the unit.
    const struct {
        const char* property;
        QString text;
    } properties[] = {
        {R"({"property": "WEIGHT", "limit": 7500, "value": 40000})", u"WEIGHT: limit 7500 kg: 40000"_s},
        {R"({"name": "HEIGHT", "limit": 400})", u"HEIGHT: limit 400 cm"_s},
        {R"({"property": "NUMBER_OF_AXLES", "limit": 3, "value": 5})", u"NUMBER_OF_AXLES: limit 3 axles: 5"_s},
        {R"({"property": "HAZARD", "limit": 1})", u"HAZARD: limit 1 (PTV units)"_s},
        {R"({"value": "x"})", u"Vehicle property: x"_s},
    };
    for (const auto& c : properties)
        EXPECT_EQ(vehiclePropertyText(parse(c.property)), c.text);
}
