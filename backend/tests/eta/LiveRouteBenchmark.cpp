// One live refresh of 200 followed trucks on 10,000-point legs (projection, deviation test,
// route keys), beside the bare projection of their positions on the same legs.

#include "eta/LiveRoute.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace quorvane::backend::eta;

constexpr int kTrucks = 200;
constexpr int kLegPoints = 10000;

// A leg of about 200 km east from a truck's own start, slightly winding.
Polyline leg(int truck)
{
    Polyline points;
    points.reserve(kLegPoints);
    const GeoPoint start{42.0 + truck * 0.01, 22.0};
    for (int i = 0; i < kLegPoints; ++i)
        points.push_back({start.lat + 0.002 * std::sin(i * 0.01), start.lng + i * 0.00025});
    return points;
}

struct Fleet {
    std::vector<LiveRouteSample> samples;
    std::vector<LiveRouteMonitor> monitors = std::vector<LiveRouteMonitor>(kTrucks);
    qint64 now = 1'000'000'000;
    LiveRerouteService reroutes{[this] { return now; }};
    RerouteSource source = [](const RerouteProfile &, GeoPoint, GeoPoint) { return Polyline{}; };

    Fleet()
    {
        for (int truck = 0; truck < kTrucks; ++truck) {
            LiveRouteSample sample;
            sample.tripId = QStringLiteral("trip-%1").arg(truck);
            sample.targetIndex = 1;
            sample.plannedLeg = leg(truck);
            sample.target = sample.plannedLeg.back();
            samples.push_back(std::move(sample));
        }
    }
    // Every truck a little further along its leg.
    void move(int step)
    {
        now += 60'000;
        for (LiveRouteSample &sample : samples) {
            sample.position = sample.plannedLeg[size_t((step * 37) % (kLegPoints - 1))];
            sample.positionAtMs = now - 1000;
            sample.nowMs = now;
        }
    }
};

void BM_LiveRefreshOf200Trucks(benchmark::State &state)
{
    Fleet fleet;
    int step = 0;
    for (auto _ : state) {
        fleet.move(++step);
        for (int truck = 0; truck < kTrucks; ++truck)
            benchmark::DoNotOptimize(fleet.monitors[size_t(truck)].update(fleet.samples[size_t(truck)], fleet.reroutes, fleet.source));
    }
}
BENCHMARK(BM_LiveRefreshOf200Trucks)->Unit(benchmark::kMillisecond);

void BM_BareProjectionOf200Trucks(benchmark::State &state)
{
    Fleet fleet;
    int step = 0;
    for (auto _ : state) {
        fleet.move(++step);
        for (const LiveRouteSample &sample : fleet.samples)
            benchmark::DoNotOptimize(projectOnPolyline(sample.position, sample.plannedLeg));
    }
}
BENCHMARK(BM_BareProjectionOf200Trucks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
