// The stops section of 100 stops on the offscreen platform: one row edit through the route draft
// up to a repainted section, and one drag auto-scroll tick with the hover found again; each beside
// a baseline of the same list with plain cards and empty handlers. Run by hand:
//   build/app/work_orders/tests/work_orders_stops_section_benchmark

#include "HundredStops.h"
#include "core/auth/AccountSession.h"
#include "core/shell/AppModules.h"
#include "partners/PartnersModule.h"
#include "testing/ManualClock.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/ui/ReorderableStopList.h"
#include "work_orders/ui/TripStopsSection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace quorvane;

namespace {

// The stop cards show the partners area's loading-time chips, as in the application.
std::vector<ProviderOverride> partnersContributions()
{
    // Only the list of overrides leaves this function; the AppModules it was gathered from ends
    // with the call.
    AppModules partners;
    registerPartnersModule(partners);
    return partners.appOverrides();
}

// The page: the section (or the plain list) in a scroll area of a 900 x 800 window.
struct Page {
    // Member order matters. The app container takes the clock, the account container takes the
    // app, and the draft is read from the account. Destruction runs the other way round, so the
    // window and the widgets in it go before the lists, the draft and the containers they use.
    quorvane::testing::ManualClock clock;
    ProviderContainer app{partnersContributions(), clock};
    ProviderContainer account{app, ProviderScope::account, {accountUserIdProvider.overrideWithValue(u"bench"_qs)}};
    // Keeps a listener on the route draft for the life of the page, since the reference taken next
    // owns nothing.
    std::unique_ptr<ProviderSubscription> keep = account.listen(routeDraftProvider);
    RouteDraftController& draft = account.read(routeDraftProvider);
    QStringList addresses;
    QStringList companies;
    QWidget window;
    QScrollArea* scroll = new QScrollArea(&window);
    // Set by either branch of the constructor and owned by the widget tree under the scroll area,
    // so it is never deleted here.
    ReorderableStopList* list = nullptr;

    explicit Page(bool plain)
    {
        // The rows must be in the draft before the texts are copied from it and before either list
        // is built.
        draft.restoreFromSavedStops(quorvane::testing::hundredStops(), true, {}, {});
        for (const ActivityFormRow& row : draft.rows()) {
            addresses.append(row.address);
            // A stop without a company name adds an empty string, so index i means the same stop
            // in both lists and in the rows.
            companies.append(row.companyName.value_or(QString()));
        }
        window.resize(900, 800);
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        scroll->setWidgetResizable(true);
        layout->addWidget(scroll);
        if (plain) {
            // Each plain card still takes in the handle it is given, because the drag benchmark
            // looks that handle up inside the list. At 180 pixels a card, 100 stops need at least
            // 18000 pixels, far more than the window's 800.
            list = new ReorderableStopList([](int, QWidget* handle) {
                auto* card = new QFrame;
                card->setFixedHeight(180);
                auto* row = new QHBoxLayout(card);
                row->addWidget(handle);
                row->addWidget(new QLabel(u"stop"_qs));
                return card;
            }, [](int, int) {});
            // The updater touches no widget, which leaves the baseline with the list's own work
            // and none of the card content.
            list->setItemUpdater([](QWidget*, int) { return true; });
            draft.addListener([this] { list->setRows(draft.rows()); });
            list->setRows(draft.rows());
            scroll->setWidget(list);
        } else {
            TripStopsSectionInputs inputs;
            // The section gets pointers to the page's own lists, which therefore have to outlive
            // it.
            inputs.addressTexts = &addresses;
            inputs.companyNameTexts = &companies;
            auto* section = new TripStopsSection(account, inputs);
            scroll->setWidget(section);
            list = section->stopList();
        }
        window.show();
        // Lets the first layout and paint happen here, outside the timed loop.
        QCoreApplication::processEvents();
    }
};

void rowEdit(benchmark::State& state, bool plain)
{
    Page page(plain);
    int i = 0;
    for (auto _ : state) {
        ActivityFormRow row = page.draft.rows()[50];
        // The counter makes the comment new on each pass, so the row set is never equal to the one
        // already in the draft.
        row.comment = QString::number(++i);
        page.draft.setRow(50, row);
        // The frame: layout and paint of what changed.
        QCoreApplication::processEvents();
        page.window.repaint();
    }
}

void autoScrollTick(benchmark::State& state, bool plain)
{
    Page page(plain);
    QWidget* handle = page.list->findChild<QToolButton*>(u"activity-drag-handle-0"_qs);
    // A point just inside the first handle, kept in global coordinates because a mouse event
    // carries both positions.
    const QPoint start = handle->mapToGlobal(QPoint(5, 5));
    QMouseEvent press(QEvent::MouseButtonPress, handle->mapFromGlobal(start), start, Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    // Four pixels above the lower edge of the viewport and about halfway across the 900 pixel
    // window, where a drag should scroll down.
    const QPoint nearBottom = page.scroll->viewport()->mapToGlobal(QPoint(450, page.scroll->viewport()->height() - 4));
    QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(nearBottom), nearBottom, Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    // The move goes to the handle although the pointer is now outside it, as Qt keeps sending
    // moves to the widget that was pressed.
    QApplication::sendEvent(handle, &move);
    QScrollBar* bar = page.scroll->verticalScrollBar();
    for (auto _ : state) {
        // Called directly, so that one iteration is one tick and no timer interval is measured.
        page.list->autoScrollTick();
        // At the end of the range there is nothing left to scroll, so the bar goes back to the top
        // with the timing paused and the next ticks move the list again.
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            bar->setValue(0);
            state.ResumeTiming();
        }
    }
}

void BM_RowEditSection(benchmark::State& state) { rowEdit(state, false); }
void BM_RowEditBaseline(benchmark::State& state) { rowEdit(state, true); }
void BM_AutoScrollTickSection(benchmark::State& state) { autoScrollTick(state, false); }
void BM_AutoScrollTickBaseline(benchmark::State& state) { autoScrollTick(state, true); }

} // namespace

BENCHMARK(BM_RowEditSection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowEditBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoScrollTickSection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoScrollTickBaseline)->Unit(benchmark::kMicrosecond);
