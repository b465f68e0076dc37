// The work-order table over 10,000 loaded work orders on the offscreen platform: the table rows
// made from the work orders and filtered by a column's values and a loading-date range and sorted by
// the loading date, beside a bare std::sort of the same rows; and one frame of the table scrolled a
// page through the 10,000 rows, cells drawn. Run by hand:
//   build/app/work_orders/tests/work_orders_table_benchmark

#include "core/ui/AppFonts.h"
#include "core/ui/GenericTable.h"
#include "core/util/SofiaTime.h"
#include "domain/tests/catalogue/TripStops.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/lists/ui/WorkOrderDataTable.h"

#include "core/tests/ui/OffscreenBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <random>

using namespace quorvane;

namespace {

// Built on the first call and then shared, read-only, by the three benchmarks below. Each of them
// calls it before its timed loop, so the cost of building the orders stays out of every figure.
const QList<Trip>& tenThousand()
{
    static const QList<Trip> trips = [] {
        // The fixed seed gives the same orders on every run with the same standard library, which
        // keeps runs comparable. The draws are taken in sequence, so adding or moving one changes
        // all the values after it.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> day(0, 365);
        std::uniform_real_distribution<double> money(100, 5000);
        const char* statuses[] = {"active", "in_progress", "completed", "cancelled", "draft"};
        const Instant base = Instant::fromUtcMicros(1767225600LL * 1000000);
        QList<Trip> list;
        for (int i = 0; i < 10000; ++i) {
            Trip t;
            t.id = QString::number(i);
            t.tripNumber = u"WO-%1"_qs.arg(i, 6, 10, QLatin1Char('0'));
            // Row number modulo five gives 2,000 orders of each status, so the three statuses in
            // tableQuery cover 6,000 orders before the date range narrows them.
            t.status = QString::fromLatin1(statuses[i % 5]);
            t.customerName = u"Carrier %1"_qs.arg(i % 40);
            t.supplierName = u"Supplier %1"_qs.arg(i % 70);
            t.isForwarder = i % 3 == 0;
            t.supplierPrice = money(random);
            t.clientPrice = money(random);
            t.truckPlateNumber = u"CB%1AB"_qs.arg(1000 + i % 900);
            t.createdAt = base.addSecs(std::int64_t(day(random)) * 86400);
            t.updatedAt = t.createdAt;
            PricingConfiguration pricing;
            pricing.ratePrice = money(random);
            pricing.currency = u"EUR"_qs;
            t.pricingConfiguration = pricing;
            // The stops fall one, two and three days after the order's creation, in the order
            // loading, midpoint, unloading.
            for (int s = 0; s < 3; ++s) {
                TripActivity stop = quorvane::testing::tripStop(
                    s == 0 ? TripActivityType::loading : s == 2 ? TripActivityType::unloading : TripActivityType::midpoint,
                    u"Street %1, City %2, BG"_qs.arg(i % 300).arg(s), t.createdAt.addSecs(std::int64_t(s + 1) * 86400));
                // The remainder is the number of leading stops done: none, the first, or the first
                // two. The unloading stop is never done, whatever the status: order 2 is
                // "completed" with two of its three stops done.
                stop.isCompleted = s < i % 3;
                t.activities.append(stop);
            }
            list.append(std::move(t));
        }
        return list;
    }();
    return trips;
}

WorkOrderListQuery tableQuery()
{
    WorkOrderListQuery query;
    query.table.columnFilters = {{u"status"_qs, {u"active"_qs, u"in_progress"_qs, u"completed"_qs}},
        {u"loadingDate"_qs, {u"range:2026-02-01:2026-10-31"_qs}}};
    query.table.sortColumn = u"loadingDate"_qs;
    query.table.sortAscending = false;
    query.pagination = ListPagination{0, 0};
    return query;
}

// Making the rows is part of the timed work, since the list is rebuilt from the orders in each
// iteration. The "rows" counter reports how many rows passed the filters, which shows at once when
// a change to the data or the query alters the load.
void BM_TableRowsFiltersAndDateSort(benchmark::State& state)
{
    const QList<Trip>& trips = tenThousand();
    const WorkOrderListQuery query = tableQuery();
    qsizetype kept = 0;
    for (auto _ : state) {
        QList<TripTableRow> rows;
        rows.reserve(trips.size());
        for (const Trip& trip : trips)
            rows.append(TripTableRow::fromTrip(std::nullopt, trip));
        const std::vector<qsizetype> shown = evaluateWorkOrderRowPositions(rows, query);
        kept = qsizetype(shown.size());
        benchmark::DoNotOptimize(shown.data());
    }
    state.counters["rows"] = double(kept);
}
BENCHMARK(BM_TableRowsFiltersAndDateSort)->Unit(benchmark::kMillisecond);

// The yardstick for the benchmark above: the same 10,000 rows, made once outside the loop, with
// neither filters nor query handling in the timed part.
void BM_BareSortOfTheSameRows(benchmark::State& state)
{
    QList<TripTableRow> rows;
    for (const Trip& trip : tenThousand())
        rows.append(TripTableRow::fromTrip(std::nullopt, trip));
    for (auto _ : state) {
        // Each iteration needs a fresh unsorted copy, because sorting the same list again would
        // measure input that is already in order. The copying is kept off the clock.
        state.PauseTiming();
        QList<TripTableRow> copy = rows;
        // QList shares its data until it is written to. Without this the deep copy would happen at
        // the first non-const begin(), inside the timed part.
        copy.detach();
        state.ResumeTiming();
        // Latest loading date first, the direction tableQuery asks for.
        std::sort(copy.begin(), copy.end(), [](const TripTableRow& a, const TripTableRow& b) { return a.loadingDateSort > b.loadingDateSort; });
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_BareSortOfTheSameRows)->Unit(benchmark::kMillisecond);

void BM_TableScrollFrame(benchmark::State& state)
{
    QList<TripTableRow> rows;
    for (const Trip& trip : tenThousand())
        rows.append(TripTableRow::fromTrip(std::nullopt, trip));
    WorkOrderDataTable table(nullptr, {});
    table.resize(1280, 720);
    table.show();
    table.setRows(rows, rows.size());
    // Events already waiting after show() and setRows() are handled here, so that they do not fall
    // into the first measured frame.
    QCoreApplication::processEvents();
    QTableView* view = table.table()->view();
    QScrollBar* bar = view->verticalScrollBar();
    int step = 0;
    // The remainder wraps the position: at value 900 with a viewport height of 600 and a maximum
    // of 1,000, the next value is 500. The lower bound of 1 avoids a division by zero when there
    // is nothing to scroll.
    for (auto _ : state) {
        // One page further (back to the top at the end), then the frame drawn.
        bar->setValue((bar->value() + view->viewport()->height()) % std::max(1, bar->maximum()));
        // grab() renders the viewport before it returns, so the drawing is timed here and does not
        // wait for a later paint event.
        const QPixmap frame = view->viewport()->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        ++step;
    }
    state.counters["pages"] = step;
}
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace

// The scroll benchmark creates widgets, which need a QApplication first, so the program starts
// through the offscreen runner and not through the library's own main.
int main(int argc, char** argv)
{
    return quorvane::testing::runOffscreenBenchmarks(argc, argv);
}
