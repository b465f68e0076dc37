/*
 * Checks how route results are read from and written to JSON, how their geometry is decoded, and
 * when a route counts as a usable line. The geometry tests build routes from GeoJSON text, so
 * their points pass through segmentPoints, which keeps a memo, before a polyline or detour is
 * judged. verifiedPolyline compares the line with the waypoints and needs a distance and a time
 * above zero; continuousPolyline looks at the route alone, with a tighter limit on gaps. The last
 * test covers sections whose two ends are the same position and which need no driving.
 */
#include "routing/api/RouteResult.h"

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace Qt::Literals::StringLiterals;

namespace {

// GeoJSON puts longitude first, LatLng latitude first. Forgetting the swap would turn 42, 23 into
// 23, 42, which is still a valid position, so no range check would notice.
QString lineText(const QList<LatLng>& points)
{
    Json coordinates = Json::array();
    for (const LatLng& p : points)
        coordinates.push_back(Json::array({p.longitude, p.latitude}));
    return QString::fromStdString(Json{{"type", "LineString"}, {"coordinates", coordinates}}.dump());
}

// An empty point list becomes an empty geometry text, not a LineString without coordinates. The
// default distance and time are above zero because verifiedPolyline refuses a route without them.
RouteResult routeOf(const QList<QList<LatLng>>& segments, qint64 distance = 1000, qint64 time = 60)
{
    RouteResult r;
    r.details.distance = distance;
    r.details.travelTime = time;
    for (const auto& s : segments)
        r.details.segments.append(RouteSegment{.geometry = s.isEmpty() ? QString() : lineText(s)});
    return r;
}

// A point `metres` north of `p` on the route sphere.
LatLng north(LatLng p, double metres)
{
    return destinationPoint(p, 0, metres);
}

} // namespace

TEST(RouteResultJson, WaypointApproachForms)
{
    const WaypointApproach approach{.waypointIndex = 1, .kind = TruckRouteAccessKind::suggestedApproach,
        .requested = {42.5, 23.25}, .approach = {42.51, 23.26}};
    // Comparing the dumped text also fixes the order of the keys and of the coordinates: latitude
    // comes first here, unlike in the segment geometry.
    const Json json = records::toJson(approach);
    EXPECT_EQ(json.dump(), R"({"waypoint_index":1,"kind":"suggestedApproach","requested":[42.5,23.25],"approach":[42.51,23.26]})");
    EXPECT_EQ(records::fromJson<WaypointApproach>(json), approach);

    // The index must be a whole 0 or 1: 2, 0.0, null and a missing index all fail. In the null
    // case the kind is unknown too, yet the index is reported, so it is checked first. A latitude
    // of 91 has the right form and gets the message about coordinates instead.
    const struct {
        const char* json;
        QString failure;
    } bad[] = {
        {R"({"waypoint_index": 2, "kind": "cityEstimate", "requested": [1, 2], "approach": [1, 2]})", u"Invalid access endpoint."_s},
        {R"({"waypoint_index": 0.0, "kind": "cityEstimate", "requested": [1, 2], "approach": [1, 2]})", u"Invalid access endpoint."_s},
        {R"({"kind": "cityEstimate", "requested": [1, 2], "approach": [1, 2]})", u"Invalid access endpoint."_s},
        {R"({"waypoint_index": 0, "kind": "cityEstimate", "requested": [1], "approach": [1, 2]})", u"Invalid access point."_s},
        {R"({"waypoint_index": 0, "kind": "cityEstimate", "requested": [1, "2"], "approach": [1, 2]})", u"Invalid access point."_s},
        {R"({"waypoint_index": 0, "kind": "cityEstimate", "requested": [1, 2]})", u"Invalid access point."_s},
        {R"({"waypoint_index": 0, "kind": "cityEstimate", "requested": [91, 2], "approach": [1, 2]})", u"Invalid access coordinates."_s},
        {R"({"waypoint_index": null, "kind": "nearby"})", u"Invalid access endpoint."_s},
        {R"({"waypoint_index": 1, "kind": "cityEstimate", "requested": null, "approach": [1, 2]})", u"Invalid access point."_s},
    };
    for (const auto& c : bad) {
        try {
            records::fromJson<WaypointApproach>(Json::parse(c.json));
            ADD_FAILURE() << c.json;
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), c.failure) << c.json;
        }
    }
    // An unknown kind raises ArgumentError, not FormatError, so a caller has to expect both. The
    // kind is checked before the points: the last two cases also have a one-number point, which
    // goes unreported. A missing kind reads as null.
    for (const auto& [json, failure] : std::initializer_list<std::pair<const char*, QString>>{
             {R"({"waypoint_index": 0, "kind": "nearby", "requested": [1, 2], "approach": [1, 2]})", u"Unknown TruckRouteAccessKind: \"nearby\""_s},
             {R"({"waypoint_index": 0, "kind": 3, "requested": [1]})", u"Unknown TruckRouteAccessKind: 3"_s},
             {R"({"waypoint_index": 1, "requested": [1]})", u"Unknown TruckRouteAccessKind: null"_s}}) {
        try {
            records::fromJson<WaypointApproach>(Json::parse(json));
            ADD_FAILURE() << json;
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.message(), failure) << json;
        }
    }
}

TEST(RouteResultJson, ViolationForms)
{
    // Reading is lenient: a missing or null type becomes UNKNOWN, and a missing message takes the
    // default for its type, while an empty message that is present stays empty. An index given as
    // "2" or 1.0 is dropped, not converted. A text or a list in place of an object reads like an
    // empty object.
    const struct {
        const char* json;
        RouteViolation violation;
    } cases[] = {
        {R"({"type": "PROHIBITED", "message": "No trucks", "waypointIndex": 1})",
            {.type = u"PROHIBITED"_s, .message = u"No trucks"_s, .waypointIndex = 1}},
        {R"({})", {.type = u"UNKNOWN"_s, .message = u"Route constraint violation"_s}},
        {R"({"type": "LOW_EMISSION_ZONE"})", {.type = u"LOW_EMISSION_ZONE"_s, .message = u"Low emission zone restriction applies"_s}},
        {R"({"type": "WAYPOINT_VIOLATED", "waypointIndex": "2"})",
            {.type = u"WAYPOINT_VIOLATED"_s, .message = u"Waypoint is not accessible by this vehicle"_s}},
        {R"({"type": null, "message": "", "waypointIndex": 1.0, "signature": "s"})", {.type = u"UNKNOWN"_s, .message = u""_s}},
        {R"("PROHIBITED")", {.type = u"UNKNOWN"_s, .message = u"Route constraint violation"_s}},
        {R"([])", {.type = u"UNKNOWN"_s, .message = u"Route constraint violation"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(records::fromJson<RouteViolation>(Json::parse(c.json)), c.violation) << c.json;
    RouteViolation kept = cases[0].violation;
    // Signature and position are set here but do not appear in the written text, so they are lost
    // when a violation is saved and read back.
    kept.signature = u"x"_s;
    kept.position = LatLng{1, 2};
    EXPECT_EQ(records::toJson(kept).dump(), R"({"type":"PROHIBITED","message":"No trucks","waypointIndex":1})");
    // An unset index is written as null; the key is not left out.
    EXPECT_EQ(records::toJson(cases[1].violation).dump(), R"({"type":"UNKNOWN","message":"Route constraint violation","waypointIndex":null})");
    // The lenient reading ends here: a type that is a number is not replaced by UNKNOWN, and the
    // JSON library's own exception reaches the caller.
    EXPECT_THROW(records::fromJson<RouteViolation>(Json::parse(R"({"type": 5})")), Json::exception);
    EXPECT_EQ(routeViolationMessage(std::nullopt), u"Route constraint violation"_s);
    EXPECT_EQ(routeViolationMessage(u"SCHEDULE_VIOLATED"_s), u"Schedule constraints could not be met"_s);
}

TEST(RouteResultGeometry, SegmentPointsAreDecodedOnceAndHandedOutAsCopies)
{
    // The second segment has no geometry. It decodes to an empty list but keeps its place, so the
    // indexes of points and segments still agree.
    RouteResult r = routeOf({{{42.0, 23.0}, {42.1, 23.1}}, {}});
    const auto first = r.details.segmentPoints();
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0], (QList<LatLng>{{42.0, 23.0}, {42.1, 23.1}}));
    EXPECT_TRUE(first[1].isEmpty());
    // Equal points would not show whether the text was decoded again; the same memo object does.
    const auto* memo = r.details.segmentPointsMemo.get();
    auto copy = r.details.segmentPoints();
    EXPECT_EQ(r.details.segmentPointsMemo.get(), memo); // reused
    copy[0][0] = LatLng{0, 0};
    EXPECT_EQ(r.details.segmentPoints()[0][0], (LatLng{42.0, 23.0})); // the memo is not changed through a copy
    // New texts are decoded anew, even on a copy that shares the memo.
    RouteDetails changed = r.details;
    // The copy starts out with the memo of r, so finding a memo is not enough: the texts must be
    // compared too, or the old points would come back. The check after it shows that r keeps its
    // own points.
    changed.segments[0].geometry = lineText({{1, 1}, {2, 2}});
    EXPECT_EQ(changed.segmentPoints()[0], (QList<LatLng>{{1, 1}, {2, 2}}));
    EXPECT_EQ(r.details.segmentPoints()[0][0], (LatLng{42.0, 23.0}));
    // The memo is no part of the value.
    const RouteDetails fresh{r.details.distance, r.details.travelTime, r.details.segments};
    EXPECT_EQ(fresh, r.details);

    RouteDetails broken;
    // Valid JSON without coordinates and text that is not JSON at all both end in FormatError, so
    // the parser's own exception does not get out.
    broken.segments = {RouteSegment{.geometry = u"{\"type\": \"LineString\"}"_s}};
    EXPECT_THROW(broken.segmentPoints(), FormatError);
    broken.segments = {RouteSegment{.geometry = u"not json"_s}};
    EXPECT_THROW(broken.segmentPoints(), FormatError);
}

TEST(RouteResultGeometry, VerifiedPolyline)
{
    // The points lie on one meridian, about 22 km apart. That spacing inside a segment is
    // accepted; the gap limit applies where one segment ends and the next begins.
    const LatLng a{42.0, 23.0}, b{42.2, 23.0}, c{42.4, 23.0};
    const QList<LatLng> waypoints{a, c};
    // Segments are put together as they are, so the shared point b appears twice.
    EXPECT_EQ(routeOf({{a, b}, {b, c}}).verifiedPolyline(waypoints), (QList<LatLng>{a, b, b, c}));
    // Exactly 1,000 m from the first waypoint passes; just beyond fails.
    EXPECT_TRUE(routeOf({{north(a, -1000), b, c}}).verifiedPolyline(waypoints));
    // A negative distance moves the start south, away from the line, so the distance to the
    // waypoint is the full 1,000.5 m. The last waypoint is held to the same limit.
    EXPECT_FALSE(routeOf({{north(a, -1000.5), b, c}}).verifiedPolyline(waypoints));
    EXPECT_FALSE(routeOf({{a, b, north(c, 1001)}}).verifiedPolyline(waypoints));
    // Gaps: 50 m joins, 50.5 m does not; empty segments are skipped.
    EXPECT_TRUE(routeOf({{a, b}, {}, {north(b, 50), c}}).verifiedPolyline(waypoints));
    EXPECT_FALSE(routeOf({{a, b}, {north(b, 50.5), c}}).verifiedPolyline(waypoints));
    // A route without distance or time, with one point or an invalid point.
    EXPECT_FALSE(routeOf({{a, c}}, 0).verifiedPolyline(waypoints));
    // The distance is given as 10 here, so the missing time alone decides.
    EXPECT_FALSE(routeOf({{a, c}}, 10, 0).verifiedPolyline(waypoints));
    // Both waypoints are a, so the ends match and only the number of points can fail.
    EXPECT_FALSE(routeOf({{a}}).verifiedPolyline({a, a}));
    EXPECT_FALSE(routeOf({{a, {95, 23}, c}}).verifiedPolyline(waypoints));
}

TEST(RouteResultGeometry, ContinuousPolyline)
{
    const LatLng a{48.0, 11.0}, b{48.1, 11.0}, c{48.2, 11.0};
    EXPECT_EQ(routeOf({{a, b}, {b, c}}).continuousPolyline(), (QList<LatLng>{a, b, b, c}));
    // The limit for gaps lies between 24.9 m and 26 m here, about half of what verifiedPolyline
    // allows.
    EXPECT_TRUE(routeOf({{a, b}, {north(b, 24.9), c}}).continuousPolyline());
    EXPECT_FALSE(routeOf({{a, b}, {north(b, 26), c}}).continuousPolyline());
    EXPECT_FALSE(routeOf({{a, b}, {c}}).continuousPolyline());
    EXPECT_FALSE(routeOf({}).continuousPolyline());
    // A negative distance is refused, though zero passes.
    EXPECT_FALSE(routeOf({{a, b}}, -1).continuousPolyline());
    EXPECT_TRUE(routeOf({{a, b}}, 0, 0).continuousPolyline()); // zero is allowed here
}

TEST(RouteResultGeometry, DetourViaPointPullsOntoTheReference)
{
    // The route runs straight north; the reference bows 20 km east in its first half.
    const LatLng start{45.0, 10.0};
    const LatLng end = destinationPoint(start, 0, 100000);
    const RouteResult route = routeOf({{start, destinationPoint(start, 0, 50000), end}});
    const LatLng bow = destinationPoint(destinationPoint(start, 0, 25000), 90, 20000);
    const QList<LatLng> reference{start, bow, end};
    // The bow leaves the route by 20 km, well over the 6 km that a detour needs. The result is a
    // plain area of 5 km radius without section or label.
    const auto via = route.detourViaPoint(reference);
    ASSERT_TRUE(via);
    EXPECT_EQ(via->radiusMeters, 5000);
    EXPECT_FALSE(via->sectionId);
    EXPECT_FALSE(via->label);
    // The candidate lies on the reference, well east of the route.
    const LatLng candidate{via->lat, via->lng};
    // Measured to the nearest point anywhere on the route's line, not to its nearest vertex; with
    // vertices 50 km apart the two can differ widely.
    EXPECT_GT(haversineMeters(candidate, *nearestPointOnPolylines(route.details.segmentPoints(), candidate)), 6000);

    // A reference that stays within 6 km of the route gives none.
    const LatLng near = destinationPoint(destinationPoint(start, 0, 50000), 90, 3000);
    EXPECT_FALSE(route.detourViaPoint({start, near, end}));
    // A single point makes no line to follow, so the result is empty and nothing is thrown.
    EXPECT_FALSE(route.detourViaPoint({start}));
}

TEST(RouteResult, NoDrivingSection)
{
    const LatLng p{42.1, 23.25};
    // Each flag adds an approach for one end: the first alone gives one entry, for waypoint 0, and
    // both give two.
    const RouteResult section = makeNoDrivingSection(p, p, true, false);
    EXPECT_EQ(section.routeId, u"no-driving:42.1,23.25"_s);
    EXPECT_TRUE(section.isNoDrivingSection());
    EXPECT_EQ(section.details.distance, 0);
    EXPECT_TRUE(section.details.segments.isEmpty());
    // The toll is a known zero and the country list an empty map, not unset values. The provider
    // stays unset.
    EXPECT_EQ(section.tollTotal, 0.0);
    EXPECT_EQ(section.details.tollsByCountry, (QMap<QString, double>{}));
    EXPECT_FALSE(section.provider);
    ASSERT_EQ(section.approaches.size(), 1);
    EXPECT_EQ(section.approaches[0], (WaypointApproach{.waypointIndex = 0, .kind = TruckRouteAccessKind::cityEstimate, .requested = p, .approach = p}));
    EXPECT_EQ(makeNoDrivingSection(p, p, true, true).approaches.size(), 2);
    // The ends must be exactly equal: a difference of 0.000001 degrees, about 8 cm, already
    // throws. Equal ends are not enough either, as the latitude of 95 in the next check shows.
    EXPECT_THROW(makeNoDrivingSection(p, LatLng{42.1, 23.250001}, false, false), ArgumentError);
    EXPECT_THROW(makeNoDrivingSection(LatLng{95, 1}, LatLng{95, 1}, false, false), ArgumentError);
    EXPECT_FALSE(isSameValidCoordinate(std::nullopt, p));
    EXPECT_FALSE(isValidGeometry({}));
}
