// The list's wide form: the top bar, the search and selection lines, the table with the detail
// beside it, the selection bar above it and the totals under it, and the keys that reach them.
#include "work_orders/lists/ui/WorkOrderListPanel.h"
#include "work_orders/lists/ui/WorkOrderListPanelParts.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/LocalPreferences.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/GenericTable.h"
#include "core/ui/KeyboardShortcutScope.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TableLoadingSkeleton.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/WorkOrderSearchTokenBackfill.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderColumnValuesRequest.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/lists/WorkOrderSelectionActions.h"
#include "work_orders/lists/WorkOrderSelectionTotals.h"
#include "work_orders/lists/ui/WorkOrderDataTable.h"
#include "work_orders/lists/ui/WorkOrderPdfActions.h"
#include "work_orders/lists/ui/WorkOrderSearchSortBar.h"
#include "work_orders/lists/ui/WorkOrderTableSelectionBar.h"
#include "work_orders/lists/ui/WorkOrderTokenFillNote.h"
#include "work_orders/lists/ui/WorkOrderTotalsBar.h"
#include "work_orders/views/WorkOrderFilterChips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

// Builds the widgets of the wide form once and returns the page. What depends on the loaded page,
// the selection or an error is filled in later by redrawWide, which does nothing while m_table is
// null. The order of the addWidget and addLayout calls on the column is the order on screen, from
// top to bottom.
QWidget* WorkOrderListPanel::makeWide()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QVBoxLayout* column = nullptr;
    QHBoxLayout* bar = nullptr;
    QWidget* page = startForm(u"workOrderListWide"_s, column, bar);
    auto* refresh = new QPushButton(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18), strings(commonTexts::refresh), page);
    refresh->setObjectName(u"workOrderListRefresh"_s);
    translated(refresh, commonTexts::refresh);
    connect(refresh, &QPushButton::clicked, this, &WorkOrderListPanel::refreshList);
    bar->addWidget(refresh);
    auto* exportButton = new QPushButton(strings(workOrderListTexts::exportFiltered), page);
    exportButton->setObjectName(u"workOrderListExport"_s);
    translated(exportButton, workOrderListTexts::exportFiltered);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportWorkOrders(std::nullopt); });
    bar->addWidget(exportButton);
    auto* add = new QPushButton(materialIconOf(materialIcon::add, theme.scheme.primary, 18), strings(commonTexts::add), page);
    add->setObjectName(u"workOrderListAdd"_s);
    translated(add, commonTexts::add);
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, &WorkOrderListPanel::startNewWorkOrder);
    bar->addWidget(add);

    m_search = new WorkOrderSearchSortBar(m_account, page);
    m_search->setObjectName(u"workOrderListSearch"_s);
    column->addWidget(m_search);

    auto* status = new QHBoxLayout;
    status->addStretch(1);
    m_selectionLabel = new QLabel(page);
    m_selectionLabel->setObjectName(u"workOrderListSelection"_s);
    // Plain text is set on purpose: a QLabel otherwise guesses the format and would render a text
    // that looks like markup.
    m_selectionLabel->setTextFormat(Qt::PlainText);
    status->addWidget(m_selectionLabel);
    auto* selectAll = new QPushButton(strings(commonTexts::selectAllSentenceCase), page);
    selectAll->setObjectName(u"workOrderListSelectAll"_s);
    translated(selectAll, commonTexts::selectAllSentenceCase);
    connect(selectAll, &QPushButton::clicked, this, &WorkOrderListPanel::selectAllMatching);
    status->addWidget(selectAll);
    auto* clear = new QPushButton(strings(commonTexts::clearSelection), page);
    clear->setObjectName(u"workOrderListClearSelection"_s);
    translated(clear, commonTexts::clearSelection);
    connect(clear, &QPushButton::clicked, this, [this] {
        // The selection is held in two places, the ticks of the table state and the list
        // selection. effectiveWorkOrderSelection reads both, so clearing one alone could leave
        // work orders counted as selected. The error flag goes too, so that the redraw hides the
        // line about a failed selection read.
        m_account.read(tripTableStateProvider).clearSelection();
        m_account.read(tripListSelectionProvider).clear();
        m_selectionError = false;
        redraw();
    });
    status->addWidget(clear);
    column->addLayout(status);

    m_wideState = new QLabel(page);
    m_wideState->setObjectName(u"workOrderListState"_s);
    m_wideState->setTextFormat(Qt::PlainText);
    m_wideState->setWordWrap(true);
    column->addWidget(m_wideState);

    // The selection bar stands above the table while rows are ticked.
    m_selectionHost = new QWidget(page);
    m_selectionHost->setObjectName(u"workOrderTableSelectionHost"_s);
    (new QVBoxLayout(m_selectionHost))->setContentsMargins(0, 0, 0, 0);
    m_selectionHost->hide();
    // The bar itself is made by redrawSelectionBar when rows are first ticked. The pointer is
    // reset here because a bar from an earlier build of this form belonged to that build's host,
    // and a new host needs a bar of its own.
    m_tableSelectionBar = nullptr;
    column->addWidget(m_selectionHost);

    // While older work orders get their search and cell tokens, a line says how far it came.
    column->addWidget(new WorkOrderTokenFillNote(m_account.read(workOrderSearchTokenBackfillProvider), page));
    m_table = new WorkOrderDataTable(&m_account, m_account.read(localPreferenceStoreProvider), page);
    // Needs m_table, and reads m_query to give the table the filters already in force.
    connectTable();
    // The detail of the opened row stands beside the table.
    auto* body = new QHBoxLayout;
    // The table, the empty view, the error host and the skeleton all get stretch 1 and redrawWide
    // shows one of them at a time, so whichever is visible takes the width the fixed detail
    // leaves. In a body 1400 wide with the detail open, that is 980 less the layout's spacing.
    body->addWidget(m_table, 1);
    m_wideEmpty = workOrderListParts::placeholderView(u"workOrderListEmpty"_s, materialIcon::localShipping, strings(workOrderListTexts::noTrips), strings(workOrderListTexts::noTripsHint), page);
    // Built once with the form: its texts follow the language like the form's other fixed texts
    // (the page is made before it joins the window's language).
    translated(m_wideEmpty->findChild<QLabel*>(u"workOrderListEmptyTitle"_s), workOrderListTexts::noTrips);
    translated(m_wideEmpty->findChild<QLabel*>(u"workOrderListEmptyHint"_s), workOrderListTexts::noTripsHint);
    m_wideEmpty->hide();
    body->addWidget(m_wideEmpty, 1);
    // Stays an empty frame until a load fails; redrawWide then puts a fresh error view into its
    // layout.
    m_wideErrorHost = new QWidget(page);
    m_wideErrorHost->setObjectName(u"workOrderTableErrorHost"_s);
    (new QVBoxLayout(m_wideErrorHost))->setContentsMargins(0, 0, 0, 0);
    m_wideErrorHost->hide();
    body->addWidget(m_wideErrorHost, 1);
    // Only the first load shows the table-shaped placeholder; a reload keeps the rows it had.
    m_skeleton = new TableLoadingSkeleton(15, 8, page);
    m_skeleton->setObjectName(u"workOrderTableLoading"_s);
    m_skeleton->hide();
    body->addWidget(m_skeleton, 1);
    m_detailHost = new QWidget(page);
    m_detailHost->setObjectName(u"workOrderDetailHost"_s);
    m_detailHost->setFixedWidth(workOrderListParts::detailPanelWidth);
    auto* detailColumn = new QVBoxLayout(m_detailHost);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->addWidget(busyBar(u"workOrderDetailLoading"_s, m_detailHost));
    m_detailState = new QLabel(m_detailHost);
    m_detailState->setObjectName(u"workOrderDetailState"_s);
    m_detailState->setTextFormat(Qt::PlainText);
    m_detailState->setWordWrap(true);
    detailColumn->addWidget(m_detailState);
    // No panel exists yet for the new host, so a pointer from an earlier build must not be kept.
    // The host starts hidden and takes no width from the table until a row's detail is shown.
    m_detailPanel = nullptr;
    m_detailHost->hide();
    body->addWidget(m_detailHost);
    column->addLayout(body, 1);
    // The totals under the table: of every matching work order, or of the selection.
    m_totalsBar = new WorkOrderTotalsBar({.loading = true}, page);
    m_totalsBar->setObjectName(u"workOrderListTotals"_s);
    // The new bar has been given no figures yet. An empty key never equals one made by
    // setTotalsBar, which contains separators even when its texts are empty, so the first redraw
    // reaches the bar even if the figures are the same as before.
    m_totalsKey.clear();
    column->addWidget(m_totalsBar);

    m_wideLoadMore = new QPushButton(strings(commonTexts::loadMore), page);
    m_wideLoadMore->setObjectName(u"workOrderListLoadMore"_s);
    translated(m_wideLoadMore, commonTexts::loadMore);
    connect(m_wideLoadMore, &QPushButton::clicked, this, &WorkOrderListPanel::loadMore);
    column->addWidget(m_wideLoadMore, 0, Qt::AlignHCenter);

    addShortcuts(page);
    // Runs after m_table is set. The numbers arrive later, and the rows are shown without invoice
    // marks until then.
    loadInvoiceNumbers();

    // These widgets have no place in the wide page. Their pointers are cleared so that a null
    // check tells that they are not standing, as redrawWide does with m_table.
    m_countButton = nullptr;
    m_cards = nullptr;
    m_cardScroll = nullptr;
    m_chips = nullptr;
    m_addButton = nullptr;
    m_selectionBar = nullptr;
    return page;
}

// What the table's rows and header ask of the list: open, edit, delete, invoice, PDF, e-mail,
// completion, ticks, filters and more rows.
void WorkOrderListPanel::connectTable()
{
    // Only records the id in the table state. The detail beside the table is drawn when redrawWide
    // passes that state to redrawDetailPanel.
    connect(m_table, &WorkOrderDataTable::rowOpened, this, [this](const QString& id) { m_account.read(tripTableStateProvider).openDetail(id); });
    connect(m_table, &WorkOrderDataTable::rowEditRequested, this, [this](const QString& id) {
        if (m_context.navigate)
            // The editor takes the list's place.
            m_context.navigate(u"/transport/work-orders/edit-trip/"_s + id, false);
    });
    // The table hands over only an id, while the question before deleting needs the whole work
    // order, so withLoadedTrip stands in between. Invoicing one row and opening its PDF go the
    // same way.
    connect(m_table, &WorkOrderDataTable::rowDeleteRequested, this,
        [this](const QString& id) { withLoadedTrip(id, [this](const Trip& trip) { confirmDeleteOne(trip); }); });
    connect(m_table, &WorkOrderDataTable::invoiceOneRequested, this, [this](const QString& id) {
        withLoadedTrip(id, [this](const Trip& trip) { invoiceTrips({trip}); });
    });
    connect(m_table, &WorkOrderDataTable::openPdfRequested, this, [this](const QString& id) {
        withLoadedTrip(id, [this](const Trip& trip) {
            // The lambda holds the actions object by shared pointer because openPdf is a coroutine
            // that uses the object's members after its waits. A local object would be destroyed
            // when this handler returns, with the read still running.
            auto actions = std::make_shared<WorkOrderPdfActions>(this, m_account, m_context.opener, m_services->pdfSeams());
            startOwnedTask(this, u"workOrderOpenPdf"_s, [actions, trip] { return actions->openPdf(trip); });
        });
    });
    connect(m_table, &WorkOrderDataTable::markCompletedRequested, this, [this](const QString& id) { markCompleted(id); });
    connect(m_table, &WorkOrderDataTable::invoiceSelectedRequested, this, [this](const QSet<QString>& ids) {
        if (ids.isEmpty())
            return;
        TripsRepository* repository = &m_account.read(tripsRepositoryProvider);
        // The panel can be destroyed while the work orders are read, so the task holds it weakly
        // and reaches the repository through its own pointer instead of through the panel.
        QPointer<WorkOrderListPanel> self(this);
        startOwnedTask(this, u"workOrderInvoiceTableSelection"_s, [repository, ids, self]() -> QCoro::Task<void> {
            QCoro::Task<QList<Trip>> reading = repository->fetchTripsByIds(QList<QString>(ids.cbegin(), ids.cend()));
            QList<Trip> trips = co_await std::move(reading);
            // Ids that yield no work orders end here without invoicing and without a message.
            if (self && !trips.isEmpty())
                self->invoiceTrips(std::move(trips));
        });
    });
    connect(m_table, &WorkOrderDataTable::emailRequested, this, [this](const QString& id) { emailOne(id); });
    m_table->setFilterValuesSource([this]() { return requestFilterValues(); });
    connect(m_table, &WorkOrderDataTable::tickedChanged, this, [this](const QSet<QString>& ids) {
        TripTableStateController& table = m_account.read(tripTableStateProvider);
        // redrawWide writes the ticks of the state back into the table. Should the table report
        // that same set again, the comparison ends the round here instead of writing the state
        // once more.
        if (ids == table.state().selectedTripIds)
            return;
        // Both records of the selection are set from the same ids, so the bar, the label and the
        // totals count the same work orders.
        table.setSelectedTripIds(ids);
        m_account.read(tripListSelectionProvider).selectIds(ids);
    });
    // The ids that come with the signal are not used. Ticking the header does what the Select all
    // button does, and unticking empties both records of the selection.
    connect(m_table, &WorkOrderDataTable::headerCheckBoxToggled, this, [this](const QSet<QString>&, bool select) {
        if (select) {
            selectAllMatching();
            return;
        }
        m_account.read(tripListSelectionProvider).clear();
        m_account.read(tripTableStateProvider).clearSelection();
        m_selectionError = false;
    });
    connect(m_table, &WorkOrderDataTable::queryChanged, this,
        [this](const WorkOrderTableFilters& filters) { m_account.read(workOrderListQueryProvider).setTableFilters(filters); });
    connect(m_table, &WorkOrderDataTable::loadMoreRequested, this, [this] { loadMore(); });
    // Filters can already be in the query when the form is built, so the header gets them now and
    // does not wait for the first redraw.
    m_table->setQueryFilters(m_query.table);
    new workOrderListParts::PullToRefresh(m_table->table()->view(), [this] { refreshList(); });
    // The table, not the panel, is the task's owner, since the task works only on an object of the
    // table. The pointer is copied into the lambda so that it does not reach through the panel's
    // m_table, which may change.
    startOwnedTask(m_table, u"workOrderTableSettings"_s, [table = m_table->table()] { return table->loadSettings(); });
}

// Keys reach the screen's actions unless a text field has the focus: typing never deletes.
void WorkOrderListPanel::addShortcuts(QWidget* page)
{
    auto* keys = new KeyboardShortcutScope(page);
    connect(keys, &KeyboardShortcutScope::newRequested, this, [this] { startNewWorkOrder(); });
    connect(keys, &KeyboardShortcutScope::searchRequested, this, [this] {
        // Finds the search bar through the member when the key is pressed, so a form without one
        // ignores the key.
        if (m_search)
            m_search->input()->setFocus(Qt::ShortcutFocusReason);
    });
    connect(keys, &KeyboardShortcutScope::refreshRequested, this, [this] { refreshList(); });
    connect(keys, &KeyboardShortcutScope::editRequested, this, [this] { editSelected(); });
    connect(keys, &KeyboardShortcutScope::deleteRequested, this, [this] { deleteSelected(); });
    connect(keys, &KeyboardShortcutScope::selectAllRequested, this, [this] { selectAllMatching(); });
    connect(keys, &KeyboardShortcutScope::escapeRequested, this, [this] { m_account.read(tripTableStateProvider).reset(); });
}

// Reads the current state from the account's providers and pushes it into every part of the wide
// form. It keeps no memory of the last redraw, so each value is set in both directions: shown or
// hidden, filled or emptied.
void WorkOrderListPanel::redrawWide()
{
    if (!m_table)
        return;
    const AppStrings& strings = AppStrings::of(this);
    const AsyncValue<WorkOrderListPage>& page = m_account.read(workOrderListPageProvider(m_query));
    // May be null when there is no page to show. During a reload it can still be the earlier page,
    // which is why loading and having rows are tested separately below.
    const WorkOrderListPage* value = shownPage();
    const TripTableState& state = m_account.read(tripTableStateProvider).state();

    // A failed page gives the table's place to the error view; a failed selection read is a line.
    const bool failed = page.hasError();
    // The text is set only when it will be needed; the visibility is set each time. With a failed
    // page the line stays hidden, because the error view already tells of the failure.
    if (m_selectionError)
        m_wideState->setText(strings(commonTexts::errorLoadingTrips));
    m_wideState->setVisible(m_selectionError && !failed);
    // The error view is built anew on each redraw with the current error text. Without emptying
    // the layout first, every redraw during a failure would add another view under the last.
    clearLayoutNow(m_wideErrorHost->layout());
    if (failed)
        m_wideErrorHost->layout()->addWidget(workOrderListParts::listErrorView(u"workOrderTableErrorView"_s, failureText(page.error()), m_wideErrorHost,
            [self = QPointer(this)] {
                if (self)
                    self->refreshList();
            }));
    m_wideErrorHost->setVisible(failed);

    const TripListSelection& listSelection = m_account.read(tripListSelectionProvider).state();
    // Joins the list selection and the ticked ids into one selection with its count. That count
    // can be larger than the number of loaded rows, so the label, the bar and the totals take it
    // from here and do not count rows.
    const EffectiveWorkOrderSelection effective = effectiveWorkOrderSelection(listSelection, state.selectedTripIds);
    m_table->setEffectiveSelection(effective);
    m_table->setQueryFilters(m_query.table);
    // The total goes along with the rows because only part of the matches may be loaded, for
    // example 50 rows of 1240. Without a page the rows are emptied, so none from an earlier query
    // stay behind.
    if (value)
        m_table->setRows(value->rows, value->totalCount);
    else
        m_table->setRows({}, 0);
    m_table->setTickedIds(state.selectedTripIds);
    m_table->setHighlightedId(state.selectedTripIdForDetail);
    m_table->setHasMore(hasMore());
    // The reload indicator needs rows to stand over. A load without any is shown by the skeleton
    // instead.
    m_table->setReloading(page.isLoading() && value != nullptr);
    m_table->setInvoiceNumbers(m_invoiceNumbers);
    // Without any work order and without filters the table gives way to the empty view; with
    // filters the table stays, with its own no-match text.
    const bool empty = value && value->totalCount == 0 && !hasActiveWorkOrderFilters(m_query);
    const bool firstLoad = !value && !page.hasError();
    // Exactly one of the four views is visible. A failure shows the error host alone; without a
    // failure, no value means the skeleton, a total of 0 without filters means the empty view, and
    // all else is the table. A total of 0 with a filter set therefore still shows the table.
    m_table->setVisible(!empty && !firstLoad && !failed);
    m_wideEmpty->setVisible(empty && !failed);
    m_skeleton->setVisible(firstLoad);
    showFilterValues();
    // The bar appears only while rows are ticked, but the number on it is the effective count. The
    // label above the table goes by the effective count alone.
    redrawSelectionBar(effective.count, !state.selectedTripIds.isEmpty());
    redrawDetailPanel(state);

    WorkOrderTotalsBarInputs totalsInputs;
    ProviderContainer* account = &m_account;
    // With nothing selected, the strip shows the totals of the whole query. The retry captures the
    // account pointer and the provider by value, since it runs long after this function has
    // returned; invalidating the provider makes it read again.
    if (state.selectedTripIds.isEmpty() && effective.count < 1) {
        const auto totals = workOrderListTotalsProvider(m_query.forTotals());
        totalsInputs = asyncTotalsBar(m_account.read(totals), int(m_total), false, [account, totals] { account->invalidate(totals); });
    } else {
        // The whole selection, also the work orders not loaded; the loaded ones while it is read.
        const AsyncValue<WorkOrderListTotals>& selected = m_account.read(workOrderSelectionTotalsProvider);
        // Only the first read of a selection's totals takes this branch. A later reload that still
        // has a value keeps showing that value through asyncTotalsBar.
        if (selected.isLoading() && !selected.hasValue()) {
            QList<TripTableRow> ticked;
            if (value)
                for (const TripTableRow& row : value->rows)
                    if (state.selectedTripIds.contains(row.id))
                        ticked.append(row);
            totalsInputs = localRowTotalsBar(ticked, true);
            // Marks the figures as provisional: they cover only the ticked rows found in the
            // loaded page.
            totalsInputs.loading = true;
        } else {
            totalsInputs = asyncTotalsBar(selected, int(effective.count), true,
                [account] { account->invalidate(workOrderSelectionTotalsProvider); });
        }
        // The count is known before the figures are. With 120 work orders selected and 40 of them
        // loaded, the strip adds up 40 for the moment but already says 120.
        if (totalsInputs.totals)
            totalsInputs.totals->count = int(effective.count);
    }
    setTotalsBar(std::move(totalsInputs));
    const qint64 selectedCount = effective.count;
    m_selectionLabel->setVisible(selectedCount > 0);
    m_selectionLabel->setText(QString::number(selectedCount) + strings(commonTexts::selected));
    m_wideLoadMore->setVisible(hasMore());
}

void WorkOrderListPanel::setTotalsBar(WorkOrderTotalsBarInputs inputs)
{
    // Redraws come often; the strip is built anew only when what it shows changed.
    const WorkOrderTotalsBarTexts texts = workOrderTotalsBarTexts(inputs, AppStrings::of(this).language());
    // The key is made of the finished texts in the current language, so a changed language counts
    // as a change just as a changed figure does. The loading flag is added because the texts alone
    // need not tell a provisional figure from a final one.
    QStringList parts{texts.countLabel, texts.countValue, texts.stripTooltip, texts.failure, inputs.loading ? u"1"_s : u"0"_s};
    for (const auto& [label, figure] : texts.figures)
        parts << label << figure;
    // The separator is a control character that the labels and figures do not use. Joined without
    // it, "1" and "23" would give the same key as "12" and "3".
    const QString key = parts.join(QChar(0x1f));
    if (key == m_totalsKey)
        return;
    m_totalsKey = key;
    m_totalsBar->setInputs(std::move(inputs));
}

// Shows or hides the host, not the bar. The bar is built the first time it is needed, then kept
// and only given new counts.
void WorkOrderListPanel::redrawSelectionBar(qint64 count, bool show)
{
    if (!m_selectionHost)
        return;
    m_selectionHost->setVisible(show);
    if (!show)
        return;
    if (!m_tableSelectionBar) {
        m_tableSelectionBar = new WorkOrderTableSelectionBar(count, {.attachDocuments = m_services->offersAttachDocuments()}, m_selectionHost);
        connect(m_tableSelectionBar, &WorkOrderTableSelectionBar::clearRequested, this, [this] {
            m_account.read(tripListSelectionProvider).clear();
            m_account.read(tripTableStateProvider).clearSelection();
            m_selectionError = false;
            redraw();
        });
        connect(m_tableSelectionBar, &WorkOrderTableSelectionBar::statusSelected, this, &WorkOrderListPanel::updateSelectionStatus);
        connect(m_tableSelectionBar, &WorkOrderTableSelectionBar::deleteRequested, this, &WorkOrderListPanel::deleteSelection);
        connect(m_tableSelectionBar, &WorkOrderTableSelectionBar::exportExcelRequested, this, &WorkOrderListPanel::exportSelectionToExcel);
        connect(m_tableSelectionBar, &WorkOrderTableSelectionBar::exportPdfRequested, this, &WorkOrderListPanel::exportSelectionToPdf);
        connect(m_tableSelectionBar, &WorkOrderTableSelectionBar::attachDocumentsRequested, this,
            &WorkOrderListPanel::attachDocumentsToSelection);
        m_selectionHost->layout()->addWidget(m_tableSelectionBar);
        // Qt leaves a child hidden when it is created under a parent that is already visible, and
        // the host was made visible above.
        m_tableSelectionBar->show();
    }
    // Needed on every call: the count passed to the constructor holds only for the redraw that
    // built the bar.
    m_tableSelectionBar->setSelectedCount(count);
}

// Reads the invoice number of each work order in the background and hands the result to the table.
// Without an invoicing service it does nothing, and the rows carry no marks.
void WorkOrderListPanel::loadInvoiceNumbers()
{
    const std::shared_ptr<WorkOrderInvoicing> invoicing = m_account.read(workOrderInvoicingPoint);
    if (!invoicing)
        return;
    QPointer<WorkOrderListPanel> self(this);
    ProviderContainer* account = &m_account;
    // Only the newest read may set the marks: a reload that ends before an older read must win.
    const int reading = ++m_invoiceReads;
    // The lambda holds the service by shared pointer, so it lives through the wait even if the
    // account lets go of it.
    startOwnedTask(this, u"workOrderInvoiceNumbers"_s, [invoicing, account, self, reading]() -> QCoro::Task<void> {
        QHash<QString, QString> numbers;
        try {
            auto task = invoicing->invoiceNumbersByWorkOrder(*account);
            numbers = co_await std::move(task);
        } catch (...) {
            // Without the numbers no row shows the invoice mark.
            co_return;
        }
        // With reads 1 and 2 under way, the counter stands at 2. If read 2 ends first its numbers
        // are kept, and read 1 finds 2 instead of its own 1 and drops its result. The panel is
        // tested first because the counter is one of its members.
        if (!self || self->m_invoiceReads != reading)
            co_return;
        // Kept in the panel as well, because each redraw gives the table its numbers again from
        // this member.
        self->m_invoiceNumbers = std::move(numbers);
        if (self->m_table)
            self->m_table->setInvoiceNumbers(self->m_invoiceNumbers);
    });
}

// Asks for the values offered by the column filters and ends once they are in the table. After the
// wait it touches the panel only through the weak pointer, since the panel may be gone by then.
QCoro::Task<void> WorkOrderListPanel::requestFilterValues()
{
    QPointer<WorkOrderListPanel> self(this);
    ProviderContainer* account = &m_account;
    // Must be read before the request, which sets this mark; read afterwards, it would never tell
    // the first request from a later one.
    const bool first = !account->read(workOrderColumnValuesRequestedProvider);
    // Marks the values as asked for before its first wait, so the query's subscriptions that
    // follow already include them.
    QCoro::Task<QList<std::pair<QString, QStringList>>> reading = requestWorkOrderColumnValues(*account);
    // Runs while the read is still waiting, as a QCoro task starts when it is called. Later
    // requests skip it because the subscriptions already include the values.
    if (first)
        followQuery();
    co_await std::move(reading);
    if (self)
        self->showFilterValues();
}

void WorkOrderListPanel::showFilterValues()
{
    if (!m_table)
        return;
    // The map starts empty and is handed over even so. Before the first request, or while the
    // values of the current query are not there, the table is left with none instead of those of
    // an earlier query.
    QHash<QString, QStringList> values;
    if (m_account.read(workOrderColumnValuesRequestedProvider))
        if (const auto* options = m_account.read(workOrderColumnFilterOptionsProvider(m_query)).valueOrNull())
            for (const auto& [column, texts] : *options)
                values.insert(column, texts);
    m_table->setFilterValues(values);
}

} // namespace quorvane
