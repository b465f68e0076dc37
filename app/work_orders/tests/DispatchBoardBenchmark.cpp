// The dispatch board at 500 trucks over 31 days with 5,000 work orders, on the offscreen platform:
// the model build, the search filter and the conflict sweep beside std::sort of the 5,000 starts;
// the grid's layout and 100 vertical and 100 horizontal scroll steps, each a frame timed from the
// scroll to the end of its paint, beside one QPainter pass of the same visible cells as plain
// rectangles and texts. Run by hand:
//   build/app/work_orders/tests/work_orders_dispatch_board_benchmark

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/ThemeAccess.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/ManualClock.h"
#include "work_orders/dispatch/DispatchBoardModel.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/dispatch/ui/DispatchBoardBody.h"
#include "work_orders/dispatch/ui/DispatchDayCellView.h"
#include "work_orders/dispatch/ui/DispatchResourceGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <random>

using namespace quorvane;

namespace {

const QDate kFirst(2027, 3, 1);

QList<Trip> fleetTrips()
{
    QList<Trip> trips;
    // A fixed seed and raw engine output taken modulo give the same fleet on each run and
    // platform; the standard distribution classes may differ between library implementations.
    std::mt19937 random(47);
    for (int i = 0; i < 5000; ++i) {
        Trip t;
        t.id = u"wo-%1"_qs.arg(i);
        t.tripNumber = u"WO-2703-%1"_qs.arg(i, 5, 10, QChar(u'0'));
        t.status = u"active"_qs;
        t.customerName = u"Customer %1"_qs.arg(i % 97);
        // Ten work orders share each truck number and driver number: 7, 507, 1007 and so on go to
        // truck-007. Every fiftieth order keeps its driver but has no truck, 100 in all.
        const int truck = i % 500;
        if (i % 50 != 0) {
            t.truckId = u"truck-%1"_qs.arg(truck, 3, 10, QChar(u'0'));
            t.truckPlateNumber = u"CB %1 AK"_qs.arg(1000 + truck);
        }
        t.driverId = u"driver-%1"_qs.arg(truck);
        t.driverName = u"Driver %1"_qs.arg(truck);
        const int day = int(random() % 31);
        const int length = int(random() % 3);
        const int hour = int(random() % 12) + 6;
        // The wall time is built as UTC so that the machine's zone cannot shift it, then turned
        // from milliseconds into the microseconds that fromLocalMicros takes.
        const TripActivity load = quorvane::testing::tripStop(TripActivityType::loading,
            u"Bul. Vitosha %1, 1000 Sofia, Bulgaria"_qs.arg(i % 40),
            Instant::fromLocalMicros(QDateTime(kFirst.addDays(day), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch() * 1000));
        // The unloading comes four hours after the loading plus the drawn days: 08:00 with length
        // 2 ends at 12:00 two days later. The latest hour, 17, ends at 21:00, so length 0 stays
        // within its day.
        t.activities = {load, quorvane::testing::tripStop(TripActivityType::unloading, u"Industrieweg 5, 1012 LG, Amsterdam"_qs,
            load.dateTime.addSecs(qint64(length) * 86400 + 4 * 3600))};
        t.createdAt = load.dateTime.toUtc();
        t.updatedAt = t.createdAt;
        trips.append(t);
    }
    return trips;
}

DispatchBoardView monthView()
{
    DispatchBoardView view;
    view.firstDay = kFirst;
    view.days = 31;
    return view;
}

const QList<Trip>& trips()
{
    // Built on the first call and kept for the whole run, so the benchmarks share one list and
    // pointers into it stay valid.
    static const QList<Trip> all = fleetTrips();
    return all;
}

void BM_BuildBoard(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildDispatchBoard(monthView(), trips()));
}

void BM_SearchFilter(benchmark::State& state)
{
    const DispatchBoardModel model = buildDispatchBoard(monthView(), trips());
    for (auto _ : state)
        benchmark::DoNotOptimize(filterDispatchBoard(model, u"amsterdam 1012"_qs));
}

void BM_ConflictSweep(benchmark::State& state)
{
    // Holds pointers into the static list from trips(), which outlives the benchmark and never
    // changes. Grouping is done before the loop, and the orders without a truck are left out.
    QHash<QString, QList<const Trip*>> byTruck;
    for (const Trip& t : trips())
        if (t.truckId)
            byTruck[*t.truckId].append(&t);
    for (auto _ : state) {
        int marked = 0;
        for (const QList<const Trip*>& group : std::as_const(byTruck))
            marked += int(dispatchConflictSweep(group).size());
        benchmark::DoNotOptimize(marked);
    }
}

void BM_SortStartsBaseline(benchmark::State& state)
{
    std::vector<qint64> starts;
    for (const Trip& t : trips())
        starts.push_back(tripStartDate(t).microsSinceEpoch());
    for (auto _ : state) {
        // Sorting in place would leave later iterations an already sorted list, so each one sorts
        // a fresh copy; the copying is part of the measured time.
        std::vector<qint64> copy = starts;
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}

// The board's grid in a 1280 x 800 window, as the page shows it.
struct Board {
    // Members are destroyed in reverse order, so the window and its grid go before the context,
    // and the context before the clock it points to. Keep the clock above both.
    quorvane::testing::ManualClock clock{Instant::fromUtcMicros(0)};
    DispatchBoardModel model = buildDispatchBoard(monthView(), trips());
    DispatchBoardContextPtr context = std::make_shared<DispatchBoardContext>();
    QWidget window;
    DispatchResourceGrid* grid = nullptr;

    Board()
    {
        context->clock = &clock;
        applyTheme(buildLightTheme(), &window);
        AppStrings::setScope(&window, Language::english);
        window.resize(1280, 800);
        auto* layout = new QVBoxLayout(&window);
        const QList<DispatchResourceRow>& rows = model.rows;
        // The last lambda captures the list itself, not the reference, so it holds its own
        // implicitly shared copy of the rows. The grid is a child of the window, which deletes it.
        grid = new DispatchResourceGrid(dispatchBoardGridParts(&window, context, [] { return 1.0; }, [rows] { return rows; }), &window);
        layout->addWidget(grid);
        window.show();
        grid->setData(model.days, model.rows);
        QCoreApplication::processEvents();
    }

    // The search goes through all descendants, and a widget waiting for deferred deletion still
    // counts, so frame() flushes those deletions before scrollSteps() asks.
    int liveCells() const { return int(window.findChildren<DispatchDayCellView*>().size()); }
};

// One frame: the scroll, the rows and cells it makes, and the window's paint.
double frame(Board& board, QScrollBar* bar, int value)
{
    QElapsedTimer timer;
    timer.start();
    // The scroll bar signals its new value during setValue, and repaint() paints at once where
    // update() would only queue, so both costs fall inside the timer.
    bar->setValue(value);
    board.window.repaint();
    // What the event loop does after the frame: the rows that scrolled away go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_LayoutAndFirstPaint(benchmark::State& state)
{
    const DispatchBoardModel model = buildDispatchBoard(monthView(), trips());
    for (auto _ : state) {
        // The whole window is made and torn down inside the loop, so the time includes building
        // the board model as well as the layout and paint.
        Board board;
        board.window.repaint();
        state.counters["cells"] = board.liveCells();
    }
}

void scrollSteps(benchmark::State& state, bool vertical)
{
    Board board;
    QScrollBar* bar = vertical ? board.grid->verticalBar() : board.grid->horizontalBar();
    double worst = 0;
    double total = 0;
    int frames = 0;
    int mostCells = 0;
    for (auto _ : state) {
        // Whole-number division: a maximum of 2,050 gives steps of 20 and ends at 2,000. A maximum
        // of 40 gives steps of 1, and after the fortieth frame the bar stays at 40.
        const int step = std::max(1, bar->maximum() / 100);
        for (int i = 1; i <= 100; ++i) {
            const double ms = frame(board, bar, std::min(bar->maximum(), i * step));
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
            mostCells = std::max(mostCells, board.liveCells());
            QCoreApplication::processEvents();
        }
        bar->setValue(0);
        QCoreApplication::processEvents();
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["mean_frame_ms"] = total / std::max(1, frames);
    state.counters["most_live_cells"] = mostCells;
    state.counters["all_cells"] = double(board.model.rows.size() * 31);
}

void BM_ScrollVertical(benchmark::State& state)
{
    scrollSteps(state, true);
}

void BM_ScrollHorizontal(benchmark::State& state)
{
    scrollSteps(state, false);
}

// The same visible cells painted once as plain rectangles and texts.
void BM_PlainPaintBaseline(benchmark::State& state)
{
    const DispatchBoardModel model = buildDispatchBoard(monthView(), trips());
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        int y = 54;
        for (qsizetype r = 0; r < model.rows.size() && y < 800; ++r) {
            const DispatchResourceRow& row = model.rows[r];
            const int h = int(dispatchRowHeight(row, 1.0));
            painter.drawRect(0, y, 220, h);
            painter.drawText(8, y + 20, row.label);
            // Six columns cover the width: the sixth starts at 220 + 5 * 195 = 1195 and runs past
            // the image's right edge at 1280.
            for (int d = 0; d < 6; ++d) {
                const DispatchDayCell& cell = row.cells[d];
                const int x = 220 + d * 195;
                painter.drawRect(x, y, 195, h);
                int cy = y + 9;
                for (const DispatchBooking& booking : cell.occupying) {
                    painter.drawRect(x + 6, cy, 183, 168);
                    painter.drawText(x + 20, cy + 20, booking.trip.tripNumber);
                    painter.drawText(x + 20, cy + 60, booking.routeLabel);
                    cy += 176;
                }
            }
            y += h;
        }
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
}

} // namespace

BENCHMARK(BM_BuildBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConflictSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortStartsBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
// One iteration already holds 100 scroll steps, so the frame counters rest on 100 samples.
BENCHMARK(BM_ScrollVertical)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScrollHorizontal)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainPaintBaseline)->Unit(benchmark::kMillisecond);
