// What 200 trucks cost over three years (90,000 work orders of 3 stops, 7,200 maintenance records,
// 1,200 fixed costs, 60,000 expense lines) projected on its worker thread, beside a plain loop
// that sums the same rows per truck and group; and the period usage of the same fleet.
//   build/app/fleet/tests/fleet_cost_projection_benchmark

#include "fleet/api/FleetCostProjection.h"
#include "fleet/api/FleetPeriodUsage.h"
#include "fleet/logic/FleetOperations.h"

#include <benchmark/benchmark.h>

#include <QHash>

#include <qcoro/qcorotask.h>

namespace quorvane {
namespace {

constexpr int kTrucks = 200;
constexpr int kOrders = 90000;
constexpr int kMaintenance = 7200;
// Six times the number of trucks, one cost of each type per truck; the filling loop relies on this
// ratio.
constexpr int kCosts = 1200;
constexpr int kExpenses = 60000;
constexpr int kDays = 3 * 365;

// The projection reads only the input; the period usage also takes the completed trips, their
// distances and the downtime.
struct Fixture {
    FleetCostProjectionInput input;
    QList<CompletedTripDistanceInput> completed;
    QHash<QString, std::optional<double>> distances;
    QList<FleetDowntime> downtime;
};

// Built once, at the first call, and then shared unchanged by all the benchmarks. Each of them
// calls it before its timing loop, so the building is not measured.
const Fixture& fixture()
{
    static const Fixture built = [] {
        Fixture f;
        FleetCostProjectionInput& in = f.input;
        in.reportingCurrency = QStringLiteral("BGN");
        const QDate first(2023, 1, 1);
        // The last day is counted in, hence the minus one: 1095 days from 1 January 2023 end on 30
        // December 2025.
        in.period = fleetCostPeriodOfDays(first, first.addDays(kDays - 1));
        // Day numbers wrap round at the end of the period, so every date falls inside it: number
        // 1100 lands on day 5.
        const auto dayAt = [&](int i, int hour) {
            return Instant::fromDateTime(QDateTime(first.addDays(i % kDays), QTime(hour, 0), Qt::UTC));
        };
        for (int t = 0; t < kTrucks; ++t) {
            Truck truck;
            truck.id = QStringLiteral("truck-%1").arg(t);
            truck.plateNumber = QStringLiteral("CB %1 AB").arg(t, 4, 10, QLatin1Char('0'));
            truck.vehicleType = QStringLiteral("truck");
            in.trucks.append(truck);
        }
        for (int i = 0; i < kOrders; ++i) {
            Trip trip;
            trip.id = QStringLiteral("order-%1").arg(i, 6, 10, QLatin1Char('0'));
            trip.tripNumber = QStringLiteral("WO-%1").arg(i);
            // Every fifth order is matched by its plate alone.
            const QString& truckId = in.trucks[i % kTrucks].id;
            // The number of trucks is a multiple of five, so the orders without an id are always
            // those of trucks 0, 5, 10 and so on; these trucks are found by plate for all their
            // orders.
            if (i % 5)
                trip.truckId = truckId;
            trip.truckPlateNumber = in.trucks[i % kTrucks].plateNumber;
            trip.status = i % 50 ? QStringLiteral("completed") : QStringLiteral("cancelled");
            trip.createdAt = dayAt(i, 6);
            trip.fuelCost = 150.0 + i % 40;
            for (int s = 0; s < 3; ++s) {
                TripActivity stop;
                stop.dateTime = dayAt(i, 8 + 3 * s);
                // The three stops carry 0, 12.5 and 25, together 37.5 per order; every seventh
                // order has no toll at all.
                stop.tollCostToNext = i % 7 ? std::optional<double>(12.5 * s) : std::nullopt;
                trip.activities.append(stop);
            }
            in.workOrders.append(trip);
            f.completed.append({trip.id, trip.truckId, trip.truckPlateNumber});
            // Every ninth distance is present in the table but unknown; the others lie between 350
            // and 449.
            f.distances.insert(trip.id, i % 9 ? std::optional<double>(350.0 + i % 100) : std::nullopt);
        }
        for (int i = 0; i < kMaintenance; ++i) {
            MaintenanceRecord record;
            record.id = QStringLiteral("maintenance-%1").arg(i);
            record.truckId = in.trucks[i % kTrucks].id;
            record.maintenanceType = i % 2 ? MaintenanceType::oilChange : MaintenanceType::custom;
            record.customTypeName = QStringLiteral(" Gearbox ");
            // Records step on a week at a time and wrap round, which spreads them over the whole
            // period.
            record.serviceDate = dayAt(i * 7, 9);
            record.cost = 300;
            // Two thirds of the records are in a currency other than the reporting one.
            record.currency = i % 3 ? QStringLiteral("EUR") : QStringLiteral("BGN");
            record.partsReplaced = {PartReplaced{.name = QStringLiteral("Filter"), .cost = 20.0, .quantity = 2}};
            in.maintenanceRecords.append(record);
        }
        const TruckCostType types[] = {TruckCostType::depreciation, TruckCostType::insurance, TruckCostType::tax,
            TruckCostType::lease, TruckCostType::registration, TruckCostType::other};
        for (int i = 0; i < kCosts; ++i) {
            TruckCost cost;
            cost.id = QStringLiteral("cost-%1").arg(i);
            cost.truckId = in.trucks[i % kTrucks].id;
            // The quotient runs from 0 to 5, so the first 200 costs are depreciation, the next 200
            // insurance, and so on. More than six costs per truck would read past the end of the
            // array.
            cost.costType = types[i / kTrucks];
            cost.annualCost = 1000.0 + i;
            // The starts lie within the first 400 days, so many costs begin only after the period
            // has started.
            cost.effectiveFrom = dayAt(i % 400, 0);
            in.truckCosts.append(cost);
        }
        const QString categories[] = {QStringLiteral("Fuel"), QStringLiteral("Service"), QStringLiteral("Tolls"), QStringLiteral("Other")};
        for (int i = 0; i < kExpenses; ++i) {
            RecordedExpenseLine line;
            // Every tenth line, 6,000 in all, names no truck.
            if (i % 10)
                line.truckId = in.trucks[i % kTrucks].id;
            line.date = dayAt(i, 12);
            line.category = categories[i % 4];
            line.amount = 80.0 + i % 30;
            // Three lines in a row share an invoice: 0, 1 and 2 belong to invoice:0. Their trucks
            // differ, so one source spreads over several vehicles.
            line.sourceKey = QStringLiteral("invoice:%1").arg(i / 3);
            line.label = QStringLiteral("F-%1").arg(i / 3);
            in.recordedExpenses.append(line);
        }
        for (int t = 0; t < kTrucks; ++t)
            for (int k = 0; k < 12; ++k) {
                FleetDowntime row;
                row.id = QStringLiteral("down-%1-%2").arg(t).arg(k);
                row.truckId = in.trucks[t].id;
                row.startedAt = dayAt(t + 90 * k, 7);
                // The twelfth downtime of each truck has no end, so the usage also has to deal
                // with periods still open.
                if (k != 11)
                    row.endedAt = dayAt(t + 90 * k + 2, 15);
                f.downtime.append(row);
            }
        return f;
    }();
    return built;
}

// Each round hands the input to the worker and blocks until the result is back, so the time
// includes the handover and not just the calculation.
void BM_ProjectionOnWorker(benchmark::State& state)
{
    const Fixture& f = fixture();
    qsizetype entries = 0;
    for (auto _ : state) {
        FleetCostAnalysis analysis = QCoro::waitFor(projectFleetCostsOnWorker(f.input));
        // Kept outside the loop so that the size of the result can be reported beside the time.
        entries = analysis.entries.size();
        benchmark::DoNotOptimize(analysis);
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_ProjectionOnWorker)->Unit(benchmark::kMillisecond);

// The floor: each row read once and summed per truck and group, no entries kept, no matching.
void BM_PlainSumsPerTruckAndGroup(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        // Group 0 takes expense lines and maintenance, 1 the annual costs and 2 the trips. The
        // tables are new in each round, so their growth is part of the time.
        QHash<QString, double> sums[3];
        for (const RecordedExpenseLine& line : f.input.recordedExpenses)
            if (line.truckId)
                sums[0][*line.truckId] += line.amount;
        for (const MaintenanceRecord& record : f.input.maintenanceRecords)
            sums[0][record.truckId] += record.cost.value_or(0);
        // The annual amount is added as it stands, without fitting it to the period, just as
        // currencies are summed unconverted.
        for (const TruckCost& cost : f.input.truckCosts)
            sums[1][cost.truckId] += cost.annualCost;
        for (const Trip& trip : f.input.workOrders) {
            double total = trip.fuelCost.value_or(0);
            for (const TripActivity& stop : trip.activities)
                total += stop.tollCostToNext.value_or(0);
            // An order without an id is summed under its plate, which is not looked up to find the
            // truck.
            sums[2][trip.truckId.value_or(trip.truckPlateNumber)] += total;
        }
        benchmark::DoNotOptimize(sums);
    }
}
BENCHMARK(BM_PlainSumsPerTruckAndGroup)->Unit(benchmark::kMillisecond);

void BM_PeriodUsage(benchmark::State& state)
{
    const Fixture& f = fixture();
    // The end of the period takes the place of the clock, so open downtimes are measured against
    // the same moment in every run.
    const Instant now = fixture().input.period.end;
    for (auto _ : state) {
        // Matching trips to trucks is repeated in each round, so its cost is measured together
        // with that of the usage.
        const QHash<QString, QString> attributed = attributeCompletedTrips(f.completed, f.input.trucks);
        FleetPeriodUsage usage = buildFleetPeriodUsage(f.completed, attributed, f.distances, f.downtime, f.input.trucks,
            f.input.period, now);
        benchmark::DoNotOptimize(usage);
    }
}
BENCHMARK(BM_PeriodUsage)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane
