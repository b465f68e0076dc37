// Eurowag's answers read on their own: the lenient JSON readers, polylines and coordinates in
// every shape, trips, route tails and journey days made into points, the Amsterdam days and the
// route tail's time frame, clipping and merging, the trip summaries, the vehicle-state reader
// with its tanks, odometer units and flexible booleans, durations and activities, and the error
// codes and sign-in texts of the server functions.

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/util/Polylines.h"
#include "domain/catalogue/DomainErrors.h"
#include "gps/history/GpsProviderFailure.h"
#include "gps/providers/eurowag/EurowagDriverDetails.h"
#include "gps/providers/eurowag/EurowagErrors.h"
#include "gps/providers/eurowag/EurowagHistory.h"
#include "gps/providers/eurowag/EurowagJson.h"
#include "gps/providers/eurowag/EurowagVehicleState.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Calls the Eurowag readers and mergers as plain functions and compares what they return, without
// network or account. ewJson and ewUtc turn short texts into the JSON and instants that the tests
// share; ewUtc dereferences its parse unchecked, so its text has to be a valid ISO time. Many
// checks are tables, with SCOPED_TRACE or a streamed value naming the failing case. Within a test,
// later checks often reuse or alter JSON built earlier, so a change to such a value can move
// several expectations. Expected times are written in UTC, and inputs carry an offset where the
// conversion matters.
Instant ewUtc(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// The text is a JSON document, so a JSON string needs its own quotes inside the C++ ones:
// ewJson("7") is a number and ewJson("\"7\"") a text.
Json ewJson(const char* text)
{
    return parseJson(QByteArray(text));
}

// The readers share one rule: what cannot be used gives an absent value or an empty list, not zero
// and not an exception.
TEST(EurowagJson, LenientReadersTakeNumbersAsTextAndFirstPresentKeysEvenWhenEmpty)
{
    EXPECT_EQ(readJsonDouble(ewJson("\" 12.5 \"")), 12.5);
    EXPECT_EQ(readJsonDouble(ewJson("7")), 7.0);
    EXPECT_FALSE(readJsonDouble(ewJson("\"abc\"")));
    EXPECT_FALSE(readJsonDouble(ewJson("\"  \"")));
    // A boolean is no number, so true does not turn into 1.
    EXPECT_FALSE(readJsonDouble(ewJson("true")));
    // A JSON number loses its fraction, 9.9 giving 9, but a text has to be a whole number already:
    // "4.5" gives none.
    EXPECT_EQ(readJsonInt(ewJson("9.9")), 9);
    EXPECT_EQ(readJsonInt(ewJson("\"-4\"")), -4);
    EXPECT_FALSE(readJsonInt(ewJson("\"4.5\"")));
    // Unusable elements are left out, not kept as gaps, so four elements give two numbers and an
    // index in the result need not match the index in the source.
    EXPECT_EQ(readJsonDoubles(ewJson("[1, \"2\", \"x\", null]")), (QList<double>{1, 2}));
    EXPECT_TRUE(readJsonInts(ewJson("{\"a\": 1}")).isEmpty());
    EXPECT_EQ(readJsonText(ewJson("\"  Sofia \"")), u"Sofia"_s);
    // The word NULL sent as text counts as no value, like a JSON null. A number, by contrast, is
    // accepted as text.
    EXPECT_FALSE(readJsonText(ewJson("\"NULL\"")));
    EXPECT_FALSE(readJsonText(ewJson("null")));
    EXPECT_EQ(readJsonText(ewJson("42")), u"42"_s);

    const Json map = ewJson(R"({"lat": null, "Lat": 5})");
    // The first key that is present ends the search even when it holds null, so Lat's 5 is not
    // reached. The result points into `map`, which therefore has to outlive it.
    const Json* found = firstPresentValue(map, {"lat", "Lat"});
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(readJsonDouble(*found));
    EXPECT_EQ(firstPresentValue(ewJson("[1]"), {"lat"}), nullptr);
    const Json a = ewJson("0");
    const Json b = ewJson("\"-3\"");
    const Json c = ewJson("\"8\"");
    // Null pointers, zero and negative numbers are passed over, so the text "8" in last place
    // wins.
    EXPECT_EQ(firstPositiveNumber({&a, nullptr, &b, &c}), 8.0);

    // Elements that are not objects are dropped, so the 2 in the middle is gone and two remain.
    EXPECT_EQ(readEurowagList(ewJson(R"([{"a":1}, 2, {"b":2}])")).size(), 2);
    // Unlike firstPresentValue, this search goes on past a key of the wrong kind: data holds a
    // text, so the list under Data is used. A list under items is not looked for.
    EXPECT_EQ(readEurowagList(ewJson(R"({"data": "x", "Data": [{"a":1}]})")).size(), 1);
    EXPECT_TRUE(readEurowagList(ewJson(R"({"items": [{"a":1}]})")).isEmpty());
    const Json driver = ewJson(R"({"name": " Ivan ", "surname": "null"})");
    // The surname "null" is left out together with the blank that would have joined it.
    EXPECT_EQ(joinDriverName(&driver), u"Ivan"_s);
    const Json nobody = ewJson("{}");
    // An object without names gives an empty text, while a null pointer gives no value, so callers
    // can tell a nameless driver from no driver.
    EXPECT_EQ(joinDriverName(&nobody), u""_s);
    EXPECT_FALSE(joinDriverName(nullptr));
}

TEST(EurowagJson, CoordinatesAreFoundInEveryShapeToDepthSeven)
{
    // The two texts come from the project's own encoders, so those cases check that the collector
    // recognises the format and gives back the points that went in.
    const QString encoded = encodeEncodedPolyline({LatLng{42.7, 23.3}, LatLng{42.8, 23.4}});
    const QString flexible = encodeFlexiblePolyline({LatLng{48.2, 16.37}, LatLng{48.3, 16.4}});
    const struct {
        const char* name;
        Json value;
        // The expected points are written latitude first, while coordinate pairs in the JSON are
        // longitude first: [23.3, 42.7] becomes LatLng{42.7, 23.3}.
        QList<LatLng> expected;
    } cases[] = {
        {"a [lon, lat] pair", ewJson("[23.3, 42.7]"), {LatLng{42.7, 23.3}}},
        {"an invalid pair", ewJson("[200, 10]"), {}},
        {"objects of each key spelling", ewJson(R"([{"Latitude": "42.1", "Lng": 23.1}, {"lat": 42.2, "lon": 23.2}])"),
            {LatLng{42.1, 23.1}, LatLng{42.2, 23.2}}},
        {"parallel arrays", ewJson(R"({"latitudes": [1, 2], "longitudes": [3, 4]})"), {LatLng{1, 3}, LatLng{2, 4}}},
        {"parallel arrays of other lengths", ewJson(R"({"latitudes": [1, 2], "longitudes": [3]})"), {}},
        {"a repeat within 0.000001", ewJson("[[23.3, 42.7], [23.3000004, 42.7000004], [23.4, 42.8]]"),
            {LatLng{42.7, 23.3}, LatLng{42.8, 23.4}}},
        {"nested geometry", ewJson(R"({"geometry": {"coordinates": [[23.3, 42.7]]}})"), {LatLng{42.7, 23.3}}},
        {"an encoded polyline", Json(encoded.toStdString()), {LatLng{42.7, 23.3}, LatLng{42.8, 23.4}}},
        {"a flexible polyline", Json(flexible.toStdString()), {LatLng{48.2, 16.37}, LatLng{48.3, 16.4}}},
        {"depth 6 is read", ewJson(R"({"data":{"data":{"data":{"data":{"data":{"data":{"lat":1,"lon":2}}}}}}})"), {LatLng{1, 2}}},
        {"depth 7 is not", ewJson(R"({"data":{"data":{"data":{"data":{"data":{"data":{"data":{"lat":1,"lon":2}}}}}}}})"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pair [200, 10] fails because a longitude ends at 180. Parallel arrays of unequal
        // length give nothing, not their common part. The repeated point differs by 0.0000004
        // degrees, below the limit of 0.000001, and is dropped. Depth counts from 0 at the
        // outermost value, so six nested data keys put the coordinates at depth 6.
        EXPECT_EQ(collectCoordinates(c.value), c.expected);
    }
    // A text cut off inside a longitude is no encoded polyline; it ends as an empty list.
    EXPECT_THROW(decodeEncodedPolyline(u"_p~iF~ps|U_ulL"_s), PolylineFormatError);
    // The same text that makes the plain decoder throw gives an empty list here, so a broken
    // polyline reads as no geometry instead of stopping the caller.
    EXPECT_TRUE(decodeTripPolyline(u"_p~iF~ps|U_ulL"_s).isEmpty());
    EXPECT_TRUE(decodeTripPolyline(u"not a polyline!"_s).isEmpty());
}

// A trip's distance comes without a unit, so the reader settles it from the odometer readings, or
// from the size of the number when there are none.
TEST(EurowagJson, TripsReadTheirDistanceInTheUnitCloserToTheOdometer)
{
    const struct {
        const char* name;
        const char* trip;
        // With odometers 1000 and 1125 the span is 125: 125000 fits it as metres and 125 as
        // kilometres. Alone, 15000 is taken as metres and 420 as kilometres. A canDistance of 0 is
        // passed over, and gpsDistance goes before distance, so 30 beats 999.
        std::optional<double> km;
    } cases[] = {
        {"metres beside odometers", R"({"distance": 125000, "odometerStart": 1000, "odometerEnd": 1125})", 125},
        {"km beside odometers", R"({"distance": 125, "odometerStart": 1000, "odometerEnd": 1125})", 125},
        {"metres alone", R"({"distance": 15000})", 15},
        {"km alone", R"({"gpsDistance": "420"})", 420},
        {"the CAN distance first", R"({"canDistance": 0, "gpsDistance": 30, "distance": 999})", 30},
        {"none", R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json trip = ewJson(c.trip);
        trip["startTimeRaw"] = "2025-08-01T08:00:00Z";
        // Start and end use different key spellings on purpose. With its offset, 10:00+02:00 is
        // 08:00 UTC, the same instant as the start, so a trip of no length is still read.
        trip["endTime"] = "2025-08-01T10:00:00+02:00";
        const std::optional<EurowagTrip> read = readEurowagTrip(trip);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->distanceKm, c.km);
        EXPECT_EQ(read->end, ewUtc("2025-08-01T08:00:00Z"));
    }
    // An end that cannot be parsed rejects the whole trip; it is not replaced by the start.
    EXPECT_FALSE(readEurowagTrip(ewJson(R"({"startTime": "2025-08-01T08:00:00Z", "endTime": "soon"})")));
}

// One base trip without a line is copied and altered for each further case, so the values in
// `places` take part in nearly all the expectations below.
TEST(EurowagJson, TripPointsSpreadTimeDistanceAndFuelAndMarkWhereNoLineWasMeasured)
{
    const Json places = ewJson(R"({"startTimeRaw": "2025-08-01T08:00:00Z", "endTimeRaw": "2025-08-01T10:00:00Z",
        "placeStart": {"lat": 42.7, "lon": 23.3, "name": "Sofia"}, "placeEnd": {"lat": 42.1, "lon": 24.7, "name": "Plovdiv"},
        "canDistance": 150000, "canOdometerStart": 1000, "canOdometerEnd": 1150, "totalConsumption": 45, "consumption_liters_100km": 30,
        "drivers": [{"id": 7, "name": "Ivan", "surname": "Petrov"}]})");
    // Without geometry the two places become the first and last point, both marked as breaks, so
    // the straight line between the towns does not pass for a driven route.
    const QList<GpsHistoryPoint> two = buildEurowagTripPoints(places);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two[0].routeBreakBefore);
    EXPECT_TRUE(two[1].routeBreakBefore);
    EXPECT_EQ(two[0].address, u"Sofia"_s);
    EXPECT_EQ(two[1].address, u"Plovdiv"_s);
    // The last point carries the closing odometer reading and the trip's full 45 litres.
    EXPECT_EQ(*two[1].cbKmmeter, 1150.0);
    EXPECT_EQ(*two[1].totalFuelLiters, 45.0);
    EXPECT_EQ(two[1].happens, ewUtc("2025-08-01T10:00:00Z"));
    EXPECT_EQ(two[0].driverId, u"7"_s);
    EXPECT_EQ(two[0].driverName, u"Ivan Petrov"_s);
    // No speed is worked out from the 150 km and two hours; compare the journeys of a history day,
    // which do get one.
    EXPECT_FALSE(two[0].hasSpeed);
    EXPECT_TRUE(tripNeedsRoute(places));
    // The key joins start and end in epoch seconds with the latitude and longitude of both places,
    // at six decimals. 08:00 is 1754035200, and two hours add 7200. Another number of decimals
    // would give the same trip another key.
    EXPECT_EQ(historicalRouteKey(places), u"historical_route:1754035200:1754042400:42.700000:23.300000:42.100000:24.700000"_s);

    // One point of geometry: that point alone, still a break; timestamps date the points.
    Json single = places;
    single["metadata"] = ewJson(R"({"polyline": [[23.5, 42.5]]})");
    const QList<GpsHistoryPoint> one = buildEurowagTripPoints(single);
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one[0].routeBreakBefore);
    Json line = places;
    line["polyline"] = ewJson("[[23.3, 42.7], [23.6, 42.5], [24.7, 42.1]]");
    // Two timestamps serve three points, one in seconds and one in milliseconds. The second point
    // takes 08:01, and the third, having none, takes the trip's end.
    line["polylineTimestamps"] = ewJson("[1754035200, 1754035260000]");
    const QList<GpsHistoryPoint> three = buildEurowagTripPoints(line);
    ASSERT_EQ(three.size(), 3);
    EXPECT_FALSE(three[1].routeBreakBefore);
    EXPECT_EQ(three[1].happens, ewUtc("2025-08-01T08:01:00Z"));
    EXPECT_EQ(three[2].happens, ewUtc("2025-08-01T10:00:00Z"));
    // The odometer is spread by position in the list: the middle of three points gets half of the
    // 150 km, 1000 + 75. Spread by time, at one minute of 120, it would be 1001.25.
    EXPECT_EQ(*three[1].cbKmmeter, 1075.0);
    // A trip that already has its line needs no route fetched.
    EXPECT_FALSE(tripNeedsRoute(line));
    Json shortTrip = places;
    // These keys have to go first: a canDistance would be taken before distance, and the odometers
    // would still state a trip of 150 km.
    shortTrip.erase("canOdometerStart");
    shortTrip.erase("canOdometerEnd");
    shortTrip.erase("canDistance");
    shortTrip["distance"] = 0.4;
    // At 0.4 km the trip is too short to ask for a route, although it still has two places and no
    // line.
    EXPECT_FALSE(tripNeedsRoute(shortTrip));
    EXPECT_EQ(eurowagEpochInstant(1700000000), ewUtc("2023-11-14T22:13:20Z"));
    // Both forms give the same instant, so seconds and milliseconds are told apart by the size of
    // the number.
    EXPECT_EQ(eurowagEpochInstant(1700000000000LL), ewUtc("2023-11-14T22:13:20Z"));
}

TEST(EurowagJson, RouteTailsAndJourneyDaysBecomePointsJoinedByStopMarkers)
{
    Json tail = ewJson(R"({"data": {"routeTails": [
        {"latitudes": [42.0, 42.01], "longitudes": [23.0, 23.0], "timestamps": [1754035200000, 1754035260000]},
        {"latitudes": [42.02], "longitudes": [23.0, 23.1]},
        {"latitudes": [], "longitudes": []}]}})");
    // Arrays of different lengths: the segment falls back to its polyline.
    tail["data"]["routeTails"][1]["polyline"] = encodeEncodedPolyline({LatLng{42.02, 23.0}, LatLng{42.03, 23.0}}).toStdString();
    // The second argument dates points that have no timestamp of their own; it shows at points[3].
    const QList<GpsHistoryPoint> points = readEurowagRouteTail(tail, ewUtc("2025-08-01T12:00:00Z"));
    // Two points, a stop marker, the second segment from its fallback geometry and its marker
    // before the (empty) last segment.
    ASSERT_EQ(points.size(), 6);
    EXPECT_EQ(points[5].ignition, false);
    // The marker comes one millisecond after the last point of its segment, 08:01:00, so sorting
    // by time keeps it behind that point.
    EXPECT_EQ(points[2].happens, ewUtc("2025-08-01T08:01:00.001Z"));
    EXPECT_EQ(points[2].ignition, false);
    // The fallback geometry has no times and starts after a stop, so its first point breaks the
    // line.
    EXPECT_TRUE(points[3].routeBreakBefore);
    EXPECT_EQ(points[3].happens, ewUtc("2025-08-01T12:00:00Z"));
    EXPECT_NEAR(*points[1].cbKmmeter, 1.112, 0.001);
    // Distance runs on from segment to segment, but the gap between them is not counted. 0.01
    // degree of latitude is about 1.112 km, so two segments give 2.224; with the gap from 42.01 to
    // 42.02 it would be 3.336.
    EXPECT_NEAR(*points[4].cbKmmeter, 2.224, 0.001);

    // The three journeys use different spellings for their times and places: one with two places,
    // one still open and without a place, one with a line under metadata.
    const Json day = ewJson(R"({"data": {"days": [{"journeys": [
        {"startDateTime": "2025-10-26T06:00:00Z", "endDateTime": "2025-10-26T08:00:00Z", "distanceKm": 100, "durationMin": 120,
         "placeStart": {"coordinates": {"lat": 42.7, "lon": 23.3}, "address": {"formattedAddress": "Sofia"}},
         "placeEnd": {"latitude": 42.1, "longitude": 24.7, "name": "Plovdiv"}, "driver": {"Id": "D1", "name": "Ana"}},
        {"startTime": "2025-10-26T12:00:00Z", "endTime": null},
        {"StartedAt": "2025-10-26T13:00:00Z", "EndedAt": "2025-10-26T14:00:00Z",
         "metadata": {"route": [[23.0, 42.0], [23.1, 42.1], [23.2, 42.2]]}}]}]}})");
    const QList<GpsHistoryPoint> journeys = readEurowagHistoryDay(day);
    // The terms follow the list: two places of the first journey, one entry between, three points
    // of the third journey's line. The open journey adds no position of its own.
    ASSERT_EQ(journeys.size(), 2 + 1 + 3);
    // The speed is the journey's average, 100 km in 120 minutes.
    EXPECT_EQ(journeys[0].speed, 50.0);
    EXPECT_EQ(journeys[0].address, u"Sofia"_s);
    EXPECT_EQ(journeys[1].address, u"Plovdiv"_s);
    EXPECT_EQ(journeys[0].driverId, u"D1"_s);
    EXPECT_TRUE(journeys[1].routeBreakBefore);
    EXPECT_EQ(journeys[2].engine, false);
    EXPECT_FALSE(journeys[4].routeBreakBefore);
    // A line without timestamps is spread evenly over its journey, so the middle of three points
    // between 13:00 and 14:00 falls at 13:30.
    EXPECT_EQ(journeys[4].happens, ewUtc("2025-10-26T13:30:00Z"));
}

TEST(EurowagHistory, AmsterdamDaysTimeFramesClippingAndTheRouteTailMerge)
{
    // The result holds the UTC instants at which Amsterdam's days begin. Summer time ends on 26
    // October 2025, so that day lasts 25 hours and the next begins at 23:00 UTC, not 22:00. Adding
    // 24 hours to a day's start would land an hour too early.
    EXPECT_EQ(amsterdamDays(ewUtc("2025-10-25T00:00:00Z"), ewUtc("2025-10-27T12:00:00Z")),
        (QList<Instant>{ewUtc("2025-10-24T22:00:00Z"), ewUtc("2025-10-25T22:00:00Z"), ewUtc("2025-10-26T23:00:00Z")}));
    // 23:30 UTC is already 00:30 of the next day in Amsterdam's winter time.
    EXPECT_EQ(amsterdamDay(ewUtc("2025-10-26T23:30:00Z")), u"2025-10-27"_s);
    const Instant now = ewUtc("2025-10-29T12:00:00Z");
    const struct {
        qint64 hoursAgo;
        std::optional<QString> frame;
    } frames[] = {{73, std::nullopt}, {60, u"seventyTwoHours"_s}, {30, u"fortyEightHours"_s}, {25, u"fortyEightHours"_s},
        {24, u"twentyFourHours"_s}, {12, u"twelveHours"_s}, {-1, std::nullopt}};
    // The shortest frame that reaches back to the start is chosen, its limit included: 24 hours
    // still fits twentyFourHours, 25 needs fortyEightHours. Beyond 72 hours, or for a start in the
    // future, there is none.
    for (const auto& f : frames)
        EXPECT_EQ(routeTailTimeFrame(now.addSecs(-f.hoursAgo * 3600), now), f.frame) << f.hoursAgo;

    // The longitude is fixed, so latitude and time alone tell the points apart.
    const auto point = [](const char* at, double lat, std::optional<double> km = std::nullopt) {
        GpsHistoryPoint p;
        p.happens = ewUtc(at);
        p.position = LatLng{lat, 23.0};
        p.cbKmmeter = km;
        return p;
    };
    // The points come unsorted. 09:00 and 12:00 lie outside the window of 09:30 to 11:00. The two
    // at 10:00 lie 0.0000004 degrees apart and count as one; the point a millisecond later stays,
    // although its place is the same.
    const QList<GpsHistoryPoint> kept = clipAndDeduplicate({point("2025-08-01T10:00:00.001Z", 42.0), point("2025-08-01T10:00:00Z", 42.0),
        point("2025-08-01T10:00:00Z", 42.0000004), point("2025-08-01T09:00:00Z", 41.0), point("2025-08-01T12:00:00Z", 43.0)},
        ewUtc("2025-08-01T09:30:00Z"), ewUtc("2025-08-01T11:00:00Z"));
    ASSERT_EQ(kept.size(), 2);
    // The later point was first in the input, so this also checks that the result is sorted by
    // time.
    EXPECT_EQ(kept[1].happens, ewUtc("2025-08-01T10:00:00.001Z"));

    // Trips A and B with lines, a tail starting inside B: A, a marker, B up to the tail, the tail
    // with a break before it and B's distance carried on.
    const QList<GpsHistoryPoint> a{point("2025-08-01T08:00:00Z", 42.0, 10), point("2025-08-01T08:30:00Z", 42.1, 20)};
    const QList<GpsHistoryPoint> b{point("2025-08-01T09:00:00Z", 42.2, 30), point("2025-08-01T09:30:00Z", 42.3, 40),
        point("2025-08-01T10:00:00Z", 42.4, 50)};
    const QList<GpsHistoryPoint> tail{point("2025-08-01T09:45:00Z", 42.35, 0), point("2025-08-01T10:15:00Z", 42.5, 5)};
    // The trips are joined before the merge, so the marker between A and B is already in the list
    // that the tail cuts into.
    const QList<GpsHistoryPoint> merged = mergeTripsWithRouteTail(joinTripSegments({a, b}), ewUtc("2025-08-01T00:00:00Z"), tail,
        ewUtc("2025-08-01T23:59:59Z"));
    // The terms are A's two points, the marker, B's two before 09:45, and the tail's two. B's
    // point at 10:00 gives way to the tail.
    ASSERT_EQ(merged.size(), 2 + 1 + 2 + 2);
    EXPECT_EQ(merged[2].ignition, false);
    EXPECT_EQ(merged[5].position.latitude, 42.35);
    EXPECT_TRUE(merged[5].routeBreakBefore);
    // The tail counts from its own 0, so the last kept reading of B, 40, is added: 0 and 5 become
    // 40 and 45. The 50 of B's dropped point plays no part.
    EXPECT_EQ(*merged[5].cbKmmeter, 40.0);
    EXPECT_EQ(*merged[6].cbKmmeter, 45.0);
}

TEST(EurowagHistory, TripSummariesCheckTheirConsumptionAndOdometer)
{
    // Start and end are the same instant, since these summaries are checked for distance, fuel and
    // odometer and not for duration.
    const auto trip = [](const char* start, double km, std::optional<double> litres, std::optional<double> odoStart = std::nullopt) {
        Json t{{"startTimeRaw", start}, {"endTimeRaw", start}, {"distance", km}};
        if (litres)
            t["totalConsumption"] = *litres;
        if (odoStart) {
            t["odometerStart"] = *odoStart;
            // The end is derived from the distance so that the odometers agree with it and the
            // distance reads as kilometres.
            t["odometerEnd"] = *odoStart + km;
        }
        return t;
    };
    const struct {
        const char* name;
        QList<Json> trips;
        // Litres are divided by the distance of the trips that state them: 120 over 400 km is 30,
        // whereas counting the other trip's 100 km would give 24. Implausible results give no
        // summary at all: 9 litres over 1000 km is 0.9, and 10 litres over 1 km is 1000.
        std::optional<double> consumption;
    } cases[] = {
        {"30 L/100 km", {trip("2025-08-02T08:00:00Z", 400, 120), trip("2025-08-01T08:00:00Z", 100, std::nullopt)}, 30},
        {"120 is kept", {trip("2025-08-01T08:00:00Z", 100, 120)}, 120},
        {"0.9 is not", {trip("2025-08-01T08:00:00Z", 1000, 9)}, std::nullopt},
        {"1000 is not", {trip("2025-08-01T08:00:00Z", 1, 10)}, std::nullopt},
        {"no trips", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<GpsFuelSummary> summary = eurowagTripsFuelSummary(c.trips);
        EXPECT_EQ(summary ? std::optional<double>(summary->consumptionLPer100) : std::nullopt, c.consumption);
    }
    // This takes the first case by its position, so that case has to stay first.
    const std::optional<GpsFuelSummary> first = eurowagTripsFuelSummary(cases[0].trips);
    // The period starts with the earliest trip, although that trip has no litres and its distance
    // is left out.
    EXPECT_EQ(first->from, ewUtc("2025-08-01T08:00:00Z"));
    EXPECT_EQ(first->distanceKm, 400.0);
    const std::optional<GpsOdometerSummary> odometer = eurowagTripsOdometerSummary(
        {trip("2025-08-02T08:00:00Z", 50, std::nullopt, 1100), trip("2025-08-01T08:00:00Z", 100, std::nullopt, 1000),
            trip("2025-08-03T08:00:00Z", 70, std::nullopt)});
    ASSERT_TRUE(odometer);
    EXPECT_EQ(odometer->startKm, 1000.0);
    EXPECT_EQ(odometer->endKm, 1150.0);
    // The trips are not in order: the lowest start and the highest end count, 1150 − 1000. The
    // third trip has no odometer, so its 70 km are not added.
    EXPECT_EQ(odometer->distanceKm, 150.0);
}

TEST(EurowagVehicleState, DurationsActivitiesAndAvailability)
{
    const struct {
        qint64 seconds;
        const char* text;
    } forms[] = {{3725, "1:02"}, {0, "0:00"}, {-90, "-0:01"}, {360000, "100:00"}};
    // Seconds are cut off, not rounded, and the sign stands in front: 3725 gives 1:02 and -90
    // gives -0:01. Hours run on past a day, so 360000 is 100:00.
    for (const auto& f : forms)
        EXPECT_EQ(formatSignedHoursMinutes(f.seconds), QString::fromLatin1(f.text)) << f.seconds;
    // An empty text counts as zero here, unlike in parseDurationSeconds, where it is no duration.
    for (const char* zero : {"", " 0 ", "0:00", "00:00"})
        EXPECT_TRUE(isZeroDurationText(QString::fromLatin1(zero))) << zero;
    EXPECT_FALSE(isZeroDurationText(u"0:01"_s));

    const struct {
        const char* text;
        std::optional<TachoActivityCategory> category;
        const char* label;
    } words[] = {{"Driving", TachoActivityCategory::drive, "Drive"}, {"short break", TachoActivityCategory::brk, "Break"},
        {"available", TachoActivityCategory::brk, "Break"}, {"OTHER_WORK", TachoActivityCategory::work, "Work"},
        {"rest", TachoActivityCategory::rest, "Rest"}, {" CardOut ", TachoActivityCategory::rest, "Card out"},
        {"unknown", std::nullopt, ""}, {"", std::nullopt, ""}};
    for (const auto& w : words) {
        SCOPED_TRACE(w.text);
        EXPECT_EQ(tachoActivityCategory(QString::fromLatin1(w.text)), w.category);
        // The label is asked for where there is a category. It needs the original word too:
        // CardOut falls under rest but is shown as "Card out".
        if (w.category) {
            EXPECT_EQ(tachoActivityLabel(*w.category, QString::fromLatin1(w.text)), QString::fromLatin1(w.label));
        }
    }

    // Key spellings and number forms are mixed on purpose, and times left are in minutes.
    const Json availability = ewJson(R"({"currentDayRemainingDriving": {"remainingTime": 330, "norm": "540", "usedTime": 210},
        "TwoWeeksRemainingDriving": {"RemainingTime": 4000}, "currentShift": {"startedAt": "2025-10-27T05:00:00Z",
        "latestPossibleEnds": [{"end": "2025-10-27T18:00:00Z"}, {"end": "2025-10-27T20:00:00+01:00"}, {"end": "later"}]},
        "nextRequiredBreakAt": "2025-10-27T12:30:00Z", "tenHoursDriveCount": 2, "currentActivity": {"type": 2, "duration": 95}})");
    const std::optional<GpsDriverRemainingTimes> times = readDriverAvailability(&availability);
    ASSERT_TRUE(times);
    EXPECT_EQ(times->dayRemainingMinutes, 330);
    EXPECT_EQ(times->dayNormMinutes, 540);
    EXPECT_EQ(times->twoWeeksRemainingMinutes, 4000);
    // The latest of the possible ends wins after conversion: 20:00+01:00 is 19:00 UTC and beats
    // 18:00. The text "later" is no time and is passed over.
    EXPECT_EQ(times->shiftLatestEnd, ewUtc("2025-10-27T19:00:00Z"));
    EXPECT_EQ(times->nextBreakAt, ewUtc("2025-10-27T12:30:00Z"));
    EXPECT_EQ(times->tenHourExtensionsLeft, 2);
    // The activity may come as a number, and 2 stands for driving here.
    EXPECT_EQ(eurowagCurrentActivity(&availability), u"driving"_s);
    const Json nullDay = ewJson(R"({"currentDayRemainingDriving": null, "CurrentDayRemainingDriving": {"remainingTime": 5}})");
    // The null under the first spelling hides the filled second one, as in firstPresentValue, and
    // with nothing else to read the result is absent, not a set of empty times.
    EXPECT_FALSE(readDriverAvailability(&nullDay));
    const Json empty = ewJson("{}");
    EXPECT_FALSE(readDriverAvailability(&empty));

    // The current activity fills its category's zero entry, not a counted one.
    const QList<GpsActivityDuration> durations
        = readEurowagActivityDurations(ewJson(R"({"drivingDuration": 0, "restingDuration": 3600})"), &availability);
    ASSERT_EQ(durations.size(), 2);
    // The counted durations are in seconds and the current activity's in minutes: driving was 0,
    // so 95 minutes give 1:35, while 3600 seconds of rest give 1:00.
    EXPECT_EQ(durations[0], (GpsActivityDuration{u"api_drive"_s, u"Drive"_s, u"1:35"_s}));
    EXPECT_EQ(durations[1], (GpsActivityDuration{u"api_rest"_s, u"Rest"_s, u"1:00"_s}));
    const Json cardOut = ewJson(R"({"currentActivity": {"type": "CardOut", "duration": 10}})");
    const QList<GpsActivityDuration> out = readEurowagActivityDurations(Json::object(), &cardOut);
    // With no counted durations the current activity alone makes the entry, under its own label
    // and not the one for rest.
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].label, u"Card out"_s);
}

TEST(EurowagVehicleState, ReadsTanksOdometerUnitsIgnitionAndTheDriversTachoState)
{
    // The directory gives names by driver id, for states that send the id without a name.
    const QHash<QString, QString> names{{u"DRV-2"_s, u"Georgiev"_s}};
    // The lambda captures `names` by reference, and the account's id and label are the same in all
    // calls.
    const auto read = [&](const char* state) { return readEurowagVehicleState(ewJson(state), names, u"acc"_s, u"Fleet"_s); };
    const struct {
        const char* name;
        const char* extra;
        std::optional<double> odometer;
        std::optional<double> percent;
        std::optional<double> litres;
        std::optional<bool> ignition;
    } cases[] = {
        {"odometer in metres", R"("odometer": 1500000, "stateData": {"ignition": "OFF"})", 1500, std::nullopt, std::nullopt, false},
        {"odometer in km", R"("odometer": 999999, "stateData": {"ignition": 1})", 999999, std::nullopt, std::nullopt, true},
        {"CAN 0 falls to GPS", R"("odometerCan": {"meters": 0}, "odometerGps": {"meters": 2500}, "stateData": {"ignition": true})",
            2.5, std::nullopt, std::nullopt, true},
        {"tanks", R"("fuelTanks": [{"percent": 40, "liters": 0}, {"fuel_percentage": "60"}, {"percentage": 120}],
            "stateData": {"ignition": "maybe"})", std::nullopt, 50, std::nullopt, std::nullopt},
        {"litres summed", R"("fuelTanks": [{"liters": 100}, {"level": "50.5"}])", std::nullopt, std::nullopt, 150.5, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // `extra` is pasted in as further members of the object, so it must not end with a comma.
        // The temporary string lives until read returns, which keeps the pointer from c_str valid.
        const std::optional<GpsVehicle> vehicle = read(
            (std::string(R"({"monitoredObjectId": "7", "gpsData": {"lat": 42, "lon": "23"}, )") + c.extra + "}").c_str());
        ASSERT_TRUE(vehicle);
        // 1500000 is taken as metres and gives 1500 km, while 999999 is kept as kilometres. A CAN
        // reading of 0 counts as missing, so the GPS reading of 2500 metres gives 2.5.
        EXPECT_EQ(vehicle->odometerKm, c.odometer);
        // Litres are summed over the tanks, 100 + 50.5; a single tank with 0 litres gives no
        // figure, not an empty tank.
        EXPECT_EQ(vehicle->fuel, c.litres);
        EXPECT_EQ(vehicle->ignition, c.ignition);
        // Telemetry is absent when nothing fills it, so it is checked before the percentage is
        // taken.
        const std::optional<double> percent = vehicle->telemetry ? vehicle->telemetry->fuelLevelPercent : std::nullopt;
        // Percentages are averaged over the tanks with a valid one: 40 and 60 give 50. The 120 is
        // left out; counted in, it would give about 73.
        EXPECT_EQ(percent, c.percent);
        // With neither name nor plate in the state, the vehicle is named by its id.
        EXPECT_EQ(vehicle->name, u"7"_s);
        EXPECT_EQ(vehicle->accountLabel, u"Fleet"_s);
    }
    // A vehicle needs both an id and a position: "NULL" and a blank are no ids, and a latitude
    // that is not a number is no position. A number sent as text, like the "23" above, is
    // accepted.
    for (const char* rejected : {R"({"monitoredObjectId": "NULL", "gpsData": {"lat": 1, "lon": 2}})",
             R"({"monitoredObjectId": " ", "gpsData": {"lat": 1, "lon": 2}})",
             R"({"monitoredObjectId": "8", "gpsData": {"lat": "north", "lon": 2}})", R"({"monitoredObjectId": "8"})"})
        EXPECT_FALSE(read(rejected)) << rejected;
    EXPECT_FALSE(read(R"({"monitoredObjectId": "9", "gpsData": {"lat": 1, "lon": 2}})")->telemetry);

    const std::optional<GpsVehicle> driven = read(R"({"monitoredObjectId": "9", "rn": "CA1", "gpsData": {"lat": 1, "lon": 2,
        "time": "2025-10-27T09:30:00+01:00", "speed": "55"}, "driver": {"id": "DRV-2", "source": "BG1",
        "state": {"drivingDuration": 40000, "weeklyDrivingDuration": 3725, "activity": "rest"}},
        "address_structured": [{"countryCode": ""}, {"countryCode": "RO"}]})");
    // Both levels are checked before the fields below dereference them.
    ASSERT_TRUE(driven && driven->telemetry);
    EXPECT_EQ(driven->plate, u"CA1"_s);
    // The state gives only the id, so the name comes from the directory passed to the reader.
    EXPECT_EQ(driven->driver, u"Georgiev"_s);
    EXPECT_EQ(driven->lastReportAt, ewUtc("2025-10-27T08:30:00Z"));
    EXPECT_EQ(driven->speed, 55.0);
    EXPECT_EQ(driven->tachoCwdt, u"1:02"_s);
    EXPECT_EQ(driven->driverWorkState, u"rest"_s);
    // The first address part has an empty country code and is skipped.
    EXPECT_EQ(driven->telemetry->country->code, u"RO"_s);
    const GpsDriverTachoState& tacho = driven->telemetry->drivers.first();
    // 40000 seconds of driving are more than even a ten-hour day, so the remaining time stops at 0
    // instead of going negative.
    EXPECT_EQ(tacho.remainingTimes->dayRemainingMinutes, 0);
    EXPECT_FALSE(tacho.remainingTimes->twoWeeksRemainingMinutes);
    // 40000 seconds are 11 hours, 6 minutes and 40 seconds, and the seconds are cut off.
    EXPECT_EQ(tacho.activityDurations.first(), (GpsActivityDuration{u"api_drive"_s, u"Drive"_s, u"11:06"_s}));
    EXPECT_TRUE(tacho.cardInserted);
    EXPECT_EQ(tacho.workTimeStatus, GpsTelemetryFeatureStatus::notRequested);

    const QHash<QString, QString> directory = readEurowagDriverDirectory(ewJson(R"({"data": [{"id": "null", "name": "X"},
        {"id": " 5 ", "surname": "Georgiev"}, {"name": "No id"}]})"));
    // Entries without a usable id are left out, since the id is the key: the text "null" counts as
    // none, and " 5 " is trimmed.
    EXPECT_EQ(directory, (QHash<QString, QString>{{u"5"_s, u"Georgiev"_s}}));
}

TEST(EurowagErrors, FunctionErrorsBecomeStableCodesAndSignInTexts)
{
    // Blanks around the id and capital letters are accepted.
    EXPECT_TRUE(isPersistedAccountId(u" 9B2D4C61-7E3A-4F12-8A6B-2C4D5E6F7A8B "_s));
    // The shape alone is not enough: the first two ids fail on the digit that opens the third
    // group, 0 and 6, and the third on the c that opens the fourth.
    for (const char* bad : {"9b2d4c61-7e3a-0f12-8a6b-2c4d5e6f7a8b", "9b2d4c61-7e3a-6f12-8a6b-2c4d5e6f7a8b",
             "9b2d4c61-7e3a-4f12-ca6b-2c4d5e6f7a8b", "acc-1"})
        EXPECT_FALSE(isPersistedAccountId(QString::fromLatin1(bad))) << bad;
    // The id is returned trimmed, so callers should use the result and not the text they passed
    // in.
    EXPECT_EQ(requirePersistedEurowagAccountId(u" 9b2d4c61-7e3a-4f12-8a6b-2c4d5e6f7a8b"_s), u"9b2d4c61-7e3a-4f12-8a6b-2c4d5e6f7a8b"_s);
    EXPECT_THROW(requirePersistedEurowagAccountId(u"x"_s), ArgumentError);

    const struct {
        const char* name;
        Json body;
        const char* code;
        std::optional<std::chrono::milliseconds> wait;
    } cases[] = {
        {"the later candidate wins", ewJson(R"({"message": "Customer API key bad", "detail": "Eurowag auth failed with HTTP 401"})"),
            "EUROWAG_CREDENTIALS_REJECTED", std::nullopt},
        {"a rejected key ends the search", ewJson(R"({"error": "Desired api_key does not exist", "detail": "EW_USERNAME"})"),
            "EUROWAG_CUSTOMER_API_KEY_REJECTED", std::nullopt},
        {"missing login", ewJson(R"({"code": "EW_PASSWORD", "message": "EW_PASSWORD is not set"})"), "EUROWAG_CREDENTIALS_MISSING",
            std::nullopt},
        {"missing key in data's detail", ewJson(R"({"data": {"detail": "EW_API_KEY"}})"), "EUROWAG_CUSTOMER_API_KEY_INVALID",
            std::nullopt},
        {"the server's code and wait", ewJson(R"({"code": "RATE_LIMITED", "retry_after_seconds": "30"})"), "RATE_LIMITED",
            std::chrono::seconds(30)},
        {"a code with a blank", ewJson(R"({"code": "RATE LIMITED"})"), "EUROWAG_REQUEST_FAILED", std::nullopt},
        {"a lower-case code", ewJson(R"({"code": "rate_limited"})"), "EUROWAG_REQUEST_FAILED", std::nullopt},
        {"a code of 81", Json{{"code", std::string(81, 'A')}}, "EUROWAG_REQUEST_FAILED", std::nullopt},
        {"plain text", decodeFunctionErrorDetails(Json("Bad gateway")), "EUROWAG_REQUEST_FAILED", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The status 418 belongs to none of the cases, which shows that the code comes from the
        // body and that the status is passed through.
        const EurowagRequestException error = parseEurowagFunctionError(c.body, 418);
        // Texts in the body are examined in turn and a later match replaces an earlier one, so
        // detail beats message; a customer key that does not exist ends the search at once. The
        // server's own code is kept if it has the form of a code: a blank, lower-case letters or a
        // length of 81 lead to EUROWAG_REQUEST_FAILED.
        EXPECT_EQ(error.errorCode(), QString::fromLatin1(c.code));
        EXPECT_EQ(error.status(), 418);
        // The wait is read in seconds, also when sent as text, and is absent when the body has
        // none.
        EXPECT_EQ(error.retryAfter(), c.wait);
    }
    // A plain text is wrapped under `error`, so the parser deals with one shape.
    EXPECT_EQ(decodeFunctionErrorDetails(Json("x")), ewJson(R"({"error": "x"})"));

    // The parameter is taken by value with its own type, so the exception pointer holds that exact
    // class and the text can be chosen by it.
    const auto textOf = [](auto error) { return eurowagLoginErrorText(std::make_exception_ptr(error)); };
    // A StateError's own text is shown as it is; the other errors below get fixed texts.
    EXPECT_EQ(textOf(StateError(u"Eurowag account ID must be a persisted UUID"_s)), u"Eurowag account ID must be a persisted UUID"_s);
    EXPECT_EQ(textOf(EurowagRequestException(u"EUROWAG_CUSTOMER_API_KEY_INVALID"_s, 422)),
        u"The Eurowag Customer API key is missing or invalid."_s);
    EXPECT_EQ(textOf(EurowagRequestException(u"EUROWAG_CREDENTIALS_MISSING"_s, 422)),
        u"The saved Eurowag username or password is missing."_s);
    EXPECT_EQ(textOf(EurowagRequestException(u"EUROWAG_CREDENTIALS_REJECTED"_s, 401)),
        u"Eurowag rejected the saved username or password."_s);
    EXPECT_EQ(textOf(EurowagRequestException(u"EUROWAG_REQUEST_FAILED"_s, 500)),
        u"Eurowag backend connection failed (EurowagApiError). Please retry."_s);
    EXPECT_EQ(textOf(GpsRequestTimeout()), u"Eurowag backend connection failed (TimeoutException). Please retry."_s);
    // An unknown exception is named in general terms and its message, "x", does not reach the
    // user.
    EXPECT_EQ(textOf(std::runtime_error("x")), u"Eurowag backend connection failed (Error). Please retry."_s);
}

TEST(EurowagDriverDetails, CardsMonthsAndDurationForms)
{
    const struct {
        const char* text;
        std::optional<QString> card;
    } cards[] = {{" bg 1234-5678-9012 ", u"BG123456789012"_s}, {"TACHO", std::nullopt}, {"ABCDEFGHIJKLMN", std::nullopt},
        {"1234567890A", std::nullopt}, {"12345678901A", u"12345678901A"_s},
        {"9b2d4c61-7e3a-4f12-8a6b-2c4d5e6f7a8b", std::nullopt}, {"", std::nullopt}};
    // Blanks and hyphens go and letters become capitals before the check. Eleven characters are
    // too few and twelve are enough, fourteen letters without a digit are refused, and so is a
    // UUID, which would otherwise pass for a long number.
    for (const auto& c : cards)
        EXPECT_EQ(normalizeTachoCardNumber(QString::fromLatin1(c.text)), c.card) << c.text;
    GpsDriverTachoState named = GpsDriverTachoState::empty();
    named.driverName = u"BG 0000 1111 2222"_s;
    // The card number is found in the driver's name here, for states that send the number in place
    // of a name.
    EXPECT_EQ(driverStateCardNumber(&named), u"BG000011112222"_s);
    EXPECT_FALSE(driverStateCardNumber(nullptr));
    // Amsterdam's month: the last evening of October UTC is November there.
    EXPECT_EQ(eurowagMonthKey(ewUtc("2025-10-31T23:30:00Z")), u"2025-11"_s);
    // An hour earlier it is 23:30 on 31 October in Amsterdam, so the two checks stand on either
    // side of the month's end.
    EXPECT_EQ(eurowagMonthKey(ewUtc("2025-10-31T22:30:00Z")), u"2025-10"_s);

    const struct {
        const char* text;
        std::optional<qint64> seconds;
    } forms[] = {{"1:05", 3900}, {"-0:30:15", -1815}, {"pt1h2m", 3720}, {"100:00", 360000}, {"1:5", std::nullopt},
        {"PT", 0}, {"", std::nullopt}, {"1h", std::nullopt}};
    // Two parts are hours and minutes, a third is seconds, and the minus covers the whole:
    // -0:30:15 is -(1800 + 15). Minutes need two digits, so 1:5 is refused. The PT form ignores
    // case, and a bare PT is zero, not an error.
    for (const auto& f : forms)
        EXPECT_EQ(parseDurationSeconds(QString::fromLatin1(f.text)), f.seconds) << f.text;
}

TEST(EurowagDriverDetails, VehicleDetailWorkTimesChartsDurationMapsAndScores)
{
    // The %1 takes the vehicle's state, so the two details below differ in nothing else. The first
    // driver is found by card number and the second is marked active.
    const char* detailText = R"({"data": {"vehicleState": {"state": "%1", "currentTrip": {"durationInSeconds": 3600}},
        "driverWorkTimes": [
          {"driver": {"fullName": "BG 1234 5678 9012"}, "remainingDailyDrivingTime": {"totalDurationLimitInHours": 9,
             "remainingDurationInSeconds": 3601}, "remainingDailyCapacity": {"totalDurationLimitInHours": 9,
             "remainingDurationInSeconds": 3601}},
          {"driver": {"isActive": "true"}, "remainingFourteenDaysDrivingTime": {"totalDurationLimitInHours": 90,
             "remainingDurationInSeconds": 7200}}]}})";
    const Json parked = parseJson(QString::fromLatin1(detailText).arg(u"parked"_s).toUtf8());
    const Json moving = parseJson(QString::fromLatin1(detailText).arg(u"MOVING"_s).toUtf8());
    const std::optional<Json> byCard = remainingFromVehicleDetail(parked, u"BG123456789012"_s);
    ASSERT_TRUE(byCard);
    // Seconds are rounded up to minutes: 3601 gives 61. Nine hours are 540 minutes, which leaves
    // 479 used.
    EXPECT_EQ((*byCard)["currentDayRemainingDriving"], ewJson(R"({"remainingTime": 61, "usedTime": 479, "norm": 540})"));
    const std::optional<Json> whileMoving = remainingFromVehicleDetail(moving, u"BG123456789012"_s);
    // While the vehicle moves, the current trip's 3600 seconds are taken off the driving time
    // left: 61 − 60 = 1. Case does not matter in the state's name.
    EXPECT_EQ((*whileMoving)["currentDayRemainingDriving"]["remainingTime"], 1);
    // The shift's remaining time is not reduced by the trip.
    EXPECT_EQ((*whileMoving)["currentShift"]["remainingTime"], 61);
    const std::optional<Json> active = remainingFromVehicleDetail(parked, std::nullopt);
    // Without a card number the active driver's entry is used, here the second, which has no daily
    // time. The first driver's figures must not appear in its place.
    EXPECT_FALSE(active->contains("currentDayRemainingDriving"));
    EXPECT_EQ((*active)["twoWeeksRemainingDriving"]["remainingTime"], 120);
    // The day's driving is the used time from above, 479 minutes.
    EXPECT_EQ(daySummaryFromVehicleDetail(parked, u"BG123456789012"_s),
        (QList<GpsActivityDuration>{{u"api_drive"_s, u"Drive"_s, u"7:59"_s}}));
    EXPECT_FALSE(remainingFromVehicleDetail(ewJson(R"({"driverWorkTimes": []})"), std::nullopt));

    // An absent summary and an empty one both give an empty list here, so these checks do not tell
    // them apart.
    const auto entries = [](const std::optional<QList<GpsActivityDuration>>& summary) {
        QStringList out;
        for (const GpsActivityDuration& d : summary.value_or(QList<GpsActivityDuration>()))
            out.append(d.key + u'=' + d.duration);
        return out;
    };
    const Json durations = ewJson(R"({"Driving": "2:30", "Rest": 0, "other": 5})");
    // With true, zero entries are kept and a break missing from the input is added as zero; with
    // false, entries at zero are dropped. The key `other` is no activity and is ignored in both.
    EXPECT_EQ(entries(daySummaryFromDurations(durations, true)), (QStringList{u"api_drive=2:30"_s, u"api_break=0:00"_s, u"api_rest=0:00"_s}));
    EXPECT_EQ(entries(daySummaryFromDurations(durations, false)), QStringList{u"api_drive=2:30"_s});
    // Key spelling and duration form vary freely, and a bare number, even as text, means minutes.
    EXPECT_EQ(entries(daySummaryFromDurations(ewJson(R"({"daily_driving_time": "PT1H", "OTHER-WORK": "45"})"), false)),
        (QStringList{u"api_drive=1:00"_s, u"api_work=0:45"_s}));
    // No entry for today: the last day; activities summed per type when there is no summary.
    const Json chart = ewJson(R"({"data": {"days": [{"day": "2025-10-25", "activitiesSummary": {"durations": {"drive": 10}}},
        {"day": "2025-10-26", "activities": [{"type": "Driving", "calculated": {"duration": 30}},
          {"type": "driving", "calculated": {"duration": "15"}}, {"type": "rest"}, {"type": "Work", "calculated": {"duration": 5.9}}]}]}})");
    // The two driving entries add up to 45 minutes whatever the case of their type, 5.9 loses its
    // fraction, and the rest without a duration gives no entry. The daily chart adds a zero break.
    EXPECT_EQ(entries(readEurowagDailyChart(chart, u"2025-10-27"_s)),
        (QStringList{u"api_drive=0:45"_s, u"api_work=0:05"_s, u"api_break=0:00"_s}));
    // A day that is in the chart is used itself, and its summary needs no adding up.
    EXPECT_EQ(entries(readEurowagDailyChart(chart, u"2025-10-25"_s)), (QStringList{u"api_drive=0:10"_s, u"api_break=0:00"_s}));
    // The record's date carries a time of day and still matches the day. The zero drive is dropped
    // and no break is added, unlike in the daily chart.
    EXPECT_EQ(entries(readEurowagDriverDetailsDay(ewJson(R"({"records": [{"date": "2025-10-27T00:00:00", "activities":
        {"rest": "1:00", "drive": 0}}]})"), u"2025-10-27"_s)), QStringList{u"api_rest=1:00"_s});
    const QHash<QString, Json> availability = readEurowagAvailabilityEntries(ewJson(R"([{"driver": {"id": "A"}, "availability": {"x": 1}},
        {"driver": {}}, {"driver": {"id": "A"}, "availability": {"x": 2}}, {"driver": {"id": "B"}}])"));
    // The later entry for A replaces the earlier one and the entry without an id is skipped. B
    // counts although it has no availability.
    EXPECT_EQ(availability.size(), 2);
    EXPECT_EQ(availability.value(u"A"_s), ewJson(R"({"x": 2})"));

    // The overall score is inserted as raw JSON, so one answer serves for values inside and
    // outside the range. The first driver's keys are spelled unlike the second's, to try both
    // forms.
    const auto scoreAnswer = [](const char* overall) {
        return ewJson((std::string(R"([{"month": "2025-09", "score": []}, {"month": "2025-10", "score": [
            {"driver": {"tachocard": "BG123456789012"}, "overal_score": )") + overall
            + R"(, "drive_score": 0, "ecoScore": "55.5", "wear_tear_score": 80, "Rank": 2},
            {"driver": {"tachoCard": "OTHER1234567"}, "overallScore": 10, "driveScore": 10, "ecoScore": 10, "wearTearScore": 10}]}])")
                .c_str());
    };
    const std::optional<GpsDriverScore> score = readEurowagDriverScore(scoreAnswer("100"), u"2025-10"_s, u"BG123456789012"_s);
    ASSERT_TRUE(score);
    // A score of 0 is a valid score and not a missing one, and "55.5" is read from text.
    EXPECT_EQ(*score, (GpsDriverScore{100, 0, 55.5, 80, 2}));
    // One part above 100 rejects the whole score; it is not cut down to 100.
    EXPECT_FALSE(readEurowagDriverScore(scoreAnswer("101"), u"2025-10"_s, u"BG123456789012"_s));
    // An unknown card gives no score, not that of the first driver in the list.
    EXPECT_FALSE(readEurowagDriverScore(scoreAnswer("90"), u"2025-10"_s, u"NOBODY123456789"_s));
    // The score is searched for through nested arrays and objects, and a missing rank stays
    // absent.
    EXPECT_EQ(findScoreInVehicleDetail(ewJson(R"({"a": [{"b": {"overallScore": 50, "driveScore": 60, "ecoScore": 70,
        "wearAndTearScore": 80}}]})")), (GpsDriverScore{50, 60, 70, 80, std::nullopt}));
}

TEST(EurowagDriverDetails, MergesKeepTheLongerDurationAndMarkOldResults)
{
    const auto d = [](const char* key, const char* duration) { return GpsActivityDuration{QString::fromLatin1(key), u"L"_s, QString::fromLatin1(duration)}; };
    const QList<GpsActivityDuration> merged = mergeActivityDurations({d("api_rest", "0:00"), d("api_drive", "2:10"), d("api_work", "soon"),
        d("rangegps_x", "1:00")}, {d("api_drive", "1:50"), d("api_rest", "0:20"), d("api_work", "0:05"), d("api_break", "0:01")});
    QStringList text;
    for (const GpsActivityDuration& e : merged)
        text.append(e.key + u'=' + e.duration);
    // The longer duration wins from either side: 2:10 stays over 1:50, and 0:20 replaces 0:00. The
    // unreadable "soon" loses to 0:05. The result has the fixed order drive, work, break, rest,
    // whatever the input's order, and the foreign key rangegps_x is dropped.
    EXPECT_EQ(text, (QStringList{u"api_drive=2:10"_s, u"api_work=0:05"_s, u"api_break=0:01"_s, u"api_rest=0:20"_s}));

    GpsVehicle vehicle;
    vehicle.provider = GpsProvider::eurowag;
    GpsVehicleTelemetry telemetry;
    GpsDriverTachoState base = GpsDriverTachoState::empty();
    base.driverName = u"Ivan"_s;
    base.remainingTimes = GpsDriverRemainingTimes{.dayRemainingMinutes = 100};
    base.score = GpsDriverScore{1, 2, 3, 4, std::nullopt};
    GpsDriverTachoState second = GpsDriverTachoState::empty();
    second.driverName = u"Second"_s;
    telemetry.drivers = {base, second};
    vehicle.telemetry = telemetry;
    const Instant now = ewUtc("2025-10-27T10:00:00Z");
    // The score failed and brings no value, while the work time arrived but is 61 seconds old, so
    // one call shows both ways in which a result becomes stale.
    const GpsVehicle fresh = mergeSelectedDriverDetails(vehicle,
        EurowagScoreResult{GpsTelemetryFeatureStatus::temporarilyUnavailable, now, std::nullopt},
        EurowagWorkTimeResult{GpsTelemetryFeatureStatus::available, now.addSecs(-61),
            ewJson(R"({"currentDayRemainingDriving": {"remainingTime": 50}, "currentActivity": {"type": 3, "duration": 12}})")},
        QList<GpsActivityDuration>{d("api_drive", "1:00")}, now);
    const GpsDriverTachoState& merged0 = fresh.telemetry->drivers[0];
    // The fetched 50 minutes replace the 100 that the driver had.
    EXPECT_EQ(merged0.remainingTimes->dayRemainingMinutes, 50);
    EXPECT_EQ(merged0.activity, u"work"_s);
    // Up to 60 seconds counts as fresh: 61 is stale here, and 60 is not in the second merge below.
    EXPECT_TRUE(merged0.workTimeStale);
    // The score's time is now, yet it is stale because the fetch failed and the earlier score is
    // shown in its place.
    EXPECT_TRUE(merged0.scoreStale);
    EXPECT_EQ(merged0.score, base.score);
    EXPECT_EQ(merged0.scoreStatus, GpsTelemetryFeatureStatus::temporarilyUnavailable);
    EXPECT_EQ(merged0.driverName, u"Ivan"_s);
    // One entry is the hour of driving passed in; the other comes from the current activity, 12
    // minutes of work.
    EXPECT_EQ(merged0.activityDurations.size(), 2);
    // Only the first driver, the selected one, is changed.
    EXPECT_EQ(fresh.telemetry->drivers[1], second);
    const GpsVehicle current = mergeSelectedDriverDetails(vehicle, EurowagScoreResult{GpsTelemetryFeatureStatus::available, now, std::nullopt},
        EurowagWorkTimeResult{GpsTelemetryFeatureStatus::noData, now.addSecs(-60), std::nullopt}, std::nullopt, now);
    EXPECT_FALSE(current.telemetry->drivers[0].workTimeStale);
    // A result without data keeps the earlier remaining times and does not clear them.
    EXPECT_EQ(current.telemetry->drivers[0].remainingTimes, base.remainingTimes);
    GpsVehicle withoutDriver = vehicle;
    withoutDriver.telemetry->drivers.clear();
    // With no driver to merge into, the vehicle comes back unchanged and no driver is added.
    EXPECT_EQ(mergeSelectedDriverDetails(withoutDriver, {}, {}, std::nullopt, now), withoutDriver);
}

} // namespace
} // namespace quorvane
