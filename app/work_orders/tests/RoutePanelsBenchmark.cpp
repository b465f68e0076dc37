// The editor's route panels rebuilt from a 100-stop draft whose legs carry 500 points each: the
// planned-route breakdown, the map's markers and its leg lines, beside a bare loop over the rows.
// Run by hand: build/app/work_orders/tests/work_orders_route_panels_benchmark

#include "HundredStops.h"
#include "work_orders/api/PlannedRouteBreakdown.h"
#include "work_orders/api/RouteMapInputs.h"

#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// Times the three functions that feed the route panels, one by one and together, against a plain
// sum over the same rows. Each benchmark builds its own draft before the timed loop, so the cost
// of making 100 rows with 500 points each stays out of the figures. The loops read the draft
// without changing it, and each iteration starts from the same input.
RouteDraftState hundredStopDraft()
{
    RouteDraftState draft;
    draft.rows = quorvane::testing::hundredStops();
    for (ActivityFormRow& row : draft.rows) {
        QList<QList<double>> points;
        points.reserve(500);
        // Each leg's points start at the stop's own latitude and climb to 499 * 0.00002 = 0.00998
        // degrees above it. The location is read unchecked, so each row from hundredStops() must
        // have one.
        for (int p = 0; p < 500; ++p)
            points.append(QList<double>{row.location->latitude + p * 0.00002, 23.0 + p * 0.00001});
        row.routePointsToNext = points;
        row.timeToNext = 60;
        row.tollCostToNext = 1.25;
        // The shares add up to the leg's toll, 1.0 + 0.25 = 1.25. The mixed case of the codes
        // gives the breakdown its case folding to do as well.
        row.tollsByCountry = QMap<QString, double>{{u"bg"_qs, 1.0}, {u"RO"_qs, 0.25}};
    }
    return draft;
}

void bareLoopOverRows(benchmark::State& state)
{
    const RouteDraftState draft = hundredStopDraft();
    for (auto _ : state) {
        double metres = 0;
        for (const ActivityFormRow& row : draft.rows)
            metres += row.distanceToNext.value_or(0);
        // Marks the sum as used; without this the compiler could remove the loop being timed.
        benchmark::DoNotOptimize(metres);
    }
}

void breakdown(benchmark::State& state)
{
    const RouteDraftState draft = hundredStopDraft();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildPlannedRouteBreakdown(draft));
}

void markers(benchmark::State& state)
{
    const RouteDraftState draft = hundredStopDraft();
    for (auto _ : state)
        benchmark::DoNotOptimize(routeMapStopMarkers(draft));
}

void legLines(benchmark::State& state)
{
    const RouteDraftState draft = hundredStopDraft();
    for (auto _ : state)
        benchmark::DoNotOptimize(routeMapLegPolylines(draft));
}

// What one draft change costs the panels together.
void allThree(benchmark::State& state)
{
    const RouteDraftState draft = hundredStopDraft();
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildPlannedRouteBreakdown(draft));
        benchmark::DoNotOptimize(routeMapStopMarkers(draft));
        benchmark::DoNotOptimize(routeMapLegPolylines(draft));
    }
}

} // namespace

BENCHMARK(bareLoopOverRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(breakdown)->Unit(benchmark::kMicrosecond);
BENCHMARK(markers)->Unit(benchmark::kMicrosecond);
BENCHMARK(legLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(allThree)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
