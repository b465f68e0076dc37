// The work-order detail panel on the offscreen platform: opening it on a 50-stop work order (with
// legs, tolls, time zones, notes and money) and switching it to another such work order, each up
// to a laid-out panel, beside the same panel over a work order with empty sections. Run by hand:
//   build/app/work_orders/tests/work_orders_detail_panel_benchmark

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/ui/AppFonts.h"
#include "core/util/SofiaTime.h"
#include "testing/ManualClock.h"
#include "work_orders/detail/ui/TripDetailPanel.h"

#include "work_orders/tests/OffscreenBenchmarkMain.h"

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
        TripActivity stop;
        stop.type = i == 0 ? TripActivityType::loading : i == 49 ? TripActivityType::unloading : TripActivityType::midpoint;
        stop.dateTime = start.addSecs(i * 7200);
        stop.timeType = i % 3 == 0 ? TimeType::slot : TimeType::fixed;
        stop.slotEndTime = stop.dateTime.addSecs(3600);
        stop.address = QStringLiteral("Street %1, Town %1").arg(i);
        stop.companyName = QStringLiteral("Company %1").arg(i);
        stop.timeZone = i % 2 ? u"Europe/Berlin"_qs : u"Europe/Sofia"_qs;
        stop.lat = 42 + i * 0.05;
        stop.lng = 23 - i * 0.1;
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

// Up to the first frame: laid out and painted once.
void settle(QWidget& panel)
{
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(panel.grab());
}

void openPanel(benchmark::State& state, Trip (*make)(const QString&))
{
    Page page;
    const Trip trip = make(u"a"_qs);
    for (auto _ : state) {
        auto* panel = new TripDetailPanel(page.context(), {.trip = trip, .showStopCompletionButtons = true, .allowQuickEdits = true,
            .width = 460}, &page.window);
        panel->show();
        settle(*panel);
        state.PauseTiming();
        delete panel;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void switchPanel(benchmark::State& state, Trip (*make)(const QString&))
{
    Page page;
    const Trip a = make(u"a"_qs);
    const Trip b = make(u"b"_qs);
    auto* panel = new TripDetailPanel(page.context(), {.trip = a, .showStopCompletionButtons = true, .allowQuickEdits = true, .width = 460},
        &page.window);
    panel->show();
    settle(*panel);
    bool toB = true;
    for (auto _ : state) {
        TripDetailPanelSetup setup = panel->setup();
        setup.trip = toB ? b : a;
        toB = !toB;
        panel->setSetup(setup);
        settle(*panel);
    }
    delete panel;
}

void BM_OpenFiftyStops(benchmark::State& state) { openPanel(state, fiftyStops); }
void BM_OpenEmptySections(benchmark::State& state) { openPanel(state, emptySections); }
void BM_SwitchFiftyStops(benchmark::State& state) { switchPanel(state, fiftyStops); }
void BM_SwitchEmptySections(benchmark::State& state) { switchPanel(state, emptySections); }

BENCHMARK(BM_OpenEmptySections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFiftyStops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchEmptySections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchFiftyStops)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return quorvane::testing::runOffscreenBenchmarks(argc, argv);
}
