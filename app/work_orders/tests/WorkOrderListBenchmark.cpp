// The in-memory list operations over 100,000 work orders (the search filter, every sort option,
// the totals) beside plain std::copy_if/std::stable_sort over the same records, and 10,000 work
// orders written to a spreadsheet beside bare libxlsxwriter writing the same cells.
//
//   build/app/work_orders/tests/work_orders_list_benchmark
//   build/app/work_orders/tests/work_orders_list_benchmark --benchmark_filter=Xlsx   (peak memory
//   is the process's, so run the spreadsheet cases alone to read it)

#include "core/util/NumberText.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/BenchTiming.h"
#include "work_orders/bulk/WorkOrderExport.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/views/WorkOrderLocalFilter.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace quorvane {
namespace {

// Generates repeatable trips and times the list operations and the spreadsheet export on them,
// each beside a hand-written equivalent. The list cases share one sample of 100,000 that is built
// once and only read. Cases that consume or reorder a list take a detached copy from ownedCopy
// inside the loop, with the clock stopped; the order, pointer and totals cases read the shared
// sample directly. The two spreadsheet cases build their own 10,000 trips before the loop and
// report peak memory after it.
QList<Trip> sampleTrips(int count)
{
    // The fixed seed gives the same records on each run with the same standard library, so timings
    // can be compared. Adding or reordering random draws in the loop changes the data that
    // follows.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> day(0, 365);
    std::uniform_real_distribution<double> money(100, 5000);
    // Status and customer name are both picked by i % 5, so they go in fixed pairs: trip 7 is
    // completed and belongs to Nordic Freight.
    const char* statuses[] = {"active", "in_progress", "completed", "cancelled", "draft"};
    const char* customers[] = {"Acme Logistics", "Петров ЕООД", "Nordic Freight", "=HYPERLINK(\"x\")", "Balkan Trans"};
    const Instant base = Instant::fromUtcMicros(1735689600LL * 1000000);
    QList<Trip> trips;
    trips.reserve(count);
    for (int i = 0; i < count; ++i) {
        Trip t;
        t.id = QString::number(i);
        t.tripNumber = u"WO-%1"_qs.arg(i, 6, 10, QLatin1Char('0'));
        t.status = QString::fromLatin1(statuses[i % 5]);
        // There are 50 ids over 5 names. As 50 is a multiple of 5, an id keeps one name: trips 7
        // and 57 both have id 7 and name index 2.
        t.customerId = QString::number(i % 50);
        t.customerName = QString::fromUtf8(customers[i % 5]);
        t.truckPlateNumber = u"CB%1AB"_qs.arg(1000 + i % 900);
        t.driverName = u"Driver %1"_qs.arg(i % 120);
        // At most 366 different days are spread over the sample, so many trips share a createdAt
        // and the sorts meet plenty of ties.
        t.createdAt = base.addSecs(static_cast<std::int64_t>(day(random)) * 86400);
        t.updatedAt = t.createdAt.addSecs(3600);
        // Kept in metres, from 10,000 to 500,000; the totals loop and the export divide by 1000 to
        // get kilometres.
        t.totalDistance = money(random) * 100;
        t.totalDuration = static_cast<qint64>(money(random)) * 60;
        PricingConfiguration pricing;
        pricing.ratePrice = money(random);
        pricing.calculatedTotal = pricing.ratePrice;
        pricing.currency = i % 7 == 0 ? u"BGN"_qs : u"EUR"_qs;
        t.pricingConfiguration = pricing;
        // Each trip gets a Hamburg unloading address, so a search for "hamburg" keeps the whole
        // sample and the filter cases pay for handing on all of it, not just for scanning.
        t.activities = {testing::tripStop(TripActivityType::loading, u"Street %1, Sofia, BG"_qs.arg(i % 300), t.createdAt.addSecs(86400)),
            testing::tripStop(TripActivityType::unloading, u"Dock %1, Hamburg, DE"_qs.arg(i % 200), t.createdAt.addSecs(2 * 86400))};
        trips.append(std::move(t));
    }
    return trips;
}

const QList<Trip>& hundredThousand()
{
    // Built by the first caller and kept until the process ends, so references and pointers into
    // it stay valid across cases.
    static const QList<Trip> trips = sampleTrips(100000);
    return trips;
}

// A list of its own, as the export holds what it fetched: made outside the timing (as is the
// sample itself, built on first use).
QList<Trip> ownedCopy(benchmark::State& state)
{
    state.PauseTiming();
    QList<Trip> copy = hundredThousand();
    // QList shares its data on copying, so the assignment alone copies no trips. Detaching makes
    // the real copy now; otherwise the first write access would make it while the clock runs.
    copy.detach();
    state.ResumeTiming();
    return copy;
}

void BM_SearchFilter(benchmark::State& state)
{
    hundredThousand();
    WorkOrderSearchFilters filters;
    filters.searchQuery = u"hamburg"_qs;
    filters.sortOption = TripSortOption::newestFirst;
    for (auto _ : state) {
        QList<Trip> owned = ownedCopy(state);
        // The result is a temporary, so freeing it is part of the measured time.
        benchmark::DoNotOptimize(applyWorkOrderSearchFilters(filters, std::move(owned)));
    }
}
BENCHMARK(BM_SearchFilter)->Unit(benchmark::kMillisecond);

void BM_SearchFilterOrder(benchmark::State& state)
{
    // Without this call the first timed iteration could include building the sample, since the
    // loop has no pause around it.
    hundredThousand();
    WorkOrderSearchFilters filters;
    filters.searchQuery = u"hamburg"_qs;
    filters.sortOption = TripSortOption::newestFirst;
    for (auto _ : state)
        benchmark::DoNotOptimize(workOrderSearchOrder(filters, hundredThousand()));
}
BENCHMARK(BM_SearchFilterOrder)->Unit(benchmark::kMillisecond);

void BM_BareCopyIfOnTheSameField(benchmark::State& state)
{
    hundredThousand();
    const QString needle = u"hamburg"_qs;
    for (auto _ : state) {
        QList<Trip> owned = ownedCopy(state);
        QList<Trip> kept;
        // The predicate only looks at a trip through a const reference; a trip is moved only once
        // it has matched. The target has no reserved space, so its growth is timed as well.
        std::copy_if(std::make_move_iterator(owned.begin()), std::make_move_iterator(owned.end()),
                     std::back_inserter(kept), [&](const Trip& t) {
            return std::any_of(t.activities.begin(), t.activities.end(),
                               [&](const TripActivity& s) { return s.address.contains(needle, Qt::CaseInsensitive); });
        });
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_BareCopyIfOnTheSameField)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state)
{
    hundredThousand();
    WorkOrderSearchFilters filters;
    // The benchmark argument is the numeric value of the sort option, and the label puts its name
    // in the report.
    filters.sortOption = static_cast<TripSortOption>(state.range(0));
    state.SetLabel(enumName(filters.sortOption).toStdString());
    for (auto _ : state) {
        QList<Trip> owned = ownedCopy(state);
        benchmark::DoNotOptimize(applyWorkOrderSearchFilters(filters, std::move(owned)));
    }
}
// Both ends are included, which makes 17 runs. An option numbered above 16 is not measured until
// this range and the one for BM_SortOrder are extended.
BENCHMARK(BM_Sort)->DenseRange(0, 16)->Unit(benchmark::kMillisecond);

void BM_SortOrder(benchmark::State& state)
{
    hundredThousand();
    WorkOrderSearchFilters filters;
    filters.sortOption = static_cast<TripSortOption>(state.range(0));
    state.SetLabel(enumName(filters.sortOption).toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(workOrderSearchOrder(filters, hundredThousand()));
}
BENCHMARK(BM_SortOrder)->DenseRange(0, 16)->Unit(benchmark::kMillisecond);

// std::stable_sort over pointers to the same records: the bare sort without moving records.
void BM_BareStableSortPointersByCreatedAt(benchmark::State& state)
{
    hundredThousand();
    for (auto _ : state) {
        // Filling the vector is inside the timing, as the pointers have to be gathered anew for
        // each sort.
        std::vector<const Trip*> pointers;
        pointers.reserve(static_cast<std::size_t>(hundredThousand().size()));
        for (const Trip& t : hundredThousand())
            pointers.push_back(&t);
        // Comparing b with a puts the newest first. Equal times give false both ways, so a stable
        // sort leaves those trips in sample order.
        std::stable_sort(pointers.begin(), pointers.end(),
                         [](const Trip* a, const Trip* b) { return b->createdAt < a->createdAt; });
        benchmark::DoNotOptimize(pointers);
    }
}
BENCHMARK(BM_BareStableSortPointersByCreatedAt)->Unit(benchmark::kMillisecond);

void BM_BareStableSortByCreatedAt(benchmark::State& state)
{
    hundredThousand();
    for (auto _ : state) {
        QList<Trip> copy = ownedCopy(state);
        std::stable_sort(copy.begin(), copy.end(), [](const Trip& a, const Trip& b) { return b.createdAt < a.createdAt; });
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_BareStableSortByCreatedAt)->Unit(benchmark::kMillisecond);

void BM_BareStableSortByFirstLoading(benchmark::State& state)
{
    hundredThousand();
    for (auto _ : state) {
        QList<Trip> copy = ownedCopy(state);
        // Latest first loading first; work orders without one last.
        std::stable_sort(copy.begin(), copy.end(), [](const Trip& a, const Trip& b) {
            // Both dates are looked up again in each comparison, so the lookup cost grows with the
            // number of comparisons, not the number of trips.
            const std::optional<Instant> da = stopDateForSort(a, TripActivityType::loading, false);
            const std::optional<Instant> db = stopDateForSort(b, TripActivityType::loading, false);
            // A dated trip goes before an undated one, and two undated ones count as equal.
            // Returning true for that pair would break the strict ordering std::stable_sort
            // requires.
            if (!da || !db)
                return da.has_value() && !db.has_value();
            return *db < *da;
        });
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_BareStableSortByFirstLoading)->Unit(benchmark::kMillisecond);

// The floor under every filter and sort that hands back a new list: moving each work order once
// into it (and freeing both lists).
void BM_BareMoveIntoNewList(benchmark::State& state)
{
    hundredThousand();
    for (auto _ : state) {
        QList<Trip> owned = ownedCopy(state);
        QList<Trip> moved;
        // Reserving up front means no trip is moved a second time by a reallocation.
        moved.reserve(owned.size());
        for (Trip& t : owned)
            moved.append(std::move(t));
        benchmark::DoNotOptimize(moved);
    }
    // This is the size of the object itself, without the text and lists it holds on the heap.
    state.counters["trip_bytes"] = static_cast<double>(sizeof(Trip));
}
BENCHMARK(BM_BareMoveIntoNewList)->Unit(benchmark::kMillisecond);

void BM_Totals(benchmark::State& state)
{
    hundredThousand();
    for (auto _ : state)
        benchmark::DoNotOptimize(summarizeTripTotals(hundredThousand()));
}
BENCHMARK(BM_Totals)->Unit(benchmark::kMillisecond);

void BM_BareTotalsLoop(benchmark::State& state)
{
    hundredThousand();
    for (auto _ : state) {
        double revenue = 0;
        double distance = 0;
        for (const Trip& t : hundredThousand()) {
            // BGN and EUR amounts are added together, so the sum only stands for the work done and
            // is not a meaningful revenue.
            revenue += t.pricingConfiguration ? t.pricingConfiguration->ratePrice : 0;
            distance += t.totalDistance.value_or(0) / 1000;
        }
        // Using both sums keeps the compiler from dropping the loop as dead code.
        benchmark::DoNotOptimize(revenue);
        benchmark::DoNotOptimize(distance);
    }
}
BENCHMARK(BM_BareTotalsLoop)->Unit(benchmark::kMillisecond);

void reportPeakMemory(benchmark::State& state)
{
    state.counters["peak_rss_mb"] = testing::peakResidentMegabytes();
}

void BM_XlsxWorkOrderExport(benchmark::State& state)
{
    const QList<Trip> trips = sampleTrips(10000);
    // The keys 0 to 49 are the customer ids sampleTrips gives out, so each trip has an entry:
    // customer 7 gets BG100000007.
    QHash<QString, QString> vat;
    for (int i = 0; i < 50; ++i)
        vat.insert(QString::number(i), u"BG%1"_qs.arg(100000000 + i));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildWorkOrderExportWorkbook(trips, vat, u"en"_qs).toBytes());
    reportPeakMemory(state);
}
BENCHMARK(BM_XlsxWorkOrderExport)->Unit(benchmark::kMillisecond);

// The same cells through libxlsxwriter directly: texts as prepared UTF-8, the same formats.
void BM_XlsxBareLibxlsxwriter(benchmark::State& state)
{
    const QList<Trip> trips = sampleTrips(10000);
    QTemporaryDir folder;
    // The path is held in a variable because constData() is used again in each iteration. The
    // folder and the file in it are removed when the function ends.
    const QByteArray path = (folder.path() + u"/bare.xlsx"_qs).toUtf8();
    for (auto _ : state) {
        lxw_workbook* workbook = workbook_new(path.constData());
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Work Orders");
        // Formats belong to their workbook and are freed with it, so they are created again in
        // each iteration.
        lxw_format* header = workbook_add_format(workbook);
        format_set_bold(header);
        format_set_pattern(header, LXW_PATTERN_SOLID);
        format_set_bg_color(header, 0x4472C4);
        format_set_font_color(header, 0xFFFFFF);
        format_set_align(header, LXW_ALIGN_CENTER);
        lxw_format* amount = workbook_add_format(workbook);
        format_set_num_format(amount, "#,##0.00");
        const QStringList headers = workOrderExportHeaders({});
        // The header list must have at least 13 entries, matching columns 0 to 12 below.
        for (int c = 0; c < 13; ++c)
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headers[c].toUtf8().constData(), header);
        for (int i = 0; i < trips.size(); ++i) {
            const Trip& t = trips[i];
            // Row 0 holds the headers, so trip 0 goes to row 1 and the last of 10,000 to row
            // 10,000.
            const auto row = static_cast<lxw_row_t>(i + 1);
            // The optionals are read unchecked here and below, which relies on sampleTrips filling
            // in pricing, customer, driver and distance for each trip.
            const double price = t.pricingConfiguration->ratePrice;
            worksheet_write_string(sheet, row, 0, t.tripNumber.toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 1, t.customerName->toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 2, "", nullptr);
            worksheet_write_string(sheet, row, 3, "", nullptr);
            worksheet_write_string(sheet, row, 4, t.truckPlateNumber.toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 5, t.driverName->toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 6, t.status.toUpper().toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 7, "01.01.2025", nullptr);
            worksheet_write_string(sheet, row, 8, t.pricingConfiguration->currency.toUtf8().constData(), nullptr);
            worksheet_write_number(sheet, row, 9, truncateDecimals(price), amount);
            // A price of 1000 gives 200 here and 1200 in the next column; each is truncated
            // separately from the full price.
            worksheet_write_number(sheet, row, 10, truncateDecimals(price * 0.2), amount);
            worksheet_write_number(sheet, row, 11, truncateDecimals(price * 1.2), amount);
            worksheet_write_number(sheet, row, 12, truncateDecimals(*t.totalDistance / 1000), amount);
        }
        for (int c = 0; c < 13; ++c)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 20, nullptr);
        // Closing writes the file and frees the workbook with its sheet and formats, so the file
        // can be read only after this and those pointers must not be used again.
        workbook_close(workbook);
        QFile file(QString::fromUtf8(path));
        file.open(QIODevice::ReadOnly);
        // Reading the file back ends this case with the bytes in memory, as toBytes() does in the
        // export case.
        benchmark::DoNotOptimize(file.readAll());
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_XlsxBareLibxlsxwriter)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane

BENCHMARK_MAIN();
