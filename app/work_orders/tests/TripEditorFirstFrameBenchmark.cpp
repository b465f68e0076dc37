// A saved 30-stop work order from its edit route to the editor's first usable frame: the page
// made, the work order and its look-ups read from the real local backend, the wide form built with
// every stop card and drawn once, on the offscreen platform. Run by hand (the bare load of the same
// work order, without widgets, is work_orders_editor_benchmark's BM_LoadSaved30StopWorkOrder):
//   build/app/work_orders/tests/work_orders_editor_first_frame_benchmark

#include "core/shell/PageContext.h"
#include "core/ui/MessageHost.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "testing/FakeHttpServer.h"
#include "testing/fakes/TileFake.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/ui/TripEditorPage.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/tests/EditorScreenModules.h"
#include "core/tests/ui/OffscreenBenchmarkMain.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace quorvane::testing {
namespace {

// The screen tests' account, used outside a test: SetUp and TearDown are called by hand.
class EditorHost : public WorkOrderListPagesTest {
public:
    void TestBody() override {}

    void open()
    {
        SetUp();
        AppModules modules;
        registerEditorScreenModules(modules);
        openAccount({}, editorScreenAppOverrides(modules, tilesFake.host()));
        TripSaveValues v = valuesFor("Acme Logistics", "2026-12-22T08:00:00", "CB 4321 KT");
        const TripActivity first = v.stops.first();
        v.stops.clear();
        for (int i = 0; i < 30; ++i) {
            TripActivity s = first;
            s.stopId = u"s%1"_qs.arg(i);
            s.type = i == 0 ? TripActivityType::loading : TripActivityType::unloading;
            s.address = u"Stop %1, Sofia"_qs.arg(i);
            s.lat = 42.0 + i * 0.05;
            s.lng = 23.3 + i * 0.02;
            s.routePointsToNext = QList<QList<double>>{{42.0 + i * 0.05, 23.3 + i * 0.02}, {42.05 + i * 0.05, 23.32 + i * 0.02}};
            v.stops.append(s);
        }
        trip = runTask(repository->createTripWithNumber(v, u"W-30"_qs));
    }

    void close() { TearDown(); }

    PageContext context()
    {
        PageContext c;
        c.account = account.get();
        c.app = app.get();
        c.clock = &systemClock();
        c.navigate = [](const QString&, bool) {};
        return c;
    }

    // Made, loaded, built and drawn once; false when it did not get there in 20 s.
    bool openToFirstFrame()
    {
        QWidget window;
        window.resize(1280, 900);
        new MessageHost(&window, systemClock());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        TripEditorPageParams params;
        params.tripId = trip.id;
        auto* page = new TripEditorPage(context(), params, &window);
        layout->addWidget(page);
        window.show();
        const bool usable = QTest::qWaitFor([&] {
            return !page->editor().isInitializing && !page->guard()->isBusy() && !page->isSettling()
                && window.findChild<QWidget*>(u"work-order-editor-wide"_qs) != nullptr
                && account->read(routeDraftProvider).rows().size() == 30;
        }, 20000);
        benchmark::DoNotOptimize(window.grab());
        return usable;
    }

    FakeHttpServer tileServer;
    TileFake tilesFake{tileServer};
    Trip trip;
};

void BM_Saved30StopWorkOrderToFirstFrame(benchmark::State& state)
{
    EditorHost host;
    host.open();
    for (auto _ : state) {
        if (!host.openToFirstFrame()) {
            state.SkipWithError("the editor did not show the work order");
            break;
        }
    }
    host.close();
}

} // namespace
} // namespace quorvane::testing

BENCHMARK(quorvane::testing::BM_Saved30StopWorkOrderToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv)
{
    return quorvane::testing::runOffscreenBenchmarks(argc, argv);
}
