// Which live vehicle is which fleet truck for 2,000 live vehicles of two accounts, 2,000 link rows
// (1,000 active, one per truck; 1,000 switched off) and 1,000 trucks: the vehicle -> truck map plus
// every fleet row's match, as the fleet rows compute them on each rebuild (one 16 ms frame is the
// budget), the match suggestions with the fuzzy plate matcher (100 ms), beside a bare loop that
// hashes the same lists. Run by hand:
//   build/app/gps/tests/gps_links_benchmark

#include "gps/links/FleetGpsLinkResolver.h"
#include "gps/links/GpsFleetSuggestions.h"
#include "gps/links/GpsLinkProviders.h"

#include <QSet>

#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

constexpr int kVehicles = 2000;
constexpr int kTrucks = 1000;
const QString kLoginA = QStringLiteral("8d3c1f2a-4b5e-4c6d-9e7f-0a1b2c3d4e5f");
const QString kLoginB = QStringLiteral("1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d");

QString plateOf(int i)
{
    return QStringLiteral("CA%1AB").arg(i, 4, 10, QLatin1Char('0'));
}

struct Lists {
    QList<GpsVehicle> vehicles;
    QList<GpsTruckProviderLink> links;
    QList<Truck> trucks;
    FleetGpsLinkResolver resolver{{{QStringLiteral("acc-a"), kLoginA}, {QStringLiteral("acc-b"), kLoginB}}};
};

const Lists& lists()
{
    static const Lists built = [] {
        Lists l;
        for (int i = 0; i < kVehicles; ++i) {
            GpsVehicle v;
            v.id = QString::number(10000 + i);
            v.accountId = i % 2 ? QStringLiteral("acc-b") : QStringLiteral("acc-a");
            v.provider = GpsProvider::rangeGps;
            // Half the vehicles carry a truck's plate, written with blanks and dashes.
            v.plate = i < kTrucks ? QStringLiteral("CA %1-AB").arg(i, 4, 10, QLatin1Char('0')) : QStringLiteral("X%1").arg(i);
            v.name = v.plate;
            v.lastReportAt = Instant::fromUtcMicros(qint64(1735689600 + i) * 1000000);
            l.vehicles.append(v);
        }
        for (int i = 0; i < kTrucks; ++i) {
            Truck t;
            t.id = QStringLiteral("truck-%1").arg(i);
            t.plateNumber = plateOf(i);
            t.vehicleType = QStringLiteral("truck");
            l.trucks.append(t);
        }
        // Every other truck linked to a vehicle of the other half; the rest plate-matched.
        for (int i = 0; i < 2 * kTrucks; ++i) {
            GpsTruckProviderLink link;
            link.id = QStringLiteral("link-%1").arg(i);
            const int vehicle = kTrucks + (i % kTrucks);
            link.truckId = QStringLiteral("truck-%1").arg((i % kTrucks / 2) * 2);
            link.accountId = vehicle % 2 ? kLoginB : kLoginA;
            link.vehicleId = QString::number(10000 + vehicle);
            link.isActive = i < kTrucks && i % 2 == 0;
            l.links.append(link);
        }
        return l;
    }();
    return built;
}

void BM_VehicleTruckMapAndFleetRows(benchmark::State& state)
{
    const Lists& l = lists();
    for (auto _ : state) {
        const QHash<QString, QString> byVehicle = l.resolver.linkedTruckIdsByVehicleKey(l.links, l.vehicles);
        const QHash<QString, FleetTruckGpsLink> rows = fleetTruckGpsLinks(l.resolver, l.vehicles, l.links, l.trucks);
        benchmark::DoNotOptimize(byVehicle.size() + rows.size());
    }
}
BENCHMARK(BM_VehicleTruckMapAndFleetRows)->Unit(benchmark::kMillisecond);

// The suggestions of the same lists: 1,000 vehicles without a link or plate match go through the
// fuzzy plate matcher over the 1,000 trucks (the budget is 100 ms).
void BM_SuggestionsWithFuzzyMatcher(benchmark::State& state)
{
    const Lists& l = lists();
    for (auto _ : state) {
        const QList<GpsFleetMatchSuggestion> suggestions =
            buildGpsFleetMatchSuggestions(l.resolver.backendAccountIds(), l.trucks, l.vehicles, l.links);
        benchmark::DoNotOptimize(suggestions.size());
    }
}
BENCHMARK(BM_SuggestionsWithFuzzyMatcher)->Unit(benchmark::kMillisecond);

void BM_BareLoopOverTheSameLists(benchmark::State& state)
{
    const Lists& l = lists();
    for (auto _ : state) {
        QSet<QString> keys;
        keys.reserve(l.vehicles.size() + l.links.size() + l.trucks.size());
        for (const GpsVehicle& vehicle : l.vehicles)
            keys.insert(vehicle.key());
        for (const GpsTruckProviderLink& link : l.links)
            keys.insert(link.truckId + link.vehicleId);
        for (const Truck& truck : l.trucks)
            keys.insert(truck.id);
        benchmark::DoNotOptimize(keys.size());
    }
}
BENCHMARK(BM_BareLoopOverTheSameLists)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
