// A route draft of 100 stops: one row edit with the state published to a listener (the section's
// redraw comes on top), and one drag auto-scroll tick with the hover recomputed over the rows'
// rectangles. Run by hand: build/app/work_orders/tests/work_orders_route_draft_benchmark

#include "HundredStops.h"
#include "testing/ManualClock.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/stops/StopReorder.h"

#include <benchmark/benchmark.h>

#include <QRectF>

using namespace quorvane;

namespace {

// The clock is never advanced, so the delayed work a location edit sets up does not come due
// inside the loop. What is timed is the edit and its publication.
void rowEdit(benchmark::State& state, bool locationEdit)
{
    quorvane::testing::ManualClock clock;
    RouteDraftController draft(clock);
    draft.restoreFromSavedStops(quorvane::testing::hundredStops(), true, {}, {});
    qsizetype seen = 0;
    // The listener reads the rows back on each publication, and the sum goes to DoNotOptimize to
    // keep that read from being dropped.
    draft.addListener([&] { seen += draft.rows().size(); });
    int i = 0;
    for (auto _ : state) {
        ActivityFormRow row = draft.rows()[50];
        if (locationEdit)
            row.location->longitude += 0.001;
        else
            row.comment = QString::number(++i);
        draft.setRow(50, row);
        benchmark::DoNotOptimize(seen);
    }
}

void BM_RowEditComment(benchmark::State& state) { rowEdit(state, false); }
void BM_RowEditLocation(benchmark::State& state) { rowEdit(state, true); }

void BM_AutoScrollTickWithHover(benchmark::State& state)
{
    QList<QRectF> rows;
    for (int i = 0; i < 100; ++i)
        rows.append(QRectF(0, i * 180.0, 600, 172));
    double offset = 0;
    const QPointF pointer(300, 590);
    for (auto _ : state) {
        // The content is 18000 high and the view 600, so the offset ends at 17400 and then starts
        // again from 0.
        offset = std::clamp(offset + autoScrollStep(pointer.y(), 0, 600), 0.0, 100 * 180.0 - 600);
        std::optional<int> gap;
        for (int i = 0; i < rows.size(); ++i) {
            const QRectF onScreen = rows[i].translated(0, -offset);
            if (onScreen.contains(pointer)) {
                // At offset 0 the pointer's 590 falls in row 3, which covers 540 to 712, so the
                // call gets 50 of 172.
                gap = gapIndexAt(i, pointer.y() - onScreen.top(), onScreen.height());
                break;
            }
        }
        benchmark::DoNotOptimize(gap);
        if (offset >= 100 * 180.0 - 600)
            offset = 0;
    }
}

} // namespace

BENCHMARK(BM_RowEditComment);
BENCHMARK(BM_RowEditLocation);
BENCHMARK(BM_AutoScrollTickWithHover);

BENCHMARK_MAIN();
