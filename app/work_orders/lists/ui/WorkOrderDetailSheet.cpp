/*
 * Shows one work order in a bottom sheet and rebuilds the panel's input whenever the list's trips
 * or the GPS distances of that work order change. openWorkOrderDetailSheet() makes the content,
 * sizes it from the window and starts a task that shows it. refresh() is the one path by which
 * data reaches the panel: it picks the copy to show, completes the list's setup for it, then
 * creates the panel or updates it.
 */
#include "work_orders/lists/ui/WorkOrderDetailSheet.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ModalDialogs.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripGpsActuals.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

WorkOrderDetailSheetContent::WorkOrderDetailSheetContent(PageContext context, WorkOrderDetailSheetSetup setup, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_setup(std::move(setup)), m_shown(m_setup.opened)
{
    setObjectName(u"workOrderDetailSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    ProviderContainer& account = *m_context.account;
    // Runs on the next turn of the event loop, after the provider's notification has ended. The
    // timer is bound to this widget, so a refresh still waiting when the content is destroyed does
    // not run.
    const auto queue = [this] { QTimer::singleShot(0, this, [this] { refresh(); }); };
    account.read(workOrderListPageTripsProvider(m_setup.query));
    account.read(tripGpsActualsProvider(m_setup.opened.id));
    m_keep.push_back(account.listen(workOrderListPageTripsProvider(m_setup.query), queue));
    m_keep.push_back(account.listen(tripGpsActualsProvider(m_setup.opened.id), queue));
    // Called directly, so the panel exists before the constructor returns.
    refresh();
}

WorkOrderDetailSheetContent::~WorkOrderDetailSheetContent() = default;

void WorkOrderDetailSheetContent::refresh()
{
    ProviderContainer& account = *m_context.account;
    // Starts from the opened copy each time, not from the last one shown. A work order that leaves
    // the list therefore falls back to the opened copy, even if a newer one was on display.
    m_shown = m_setup.opened;
    if (const WorkOrderPageRecords* records = account.read(workOrderListPageTripsProvider(m_setup.query)).valueOrNull())
        for (const Trip& trip : records->trips)
            if (trip.id == m_setup.opened.id)
                m_shown = trip;
    TripDetailPanelSetup setup = m_setup.setupFor(m_shown);
    setup.trip = m_shown;
    // Added to the actions the list already offers, while the plain assignments around it replace
    // what setupFor gave.
    setup.offers |= TripDetailAction::close;
    setup.showStopCompletionButtons = true;
    setup.allowQuickEdits = true;
    setup.width = 0;
    // Nothing while the result loads or when it could not be read.
    if (const std::optional<TripActualDistanceResult>* gps = account.read(tripGpsActualsProvider(m_shown.id)).valueOrNull())
        setup.gpsActualDistance = *gps;
    // A distance of zero or less counts as unknown: 0 gives no value, 412.5 is passed on as it is.
    const double planned = tripPlannedDistanceKm(m_shown);
    setup.plannedDistanceKm = planned > 0 ? std::optional<double>(planned) : std::nullopt;
    // Later refreshes reuse the same panel, so connections made to its signals stay in place.
    if (!m_panel) {
        m_panel = new TripDetailPanel(m_context, std::move(setup), this);
        m_panel->setObjectName(u"workOrderDetailSheetPanel"_s);
        connect(m_panel, &TripDetailPanel::closeRequested, this, [this] { finishEnclosingSheet(this, QVariant()); });
        layout()->addWidget(m_panel);
    } else {
        m_panel->setSetup(std::move(setup));
    }
}

WorkOrderDetailSheetContent* openWorkOrderDetailSheet(QWidget* from, const PageContext& context, WorkOrderDetailSheetSetup setup)
{
    QWidget* window = from->window();
    WorkOrderDetailSheetContent* content = nullptr;
    {
        // The detail is made before the sheet takes it into the window: it reads the window's
        // language and theme while it is made.
        const AppStrings::BuildingIn building(from);
        content = new WorkOrderDetailSheetContent(context, std::move(setup));
    }
    // Measured once, at opening, and cut to whole pixels: a window 810 high gives 712.
    content->setFixedHeight(int(window->height() * 0.88));
    AppBottomSheet::Options options;
    options.scrollable = false;
    // The panel brings its own close action, which ends the sheet through closeRequested.
    options.showCloseButton = false;
    options.maxHeightFactor = 0.96;
    // The sheet owns the content and ends with it; its answer is not used.
    startOwnedTask(from, u"workOrderDetailSheet"_s, [from = QPointer<QWidget>(from), content, options]() -> QCoro::Task<void> {
        if (!from)
            co_return;
        QCoro::Task<std::optional<QVariant>> showing = showAppBottomSheet(from, content, options);
        co_await std::move(showing);
    });
    return content;
}

} // namespace quorvane
