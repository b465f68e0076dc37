/*
 * Shows one title and one totals bar that switch between the loaded work orders and the effective
 * selection. Changes of the list's selection, of the table's state and of the selection totals all
 * lead to redraw(), which reads the current state afresh instead of taking it from the signal. The
 * panel is made without a parent and then handed to a bottom sheet, so it draws once on
 * construction and again when shown.
 */
#include "work_orders/lists/ui/LoadedOrdersSummaryPanel.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/lists/WorkOrderSelectionActions.h"
#include "work_orders/lists/WorkOrderSelectionTotals.h"
#include "work_orders/lists/ui/WorkOrderTotalsBar.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace summaryTexts {
constexpr TextPair title{"Loaded orders summary", "Обобщение на заредените заявки"};
} // namespace summaryTexts

} // namespace

LoadedOrdersSummaryPanel::LoadedOrdersSummaryPanel(ProviderContainer& account, QList<Trip> loaded, QWidget* parent)
    : QWidget(parent), m_account(account), m_loaded(std::move(loaded))
{
    setObjectName(u"loadedOrdersSummary"_s);
    auto* column = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(u"loadedOrdersSummaryTitle"_s);
    m_title->setTextFormat(Qt::PlainText);
    setHeadingLook(m_title);
    column->addWidget(m_title);
    m_totals = new WorkOrderTotalsBar(localTripTotalsBar(m_loaded), this);
    m_totals->setObjectName(u"loadedOrdersSummaryTotals"_s);
    column->addWidget(m_totals);
    column->addStretch(1);
    connect(&m_account.read(tripListSelectionProvider), &TripListSelectionController::stateChanged, this, &LoadedOrdersSummaryPanel::redraw);
    connect(&m_account.read(tripTableStateProvider), &TripTableStateController::stateChanged, this, &LoadedOrdersSummaryPanel::redraw);
    // The subscription is kept in m_keep and ends with the panel. The callback holds a QPointer
    // because, unlike the two connections above, it has no receiver object that would disconnect
    // it.
    m_keep.push_back(m_account.listen(workOrderSelectionTotalsProvider, [self = QPointer(this)] {
        if (self)
            self->redraw();
    }));
    redraw();
}

LoadedOrdersSummaryPanel::~LoadedOrdersSummaryPanel() = default;

void LoadedOrdersSummaryPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    redraw();
}

void LoadedOrdersSummaryPanel::redraw()
{
    const AppStrings& strings = AppStrings::of(this);
    const EffectiveWorkOrderSelection effective = effectiveWorkOrderSelection(
        m_account.read(tripListSelectionProvider).state(), m_account.read(tripTableStateProvider).state().selectedTripIds);
    // Nothing selected: the totals are worked out from the rows handed over at construction, with
    // no waiting. That list is a copy, so orders loaded later do not enter it.
    if (effective.count < 1) {
        m_title->setText(strings(summaryTexts::title));
        m_totals->setInputs(localTripTotalsBar(m_loaded));
        return;
    }
    // Count and text are joined as they are; no space is added here.
    m_title->setText(QString::number(effective.count) + strings(commonTexts::selected));
    // The retry holds the container's address and not the panel, so it does not depend on the
    // panel's life. It drops the provider's value, and the listener set up in the constructor
    // redraws when that value changes.
    ProviderContainer* account = &m_account;
    m_totals->setInputs(asyncTotalsBar(m_account.read(workOrderSelectionTotalsProvider), int(effective.count), true,
        [account] { account->invalidate(workOrderSelectionTotalsProvider); }));
}

LoadedOrdersSummaryPanel* openLoadedOrdersSummary(QWidget* from, ProviderContainer& account, QList<Trip> loaded)
{
    auto* panel = new LoadedOrdersSummaryPanel(account, std::move(loaded));
    AppBottomSheet::Options options;
    // The opener is held weakly and tested when the task runs, as it may be gone by then. The
    // sheet's answer is dropped: the panel only displays.
    startOwnedTask(from, u"loadedOrdersSummary"_s, [from = QPointer<QWidget>(from), panel, options]() -> QCoro::Task<void> {
        if (!from)
            co_return;
        QCoro::Task<std::optional<QVariant>> showing = showAppBottomSheet(from, panel, options);
        co_await std::move(showing);
    });
    return panel;
}

} // namespace quorvane
