// The search of a shaped leg over a scripted routing client: a no-driving leg, the widening of new
// areas, a stored area that is never widened, restricted routes accepted only when the existing
// route had the same restrictions, the restriction error's text, and stale inputs.

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/planning/RouteAlternativesService.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;

// Runs searchLegRoutes against a lambda in place of the routing client, and checks both what the
// search returns and what it asked for on the way. SearchFixture appends each request to calls and
// then lets answer, set by the test, return routes or throw. runTask turns the coroutine into an
// ordinary call whose exceptions reach the test. Set answer before a search that gets as far as
// the client, because calling an empty std::function throws.
const LatLng kFrom{42.6977, 23.3219};
const LatLng kTo{42.1354, 24.7453};

ActivityFormRow searchStop(const char* id, LatLng at)
{
    ActivityFormRow row;
    row.stopId = QString::fromLatin1(id);
    row.activity = ActivityType::loading;
    row.address = QString::fromLatin1(id);
    row.location = at;
    return row;
}

// Builds a route whose line has exactly the given points, so a test decides which areas it passes
// through. The distance is measured straight from first to last point: kFrom, kMiddle, kTo gets
// the same distance as kFrom, kTo. The list must not be empty.
RouteResult searchedLine(const QList<LatLng>& points, QList<RouteViolation> violations = {})
{
    QStringList coordinates;
    // GeoJSON puts longitude before latitude, and 17 significant digits let a double survive the
    // trip through text unchanged.
    for (const LatLng& p : points)
        coordinates.append(u"[%1,%2]"_s.arg(p.longitude, 0, 'g', 17).arg(p.latitude, 0, 'g', 17));
    RouteResult route;
    route.provider = u"ptv"_s;
    route.details.distance = qint64(vincentyDistanceMeters(points.first(), points.last()));
    route.details.travelTime = route.details.distance / 20;
    route.details.segments = {RouteSegment{.geometry = u"{\"type\":\"LineString\",\"coordinates\":["_s + coordinates.join(u',') + u"]}"_s}};
    route.details.violations = std::move(violations);
    return route;
}

// The position lies about 4 km from kMiddle, beyond the 2000 m that the restriction test reaches,
// so the restriction belongs to the leg and not to the dragged point.
RouteViolation farRestriction()
{
    RouteViolation v;
    v.type = u"PROHIBITED"_s;
    v.message = u"Weight limit 7.5 t"_s;
    v.position = LatLng{42.45, 24.0};
    v.signature = u"zone-7"_s;
    return v;
}

struct Call {
    QList<RouteWaypoint> waypoints;
    bool alternatives = true;
};

// service holds a lambda that captured this, so a fixture must stay where it was built. The
// members the lambda uses are declared before service and are therefore built earlier and
// destroyed later.
struct SearchFixture {
    testing::ManualClock clock;
    QList<Call> calls;
    std::function<QList<RouteResult>(const Call&)> answer;
    RouteAlternativesService service{
        [this](TruckVehicleProfile, QList<RouteWaypoint> waypoints, std::optional<Instant>, bool alternatives,
            RouteAlternativesService::RoutesProgress) -> QCoro::Task<QList<RouteResult>> {
            // Recorded before answering, so a request whose answer throws is still counted.
            calls.append(Call{waypoints, alternatives});
            co_return answer(calls.last());
        },
        clock};
    QList<ActivityFormRow> rows{searchStop("from", kFrom), searchStop("to", kTo)};

    QList<RouteLegOptions> search(QList<RouteManipulationPoint> areas, QMap<int, RouteResult> initial = {})
    {
        // Key 0 is the leg from rows[0] to rows[1], which the error texts call Leg 1. The
        // callback's true means the inputs still hold.
        return runTask(service.searchLegRoutes(rows, [] { return true; }, {0}, {{0, areas}}, TruckVehicleProfile::standard(), initial));
    }
    // Returns the StateError's text, or an empty string when the search succeeds, so comparing
    // with an expected text also fails if nothing was thrown.
    QString failure(QList<RouteManipulationPoint> areas, QMap<int, RouteResult> initial = {})
    {
        try {
            search(std::move(areas), std::move(initial));
        } catch (const StateError& e) {
            return e.message();
        }
        return {};
    }
};

RouteManipulationPoint areaAt(LatLng at, qint64 radius)
{
    return RouteManipulationPoint{.lat = at.latitude, .lng = at.longitude, .radiusMeters = radius};
}

const LatLng kMiddle{42.42, 24.03};

TEST(RouteAlternativesService, ALegAtOnePlaceNeedsNoCall)
{
    SearchFixture f;
    f.rows[1].location = kFrom;
    const QList<RouteLegOptions> legs = f.search({});
    ASSERT_EQ(legs.size(), 1);
    ASSERT_EQ(legs[0].alternatives.size(), 1);
    EXPECT_TRUE(legs[0].alternatives[0].noDriving);
    EXPECT_TRUE(legs[0].complete);
    EXPECT_TRUE(f.calls.isEmpty());
}

TEST(RouteAlternativesService, NewAreasWidenUntilATruckRoadIsFound)
{
    // tried lists the radius of each request in order. A placed 400 is asked for as 400, 800 and
    // 1600, the first to reach 1 km; a placed 100 steps to 250 and 1000 rather than doubling. A
    // placed 10000 is tried once and not widened.
    const struct {
        qint64 placed;
        QList<qint64> tried;
        bool found;
    } cases[] = {
        {100, {100, 250, 1000}, true},
        {400, {400, 800, 1600}, true},
        {10000, {10000}, false},
    };
    for (const auto& c : cases) {
        SearchFixture f;
        // No truck road inside an area below 1 km.
        f.answer = [](const Call& call) -> QList<RouteResult> {
            // waypoints[1] is the area between the two stops, and the search must send its radius,
            // which is read without a check. Exactly 1000 is accepted; the upper bound makes the
            // 10 km case fail.
            if (*call.waypoints[1].radius < 1000 || *call.waypoints[1].radius >= 10000)
                throw EndpointAccessException(std::nullopt, std::nullopt, true);
            return {searchedLine({kFrom, kMiddle, kTo})};
        };
        QList<qint64> tried;
        QString error;
        try {
            const QList<RouteLegOptions> legs = f.search({areaAt(kMiddle, c.placed)});
            ASSERT_EQ(legs.size(), 1);
            EXPECT_EQ(legs[0].shapePoints.first().radiusMeters, c.tried.last()) << "the widened area is kept";
        } catch (const StateError& e) {
            error = e.message();
        }
        // Collected outside the try so that the radii of a failed search are compared as well.
        for (const Call& call : f.calls)
            tried.append(*call.waypoints[1].radius);
        EXPECT_EQ(tried, c.tried) << c.placed;
        EXPECT_EQ(error.isEmpty(), c.found) << error.toStdString();
        if (!c.found) {
            EXPECT_EQ(error, u"Leg 1: no returned truck route passes within every searched area (10000 m). Move the point towards another road, or remove it. Previous route kept."_s);
        }
    }
}

TEST(RouteAlternativesService, AStoredAreaIsNeverWidened)
{
    SearchFixture f;
    // 3 km due north of kMiddle; the answered line stays roughly 2.6 km from it, far outside the
    // 200 m radius.
    const RouteManipulationPoint stored = areaAt(vincentyDestination(kMiddle, 0, 3000), 200);
    // The same point in the row and in the request makes the area a stored one; the rows of the
    // widening test hold none.
    f.rows[0].routeManipulationPointsToNext = QList<RouteManipulationPoint>{stored};
    f.answer = [](const Call&) { return QList<RouteResult>{searchedLine({kFrom, kMiddle, kTo})}; };
    EXPECT_EQ(f.failure({stored}),
        u"Leg 1: no returned truck route passes within every searched area (200 m). Move the point towards another road, or remove it. Previous route kept."_s);
    EXPECT_EQ(f.calls.size(), 1);
}

TEST(RouteAlternativesService, RestrictionsTheExistingRouteAlsoHadAreAccepted)
{
    const RouteManipulationPoint area = areaAt(kMiddle, 500);
    const RouteResult restricted = searchedLine({kFrom, kMiddle, kTo}, {farRestriction()});
    {
        // The route chosen so far had the same restriction: no further call.
        SearchFixture f;
        f.answer = [&](const Call&) { return QList<RouteResult>{restricted}; };
        const QList<RouteLegOptions> legs = f.search({area}, {{0, restricted}});
        ASSERT_EQ(legs.size(), 1);
        EXPECT_EQ(legs[0].alternatives.size(), 1);
        EXPECT_EQ(f.calls.size(), 1);
    }
    {
        // Without one, the leg as it stands is recalculated without alternatives for comparison.
        SearchFixture f;
        f.answer = [&](const Call&) { return QList<RouteResult>{restricted}; };
        EXPECT_EQ(f.search({area}).size(), 1);
        ASSERT_EQ(f.calls.size(), 2);
        EXPECT_FALSE(f.calls[1].alternatives);
        EXPECT_EQ(f.calls[1].waypoints.size(), 2) << "the stored shaping: none";
    }
    {
        // The existing route is clean: the restriction is new, listed once for both routes, after
        // the area was widened twice (the error names the last radius).
        SearchFixture f;
        f.answer = [&](const Call& call) {
            if (!call.alternatives)
                return QList<RouteResult>{searchedLine({kFrom, kTo})};
            // The second route bends 100 m east of kMiddle, still within the 500 m area, so the
            // restriction and not the area rules both routes out.
            return QList<RouteResult>{restricted, searchedLine({kFrom, vincentyDestination(kMiddle, 90, 100), kTo}, {farRestriction()})};
        };
        EXPECT_EQ(f.failure({area}).toStdString(),
            QString(u"Leg 1: no restriction-free route was confirmed after searching nearby (2000 m). Routing provider reported "
            "restrictions on this leg (not necessarily at the dragged point).\nPROHIBITED: Weight limit 7.5 t\nCheck the truck profile, route "
            "settings and restriction details. The previous route has not been replaced."_s).toStdString());
    }
}

TEST(RouteAlternativesService, StaleInputsAndBadStops)
{
    SearchFixture f;
    f.answer = [](const Call&) { return QList<RouteResult>{searchedLine({kFrom, kTo})}; };
    try {
        // The callback reports changed inputs, so the search must throw before it reaches the
        // client; the isEmpty check further down covers this call too.
        runTask(f.service.searchLegRoutes(f.rows, [] { return false; }, {0}, {}, TruckVehicleProfile::standard()));
        ADD_FAILURE();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), u"Route inputs changed."_s);
    }
    f.rows[1].stopId.clear();
    EXPECT_EQ(f.failure({}), u"Every driver stop needs a stable identity and type."_s);
    EXPECT_TRUE(f.calls.isEmpty());
    // Without areas every usable route is offered, with its approach points.
    f.rows[1].stopId = u"to"_s;
    const QList<RouteLegOptions> legs = f.search({});
    ASSERT_EQ(legs.size(), 1);
    EXPECT_EQ(legs[0].alternatives.size(), 1);
    EXPECT_TRUE(legs[0].complete);
}

} // namespace
} // namespace quorvane
