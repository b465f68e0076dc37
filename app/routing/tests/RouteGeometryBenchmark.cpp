// The route comparisons of the per-leg alternatives, beside a bare loop over the same points:
//   build/app/routing/tests/routing_geometry_benchmark
// isSameRouteGeometry of two 1,500 km routes (vertices every 100 m and every 73 m), and
// analyzeRouteSections of a 1,000 km route with two alternatives that leave it for 30 km each.

#include "core/util/GeoMath.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RouteGeometry.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace quorvane {
namespace {

// Builds the vertices from the distance d alone, so two calls with different steps sample the same
// curve. The optional bow is a half sine: from 300 km to 330 km with 5000 m it is zero at both
// ends and 5000 m at 315 km; a negative value bends to the other side. Without a bow the range is
// empty and the division is not reached.
QList<LatLng> road(double metres, double step, double bowFrom = 0, double bowTo = 0, double bow = 0)
{
    // A gently winding road north-east from Sofia.
    QList<LatLng> out;
    const LatLng start{42.6977, 23.3219};
    // The step is cut at the full length, so the last vertex lies exactly there and the loop
    // leaves through the break.
    for (double d = 0;; d = std::min(d + step, metres)) {
        LatLng p = vincentyDestination(start, 30, d);
        p = vincentyDestination(p, 120, 2000 * std::sin(d / 25000));
        if (d > bowFrom && d < bowTo)
            p = vincentyDestination(p, 120, bow * std::sin((d - bowFrom) / (bowTo - bowFrom) * 3.14159265358979));
        out.append(p);
        if (d >= metres)
            break;
    }
    return out;
}

// Built on the first call and kept; the benchmarks call it ahead of their timed loops. At 100 m
// this is 15,001 points.
const QList<LatLng>& routeA()
{
    static const QList<LatLng> r = road(1500000, 100);
    return r;
}

// 73 m does not divide 1,500 km: 20,548 points at full steps and a last one after 69 m make
// 20,549.
const QList<LatLng>& routeB()
{
    static const QList<LatLng> r = road(1500000, 73);
    return r;
}

void SameRouteGeometry1500km(benchmark::State& state)
{
    const QList<LatLng>& a = routeA();
    const QList<LatLng>& b = routeB();
    // Checked once before timing, because two different routes could be told apart early and give
    // a flattering figure. After the error the loop runs no iterations.
    if (!isSameRouteGeometry(a, b))
        state.SkipWithError("the two routes should be the same road");
    for (auto _ : state)
        benchmark::DoNotOptimize(isSameRouteGeometry(a, b));
    state.counters["points"] = double(a.size() + b.size());
}
BENCHMARK(SameRouteGeometry1500km)->Unit(benchmark::kMillisecond);

// The same points visited once each with one distance, for scale.
void BareLoop1500km(benchmark::State& state)
{
    const QList<LatLng>& a = routeA();
    const QList<LatLng>& b = routeB();
    for (auto _ : state) {
        double total = 0;
        for (qsizetype i = 1; i < a.size(); ++i)
            total += vincentyDistanceMeters(a[i - 1], a[i]);
        for (qsizetype i = 1; i < b.size(); ++i)
            total += vincentyDistanceMeters(b[i - 1], b[i]);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BareLoop1500km)->Unit(benchmark::kMillisecond);

void AnalyzeSections1000km(benchmark::State& state)
{
    // The bows lie 270 km apart and on opposite sides, so they must come out as two sections
    // rather than one.
    const QList<QList<LatLng>> polylines{road(1000000, 100), road(1000000, 100, 300000, 330000, 5000),
        road(1000000, 100, 600000, 630000, -5000)};
    if (analyzeRouteSections(polylines).sections.size() != 2)
        state.SkipWithError("two sections expected");
    for (auto _ : state)
        benchmark::DoNotOptimize(analyzeRouteSections(polylines));
}
BENCHMARK(AnalyzeSections1000km)->Unit(benchmark::kMillisecond);

void BareLoop1000kmThreeRoutes(benchmark::State& state)
{
    const QList<QList<LatLng>> polylines{road(1000000, 100), road(1000000, 100, 300000, 330000, 5000),
        road(1000000, 100, 600000, 630000, -5000)};
    for (auto _ : state) {
        double total = 0;
        for (const auto& line : polylines)
            for (qsizetype i = 1; i < line.size(); ++i)
                total += vincentyDistanceMeters(line[i - 1], line[i]);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BareLoop1000kmThreeRoutes)->Unit(benchmark::kMillisecond);

// Cached segment points are copied, not decoded again.
void SegmentPointsCached(benchmark::State& state)
{
    RouteResult route;
    Json coordinates = Json::array();
    for (const LatLng& p : routeA())
        coordinates.push_back(Json::array({p.longitude, p.latitude}));
    route.details.segments = {RouteSegment{.geometry = QString::fromStdString(Json{{"type", "LineString"}, {"coordinates", coordinates}}.dump())}};
    // Decodes once outside the timing, so the loop sees only repeated requests to the same object.
    benchmark::DoNotOptimize(route.details.segmentPoints());
    for (auto _ : state)
        benchmark::DoNotOptimize(route.details.segmentPoints());
}
BENCHMARK(SegmentPointsCached)->Unit(benchmark::kMicrosecond);

void SegmentPointsDecoded(benchmark::State& state)
{
    Json coordinates = Json::array();
    for (const LatLng& p : routeA())
        coordinates.push_back(Json::array({p.longitude, p.latitude}));
    const QString text = QString::fromStdString(Json{{"type", "LineString"}, {"coordinates", coordinates}}.dump());
    for (auto _ : state) {
        // A new object per iteration has nothing cached. The JSON text is built once outside, so
        // parsing is measured and writing is not.
        RouteDetails details;
        details.segments = {RouteSegment{.geometry = text}};
        benchmark::DoNotOptimize(details.segmentPoints());
    }
}
BENCHMARK(SegmentPointsDecoded)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane

BENCHMARK_MAIN();
