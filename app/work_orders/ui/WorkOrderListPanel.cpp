/*
 * Shows the work orders of the current query as a wide table or a compact card list and keeps
 * paging, selection and refreshing in step with the account's providers. followQuery copies the
 * query into m_query and subscribes to its page, totals and records; redraw reads them under that
 * same query and fills the form on screen. User actions change shared controllers, whose signals
 * lead back to redraw, or call redraw themselves. makeWide and makeCompact build the forms, and
 * each nulls the other's pointers, which tells the redraw methods what exists.
 */
#include "work_orders/ui/WorkOrderListPanel.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/TripState.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/lists/WorkOrderSelectionActions.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/repository/WorkOrderListInvalidation.h"
#include "work_orders/ui/WorkOrderSearchField.h"
#include "work_orders/views/WorkOrderColumnLabels.h"
#include "partners/api/CustomerTrips.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace listTexts {
constexpr TextPair title{"Work Orders", "Заявки"};
constexpr TextPair refresh{"Refresh", "Обнови"};
constexpr TextPair exportFiltered{"Export Filtered Excel", "Експортирай филтрираното в Excel"};
constexpr TextPair add{"Add", "Добави"};
constexpr TextPair addWorkOrder{"Add Work Order", "Добави заявка"};
constexpr TextPair more{"More", "Още"};
constexpr TextPair selectOrders{"Select orders", "Избери заявки"};
// The pieces carry their own spaces because they are joined directly to numbers: 50 and 320 become
// "50 of 320 orders".
constexpr TextPair of{" of ", " от "};
constexpr TextPair orders{" orders", " заявки"};
constexpr TextPair filters{"Filters", "Филтри"};
constexpr TextPair loadMore{"Load more", "Зареди още"};
constexpr TextPair selectAll{"Select all", "Избери всички"};
constexpr TextPair selected{" selected", " избрани"};
constexpr TextPair clearSelection{"Clear Selection", "Изчисти избора"};
constexpr TextPair errorLoading{"Error loading trips", "Грешка при зареждане на курсовете"};
constexpr TextPair errorPrefix{"Error: ", "Грешка: "};
constexpr TextPair tryAgain{"Try Again", "Опитай отново"};
constexpr TextPair total{"Total: ", "Общо: "};
} // namespace listTexts

constexpr char16_t addGlyph = 0xe145;
constexpr char16_t refreshGlyph = 0xe5d5;
constexpr char16_t tuneGlyph = 0xe429;
constexpr char16_t errorGlyph = 0xe000;
constexpr char16_t dropDownGlyph = 0xe5c5;

// A count of 12 without a common currency gives "Total: 12"; with one, the revenue follows after
// the dot.
QString totalsText(const WorkOrderListTotals& totals, const AppStrings& strings)
{
    QString text = strings(listTexts::total) + QString::number(totals.count);
    // Amounts in several currencies do not add up to one figure.
    if (totals.currency)
        text += u"  ·  "_s + formatTableMoney(*totals.currency, totals.revenue);
    return text;
}

} // namespace

// context.account is dereferenced at once, so it has to be set. followQuery runs before the
// switcher is made, so that the first drawing has a query to look up. The redraw at the end is
// needed because calls that come before m_switcher is set return without drawing.
WorkOrderListPanel::WorkOrderListPanel(const PageContext& context, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_context(context), m_account(*context.account), m_hooks(std::move(hooks))
{
    setObjectName(u"workOrderListPanel"_s);
    // The page paints its own background, so that it follows the theme wherever it is placed.
    setAutoFillBackground(true);
    // Keeps the realtime listener that empties the caches alive while the list is shown.
    m_keep.push_back(m_account.listen(workOrderListInvalidationProvider));
    m_keep.push_back(m_account.listen(workOrderListRestoreProvider, [this] { redraw(); }));
    // Read for its effect alone: the value is dropped, and the listener above redraws when the
    // provider changes.
    m_account.read(workOrderListRestoreProvider);
    // The query's controller is made again when the account's scope arrives: follow the new one.
    const auto followController = [this] {
        // The old query is copied before followQuery overwrites m_query, since the comparison
        // needs both. A change of the search or the table filters drops the selection, whereas a
        // larger page limit alone, as from loadMore, keeps it.
        connect(&m_account.read(workOrderListQueryProvider), &WorkOrderListQueryController::queryChanged, this, [this] {
            const WorkOrderListQuery previous = m_query;
            followQuery();
            const WorkOrderListQuery& next = m_account.read(workOrderListQueryProvider).query();
            if (previous.search.toJson() != next.search.toJson() || !sameWorkOrderTableFilters(previous.table, next.table))
                queryReplaced();
            redraw();
        });
    };
    followController();
    // The follow-up waits for the next turn of the event loop, so the new controller is read after
    // the provider's notification has returned. followQuery has to come before redraw, which looks
    // everything up by m_query. The timer is tied to the panel and does not fire once the panel is
    // gone.
    m_keep.push_back(m_account.listen(workOrderListQueryProvider, [this, followController] {
        QTimer::singleShot(0, this, [this, followController] {
            followController();
            followQuery();
            redraw();
        });
    }));
    connect(&m_account.read(tripTableStateProvider), &TripTableStateController::stateChanged, this, &WorkOrderListPanel::redraw);
    connect(&m_account.read(tripListSelectionProvider), &TripListSelectionController::stateChanged, this, &WorkOrderListPanel::redraw);
    connect(&m_account.read(tripControllerProvider), &TripController::stateChanged, this, &WorkOrderListPanel::onTripControllerChanged);
    followQuery();

    m_switcher = new CompactWideSwitcher(this, {[this] { return makeWide(); }, [this] { return makeCompact(); },
                                                   [this] { redraw(); }, [this](QWidget*) { redraw(); },
                                                   CompactWideSwitcher::WideForm::madeAnew});
    redraw();
}

WorkOrderListPanel::~WorkOrderListPanel() = default;

// Needs m_switcher to be set, which redraw checks before it asks.
bool WorkOrderListPanel::isCompact() const { return m_switcher->layout() == PageLayout::compact; }

// Points the panel at the controller's current query. Clearing the subscriptions ends those of the
// previous query, so its late results no longer cause a redraw. The totals are keyed by
// forTotals() instead of the full query, and the same key has to be used for reading, listening
// and invalidating.
void WorkOrderListPanel::followQuery()
{
    m_query = m_account.read(workOrderListQueryProvider).query();
    m_pageSubscriptions.clear();
    // Redraws are queued, so that the list is not rebuilt while a provider is still reporting its
    // change. redraw works from the current state, so several in a row give the same picture.
    const auto queue = [this] { QTimer::singleShot(0, this, [this] { redraw(); }); };
    m_account.read(workOrderListPageProvider(m_query));
    m_account.read(workOrderListTotalsProvider(m_query.forTotals()));
    m_account.read(workOrderListPageTripsProvider(m_query));
    m_pageSubscriptions.push_back(m_account.listen(workOrderListPageProvider(m_query), queue));
    m_pageSubscriptions.push_back(m_account.listen(workOrderListTotalsProvider(m_query.forTotals()), queue));
    m_pageSubscriptions.push_back(m_account.listen(workOrderListPageTripsProvider(m_query), queue));
}

void WorkOrderListPanel::queryReplaced()
{
    // A new search, filter or sort starts a fresh selection.
    m_account.read(tripTableStateProvider).clearSelection();
    // The selection lives in two places: the ticked ids of the table state and the list selection,
    // which can also stand for a whole matching query. They are cleared together, since one left
    // behind would keep selectionActive true.
    m_account.read(tripListSelectionProvider).clear();
    m_selectionMode = false;
    m_selectionError = false;
}

void WorkOrderListPanel::refreshList()
{
    // The repository's page caches go first: a provider that reloads while they are still filled
    // could be answered with the old rows. followQuery then reads the invalidated providers again
    // under the current query.
    m_account.read(tripsRepositoryProvider).clearPageCaches();
    m_account.invalidate(workOrderListPageProvider(m_query));
    m_account.invalidate(workOrderListTotalsProvider(m_query.forTotals()));
    m_account.invalidate(workOrderListPageTripsProvider(m_query));
    followQuery();
    redraw();
}

void WorkOrderListPanel::loadMore()
{
    // The list grows as one window from the same offset.
    WorkOrderListQueryController& controller = m_account.read(workOrderListQueryProvider);
    // The offset stays and the limit grows, so a limit of 50 becomes 100 and then 150, and the
    // window still covers the rows already shown. There is no redraw here, because the
    // queryChanged handler follows the new query and draws it.
    const ListPagination paging = controller.query().pagination;
    controller.setPagination(paging.withLimit(paging.limit + 50));
}

// Hands the work to selectAllMatchingFromTable together with a reader for the matching ids. The
// reader is the readMatchingIds hook if one is set, otherwise the repository.
void WorkOrderListPanel::selectAllMatching()
{
    ProviderContainer* account = &m_account;
    // A snapshot of the ids loaded now; a redraw can refill m_loadedIds while the task is waiting.
    QSet<QString> loaded(m_loadedIds.cbegin(), m_loadedIds.cend());
    QPointer<WorkOrderListPanel> self(this);
    MatchingIdsReader read = m_hooks.readMatchingIds;
    if (!read) {
        TripsRepository* repository = &m_account.read(tripsRepositoryProvider);
        read = [repository](WorkOrderListQuery query) { return repository->fetchMatchingTripIds(std::move(query)); };
    }
    // The task works through the account pointer and its own copies. It reaches the panel through
    // self, which is null if the panel was destroyed while the task waited. The coroutine reads
    // these captures from the lambda object, so that object has to live until the coroutine ends.
    startOwnedTask(this, u"workOrderSelectAll"_s, [account, loaded, self, read]() -> QCoro::Task<void> {
        const bool complete = co_await selectAllMatchingFromTable(account->read(workOrderListQueryProvider),
            account->read(tripTableStateProvider), account->read(tripListSelectionProvider), loaded, read);
        if (self) {
            // An incomplete run is kept as a flag that makes redrawWide show its error line. A
            // later complete run, the wide form's clear button or a new search or filter resets
            // it.
            self->m_selectionError = !complete;
            self->redraw();
        }
    });
}

// Four signs make a selection active: selection mode, ids in the list selection, ticked ids in the
// table state, or a stored matching query. The mode is tested by itself because it can be on
// before anything is ticked. The matchingQuery mode without a query does not count.
bool WorkOrderListPanel::selectionActive() const
{
    const TripListSelection& selection = m_account.read(tripListSelectionProvider).state();
    return m_selectionMode || !selection.ids.isEmpty() || !m_account.read(tripTableStateProvider).state().selectedTripIds.isEmpty()
        || (selection.mode == TripListSelectionMode::matchingQuery && selection.query.has_value());
}

// The hook takes precedence over navigation; with neither set the call does nothing.
void WorkOrderListPanel::startNewWorkOrder()
{
    if (m_hooks.newWorkOrder)
        m_hooks.newWorkOrder();
    else if (m_context.navigate)
        m_context.navigate(u"/transport/work-orders/add-trip"_s, true);
}

void WorkOrderListPanel::onTripControllerChanged()
{
    const TripState& state = m_account.read(tripControllerProvider).state();
    if (const auto* error = std::get_if<TripStateError>(&state)) {
        // Shown for four seconds, provided that a host is found and the message is not empty.
        if (MessageHost* host = MessageHost::of(this); host && !error->message.isEmpty())
            host->showMessage(error->message, MessageHost::Tone::error, std::chrono::seconds(4));
    } else if (std::holds_alternative<TripStateSuccess>(state)) {
        // The list and the column values show the changed work order.
        const ProviderFamily<AsyncValue<QList<std::pair<QString, QStringList>>>, WorkOrderListQuery>& options =
            workOrderColumnFilterOptionsProvider;
        m_account.invalidate(workOrderListPageProvider(m_query));
        m_account.invalidate(workOrderListPageTripsProvider(m_query));
        // The family itself is passed, not the entry of one query as above, because a changed
        // order can alter the column values offered under other filters too.
        m_account.invalidate(options);
    }
}

// Closes the open detail when its order is no longer among the loaded rows. redraw calls this
// after filling m_loadedIds from a current page; while a previous page stands in, the detail is
// left alone.
void WorkOrderListPanel::closeStaleDetail()
{
    const std::optional<QString> id = m_account.read(tripTableStateProvider).state().selectedTripIdForDetail;
    if (!id || m_loadedIds.contains(*id))
        return;
    // A reset made right here could signal a state change in the middle of redraw and start it
    // again, so it waits for the event loop. By then another order may be open or the row may be
    // back, hence the second check against the captured id.
    QTimer::singleShot(0, this, [this, id] {
        TripTableStateController& table = m_account.read(tripTableStateProvider);
        if (table.state().selectedTripIdForDetail == id && !m_loadedIds.contains(*id))
            table.reset();
    });
}

// Starts a form with the part both share, the title bar, and gives the column and bar back through
// the reference parameters for the caller to fill. The page is made without a parent and reaches
// the switcher as the result of makeWide or makeCompact.
QWidget* WorkOrderListPanel::startForm(const QString& name, QVBoxLayout*& column, QHBoxLayout*& bar)
{
    // The entries belong to the form built before; the translated() calls that follow are for the
    // widgets of the new one.
    m_texts.clear();
    auto* page = new QWidget;
    page->setObjectName(name);
    // The window's width chooses the form: the form's contents never hold the page wider.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column = new QVBoxLayout(page);
    bar = new QHBoxLayout;
    auto* title = new QLabel(page);
    title->setObjectName(u"workOrderListTitle"_s);
    translated(title, listTexts::title);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    bar->addWidget(title, 1);
    column->addLayout(bar);
    return page;
}

// Builds the table form without data, which redrawWide fills in. Widgets that change later are
// kept in members; the others are local and belong to the page.
QWidget* WorkOrderListPanel::makeWide()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QVBoxLayout* column = nullptr;
    QHBoxLayout* bar = nullptr;
    QWidget* page = startForm(u"workOrderListWide"_s, column, bar);
    auto* refresh = new QPushButton(materialIconOf(refreshGlyph, theme.scheme.primary, 18), strings(listTexts::refresh), page);
    refresh->setObjectName(u"workOrderListRefresh"_s);
    translated(refresh, listTexts::refresh);
    connect(refresh, &QPushButton::clicked, this, &WorkOrderListPanel::refreshList);
    bar->addWidget(refresh);
    auto* exportButton = new QPushButton(strings(listTexts::exportFiltered), page);
    exportButton->setObjectName(u"workOrderListExport"_s);
    translated(exportButton, listTexts::exportFiltered);
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (m_hooks.exportWorkOrders)
            m_hooks.exportWorkOrders(std::nullopt);
    });
    bar->addWidget(exportButton);
    auto* add = new QPushButton(materialIconOf(addGlyph, theme.scheme.primary, 18), strings(listTexts::add), page);
    add->setObjectName(u"workOrderListAdd"_s);
    translated(add, listTexts::add);
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, &WorkOrderListPanel::startNewWorkOrder);
    bar->addWidget(add);

    auto* search = new WorkOrderSearchField(m_account, page);
    search->setObjectName(u"workOrderListSearch"_s);
    column->addWidget(search);

    auto* status = new QHBoxLayout;
    m_totalsLabel = new QLabel(page);
    m_totalsLabel->setObjectName(u"workOrderListTotals"_s);
    m_totalsLabel->setTextFormat(Qt::PlainText);
    status->addWidget(m_totalsLabel, 1);
    m_selectionLabel = new QLabel(page);
    m_selectionLabel->setObjectName(u"workOrderListSelection"_s);
    m_selectionLabel->setTextFormat(Qt::PlainText);
    status->addWidget(m_selectionLabel);
    auto* selectAll = new QPushButton(strings(listTexts::selectAll), page);
    selectAll->setObjectName(u"workOrderListSelectAll"_s);
    translated(selectAll, listTexts::selectAll);
    connect(selectAll, &QPushButton::clicked, this, &WorkOrderListPanel::selectAllMatching);
    status->addWidget(selectAll);
    auto* clear = new QPushButton(strings(listTexts::clearSelection), page);
    clear->setObjectName(u"workOrderListClearSelection"_s);
    translated(clear, listTexts::clearSelection);
    // m_selectionError is the panel's own flag and has no signal, so the redraw is called here
    // directly.
    connect(clear, &QPushButton::clicked, this, [this] {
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

    m_table = new QTableView(page);
    m_table->setObjectName(u"workOrderListTable"_s);
    // The table owns the model, so the two go together when the form is deleted.
    m_model = new QStandardItemModel(m_table);
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Orders are chosen by the tick boxes in column 0, so the view's own selection is off. The
    // boxes can be toggled although editing is disabled, because the item delegate handles them
    // without opening an editor.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Turns a toggled box into a new set of ids for both selection stores. The id is copied out of
    // the item first, because a store's stateChanged leads to a redraw that clears the model and
    // its items.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (item->column() != 0 || !item->isCheckable())
            return;
        TripTableStateController& table = m_account.read(tripTableStateProvider);
        QSet<QString> ids = table.state().selectedTripIds;
        const QString id = item->data(Qt::UserRole).toString();
        if (item->checkState() == Qt::Checked)
            ids.insert(id);
        else
            ids.remove(id);
        // An unchanged set is not sent on, which spares a redraw. The set is moved away in the
        // last call, so the list selection has to get its ids before that.
        if (ids != table.state().selectedTripIds) {
            m_account.read(tripListSelectionProvider).selectIds(ids);
            table.setSelectedTripIds(std::move(ids));
        }
    });
    // The order's id is kept in column 0, so it is looked up there whichever cell was hit. Qt
    // emits clicked for the first click of a double click, so outside column 0 the detail is
    // opened before the edit page.
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const QString id = m_model->item(index.row(), 0)->data(Qt::UserRole).toString();
        if (!id.isEmpty() && m_context.navigate)
            m_context.navigate(u"/transport/work-orders/edit-trip/"_s + id, true);
    });
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == 0)
            return;
        const QString id = m_model->item(index.row(), 0)->data(Qt::UserRole).toString();
        if (!id.isEmpty())
            m_account.read(tripTableStateProvider).openDetail(id);
    });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Section 0 is the tick column, so section n stands for index n - 1 of
        // kWorkOrderTableColumns, and the last valid section equals the number of columns.
        if (section < 1 || section > kWorkOrderTableColumns.size())
            return;
        const QString id = kWorkOrderTableColumns[section - 1];
        WorkOrderListQueryController& controller = m_account.read(workOrderListQueryProvider);
        const WorkOrderTableFilters& table = controller.query().table;
        // The sorted column flips its direction, another one starts ascending. With the first
        // column sorted ascending, a click on section 1 makes it descending, and a click on
        // section 2 sorts the second column ascending.
        controller.setTableFilters(table.copyWith(std::nullopt, id, table.sortColumn == id ? !table.sortAscending : true));
    });
    column->addWidget(m_table, 1);

    m_wideLoadMore = new QPushButton(strings(listTexts::loadMore), page);
    m_wideLoadMore->setObjectName(u"workOrderListLoadMore"_s);
    translated(m_wideLoadMore, listTexts::loadMore);
    connect(m_wideLoadMore, &QPushButton::clicked, this, &WorkOrderListPanel::loadMore);
    column->addWidget(m_wideLoadMore, 0, Qt::AlignHCenter);

    // These widgets belong to the compact form and must not be used once the wide one is built. A
    // null m_cards makes redrawCompact return at once.
    m_countButton = nullptr;
    m_cards = nullptr;
    m_addButton = nullptr;
    m_selectionBar = nullptr;
    m_selectionBarText = nullptr;
    return page;
}

QWidget* WorkOrderListPanel::makeCompact()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // A new compact form starts outside selection mode. Orders ticked earlier stay in the stores,
    // where selectionActive still finds them, so the selection bar can be visible from the start.
    m_selectionMode = false;
    QVBoxLayout* column = nullptr;
    QHBoxLayout* bar = nullptr;
    QWidget* page = startForm(u"workOrderListCompact"_s, column, bar);
    auto* more = new QToolButton(page);
    more->setObjectName(u"workOrderListMore"_s);
    translated(more, listTexts::more);
    more->setText(strings(listTexts::more));
    more->setToolTip(strings(listTexts::more));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    menu->setObjectName(u"workOrderListMoreMenu"_s);
    QAction* select = menu->addAction(strings(listTexts::selectOrders));
    select->setObjectName(u"moreSelectOrders"_s);
    translated(select, listTexts::selectOrders);
    // The mode has no signal, so the redraw has to be called; it makes the cards again as
    // checkable ones.
    connect(select, &QAction::triggered, this, [this] {
        m_selectionMode = true;
        redraw();
    });
    QAction* exportAction = menu->addAction(strings(listTexts::exportFiltered));
    exportAction->setObjectName(u"moreExport"_s);
    translated(exportAction, listTexts::exportFiltered);
    // The query is read at the click, so the export gets the filters set by then and not those in
    // force when the menu was built.
    connect(exportAction, &QAction::triggered, this, [this] {
        if (m_hooks.exportWorkOrders)
            m_hooks.exportWorkOrders(m_account.read(workOrderListQueryProvider).query());
    });
    QAction* refresh = menu->addAction(strings(listTexts::refresh));
    refresh->setObjectName(u"moreRefresh"_s);
    translated(refresh, listTexts::refresh);
    connect(refresh, &QAction::triggered, this, &WorkOrderListPanel::refreshList);
    more->setMenu(menu);
    bar->addWidget(more);

    auto* search = new WorkOrderSearchField(m_account, page);
    search->setObjectName(u"workOrderListSearch"_s);
    column->addWidget(search);

    auto* counts = new QHBoxLayout;
    counts->setContentsMargins(16, 0, 16, 0);
    m_countButton = new QPushButton(page);
    m_countButton->setObjectName(u"workOrderListCounts"_s);
    m_countButton->setFlat(true);
    m_countButton->setIcon(materialIconOf(dropDownGlyph, theme.scheme.onSurfaceVariant, 18));
    // Right-to-left layout puts the drop-down icon after the text instead of before it.
    m_countButton->setLayoutDirection(Qt::RightToLeft);
    counts->addWidget(m_countButton, 1);
    counts->addSpacing(8);
    auto* filtersButton = new QPushButton(materialIconOf(tuneGlyph, theme.scheme.primary, 18), strings(listTexts::filters), page);
    filtersButton->setObjectName(u"workOrderListFilters"_s);
    translated(filtersButton, listTexts::filters);
    counts->addWidget(filtersButton);
    column->addLayout(counts);

    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(u"workOrderCompactList"_s);
    // Lets the list follow the width of the viewport; otherwise it would keep the size of its own
    // contents.
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    m_cards = new QVBoxLayout(list);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    m_selectionBar = new QFrame(page);
    m_selectionBar->setObjectName(u"workOrderSelectionBar"_s);
    auto* selectionRow = new QHBoxLayout(m_selectionBar);
    m_selectionBarText = new QLabel(m_selectionBar);
    m_selectionBarText->setObjectName(u"workOrderSelectionBarText"_s);
    selectionRow->addWidget(m_selectionBarText, 1);
    auto* close = new QPushButton(strings(listTexts::clearSelection), m_selectionBar);
    close->setObjectName(u"workOrderSelectionBarClose"_s);
    translated(close, listTexts::clearSelection);
    // The mode and both stores are reset together, since one left over would keep selectionActive
    // true and the bar on screen.
    connect(close, &QPushButton::clicked, this, [this] {
        m_selectionMode = false;
        m_account.read(tripTableStateProvider).clearSelection();
        m_account.read(tripListSelectionProvider).clear();
        redraw();
    });
    selectionRow->addWidget(close);
    column->addWidget(m_selectionBar);

    m_addButton = new QPushButton(materialIconOf(addGlyph, theme.scheme.primary, 18), strings(listTexts::addWorkOrder), page);
    m_addButton->setObjectName(u"workOrderListAddWorkOrder"_s);
    translated(m_addButton, listTexts::addWorkOrder);
    m_addButton->setDefault(true);
    connect(m_addButton, &QPushButton::clicked, this, &WorkOrderListPanel::startNewWorkOrder);
    column->addWidget(m_addButton, 0, Qt::AlignRight);

    // The counterpart of the clearing in makeWide: a null m_model makes redrawWide return at once.
    m_table = nullptr;
    m_model = nullptr;
    m_totalsLabel = nullptr;
    m_selectionLabel = nullptr;
    m_wideState = nullptr;
    m_wideLoadMore = nullptr;
    return page;
}

void WorkOrderListPanel::redraw()
{
    // Signals and the switcher's callbacks can ask for a redraw while the constructor is still at
    // work, when the form to draw is not known yet.
    if (!m_switcher)
        return;
    const AsyncValue<WorkOrderListPage>& page = m_account.read(workOrderListPageProvider(m_query));
    m_loadedIds.clear();
    // A current page sets the loaded ids and the total. Without one the previous page stands in,
    // so that the list does not go empty during a reload. With neither, no ids remain and the
    // total falls to 0.
    if (const WorkOrderListPage* value = page.valueOrNull()) {
        for (const TripTableRow& row : value->rows)
            m_loadedIds.append(row.id);
        m_total = value->totalCount;
        closeStaleDetail();
    } else if (const AsyncValue<WorkOrderListPage>* previous = page.previous(); previous && previous->hasValue()) {
        for (const TripTableRow& row : previous->value().rows)
            m_loadedIds.append(row.id);
        m_total = previous->value().totalCount;
    } else {
        m_total = 0;
    }
    const AppStrings& strings = AppStrings::of(this);
    // The texts registered by the present form are set again in the current language; an entry
    // whose object is gone is skipped.
    for (const auto& [object, apply] : m_texts)
        if (object)
            apply(strings);
    if (isCompact())
        redrawCompact();
    else
        redrawWide();
}

void WorkOrderListPanel::redrawWide()
{
    if (!m_model)
        return;
    const AppStrings& strings = AppStrings::of(this);
    const AsyncValue<WorkOrderListPage>& page = m_account.read(workOrderListPageProvider(m_query));
    const WorkOrderListPage* value = page.valueOrNull();
    // The same fallback as in redraw, so that the rows match m_loadedIds and m_total.
    if (!value && page.previous() && page.previous()->hasValue())
        value = &page.previous()->value();
    const TripTableState& state = m_account.read(tripTableStateProvider).state();

    // A failed page takes precedence over an incomplete selection. With neither, the old text
    // stays in the label, but the label is hidden.
    if (page.hasError())
        m_wideState->setText(strings(listTexts::errorLoading) + u"\n"_s + strings(listTexts::errorPrefix) + failureText(page.error()));
    else if (m_selectionError)
        m_wideState->setText(strings(listTexts::errorLoading));
    m_wideState->setVisible(page.hasError() || m_selectionError);

    QSignalBlocker block(m_model);
    m_model->clear();
    // The blank first heading belongs to the tick column and shifts the others by one, which the
    // sectionClicked handler counts back. clear() removes the headings along with the rows, so
    // they are set again here.
    QStringList headings{QString()};
    for (const QString& id : kWorkOrderTableColumns) {
        QString heading = workOrderColumnLabel(id, strings.language());
        if (m_query.table.sortColumn == id)
            heading += m_query.table.sortAscending ? u" ▲"_s : u" ▼"_s;
        headings.append(heading);
    }
    m_model->setHorizontalHeaderLabels(headings);
    if (value) {
        for (const TripTableRow& row : value->rows) {
            QList<QStandardItem*> items;
            auto* check = new QStandardItem;
            check->setCheckable(true);
            check->setCheckState(state.selectedTripIds.contains(row.id) ? Qt::Checked : Qt::Unchecked);
            // The id travels with the tick item; the itemChanged and click handlers find the order
            // through it.
            check->setData(row.id, Qt::UserRole);
            items.append(check);
            // The status is shown as a label in the current language; the other columns show their
            // cell text, or nothing where there is none.
            for (const QString& id : kWorkOrderTableColumns)
                items.append(new QStandardItem(id == u"status"_s ? tripStatusLabel(row.status, strings.language() == Language::english)
                                                                 : row.cellText(id).value_or(QString())));
            m_model->appendRow(items);
        }
    }
    m_table->setColumnWidth(0, 36);
    block.unblock();

    const AsyncValue<WorkOrderListTotals>& totals = m_account.read(workOrderListTotalsProvider(m_query.forTotals()));
    // The totals load apart from the page. Until they arrive the label shows the page's own count,
    // without revenue.
    if (const WorkOrderListTotals* sums = totals.valueOrNull())
        m_totalsLabel->setText(totalsText(*sums, strings));
    else
        m_totalsLabel->setText(strings(listTexts::total) + QString::number(m_total));
    const TripListSelection& selection = m_account.read(tripListSelectionProvider).state();
    // A matching query can cover more orders than the ticked ids: with a matchingCount of 320 and
    // 50 ids the label says 320.
    const qint64 selectedCount = selection.mode == TripListSelectionMode::matchingQuery ? selection.matchingCount
                                                                                        : qint64(state.selectedTripIds.size());
    m_selectionLabel->setVisible(selectedCount > 0);
    m_selectionLabel->setText(QString::number(selectedCount) + strings(listTexts::selected));
    m_wideLoadMore->setVisible(hasMore());
}

void WorkOrderListPanel::redrawCompact()
{
    if (!m_cards)
        return;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // The cards need whole trips with their stops, so they draw on the records provider and not on
    // the table's rows. Until records arrive, the total comes from m_total, which redraw has just
    // set.
    const AsyncValue<WorkOrderPageRecords>& records = m_account.read(workOrderListPageTripsProvider(m_query));
    const WorkOrderPageRecords* value = records.valueOrNull();
    if (!value && records.previous() && records.previous()->hasValue())
        value = &records.previous()->value();
    const qsizetype loaded = value ? value->trips.size() : 0;
    const qint64 total = value ? value->totalCount : m_total;
    m_countButton->setText(QString::number(loaded) + strings(listTexts::of) + QString::number(total) + strings(listTexts::orders));
    m_countButton->setEnabled(loaded > 0);

    // A layout item does not own its widget, so both are deleted. For the stretch at the end
    // widget() is null, and deleting null does nothing.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* host = m_cards->parentWidget();
    // The error view appears when there are no records at all; with earlier ones at hand the cards
    // stay.
    if (!value && records.hasError()) {
        auto* error = new QWidget(host);
        error->setObjectName(u"workOrderListErrorView"_s);
        auto* column = new QVBoxLayout(error);
        auto* icon = new QLabel(error);
        icon->setPixmap(materialIconOf(errorGlyph, theme.scheme.error, 48).pixmap(48, 48));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto* heading = new QLabel(strings(listTexts::errorLoading), error);
        heading->setObjectName(u"workOrderListErrorTitle"_s);
        column->addWidget(heading, 0, Qt::AlignHCenter);
        auto* detail = new QLabel(strings(listTexts::errorPrefix) + failureText(records.error()), error);
        detail->setTextFormat(Qt::PlainText);
        detail->setWordWrap(true);
        column->addWidget(detail, 0, Qt::AlignHCenter);
        auto* retry = new QPushButton(materialIconOf(refreshGlyph, theme.scheme.primary, 18), strings(listTexts::tryAgain), error);
        retry->setObjectName(u"workOrderListTryAgain"_s);
        connect(retry, &QPushButton::clicked, this, &WorkOrderListPanel::refreshList);
        column->addWidget(retry, 0, Qt::AlignHCenter);
        m_cards->addWidget(error);
    } else if (!value) {
        m_cards->addWidget(static_cast<QWidget*>(busyBar(u"workOrderListLoading"_s, host)), 0, Qt::AlignCenter);
    } else {
        const TripTableState& state = m_account.read(tripTableStateProvider).state();
        const bool active = selectionActive();
        for (const Trip& trip : value->trips) {
            QStringList places;
            // Stops without an address are left out, so the route has no empty places: A, a blank
            // and B give "A → B".
            for (const TripActivity& stop : trip.activities)
                if (!stop.address.isEmpty())
                    places.append(shortPlaceName(stop.address));
            const bool selected = state.selectedTripIds.contains(trip.id);
            auto* card = new QPushButton(host);
            card->setObjectName(u"workOrderCard-"_s + trip.tripNumber);
            // A card can be checked while a selection is active. The click handler captures the
            // same flag and acts by the mode the card was drawn in, so a change of mode needs a
            // redraw.
            card->setCheckable(active);
            card->setChecked(active && selected);
            card->setText(trip.tripNumber + u"  ·  "_s + tripStatusLabel(trip.status, strings.language() == Language::english)
                + u"\n"_s + trip.customerName.value_or(QString()) + u"\n"_s + places.join(u" → "_s));
            card->setStyleSheet(u"text-align: left; padding: 10px;"_s);
            connect(card, &QPushButton::clicked, this, [this, id = trip.id, active] {
                if (!active) {
                    if (m_context.navigate)
                        m_context.navigate(u"/transport/work-orders/edit-trip/"_s + id, true);
                    return;
                }
                TripTableStateController& table = m_account.read(tripTableStateProvider);
                QSet<QString> ids = table.state().selectedTripIds;
                // remove returns false for an id that was not in the set, which makes this a
                // toggle.
                if (!ids.remove(id))
                    ids.insert(id);
                m_account.read(tripListSelectionProvider).selectIds(ids);
                table.setSelectedTripIds(std::move(ids));
            });
            m_cards->addWidget(card);
        }
        // With 50 of 320 loaded the button appears; with 320 of 320 it does not.
        if (loaded < total) {
            auto* more = new QPushButton(strings(listTexts::loadMore), host);
            more->setObjectName(u"workOrderListLoadMore"_s);
            connect(more, &QPushButton::clicked, this, &WorkOrderListPanel::loadMore);
            m_cards->addWidget(more, 0, Qt::AlignHCenter);
        }
    }
    // Takes up the spare height, so that the cards stay at the top. The next redraw removes it
    // along with them.
    m_cards->addStretch(1);

    const bool active = selectionActive();
    // The add button and the selection bar replace each other. In selection mode with nothing
    // ticked yet the bar reads "0 selected".
    m_addButton->setVisible(!active);
    m_selectionBar->setVisible(active);
    const TripListSelection& selection = m_account.read(tripListSelectionProvider).state();
    const qint64 count = selection.mode == TripListSelectionMode::matchingQuery
        ? selection.matchingCount
        : qint64(m_account.read(tripTableStateProvider).state().selectedTripIds.size());
    m_selectionBarText->setText(QString::number(count) + strings(listTexts::selected));
}

// The redraw sets the registered texts again and renews headings, status labels and counts, so the
// form follows the new language without being built anew.
void WorkOrderListPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        redraw();
}

} // namespace quorvane
