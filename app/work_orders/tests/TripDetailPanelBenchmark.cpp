// The work-order detail panel on the offscreen platform: opening it on a 50-stop work order (with
// legs, tolls, time zones, notes and money) and switching it to another such work order, each up
// to the first frame and up to the whole panel built, beside the same panel over a work order with
// empty sections. Only object names are read, so the same source measures an earlier build of the
// panel's library too (LD_LIBRARY_PATH). Run by hand:
//   build/app/work_orders/tests/work_orders_detail_panel_benchmark

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/ui/AppFonts.h"
#include "core/util/SofiaTime.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/ManualClock.h"
#include "work_orders/detail/ui/TripDetailPanel.h"

#include "core/tests/ui/OffscreenBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>

using namespace quorvane;

namespace {

Trip fiftyStops(const QString& id)
{
    Trip trip;
    trip.id = id;
    trip.tripNumber = u"2026-"_qs + id;
    trip.customerName = u"Acme Logistics"_qs;
    trip.truckPlateNumber = u"CB 4821 KT"_qs;
    trip.trailerPlateNumber = u"CB 7710 EE"_qs;
    trip.driverName = u"Georgi Ivanov"_qs;
    trip.driverPhone = u"+359 888 321 654"_qs;
    trip.totalDistance = 4200000;
    trip.totalDuration = 180000;
    trip.additionalComments = u"<p>Call before arrival.</p><p>Gate 4.</p>"_qs;
    trip.pricingConfiguration = PricingConfiguration{.calculatedTotal = 9800, .currency = u"EUR"_qs};
    const Instant start = Instant::fromLocalMicros(Instant::parseIso(u"2026-03-20T08:00:00Z"_qs)->microsSinceEpoch());
    for (int i = 0; i < 50; ++i) {
        TripActivity stop = quorvane::testing::tripStop(
            i == 0 ? TripActivityType::loading : i == 49 ? TripActivityType::unloading : TripActivityType::midpoint,
            QStringLiteral("Street %1, Town %1").arg(i), start.addSecs(i * 7200), 42 + i * 0.05, 23 - i * 0.1);
        stop.timeType = i % 3 == 0 ? TimeType::slot : TimeType::fixed;
        stop.slotEndTime = stop.dateTime.addSecs(3600);
        stop.companyName = QStringLiteral("Company %1").arg(i);
        stop.timeZone = i % 2 ? u"Europe/Berlin"_qs : u"Europe/Sofia"_qs;
        stop.distanceToNext = 84000;
        stop.timeToNext = 3600;
        stop.tollCostToNext = 12.5;
        stop.isCompleted = i < 10;
        trip.activities.append(stop);
    }
    return trip;
}

Trip emptySections(const QString& id)
{
    Trip trip;
    trip.id = id;
    trip.tripNumber = u"2026-"_qs + id;
    return trip;
}

struct Page {
    quorvane::testing::ManualClock clock;
    ProviderContainer app{{}, clock};
    ProviderContainer account{app, ProviderScope::account,
        {accountUserIdProvider.overrideWithValue(u"bench"_qs),
            currentCompanyNameProvider.overrideWithValue(std::optional<QString>(u"Lists Transport"_qs))}};
    QWidget window;

    Page()
    {
        window.resize(460, 1000);
        window.show();
    }
    PageContext context() { return PageContext{.account = &account}; }
};

// Up to the first frame: the posted layout and paint requests handled (no timers: the work the
// panel leaves for later frames), and the frame painted.
void settle(QWidget& panel)
{
    QCoreApplication::sendPostedEvents();
    benchmark::DoNotOptimize(panel.grab());
}

// Up to the whole panel: the last stop and the sections under the timeline are there, laid out
// and painted.
void complete(QWidget& panel, const Trip& trip)
{
    const QString last = QStringLiteral("activity-row-%1").arg(trip.activities.size() - 1);
    const auto built = [&] {
        return panel.findChild<QWidget*>(u"detailOrderSection"_qs) && (trip.activities.isEmpty() || panel.findChild<QWidget*>(last));
    };
    QCoreApplication::processEvents();
    while (!built())
        QCoreApplication::processEvents();
    benchmark::DoNotOptimize(panel.grab());
}

// The stops shown: rows that wait hidden for their next stop do not count.
int stopsBuilt(const QWidget& panel)
{
    int count = 0;
    while (const QWidget* row = panel.findChild<QWidget*>(QStringLiteral("activity-row-%1").arg(count))) {
        if (!row->isVisibleTo(&panel))
            break;
        ++count;
    }
    return count;
}

void openPanel(benchmark::State& state, Trip (*make)(const QString&), bool whole)
{
    Page page;
    const Trip trip = make(u"a"_qs);
    for (auto _ : state) {
        auto* panel = new TripDetailPanel(page.context(), {.trip = trip, .showStopCompletionButtons = true, .allowQuickEdits = true,
            .width = 460}, &page.window);
        panel->show();
        if (whole)
            complete(*panel, trip);
        else
            settle(*panel);
        state.PauseTiming();
        state.counters["stops_shown"] = stopsBuilt(*panel);
        complete(*panel, trip);
        delete panel;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void switchPanel(benchmark::State& state, Trip (*make)(const QString&), bool whole)
{
    Page page;
    const Trip a = make(u"a"_qs);
    const Trip b = make(u"b"_qs);
    auto* panel = new TripDetailPanel(page.context(), {.trip = a, .showStopCompletionButtons = true, .allowQuickEdits = true, .width = 460},
        &page.window);
    panel->show();
    complete(*panel, a);
    bool toB = true;
    for (auto _ : state) {
        TripDetailPanelSetup setup = panel->setup();
        setup.trip = toB ? b : a;
        toB = !toB;
        panel->setSetup(setup);
        if (whole) {
            complete(*panel, setup.trip);
        } else {
            settle(*panel);
            // The reader looks at the work order before switching on: the next switch starts
            // from a whole panel.
            state.PauseTiming();
            state.counters["stops_shown"] = stopsBuilt(*panel);
            complete(*panel, setup.trip);
            state.ResumeTiming();
        }
    }
    delete panel;
}

void BM_OpenFiftyStops(benchmark::State& state) { openPanel(state, fiftyStops, false); }
void BM_OpenEmptySections(benchmark::State& state) { openPanel(state, emptySections, false); }
void BM_SwitchFiftyStops(benchmark::State& state) { switchPanel(state, fiftyStops, false); }
void BM_SwitchEmptySections(benchmark::State& state) { switchPanel(state, emptySections, false); }
void BM_OpenFiftyStopsWhole(benchmark::State& state) { openPanel(state, fiftyStops, true); }
void BM_SwitchFiftyStopsWhole(benchmark::State& state) { switchPanel(state, fiftyStops, true); }

BENCHMARK(BM_OpenEmptySections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFiftyStops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchEmptySections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchFiftyStops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFiftyStopsWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchFiftyStopsWhole)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::testing::runOffscreenBenchmarks(argc, argv);
}
