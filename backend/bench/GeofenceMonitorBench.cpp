// The geofence monitor's geometry in one pass: 2,000 truck positions against 500 active polygons
// of 50 vertices each (none limited to trucks), the inside set of every truck as the job works it
// out (bounding box first, then the ring), beside a bare loop of the same ring tests on every
// pair without the bounding boxes. The monitor's pass must stay under 100 ms.
#include "geofences/GeofenceGeometry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace quorvane::backend::geofences;

namespace {

// 500 regular 50-gons of about 1 km around points spread over Bulgaria, and 2,000 positions
// spread over the same area, some of them inside.
struct World {
    std::vector<MonitoredGeofence> geofences;
    std::vector<GeoPoint> positions;
    std::vector<QString> trucks;

    World()
    {
        std::mt19937 random(86);
        std::uniform_real_distribution<double> lat(41.3, 44.1);
        std::uniform_real_distribution<double> lng(22.4, 28.6);
        for (int g = 0; g < 500; ++g) {
            const GeoPoint centre{lat(random), lng(random)};
            nlohmann::json ring = nlohmann::json::array();
            for (int v = 0; v < 50; ++v) {
                const double angle = 2 * std::numbers::pi * v / 50;
                const double radius = (v % 2 ? 0.009 : 0.006);
                ring.push_back({{"lat", centre.lat + radius * std::sin(angle)}, {"lng", centre.lng + radius * std::cos(angle)}});
            }
            geofences.push_back(*monitoredGeofence(QString::number(g), {}, QStringLiteral("polygon"), ring, std::nullopt));
        }
        for (int p = 0; p < 2000; ++p) {
            // Every fourth truck stands at a geofence's centre.
            const GeoPoint point = p % 4 == 0 ? GeoPoint{geofences[p % 500].ring[0].lat, geofences[p % 500].ring[0].lng - 0.006}
                                              : GeoPoint{lat(random), lng(random)};
            positions.push_back(point);
            trucks.push_back(QString::number(p));
        }
    }
};

const World& world()
{
    static const World instance;
    return instance;
}

void monitorPass(benchmark::State& state)
{
    const World& w = world();
    qsizetype inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (std::size_t p = 0; p < w.positions.size(); ++p)
            inside += insideGeofences(w.geofences, w.trucks[p], w.positions[p]).size();
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = double(inside);
}
BENCHMARK(monitorPass)->Unit(benchmark::kMillisecond);

// The ring test alone on every pair, without the bounding boxes or the sets.
void bareRingLoop(benchmark::State& state)
{
    const World& w = world();
    for (auto _ : state) {
        std::size_t inside = 0;
        for (const GeoPoint& point : w.positions) {
            for (const MonitoredGeofence& geofence : w.geofences) {
                bool in = false;
                const auto& ring = geofence.ring;
                for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
                    if ((ring[i].lat > point.lat) != (ring[j].lat > point.lat)
                        && point.lng < (ring[j].lng - ring[i].lng) * (point.lat - ring[i].lat) / (ring[j].lat - ring[i].lat) + ring[i].lng)
                        in = !in;
                }
                inside += in;
            }
        }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(bareRingLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
