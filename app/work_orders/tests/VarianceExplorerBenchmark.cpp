// The distance variance explorer's list over one truck's 5,000 work orders, as it is computed on
// every keystroke of its search ("s", "so", ... "sofia", then cleared), in each of its three sorts,
// beside std::copy_if and std::stable_sort over the same rows with the same tests and keys:
//   build/app/work_orders/tests/work_orders_variance_explorer_benchmark

#include "work_orders/hub/DistanceInsights.h"
#include "work_orders/lists/DistanceVariance.h"
#include "domain/tests/catalogue/TripStops.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Builds one fixed set of rows and times two ways to search and sort it: the explorer's own
// visibleVarianceOrders, and a bare copy_if followed by stable_sort. Both loops run the same
// sequence of searches in an iteration and report the same per-keystroke counter, so their figures
// can be compared directly. The rows are generated from the loop index alone, without random
// numbers, so every run works on the same data. Changing the rows, the searches or the bare
// version's fields and keys changes what the comparison means.
constexpr int kOrders = 5000;

TripActivity stopAt(TripActivityType type, const QString& address, const Instant& when)
{
    return testing::tripStop(type, address, when);
}

// A year of one truck's work orders: six customers, a dozen cities, most orders driven.
QList<TripDistanceVariance> explorerRows()
{
    const QStringList customers{u"Sofia Trans"_s, u"Balkan Cargo"_s, u"Danube Freight"_s, u"Rila Logistics"_s,
        u"Pirin Trade"_s, u"Black Sea Shipping"_s};
    const QStringList cities{u"Sofia"_s, u"Plovdiv"_s, u"Varna"_s, u"Burgas"_s, u"Ruse"_s, u"Stara Zagora"_s, u"Pleven"_s,
        u"Vienna"_s, u"Munich"_s, u"Milan"_s, u"Bucharest"_s, u"Thessaloniki"_s};
    const Instant start = *Instant::parseIso(u"2026-01-01T06:00:00Z"_s);
    QList<TripDistanceVariance> rows;
    rows.reserve(kOrders);
    for (int i = 0; i < kOrders; ++i) {
        Trip trip;
        trip.id = u"wo-%1"_s.arg(i);
        // 7919 and 5000 share no factor, so every number from 0 to 4999 turns up once, in
        // scattered order: 0, 2919, 838 and so on. Padding to five digits makes text order equal
        // number order, which the sort by work order relies on.
        trip.tripNumber = u"2026-%1"_s.arg((i * 7919) % kOrders, 5, 10, QChar(u'0'));
        trip.status = i % 10 == 9 ? u"in_progress"_s : u"completed"_s;
        trip.customerName = customers[i % customers.size()];
        trip.truckPlateNumber = u"CB 1111 AA"_s;
        trip.totalDistance = 200000.0 + (i % 37) * 11000.0;
        // 6300 seconds is an hour and three quarters; 5000 such steps span about 364.6 days. The
        // rows are therefore built oldest first, and the newest-first sort has to turn them round.
        const Instant at = start.addSecs(qint64(i) * 6300);
        // The unloading city never equals the loading one, since 5i + 3 and i always differ modulo
        // 12. Order 0 runs from Sofia to Burgas, order 1 from Plovdiv to Munich.
        trip.activities = {stopAt(TripActivityType::loading, u"Street 1, "_s + cities[i % cities.size()] + u", BG"_s, at),
            stopAt(TripActivityType::unloading, u"Street 2, "_s + cities[(i * 5 + 3) % cities.size()] + u", BG"_s, at.addSecs(36000))};
        std::optional<TripActualDistanceResult> result;
        // Every eighth order keeps an empty result, so 625 of the 5000 rows have no actual
        // distance to compare.
        if (i % 8 != 7) {
            TripActualDistanceResult driven;
            driven.status = TripActualDistanceStatus::available;
            // The sine spreads the difference over up to 40 km in either direction, so sorting by
            // size has to ignore the sign.
            driven.actual_distance_meters = *trip.totalDistance + std::sin(double(i)) * 40000.0;
            result = driven;
        }
        rows.append(buildTripDistanceVariance(trip, result));
    }
    return rows;
}

const QList<TripDistanceVariance>& rows()
{
    // Built on the first call and shared by all the benchmarks. Each of them calls this before its
    // timed loop, which keeps the generation out of the measurements.
    static const QList<TripDistanceVariance> built = explorerRows();
    return built;
}

// The empty string at the end stands for the cleared search: it keeps all the rows and so sorts
// the full list.
const QStringList kKeystrokes{u"s"_s, u"so"_s, u"sof"_s, u"sofi"_s, u"sofia"_s, QString()};

void ExplorerPerKeystroke(benchmark::State& state, VarianceOrderSort sort)
{
    const QList<TripDistanceVariance>& all = rows();
    for (auto _ : state) {
        for (const QString& search : kKeystrokes)
            benchmark::DoNotOptimize(visibleVarianceOrders(all, search, sort));
    }
    // The counter turns an iteration's time into time per search: an iteration of 12 ms over six
    // searches shows as 2 ms. The ordinary time column still covers all six.
    state.counters["seconds_per_keystroke"] = benchmark::Counter(double(kKeystrokes.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// The same rows through std::copy_if (the same fields, any letter case) and std::stable_sort by the
// same key: what the list costs without anything around the two algorithms.
void BarePerKeystroke(benchmark::State& state, VarianceOrderSort sort)
{
    const QList<TripDistanceVariance>& all = rows();
    // A row without a variance gets -1, below any absolute value, so the descending sort puts it
    // after even a row whose variance is zero.
    const auto magnitude = [](const TripDistanceVariance& row) {
        const std::optional<double> variance = row.varianceKm();
        return variance ? std::abs(*variance) : -1.0;
    };
    for (auto _ : state) {
        for (const QString& search : kKeystrokes) {
            const QString query = search.trimmed();
            QList<TripDistanceVariance> visible;
            std::copy_if(all.begin(), all.end(), std::back_inserter(visible), [&](const TripDistanceVariance& row) {
                return query.isEmpty() || row.trip.tripNumber.contains(query, Qt::CaseInsensitive)
                    || row.trip.customerName.value_or(QString()).contains(query, Qt::CaseInsensitive)
                    || row.routeLabel.contains(query, Qt::CaseInsensitive);
            });
            // A stable sort leaves rows with equal keys in the order in which they were built.
            switch (sort) {
            case VarianceOrderSort::largestVariance:
                std::stable_sort(visible.begin(), visible.end(), [&](const auto& a, const auto& b) { return magnitude(a) > magnitude(b); });
                break;
            case VarianceOrderSort::newest:
                // The operands are swapped to sort descending: the later first stop comes first.
                std::stable_sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) { return b.firstStopAt < a.firstStopAt; });
                break;
            case VarianceOrderSort::workOrder:
                std::stable_sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) { return a.trip.tripNumber < b.trip.tripNumber; });
                break;
            }
            benchmark::DoNotOptimize(visible);
        }
    }
    state.counters["seconds_per_keystroke"] = benchmark::Counter(double(kKeystrokes.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// The two versions of a sort are registered one after the other, so they stand on neighbouring
// lines of the report.
BENCHMARK_CAPTURE(ExplorerPerKeystroke, largestVariance, VarianceOrderSort::largestVariance)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BarePerKeystroke, largestVariance, VarianceOrderSort::largestVariance)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExplorerPerKeystroke, newest, VarianceOrderSort::newest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BarePerKeystroke, newest, VarianceOrderSort::newest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExplorerPerKeystroke, workOrder, VarianceOrderSort::workOrder)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BarePerKeystroke, workOrder, VarianceOrderSort::workOrder)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane

BENCHMARK_MAIN();
