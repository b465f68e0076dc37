// The service-due rows of 1,000 trucks with 3,000 schedules and 60,000 records, beside a bare loop
// that only groups the same rows by vehicle and reads each once.
//   build/app/fleet/tests/fleet_maintenance_rows_benchmark

#include "domain/fleet/ServiceDue.h"

#include <benchmark/benchmark.h>

#include <QHash>

namespace quorvane {
namespace {

// Times two passes over one synthetic fleet, both reported in milliseconds: the row builder under
// test and a plain hash-grouping loop that serves as its floor. Both take the fleet from the same
// function-local static, which the first caller builds before its timed loop starts, so
// construction stays out of the figures.
constexpr int kTrucks = 1000;
constexpr int kSchedulesPerTruck = 3;
constexpr int kRecordsPerTruck = 60;

struct Fleet {
    QList<Truck> trucks;
    MaintenanceBundle bundle;
    // A fixed day is handed to the row builder instead of the current one, so the input is the
    // same on every run.
    QDate today{2026, 12, 30};
};

const Fleet& fleet()
{
    static const Fleet built = [] {
        Fleet f;
        const MaintenanceType kinds[kSchedulesPerTruck] = {MaintenanceType::fullService, MaintenanceType::oilChange,
            MaintenanceType::brakeInspection};
        for (int i = 0; i < kTrucks; ++i) {
            Truck t;
            t.id = QStringLiteral("truck-%1").arg(i);
            t.plateNumber = QStringLiteral("CB %1 AB").arg(i, 4, 10, QLatin1Char('0'));
            t.vehicleType = QStringLiteral("truck");
            t.lastOdometer = 100000.0 + 137.0 * i;
            f.trucks.append(t);
            for (int k = 0; k < kSchedulesPerTruck; ++k) {
                MaintenanceSchedule s;
                s.id = QStringLiteral("schedule-%1-%2").arg(i).arg(k);
                s.truckId = t.id;
                s.maintenanceType = kinds[k];
                s.intervalKm = 15000.0 + 5000.0 * k;
                // The three schedules come to 15,000 km or 90 days, 20,000 km or 180 days, and
                // 25,000 km or 270 days.
                s.intervalDays = 90 * (k + 1);
                s.remindersEnabled = true;
                s.isActive = true;
                f.bundle.schedules.append(s);
            }
            for (int r = 0; r < kRecordsPerTruck; ++r) {
                MaintenanceRecord m;
                m.id = QStringLiteral("record-%1-%2").arg(i).arg(r);
                m.truckId = t.id;
                // The kinds repeat in turn, so 60 records leave 20 for each of the truck's three
                // schedules.
                m.maintenanceType = kinds[r % kSchedulesPerTruck];
                // Records lie 30 days apart. The last one, r = 59, falls 1,770 days after the
                // start, at most 29 more with the shift by truck, so it is in late 2024, over two
                // years before the fixed day.
                m.serviceDate = Instant::fromDateTime(QDateTime(QDate(2020, 1, 1).addDays(r * 30 + i % 30), QTime(8, 0), Qt::UTC));
                m.odometerAtService = 1000.0 * r + i;
                m.currency = QStringLiteral("EUR");
                f.bundle.records.append(m);
            }
        }
        return f;
    }();
    return built;
}

void buildRows(benchmark::State& state)
{
    const Fleet& f = fleet();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildFleetMaintenanceRows(f.trucks, f.bundle, nullptr, f.today));
    state.counters["records"] = double(f.bundle.records.size());
}
BENCHMARK(buildRows)->Unit(benchmark::kMillisecond);

// The least any evaluation must do: group schedules and records by vehicle and touch each once.
void bareLoop(benchmark::State& state)
{
    const Fleet& f = fleet();
    for (auto _ : state) {
        QHash<QString, double> latestOdometer;
        QHash<QString, int> schedules;
        for (const MaintenanceSchedule& s : f.bundle.schedules)
            ++schedules[s.truckId];
        for (const MaintenanceRecord& r : f.bundle.records) {
            // A truck's first record inserts 0.0 here, so the maximum starts from zero.
            double& latest = latestOdometer[r.truckId];
            latest = std::max(latest, r.odometerAtService);
        }
        double sum = 0;
        for (const Truck& t : f.trucks)
            sum += latestOdometer.value(t.id) + schedules.value(t.id);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(bareLoop)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane

BENCHMARK_MAIN();
