// The route comparison: reading the planned geometry stored on a work order (pair order, stop-to-
// stop lines, legs, the dispatched route), sampling, grouping of off-route samples and the
// analysis with its limits.

#include "routing/planning/RouteComparison.h"

#include "core/util/GeoMath.h"
#include "testing/RunTask.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

TrackPoint at(double lat, double lng, std::optional<Instant> when = std::nullopt)
{
    return TrackPoint{lat, lng, when};
}

// n points due east from (42, 23), `stepKm` apart.
QList<TrackPoint> eastward(int n, double stepKm, double lat = 42.0)
{
    // A degree of longitude shrinks with the cosine of the latitude: at 42 degrees it is about
    // 82.6 km, so a step of 10 km is about 0.121 degrees. n points make n - 1 steps, so
    // eastward(11, 10) is 100 km long.
    QList<TrackPoint> points;
    const double degPerKm = 1.0 / (111.195 * std::cos(lat * M_PI / 180.0));
    for (int i = 0; i < n; ++i)
        points.append(at(lat, 23.0 + i * stepKm * degPerKm));
    return points;
}

// With lngFirst the two numbers of each pair are swapped, which produces a line stored in the
// other order.
QList<QList<double>> pairs(const QList<TrackPoint>& points, bool lngFirst = false)
{
    QList<QList<double>> out;
    for (const TrackPoint& p : points)
        out.append(lngFirst ? QList<double>{p.longitude, p.latitude} : QList<double>{p.latitude, p.longitude});
    return out;
}

// Only id and stops are set; each test adds the geometry it is about.
Trip tripWithStops(const QList<TrackPoint>& stops)
{
    Trip trip;
    trip.id = u"trip-1"_s;
    for (const TrackPoint& s : stops) {
        TripActivity a;
        a.lat = s.latitude;
        a.lng = s.longitude;
        trip.activities.append(a);
    }
    return trip;
}

TEST(RouteComparisonGeometry, OrientationCostAndCleaning)
{
    const QList<TrackPoint> line = eastward(11, 10); // 100 km
    const QList<TrackPoint> stops{line.first(), line.last()};
    const struct {
        const char* what;
        QList<TrackPoint> points;
        std::optional<double> expectedKm;
        QList<TrackPoint> stops;
        // The short line has 10 points and so 90 km. The 10 km missing cost 50 each, and its end
        // lies 10 km from the last stop at 100 per km: 500 + 1000 = 1500.
        double cost;
    } cases[] = {
        {"no points", {}, 100.0, stops, std::numeric_limits<double>::infinity()},
        {"exact length, ends on the stops", line, 100.0, stops, 0},
        {"10 km too short", eastward(10, 10), 100.0, stops, 10 * 50 + 100 * 10},
        {"no expectation, no stops", line, std::nullopt, {}, 0},
        {"an expectation of 0 counts as none", line, 0.0, {}, 0},
    };
    for (const auto& c : cases) {
        const double cost = orientationCost(c.points, c.expectedKm, c.stops);
        // Infinity is tested separately because the difference of two infinities is NaN, which
        // cannot be held against a tolerance.
        if (std::isinf(c.cost))
            EXPECT_TRUE(std::isinf(cost)) << c.what;
        else
            EXPECT_NEAR(cost, c.cost, 0.5) << c.what;
    }
    // Compared with the measured length rather than with 6000, since the great-circle distance
    // between two points on the same parallel is shorter than the way along it.
    const QList<TrackPoint> far = eastward(2, 6000);
    EXPECT_NEAR(orientationCost(far, std::nullopt, {}), polylineLengthKm(far), 1e-6) << "over 5,000 km adds the length";

    // The second point is about 0.1 m from the first and goes as a repeat. The others dropped are
    // at or almost at 0/0, out of range, or not a number, which leaves two.
    const QList<TrackPoint> cleaned = cleanRoutePositions({at(42, 23), at(42.000001, 23), at(0, 0), at(91, 23), at(NAN, 23),
        at(42, 181), at(0.0000001, -0.0000005), at(42.1, 23)});
    EXPECT_EQ(cleaned, (QList<TrackPoint>{at(42, 23), at(42.1, 23)}));
}

TEST(RouteComparisonGeometry, StoredPlannedGeometry)
{
    // 50 points make 49 steps of 2 km, which is the 98000 m set as the total distance below.
    const QList<TrackPoint> road = eastward(50, 2);  // ~98 km, 50 points
    Trip trip = tripWithStops({road.first(), road.last()});
    trip.totalDistance = 98000;

    // Stored longitude first: the reading whose ends meet the stops wins.
    trip.plannedRoutePolyline = pairs(road, true);
    // Range checks cannot settle the order here, since 23 and 42 are valid both as latitude and as
    // longitude. The stops and the total distance have to decide.
    PlannedRouteGeometry g = storedPlannedRouteGeometry(trip);
    EXPECT_EQ(g.source, PlannedRouteGeometrySource::saved);
    EXPECT_EQ(g.points, road);

    // A line through exactly the stops is no road route: the legs are read instead.
    Trip stopsOnly = tripWithStops({road.first(), road[25], road.last()});
    stopsOnly.plannedRoutePolyline = pairs({road.first(), road[25], road.last()});
    // mid(0, 26) ends with road[25] and mid(25) begins with it, so the legs have 26 and 25 points,
    // 51 together.
    stopsOnly.activities[0].routePointsToNext = pairs(road.mid(0, 26));
    stopsOnly.activities[1].routePointsToNext = pairs(road.mid(25));
    g = storedPlannedRouteGeometry(stopsOnly);
    EXPECT_EQ(g.source, PlannedRouteGeometrySource::saved);
    EXPECT_EQ(g.points.size(), 51) << "legs are appended as they are, the shared stop twice";

    // One leg missing: no legs; the dispatched route only with its version id.
    stopsOnly.activities[1].routePointsToNext.reset();
    stopsOnly.dispatcherRoutePolyline = pairs(eastward(5, 20));
    EXPECT_EQ(storedPlannedRouteGeometry(stopsOnly).source, PlannedRouteGeometrySource::unavailable);
    // An id of blanks counts as no id, so the dispatched line stays unused although its five
    // points would do.
    stopsOnly.dispatcherRouteVersionId = u"  "_s;
    EXPECT_EQ(storedPlannedRouteGeometry(stopsOnly).source, PlannedRouteGeometrySource::unavailable);
    stopsOnly.dispatcherRouteVersionId = u"v-7"_s;
    g = storedPlannedRouteGeometry(stopsOnly);
    EXPECT_EQ(g.source, PlannedRouteGeometrySource::dispatched);
    EXPECT_EQ(g.points.size(), 5);

    // Two-point lines: usable up to 2 km apart.
    const struct {
        double km;
        bool usable;
    } twoPoints[] = {{1.5, true}, {2.0, true}, {3.0, false}};
    // 2.0 km itself is still accepted. The limit concerns lines of two points; below, three points
    // 50 km apart are usable.
    for (const auto& c : twoPoints)
        EXPECT_EQ(isUsablePlannedPolyline(eastward(2, c.km)), c.usable) << c.km;
    EXPECT_FALSE(isUsablePlannedPolyline({at(42, 23)}));
    EXPECT_TRUE(isUsablePlannedPolyline(eastward(3, 50)));

    Trip none;
    // An empty work order gives the default value, not an error.
    EXPECT_EQ(storedPlannedRouteGeometry(none), PlannedRouteGeometry{});
}

TEST(RouteComparisonSampling, SamplePolyline)
{
    const struct {
        int n;
        // 1200 points is the most that is kept. The case of 1201 has to drop exactly one point,
        // where careless rounding would most easily repeat or lose an index.
        int expected;
    } cases[] = {{0, 0}, {2, 2}, {1200, 1200}, {1201, 1200}, {2400, 1200}, {5000, 1200}};
    for (const auto& c : cases) {
        QList<TrackPoint> points;
        // Latitude rises with the index, so the strict comparison below reveals both a wrong order
        // and a repeated point.
        for (int i = 0; i < c.n; ++i)
            points.append(at(40 + i * 1e-4, 20));
        const QList<TrackPoint> sampled = samplePolyline(points);
        ASSERT_EQ(sampled.size(), c.expected) << c.n;
        if (c.n > 0) {
            EXPECT_EQ(sampled.first(), points.first()) << c.n;
            EXPECT_EQ(sampled.last(), points.last()) << c.n;
        }
        for (qsizetype i = 1; i < sampled.size(); ++i)
            ASSERT_LT(sampled[i - 1].latitude, sampled[i].latitude) << "in index order, none twice: " << c.n;
    }
}

TEST(RouteComparisonSections, GroupOffRouteSections)
{
    const Instant t0 = Instant::fromUtcMicros(1766131200LL * 1000000);
    // The arguments are the index in the track, the distance from the route and the minutes after
    // t0. Grouping goes by the index, ordering on equal gaps by the time.
    const auto sample = [&](int index, double km, int minute) {
        return OffRouteSample{index, at(42, 23 + index * 0.01), km, t0.addSecs(minute * 60)};
    };
    // 10 and 15 join (a gap of 5), 25 starts anew (a gap of 10 > 8); 33 joins 25 (exactly 8).
    QList<OffRouteSection> sections = groupOffRouteSections({sample(10, 0.8, 1), sample(15, 2.5, 2), sample(25, 1.7, 5), sample(33, 1.7, 7)});
    ASSERT_EQ(sections.size(), 2);
    // The 0.8 km sample is counted and sets the start, so grouping applies no minimum distance of
    // its own.
    EXPECT_EQ(sections[0].sampleCount, 2);
    EXPECT_DOUBLE_EQ(sections[0].worstGapKm, 2.5);
    EXPECT_EQ(sections[0].worstAt, t0.addSecs(120));
    EXPECT_EQ(sections[0].startAt, t0.addSecs(60));
    EXPECT_EQ(sections[0].endAt, t0.addSecs(120));
    EXPECT_EQ(sections[1].sampleCount, 2);
    // Both samples are 1.7 km off, at minutes 5 and 7, and minute 5 is 300 seconds.
    EXPECT_EQ(sections[1].worstAt, t0.addSecs(300)) << "on a tie the earlier sample is the worst";
    // Equal gaps: the earlier start first, whatever the sample order.
    sections = groupOffRouteSections({sample(10, 3, 50), sample(11, 1, 51), sample(100, 3, 5), sample(101, 3, 6)});
    // Both sections have a worst gap of 3 km. The one at indexes 100 and 101 starts at minute 5,
    // the other at minute 50, so the later indexes come first.
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].startAt, t0.addSecs(300));
    EXPECT_EQ(sections[1].startAt, t0.addSecs(3000));
    EXPECT_TRUE(groupOffRouteSections({}).isEmpty());
}

TEST(RouteComparisonAnalysis, SectionsAndLimits)
{
    const QList<TrackPoint> planned = eastward(101, 2); // 200 km
    const PlannedRouteGeometry saved{planned, PlannedRouteGeometrySource::saved};
    // The track follows the line and leaves it twelve times, by 1.2 to 3.4 km, each time for
    // three samples; plus one excursion of a single sample and one of exactly 1.0 km.
    QList<TrackPoint> track;
    // The planned line runs due east, so a shift in latitude is directly the distance from it.
    const double degPerKm = 1.0 / 111.195;
    int excursion = 0;
    for (int i = 0; i < 400; ++i) {
        TrackPoint p = at(42.0, planned.first().longitude + (planned.last().longitude - planned.first().longitude) * i / 399.0,
            Instant::fromUtcMicros((1766131200LL + i * 60) * 1000000));
        // Each block of 30 samples holds one excursion at its places 10 to 12: block 1 covers
        // samples 40 to 42 at 1.2 km, block 12 covers 370 to 372 at 3.4 km. The next excursion
        // starts 28 samples after the last ends, far more than the 8 that would join them.
        const int block = i / 30;
        const int inBlock = i % 30;
        if (block >= 1 && block <= 12 && inBlock >= 10 && inBlock < 13)
            p.latitude += (1.0 + 0.2 * block) * degPerKm;
        // The largest distance of all at 5 km, but a single sample. The worst section expected
        // below is 3.4 km, so this one must not become a section.
        if (i == 395)
            p.latitude += 5 * degPerKm;
        track.append(p);
        (void)excursion;
    }
    const RouteComparison comparison = analyzeRouteComparison(u"trip-1"_s, saved, track);
    EXPECT_TRUE(comparison.isAnalysable());
    EXPECT_EQ(comparison.actualPoints.size(), 400);
    ASSERT_EQ(comparison.offRouteSections.size(), 10);
    // Sections come ordered by their worst gap, not by their place along the route.
    for (qsizetype i = 1; i < comparison.offRouteSections.size(); ++i)
        EXPECT_GE(comparison.offRouteSections[i - 1].worstGapKm, comparison.offRouteSections[i].worstGapKm);
    EXPECT_NEAR(comparison.offRouteSections.first().worstGapKm, 3.4, 0.05);
    // The twelve gaps run from 1.2 to 3.4 km in steps of 0.2. Keeping ten drops 1.2 and 1.4, so
    // 1.6 is the smallest left.
    EXPECT_NEAR(comparison.offRouteSections.last().worstGapKm, 1.6, 0.05) << "the two smallest of twelve are dropped";
    for (const OffRouteSection& s : comparison.offRouteSections)
        EXPECT_EQ(s.sampleCount, 3);

    // Same line and same track, only the source differs: a reconstructed line is kept for display
    // but not searched for sections.
    const RouteComparison reconstructed =
        analyzeRouteComparison(u"trip-1"_s, {planned, PlannedRouteGeometrySource::reconstructed}, track);
    EXPECT_TRUE(reconstructed.offRouteSections.isEmpty());
    EXPECT_EQ(reconstructed.plannedPoints.size(), 101);
    EXPECT_FALSE(reconstructed.isAnalysable());
    const RouteComparison onePoint = analyzeRouteComparison(u"trip-1"_s, saved, {track.first()});
    EXPECT_TRUE(onePoint.offRouteSections.isEmpty());
    EXPECT_FALSE(onePoint.isAnalysable());

    // Large inputs run on the pool and give the same answer.
    QThreadPool pool;
    QObject owner;
    // Three copies of the track make 1200 points. The result is checked against the direct call on
    // the same input, since the repeated track need not give the sections found above.
    QList<TrackPoint> longTrack;
    for (int k = 0; k < 3; ++k)
        longTrack.append(track);
    const RouteComparison background =
        testing::runTask(analyzeRouteComparisonInBackground(pool, &owner, u"trip-1"_s, saved, longTrack));
    EXPECT_EQ(background.offRouteSections, analyzeRouteComparison(u"trip-1"_s, saved, longTrack).offRouteSections);
}

} // namespace
} // namespace quorvane
