// Judging searched routes: areas passed, restrictions away from the areas and explained by the
// existing route's, and the stops a search accepts.

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"
#include "routing/clients/RouteRestrictions.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Sets type, message, position and signature but leaves endpointPosition unset. Two violations
// made with the defaults differ in position alone, so comparing them tests nothing but the
// distance.
RouteViolation restriction(LatLng at, const char* signature = "sig-1", const char* type = "PROHIBITED")
{
    RouteViolation v;
    v.type = QString::fromLatin1(type);
    v.message = u"No trucks"_s;
    v.position = at;
    v.signature = QString::fromLatin1(signature);
    return v;
}

RouteManipulationPoint area(LatLng at, qint64 radius)
{
    return RouteManipulationPoint{.lat = at.latitude, .lng = at.longitude, .radiusMeters = radius};
}

TEST(RouteRestrictions, ARoutePassesAnAreaWithinItsRadius)
{
    // A vertex where the areas are measured (a stretch along a parallel bows off it).
    const QList<QList<LatLng>> line{{{42.0, 23.0}, {42.0, 23.5}, {42.0, 24.0}}};
    // Due north of the middle vertex, so the distance to the line is about 1,000 m. The 1,000 m
    // case sits at the very edge; with 900 m even the 5 m of slack leaves some 95 m missing.
    const LatLng north1km = vincentyDestination({42.0, 23.5}, 0, 1000);
    // Comparisons with NaN are false, so a check that only asks whether the distance exceeds the
    // radius would let such an area through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        QList<RouteManipulationPoint> areas;
        bool passes;
    } cases[] = {
        {"no areas", {}, true},
        {"on the line", {area({42.0, 23.5}, 50)}, true},
        {"1 km off, 1,000 m radius (5 m slack)", {area(north1km, 1000)}, true},
        {"1 km off, 900 m radius", {area(north1km, 900)}, false},
        {"one of two missed", {area({42.0, 23.5}, 50), area(north1km, 100)}, false},
        {"a zero radius", {area({42.0, 23.5}, 0)}, false},
        {"not a position", {area({nan, 23.5}, 100)}, false},
    };
    // An empty list asks for nothing and passes; otherwise one missed area fails the whole route.
    // A zero radius fails even for a point on the line.
    for (const auto& c : cases)
        EXPECT_EQ(routePassesShapePoints(line, c.areas), c.passes) << c.name;
    // Another segment list of the route may be the one that passes.
    EXPECT_TRUE(routePassesShapePoints({{{41.0, 23.0}, {41.0, 24.0}}, line.first()}, {area({42.0, 23.5}, 50)}));
}

TEST(RouteRestrictions, RestrictionsExplainedByTheExistingRoute)
{
    // Some 135 km from the area below, far outside its radius and the added margin.
    const LatLng far{42.5, 25.0};
    const QList<RouteManipulationPoint> areas{area({42.0, 23.5}, 1000)};
    RouteViolation unlocated = restriction(far);
    // Position and type stay, so the missing signature alone makes it unlocated. The TRAFFIC case
    // has both position and signature and is refused for its type.
    unlocated.signature.reset();
    EXPECT_TRUE(isLocatedRestriction(restriction(far)));
    EXPECT_FALSE(isLocatedRestriction(unlocated));
    EXPECT_FALSE(isLocatedRestriction(restriction(far, "sig-1", "TRAFFIC")));

    EXPECT_TRUE(violationsAwayFromShapeAreas({restriction(far)}, areas));
    // The limit here is 1000 + 1000 = 2000 m, so 1,900 m still belongs to the area.
    EXPECT_FALSE(violationsAwayFromShapeAreas({restriction(vincentyDestination({42.0, 23.5}, 90, 1900))}, areas)) << "within radius + 1 km";
    // With no restrictions, or with no areas to be away from, the answer is false.
    EXPECT_FALSE(violationsAwayFromShapeAreas({}, areas));
    EXPECT_FALSE(violationsAwayFromShapeAreas({restriction(far)}, {}));

    // The two distances lie on either side of the limit for one place: 40 m still matches, 80 m
    // does not.
    const RouteViolation moved40m = restriction(vincentyDestination(far, 90, 40));
    const RouteViolation moved80m = restriction(vincentyDestination(far, 90, 80));
    EXPECT_TRUE(sameViolation(restriction(far), moved40m, areas));
    EXPECT_FALSE(sameViolation(restriction(far), moved80m, areas));
    // A distance that matched above is not enough once the signatures differ.
    EXPECT_FALSE(sameViolation(restriction(far, "sig-2"), moved40m, areas));
    // Far apart, yet one restriction: the zone's other end is where both meet it.
    RouteViolation known = restriction(far), found = moved80m;
    known.endpointPosition = vincentyDestination(far, 0, 3000);
    // The first positions are 80 m apart and fail on their own; the endpoints are 30 m apart, and
    // one close pair is enough.
    found.endpointPosition = vincentyDestination(*known.endpointPosition, 90, 30);
    EXPECT_TRUE(sameViolation(known, found, areas));

    // Each known restriction explains one found restriction.
    EXPECT_TRUE(violationsExplainedByKnown({moved40m}, {restriction(far)}, areas));
    EXPECT_FALSE(violationsExplainedByKnown({moved40m, moved40m}, {restriction(far)}, areas));
    EXPECT_TRUE(violationsExplainedByKnown({moved40m, moved40m}, {restriction(far), restriction(far)}, areas));
    EXPECT_FALSE(violationsExplainedByKnown({moved80m}, {restriction(far)}, areas));

    // Distances due south on both sides of the limit: 9 km counts as near the destination, 11 km
    // does not.
    EXPECT_TRUE(violationNearDestination(restriction(far), vincentyDestination(far, 180, 9000)));
    EXPECT_FALSE(violationNearDestination(restriction(far), vincentyDestination(far, 180, 11000)));
    EXPECT_EQ(violationLine(restriction(far)), u"PROHIBITED: No trucks"_s);
    EXPECT_EQ(formatAreaRadius(area(far, 2500)), u"2500 m"_s);
}

TEST(RouteRestrictions, StopsOfASearch)
{
    ActivityFormRow good;
    good.stopId = u"s1"_s;
    good.activity = ActivityType::loading;
    good.address = u"Sofia"_s;
    good.location = LatLng{42.7, 23.3};
    // Applies one change to a fresh list of two good stops and returns the error text, or an empty
    // text if they are accepted. Both stops share the id s1, so the accepted case also shows that
    // repeated ids are not refused.
    const auto failing = [&](auto change) -> QString {
        QList<ActivityFormRow> stops{good, good};
        change(stops);
        try {
            validateDriverStops(stops);
            return {};
        } catch (const StateError& e) {
            return e.message();
        }
    };
    // In the last case stop 0 lacks a type and stop 1 an address. The type message is expected, so
    // each stop is checked in full before the next one; checking all addresses first would report
    // the other message.
    const struct {
        const char* name;
        QString error;
        QString expected;
    } cases[] = {
        {"two good stops", failing([](auto&) {}), QString()},
        {"one stop", failing([](auto& s) { s.removeLast(); }), u"At least two route stops are required."_s},
        {"a blank address", failing([](auto& s) { s[1].address = u"  "_s; }), u"Every driver stop needs a resolved address."_s},
        {"no position", failing([](auto& s) { s[1].location.reset(); }), u"Every driver stop needs a resolved address."_s},
        {"no id", failing([](auto& s) { s[1].stopId.clear(); }), u"Every driver stop needs a stable identity and type."_s},
        {"no type", failing([](auto& s) { s[0].activity.reset(); }), u"Every driver stop needs a stable identity and type."_s},
        {"the first failing stop decides", failing([](auto& s) { s[0].activity.reset(); s[1].address.clear(); }),
            u"Every driver stop needs a stable identity and type."_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error, c.expected) << c.name;
}

} // namespace
} // namespace quorvane
