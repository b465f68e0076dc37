// The list's narrow form: the More menu, the search field and filter chips, the counts, the cards
// with their selection and swipe, the selection bar and the add button.
#include "work_orders/lists/ui/WorkOrderListPanel.h"
#include "work_orders/lists/ui/WorkOrderListPanelParts.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/lists/WorkOrderSelectionActions.h"
#include "work_orders/lists/ui/LoadedOrdersSummaryPanel.h"
#include "work_orders/lists/ui/WorkOrderCardPieces.h"
#include "work_orders/lists/ui/WorkOrderFilterChipBar.h"
#include "work_orders/lists/ui/WorkOrderListCard.h"
#include "work_orders/lists/ui/WorkOrderSearchField.h"
#include "work_orders/lists/ui/WorkOrderSelectionBar.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/views/WorkOrderFilterChips.h"
#include "work_orders/views/WorkOrderSearch.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

// Builds the widgets of the narrow form once and returns the page; the records are not read here.
// redrawCompact() later fills the count button, the card layout and the selection bar through the
// members set below, so a widget that changes with the records needs a member or has to be rebuilt
// there.
QWidget* WorkOrderListPanel::makeCompact()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // Only the panel's own flag starts afresh. The ids held by the two selection controllers are
    // left as they are when the form is built again.
    m_selectionMode = false;
    QVBoxLayout* column = nullptr;
    QHBoxLayout* bar = nullptr;
    // startForm hands back the page's column and its top bar through the two pointers, which are
    // null until then, so nothing can be added before this call.
    QWidget* page = startForm(u"workOrderListCompact"_s, column, bar);
    auto* more = new QToolButton(page);
    more->setObjectName(u"workOrderListMore"_s);
    translated(more, commonTexts::more);
    more->setText(strings(commonTexts::more));
    more->setToolTip(strings(commonTexts::more));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    menu->setObjectName(u"workOrderListMoreMenu"_s);
    QAction* select = menu->addAction(strings(workOrderListTexts::selectOrders));
    select->setObjectName(u"moreSelectOrders"_s);
    translated(select, workOrderListTexts::selectOrders);
    // The flag is a plain member that nobody listens to, so the redraw has to be asked for here.
    connect(select, &QAction::triggered, this, [this] {
        m_selectionMode = true;
        redraw();
    });
    QAction* exportAction = menu->addAction(strings(workOrderListTexts::exportFiltered));
    exportAction->setObjectName(u"moreExport"_s);
    translated(exportAction, workOrderListTexts::exportFiltered);
    // The query is read at the click, not when the menu is built, so the export follows the
    // filters in force at that moment.
    connect(exportAction, &QAction::triggered, this, [this] { exportWorkOrders(m_account.read(workOrderListQueryProvider).query()); });
    QAction* refresh = menu->addAction(strings(commonTexts::refresh));
    refresh->setObjectName(u"moreRefresh"_s);
    translated(refresh, commonTexts::refresh);
    connect(refresh, &QAction::triggered, this, &WorkOrderListPanel::refreshList);
    more->setMenu(menu);
    bar->addWidget(more);

    auto* search = new WorkOrderSearchField(m_account, page);
    search->setObjectName(u"workOrderListSearch"_s);
    column->addWidget(search);
    m_chips = new WorkOrderFilterChipBar(m_account, page);
    m_chips->setOnChipTapped([this] { m_services->openFilterSheet(this); });
    column->addWidget(m_chips);

    auto* counts = new QHBoxLayout;
    counts->setContentsMargins(16, 0, 16, 0);
    m_countButton = new QPushButton(page);
    m_countButton->setObjectName(u"workOrderListCounts"_s);
    m_countButton->setFlat(true);
    m_countButton->setIcon(materialIconOf(materialIcon::arrowDropDown, theme.scheme.onSurfaceVariant, 18));
    // Turning the button's direction round puts the arrow icon after the text instead of before
    // it.
    m_countButton->setLayoutDirection(Qt::RightToLeft);
    connect(m_countButton, &QPushButton::clicked, this, &WorkOrderListPanel::openLoadedSummary);
    counts->addWidget(m_countButton, 1);
    counts->addSpacing(8);
    auto* filtersButton = new QPushButton(materialIconOf(materialIcon::tune, theme.scheme.primary, 18), strings(commonTexts::filters), page);
    filtersButton->setObjectName(u"workOrderListFilters"_s);
    translated(filtersButton, commonTexts::filters);
    connect(filtersButton, &QPushButton::clicked, this, [this] {
        m_services->openFilterSheet(this);
    });
    counts->addWidget(filtersButton);
    column->addLayout(counts);

    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(u"workOrderCompactList"_s);
    // The card container takes the viewport's width, so the cards follow the panel when it is
    // resized.
    scroll->setWidgetResizable(true);
    m_cardScroll = scroll;
    // No pointer is kept: the helper makes itself a child of the scroll area and goes when the
    // area goes.
    new workOrderListParts::PullToRefresh(scroll, [this] { refreshList(); });
    // Pages on by itself near the end; a page already on its way is not asked for again.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, scroll](int value) {
        // The maximum is read at each scroll because every redraw refills the layout and can
        // change its height.
        if (shouldLoadMoreOnScroll(scroll->verticalScrollBar()->maximum(), value, hasMore(), isLoadingMore()))
            loadMore();
    });
    auto* list = new QWidget(scroll);
    // redrawCompact() empties and refills this layout and uses its parent widget as the parent of
    // the cards, so the layout has to stay installed on the container.
    m_cards = new QVBoxLayout(list);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // What the bar offers is settled once, while the form is built. Invoicing is offered only
    // where its extension point holds something.
    WorkOrderSelectionOffers offers;
    offers.invoice = bool(m_account.read(workOrderInvoicingPoint));
    offers.attachDocuments = m_services->offersAttachDocuments();
    m_selectionBar = new WorkOrderSelectionBar(offers, page);
    // The effective selection is worked out from both controllers together, so both are cleared.
    // The flag goes too, otherwise the mode entered from the More menu would outlast the ids.
    connect(m_selectionBar, &WorkOrderSelectionBar::clearRequested, this, [this] {
        m_selectionMode = false;
        m_account.read(tripTableStateProvider).clearSelection();
        m_account.read(tripListSelectionProvider).clear();
        redraw();
    });
    connect(m_selectionBar, &WorkOrderSelectionBar::selectLoadedRequested, this, [this] {
        // Only the ids loaded so far are taken, as a set, so a repeated id counts once. Both
        // controllers get the same set to keep them in step; orders that match but are not loaded
        // belong to selectAllMatching.
        const QSet<QString> ids(m_loadedIds.cbegin(), m_loadedIds.cend());
        m_account.read(tripTableStateProvider).setSelectedTripIds(ids);
        m_account.read(tripListSelectionProvider).selectIds(ids);
    });
    connect(m_selectionBar, &WorkOrderSelectionBar::selectAllMatchingRequested, this, &WorkOrderListPanel::selectAllMatching);
    connect(m_selectionBar, &WorkOrderSelectionBar::statusSelected, this, &WorkOrderListPanel::updateSelectionStatus);
    connect(m_selectionBar, &WorkOrderSelectionBar::exportExcelRequested, this, &WorkOrderListPanel::exportSelectionToExcel);
    connect(m_selectionBar, &WorkOrderSelectionBar::exportPdfRequested, this, &WorkOrderListPanel::exportSelectionToPdf);
    connect(m_selectionBar, &WorkOrderSelectionBar::attachDocumentsRequested, this, &WorkOrderListPanel::attachDocumentsToSelection);
    connect(m_selectionBar, &WorkOrderSelectionBar::invoiceRequested, this, &WorkOrderListPanel::invoiceSelection);
    connect(m_selectionBar, &WorkOrderSelectionBar::deleteRequested, this, &WorkOrderListPanel::deleteSelection);
    column->addWidget(m_selectionBar);

    m_addButton = new QPushButton(materialIconOf(materialIcon::add, theme.scheme.primary, 18), strings(workOrderSharedTexts::addWorkOrder), page);
    m_addButton->setObjectName(u"workOrderListAddWorkOrder"_s);
    translated(m_addButton, workOrderSharedTexts::addWorkOrder);
    m_addButton->setDefault(true);
    connect(m_addButton, &QPushButton::clicked, this, &WorkOrderListPanel::startNewWorkOrder);
    column->addWidget(m_addButton, 0, Qt::AlignRight);

    // The members of the wide form are nulled so that shared redraw code can tell the form is not
    // there. redrawDetailPanel(), for one, returns at once when m_detailHost is null; a new member
    // of the wide form belongs in this list as well.
    m_table = nullptr;
    m_search = nullptr;
    m_selectionHost = nullptr;
    m_tableSelectionBar = nullptr;
    m_totalsBar = nullptr;
    m_selectionLabel = nullptr;
    m_wideState = nullptr;
    m_wideLoadMore = nullptr;
    m_wideEmpty = nullptr;
    m_wideErrorHost = nullptr;
    m_skeleton = nullptr;
    m_detailHost = nullptr;
    m_detailPanel = nullptr;
    m_detailState = nullptr;
    return page;
}

// Throws away the cards and builds them again from the current records on each call. Whatever must
// survive, such as expanded rows and selected ids, therefore lives in the controllers and is read
// back here. The body is one of an error view, a loading bar, or the cards with their footer; the
// add button and selection bar are then set in all three cases.
void WorkOrderListPanel::redrawCompact()
{
    // Without a card layout the narrow form has not been built, and the widgets used below would
    // be missing too.
    if (!m_cards)
        return;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // After the change that asked for the redraw: a chip's own button may have started it.
    if (m_chips)
        QTimer::singleShot(0, m_chips, [chips = m_chips] { chips->rebuild(); });
    // records tells how the load stands, while shownRecords() gives what can be drawn. The two are
    // kept apart so that a failed load need not empty the list.
    const AsyncValue<WorkOrderPageRecords>& records = m_account.read(workOrderListPageTripsProvider(m_query));
    const WorkOrderPageRecords* value = shownRecords();
    const qsizetype loaded = value ? value->trips.size() : 0;
    // With nothing to show, the total falls back to the one the panel remembers. With 50 of 320
    // orders loaded the button reads 50, the word for "of", 320 and the word for orders; with no
    // records it starts with 0.
    const qint64 total = value ? value->totalCount : m_total;
    m_countButton->setText(QString::number(loaded) + strings(commonTexts::of) + QString::number(total) + strings(workOrderListTexts::orders));
    // There is nothing to sum up without loaded orders; openLoadedSummary() makes the same check
    // again.
    m_countButton->setEnabled(loaded > 0);

    clearLayoutNow(m_cards);
    QWidget* host = m_cards->parentWidget();
    // The error view appears only when there are no records to draw. If records are still shown
    // when a load fails, the cards stay.
    if (!value && records.hasError()) {
        // The retry goes through a guarded pointer, so pressing it after the panel is gone does
        // nothing.
        QWidget* error = workOrderListParts::listErrorView(u"workOrderListErrorView"_s, failureText(records.error()), host,
            [self = QPointer(this)] {
                if (self)
                    self->refreshList();
            });
        m_cards->addWidget(error);
    } else if (!value) {
        m_cards->addWidget(static_cast<QWidget*>(busyBar(u"workOrderListLoading"_s, host)), 0, Qt::AlignCenter);
    } else {
        const TripTableState& state = m_account.read(tripTableStateProvider).state();
        const bool active = selectionActive();
        // Worked out once before the loop, so all cards of this pass are marked from the same
        // selection.
        const QSet<QString> selectedIds =
            effectiveWorkOrderSelection(m_account.read(tripListSelectionProvider).state(), state.selectedTripIds).ids;
        // Tap and long press share this one path, which passes both controllers along so that a
        // toggle reaches the two together. It captures only the panel and can be copied into each
        // card's handlers.
        const auto toggle = [this](const QString& id) {
            toggleWorkOrderSelection(m_account.read(tripListSelectionProvider), m_account.read(tripTableStateProvider), id);
        };
        const std::optional<QString> ownCompany = m_account.read(currentCompanyNameProvider);
        for (const Trip& trip : value->trips) {
            auto* card = new WorkOrderListCard(trip, active, selectedIds.contains(trip.id), host);
            // A work order without an entry counts as closed.
            if (state.expandedRows.value(trip.id, false))
                card->setExpanded(true, ownCompany);
            // The handler changes the controller's flag, not the card. It reads the current value
            // at the click instead of capturing one, so it flips whatever holds then.
            connect(card, &WorkOrderListCard::expandToggled, this, [this, id = trip.id] {
                TripTableStateController& table = m_account.read(tripTableStateProvider);
                table.setExpanded(id, !table.state().expandedRows.value(id, false));
            });
            // The mode is captured as it was when the card was built: cards drawn in selection
            // mode toggle, the others open the sheet. A change of mode therefore needs a redraw.
            // The trip is copied because the records behind the loop may be replaced before the
            // tap.
            connect(card, &WorkOrderListCard::tapped, this, [this, trip, active, toggle] {
                if (active)
                    toggle(trip.id);
                else
                    openDetailSheet(trip);
            });
            // Unlike a tap, a long press toggles in either mode, so a card can be selected without
            // going through the More menu.
            connect(card, &WorkOrderListCard::longPressed, this, [id = trip.id, toggle] { toggle(id); });
            // Outside selection mode a card swiped towards the start deletes its work order.
            std::function<void()> onDelete;
            // In selection mode the function stays empty and is passed on like that.
            if (!active)
                onDelete = [this, id = trip.id] {
                    // The task captures the account and the id, not the panel's records, which a
                    // redraw or reload may replace meanwhile.
                    ProviderContainer* account = &m_account;
                    startOwnedTask(this, u"workOrderSwipeDelete"_s,
                        [account, id]() -> QCoro::Task<void> { return account->read(tripControllerProvider).deleteTrip(id); });
                };
            m_cards->addWidget(swipeToDeleteWorkOrderCard(trip, card, std::move(onDelete), host));
        }
        // An empty result has two readings. With filters active the orders may merely be hidden,
        // so the text says so and a reset button follows; without filters the list itself has
        // none.
        if (value->trips.isEmpty()) {
            const bool filtered = hasActiveWorkOrderFilters(m_query);
            m_cards->addWidget(filtered
                    ? workOrderListParts::placeholderView(u"workOrderListNoMatches"_s, materialIcon::searchOff, strings(workOrderListTexts::noMatches), strings(workOrderListTexts::noMatchesHint), host)
                    : workOrderListParts::placeholderView(u"workOrderListEmpty"_s, materialIcon::localShipping, strings(workOrderListTexts::noTrips), strings(workOrderListTexts::noTripsHint), host));
            if (filtered) {
                auto* reset = new QPushButton(materialIconOf(materialIcon::restartAlt, theme.scheme.primary, 18), strings(workOrderListTexts::resetFilters), host);
                reset->setObjectName(u"workOrderListResetFilters"_s);
                connect(reset, &QPushButton::clicked, this, [this] {
                    // The search filters and the query are held by separate controllers, and both
                    // are handed over so that neither keeps an old condition.
                    resetWorkOrderFilters(m_account.read(workOrderSearchFiltersProvider), m_account.read(workOrderListQueryProvider));
                });
                m_cards->addWidget(reset, 0, Qt::AlignHCenter);
            }
        } else if (loaded < total) {
            // Reached only while orders remain, for example 50 loaded of 320; at 320 of 320 there
            // is no footer. During a load the bar takes the button's place, so the next page
            // cannot be asked for twice by hand.
            if (isLoadingMore()) {
                m_cards->addWidget(static_cast<QWidget*>(busyBar(u"workOrderListLoadingMore"_s, host)), 0, Qt::AlignCenter);
            } else {
                auto* more = new QPushButton(strings(workOrderListTexts::loadMoreOrders), host);
                more->setObjectName(u"workOrderListLoadMore"_s);
                more->setFlat(true);
                connect(more, &QPushButton::clicked, this, &WorkOrderListPanel::loadMore);
                m_cards->addWidget(more, 0, Qt::AlignHCenter);
            }
        }
    }
    // Takes up the spare height so that a few cards stay at the top. Clearing the layout removes
    // it, so it is added again on each pass and has to come last.
    m_cards->addStretch(1);

    // Read again because the earlier value exists only in the branch with records, while the
    // buttons below must also be right during loading and after an error.
    const bool active = selectionActive();
    m_addButton->setVisible(!active);
    m_selectionBar->setVisible(active);
    // The count can cover more than the cards drawn, so it comes from the effective selection and
    // not from counting marked cards.
    const EffectiveWorkOrderSelection effective = effectiveWorkOrderSelection(
        m_account.read(tripListSelectionProvider).state(), m_account.read(tripTableStateProvider).state().selectedTripIds);
    m_selectionBar->setCounts(effective.count, loaded, total);
}

// Sums up the orders loaded so far, not all that match the query.
void WorkOrderListPanel::openLoadedSummary()
{
    const WorkOrderPageRecords* value = shownRecords();
    // The count button is disabled at zero, but the records can change between the last redraw and
    // the click.
    if (!value || value->trips.isEmpty())
        return;
    openLoadedOrdersSummary(this, m_account, value->trips);
}

} // namespace quorvane
