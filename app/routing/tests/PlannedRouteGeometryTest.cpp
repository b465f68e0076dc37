// The planned side of the route comparison: stored lines first, a rebuilt route only when a fetch
// may fill gaps, the checks a rebuilt leg must pass, and the cache of rebuilt routes.

#include "routing/planning/PlannedRouteGeometryService.h"

#include "core/util/GeoMath.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;

// Writes the points as a GeoJSON LineString, so each pair goes out longitude first although LatLng
// holds latitude first. The 17 significant digits let a double survive the trip through text
// unchanged; fewer could move the line off its points.
RouteResult lineThrough(const QList<LatLng>& points, const QString& provider = u"ptv"_s)
{
    QString coordinates;
    for (const LatLng& p : points)
        coordinates += (coordinates.isEmpty() ? u""_s : u","_s) + u"[%1,%2]"_s.arg(p.longitude, 0, 'g', 17).arg(p.latitude, 0, 'g', 17);
    RouteResult route;
    route.details.segments = {RouteSegment{.geometry = u"{\"type\":\"LineString\",\"coordinates\":[%1]}"_s.arg(coordinates)}};
    route.provider = provider;
    return route;
}

// The id is the same for every trip made here, and revision shifts updatedAt by that many
// microseconds. Equal arguments therefore describe the same version of the trip, while another
// revision alone makes a new one.
Trip tripOf(QList<LatLng> stops, qint64 revision = 1)
{
    Trip trip;
    trip.id = u"trip-7"_s;
    trip.updatedAt = Instant::fromUtcMicros(1797667200000000LL + revision);
    for (const LatLng& s : stops) {
        TripActivity a;
        a.lat = s.latitude;
        a.lng = s.longitude;
        trip.activities.append(a);
    }
    return trip;
}

// Wraps a real service in hooks that answer at once and count their calls. The lambdas point back
// at this object, so a Fixture must not be copied or moved, and clock stands before service
// because the service is constructed with it.
struct Fixture {
    testing::ManualClock clock;
    int routeCalls = 0;
    int planLoads = 0;
    // Where each calculated route really starts, relative to the first waypoint (metres north).
    double startOffsetMeters = 0;
    // How far north of a shaping point the route passes.
    double shapingMissMeters = 0;
    PlannedRouteGeometryService service{PlannedRouteGeometryHooks{
                                            .calculateRoutes = [this](TruckVehicleProfile, QList<RouteWaypoint> w) -> QCoro::Task<QList<RouteResult>> {
                                                ++routeCalls;
                                                // Just the start is displaced; the line ends exactly
                                                // on the last waypoint, so a refused leg comes down
                                                // to its start or to a shaping point.
                                                QList<LatLng> line{destinationPoint(w.first().position, 0, startOffsetMeters)};
                                                // Level with the point for 10 km either side, so the miss is the nearest distance.
                                                for (qsizetype i = 1; i + 1 < w.size(); ++i) {
                                                    const LatLng passed = destinationPoint(w[i].position, 0, shapingMissMeters);
                                                    line.append(destinationPoint(passed, 270, 10000));
                                                    line.append(passed);
                                                    line.append(destinationPoint(passed, 90, 10000));
                                                }
                                                line.append(w.last().position);
                                                co_return QList<RouteResult>{lineThrough(line)};
                                            },
                                            .loadRoutePlan = [this](QString) -> QCoro::Task<std::optional<SavedRoutePlan>> {
                                                // With no saved plan to offer, a rebuild has to come
                                                // from calculateRoutes.
                                                ++planLoads;
                                                co_return std::nullopt;
                                            },
                                            .userId = [] { return std::optional<QString>(u"user-1"_s); }},
        clock};
};

// Three stops make two legs, so a full rebuild costs two calls of calculateRoutes.
const QList<LatLng> kStops{{42.69, 23.32}, {42.14, 24.75}, {42.50, 27.46}};

TEST(PlannedRouteGeometry, StoredLinesFirstAndBackfillOnlyWhenAllowed)
{
    Fixture f;
    Trip dispatched = tripOf(kStops);
    dispatched.dispatcherRouteVersionId = u"v1"_s;
    dispatched.dispatcherRoutePolyline = QList<QList<double>>{{42.69, 23.32}, {42.4, 24.0}, {42.14, 24.75}};
    // The first flag allows fetching and the second asks for a refresh. Fetching is allowed here
    // and the stored line still wins, so the zero below is not owed to the flag.
    const ReconstructedRouteGeometry used = runTask(f.service.plannedRouteGeometry(dispatched, true, false));
    EXPECT_EQ(used.geometry.source, PlannedRouteGeometrySource::dispatched);
    EXPECT_EQ(f.planLoads + f.routeCalls, 0) << "no plan read, no route calculated";

    const ReconstructedRouteGeometry cachedOnly = runTask(f.service.plannedRouteGeometry(tripOf(kStops), false, false));
    EXPECT_EQ(cachedOnly.geometry, PlannedRouteGeometry{});
    EXPECT_EQ(f.planLoads + f.routeCalls, 0);

    const ReconstructedRouteGeometry rebuilt = runTask(f.service.plannedRouteGeometry(tripOf(kStops), true, false));
    EXPECT_EQ(rebuilt.geometry.source, PlannedRouteGeometrySource::reconstructed);
    EXPECT_EQ(rebuilt.geometry.points.size(), 4) << "both legs, the joint point twice";
    EXPECT_EQ(rebuilt.provider, u"ptv"_s);
    EXPECT_EQ(f.routeCalls, 2);
    // The same version again: from the cache. A refresh calculates again.
    runTask(f.service.plannedRouteGeometry(tripOf(kStops), true, false));
    EXPECT_EQ(f.routeCalls, 2);
    runTask(f.service.plannedRouteGeometry(tripOf(kStops), true, true));
    EXPECT_EQ(f.routeCalls, 4);
    // A new revision is a new key.
    runTask(f.service.plannedRouteGeometry(tripOf(kStops, 2), true, false));
    EXPECT_EQ(f.routeCalls, 6);
    // The refresh replaced the entry of revision 1 instead of adding one, so just revisions 1 and
    // 2 are counted.
    EXPECT_EQ(f.service.cachedCount(), 2);
}

TEST(PlannedRouteGeometry, LegChecks)
{
    // The cases fence in the limits: a start 90 m off is accepted and 150 m is not, and a 1000 m
    // shaping radius tolerates 3 m beyond it but not 6 m. A radius of nullopt means no shaping
    // point, whereas 0 adds a point without a usable radius, and that leg is refused even though
    // the line runs through it.
    const struct {
        const char* what;
        double startOffset;
        std::optional<qint64> radius;
        double miss;
        bool available;
    } cases[] = {
        {"on the stops", 0, std::nullopt, 0, true},
        {"starts 90 m away", 90, std::nullopt, 0, true},
        {"starts 150 m away", 150, std::nullopt, 0, false},
        {"passes a 1000 m point at 1003 m", 0, 1000, 1003, true},
        {"passes a 1000 m point at 1006 m", 0, 1000, 1006, false},
        {"a shaping point without radius", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        // A new Fixture per case starts with an empty cache, so cachedCount speaks for this case
        // alone.
        Fixture f;
        f.startOffsetMeters = c.startOffset;
        f.shapingMissMeters = c.miss;
        Trip trip = tripOf({kStops[0], kStops[1]});
        if (c.radius)
            trip.activities[0].routeManipulationPointsToNext = QList<RouteManipulationPoint>{{.lat = 42.4, .lng = 24.0, .radiusMeters = *c.radius}};
        const ReconstructedRouteGeometry g = runTask(f.service.plannedRouteGeometry(trip, true, false));
        EXPECT_EQ(g.geometry.source == PlannedRouteGeometrySource::reconstructed, c.available) << c.what;
        EXPECT_EQ(f.service.cachedCount(), c.available ? 1 : 0) << c.what << ": an unavailable result is never kept";
    }
}

TEST(PlannedRouteGeometry, CacheHoldsAtMost32)
{
    Fixture f;
    for (int revision = 0; revision < 40; ++revision)
        runTask(f.service.plannedRouteGeometry(tripOf(kStops, revision), true, false));
    EXPECT_EQ(f.service.cachedCount(), 32);
    // Two legs for each of 40 revisions make 80 calls so far, and revisions 8 to 39 remain cached.
    // Asking for 39 adds no call; asking for 0 costs its two legs again.
    const int calls = f.routeCalls;
    runTask(f.service.plannedRouteGeometry(tripOf(kStops, 39), true, false));
    EXPECT_EQ(f.routeCalls, calls) << "the newest is kept";
    runTask(f.service.plannedRouteGeometry(tripOf(kStops, 0), true, false));
    EXPECT_EQ(f.routeCalls, calls + 2) << "the oldest went first";
}

// The straight leg through the waypoints, answered after `delay` on the clock; nothing of the
// caller is read after it.
QCoro::Task<QList<RouteResult>> legAfter(Clock& clock, std::chrono::seconds delay, QList<RouteWaypoint> waypoints)
{
    co_await clock.sleep(delay);
    co_return QList<RouteResult>{lineThrough({waypoints.first().position, waypoints.last().position})};
}

TEST(PlannedRouteGeometry, ARebuildOutlivingTheServiceAsksForNoFurtherLeg)
{
    testing::ManualClock clock;
    int routeCalls = 0;
    PlannedRouteGeometryHooks hooks;
    // A plain lambda, not a coroutine: it uses its captures before returning, and the suspended
    // work is legAfter with parameters of its own. A coroutine lambda would reach its captures
    // through the closure, which can be destroyed with the service while the leg is pending.
    hooks.calculateRoutes = [&clock, &routeCalls](TruckVehicleProfile, QList<RouteWaypoint> w) {
        ++routeCalls;
        return legAfter(clock, std::chrono::seconds(5), std::move(w));
    };
    auto service = std::make_unique<PlannedRouteGeometryService>(hooks, clock);
    std::optional<ReconstructedRouteGeometry> rebuilt;
    // The closure is a temporary that dies at the end of this statement, so the task and the
    // output come in as parameters, not captures. The rebuild runs to its first wait without being
    // awaited, as the count of one call below shows, and rebuilt has to outlive running.
    auto running = [](QCoro::Task<ReconstructedRouteGeometry> t, std::optional<ReconstructedRouteGeometry>& out) -> QCoro::Task<void> {
        out = co_await std::move(t);
    }(service->plannedRouteGeometry(tripOf(kStops), true, false), rebuilt);
    ASSERT_EQ(routeCalls, 1);

    // The account went while the first leg was being calculated.
    service.reset();
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(routeCalls, 1) << "the second leg is not asked of a service that is gone";
    // Moves the clock on by the rebuild's time limit as well, so that a wait bounded by it can end
    // before running is awaited.
    clock.advance(PlannedRouteGeometryService::kReconstructionLimit);
    runTask(std::move(running));
    ASSERT_TRUE(rebuilt);
    // The caller still gets an answer, marked unavailable, although the service that started the
    // work is gone.
    EXPECT_EQ(rebuilt->geometry.source, PlannedRouteGeometrySource::unavailable);
}

} // namespace
} // namespace quorvane
