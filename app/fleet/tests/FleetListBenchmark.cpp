// Search, filter and urgency sort of 10,000 vehicles, beside a bare sort of the same list by plate.
//   build/app/fleet/tests/fleet_list_benchmark

#include "fleet/logic/FleetListQuery.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace quorvane {
namespace {

// Times the list query against a plain stable sort of the same vehicles. fleet() builds the data
// on its first call and keeps it for later ones. Both benchmarks fetch it ahead of their timed
// loops and only read it, so building it isn't measured.
struct Fleet {
    QList<Truck> vehicles;
    FleetListContext context;
};

const Fleet& fleet()
{
    static const Fleet built = [] {
        Fleet f;
        const QStringList makes{u"Volvo"_qs, u"DAF"_qs, u"MAN"_qs, u"Scania"_qs, u"Iveco"_qs};
        for (int i = 0; i < 10000; ++i) {
            Truck t;
            t.id = QStringLiteral("id-%1").arg(i);
            // 7919 shares no factor with 10000, so the numbers are all different and out of order:
            // i = 1 gives 7919, i = 2 gives 5838.
            t.plateNumber = QStringLiteral("CB %1 %2").arg((i * 7919) % 10000, 4, 10, QLatin1Char('0')).arg(QChar(u'A' + i % 26));
            t.make = makes[i % makes.size()];
            t.model = QStringLiteral("M%1").arg(i % 40);
            t.year = 2005 + i % 20;
            t.vehicleType = i % 5 == 0 ? u"trailer"_qs : u"truck"_qs;
            t.mileage = 1000.0 * i;
            t.createdAt = Instant::fromUtcMicros(i);
            if (i % 3 == 0)
                t.workerName = QStringLiteral("Driver %1").arg(i);
            f.vehicles.append(t);
            if (i % 11 == 0)
                f.context.availability.insert(t.id, FleetAvailability::inWorkshop);
            // Follows the same i % 5 as the vehicle type, so trailers hold value 0 and the trucks
            // that the filter keeps hold 1 to 4.
            f.context.maintenanceStatus.insert(t.id, FleetFullServiceFilter(i % 5));
        }
        f.context.deriveAttention();
        return f;
    }();
    return built;
}

void searchFilterAndUrgencySort(benchmark::State& state)
{
    const Fleet& f = fleet();
    FleetFilters filters;
    filters.vehicleType = FleetVehicleFilter::trucks;
    for (auto _ : state) {
        // Every plate starts with CB, so the search keeps all 10,000 and the filter then drops the
        // 2,000 trailers.
        const QList<Truck> found = searchFleetVehicles(f.vehicles, u"cb"_qs);
        benchmark::DoNotOptimize(filterAndSortFleetVehicles(filters, found, f.context));
    }
}
BENCHMARK(searchFilterAndUrgencySort)->Unit(benchmark::kMillisecond);

void barePlateSort(benchmark::State& state)
{
    const Fleet& f = fleet();
    for (auto _ : state) {
        // Each pass needs its own unsorted copy. QList shares its data until begin() detaches it,
        // so the copying falls within the measured time.
        QList<Truck> copy = f.vehicles;
        std::stable_sort(copy.begin(), copy.end(), [](const Truck& a, const Truck& b) { return a.plateNumber < b.plateNumber; });
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(barePlateSort)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane

BENCHMARK_MAIN();
