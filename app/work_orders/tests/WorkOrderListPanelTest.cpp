// The work-order list page on the real local backend: the layout by width, rows, totals, sort by
// heading, load more, select all (the ids read failing too), the compact list's counts and
// selection, the stale detail panel, and pictures of both layouts in both themes and languages.

#include "core/runtime/SignalWait.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/ui/StillPicture.h"
#include "domain/tests/catalogue/TripStops.h"
#include "work_orders/lists/ui/ChoiceCard.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AttachmentChooserPrompt.h"
#include "core/ui/SystemAttachmentChooser.h"
#include "core/shell/AppPalette.h"
#include "core/ui/ThemeAccess.h"
#include "core/auth/AccountProviders.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/spreadsheet/SpreadsheetReader.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "core/ui/ColumnFilterMenu.h"
#include "core/ui/GenericTable.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "testing/Latch.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderCreateWays.h"
#include "work_orders/api/WorkOrderFollowUps.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/api/WorkOrderRoutePlan.h"
#include "work_orders/api/WorkOrderRouteViews.h"
#include "work_orders/tests/HeldInvoiceNumbers.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/WorkOrderSearchTokenBackfill.h"
#include "work_orders/lists/TripGpsActuals.h"
#include "work_orders/services/TripActualDistanceService.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"
#include "work_orders/detail/ui/TripDetailPanel.h"
#include "work_orders/lists/ui/WorkOrderDataTable.h"
#include "work_orders/ui/WorkOrderAttachmentsPanel.h"
#include "work_orders/api/TripCustomAttachments.h"
#include "work_orders/lists/ui/WorkOrderDetailSheet.h"
#include "work_orders/lists/ui/WorkOrderListCard.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/views/WorkOrderSearch.h"
#include "core/ui/NavigationModel.h"
#include "work_orders/lists/ui/WorkOrderListPanel.h"
#include "work_orders/lists/ui/WorkOrderSearchField.h"
#include "work_orders/lists/ui/WorkOrderSearchSortBar.h"
#include "work_orders/lists/WorkOrderColumnValuesRequest.h"
#include "work_orders/lists/ui/WorkOrderTableSelectionBar.h"
#include "work_orders/lists/WorkOrderSelectionTotals.h"
#include "work_orders/editor/ImportedSourceDocuments.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/DocumentSession.h"
#include "documents/api/WorkOrderPdfStorage.h"
#include "work_orders/lists/ui/BulkAttachReport.h"
#include "work_orders/lists/ui/BulkWorkOrderActions.h"
#include "work_orders/ui/WorkOrderAttachActions.h"
#include "documents/DocumentsModule.h"
#include "documents/scan/CmrScanSession.h"
#include "documents/ui/CmrScanScreen.h"
#include "work_orders/ui/WorkOrderDocumentPicker.h"
#include "documents/ui/AttachDropZone.h"
#include "documents/ui/AttachFilesDialogBody.h"
#include "documents/ui/AttachFilesDialogs.h"
#include "work_orders/import/BulkWorkOrderImporter.h"
#include "extraction/api/FakeTripDocumentExtractor.h"
#include "work_orders/import/TripOcrImport.h"
#include <qcoro/qcorotimer.h>
#include <qcoro/qcorosignal.h>
#include "domain/common/DomainRevisions.h"
#include <QToolTip>
#include <QTextDocument>
#include <QHelpEvent>
#include <QCheckBox>
#include <QComboBox>
#include "work_orders/ui/BulkImportOverview.h"
#include "work_orders/lists/ui/LoadedOrdersSummaryPanel.h"
#include "core/ui/TableLoadingSkeleton.h"
#include "core/ui/ListCard.h"
#include "core/ui/CompactPageScaffold.h"
#include <QScrollArea>
#include "core/runtime/BackgroundTask.h"
#include "testing/PngBytes.h"
#include <QListWidget>
#include <QWidgetAction>
#include <QCryptographicHash>

#include <QApplication>
#include <QFileDialog>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QBuffer>
#include <QPdfDocument>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <vector>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <deque>
#include <stdexcept>

namespace quorvane::testing {
namespace {

class WorkOrderListPanelTest : public WorkOrderListPagesTest {
protected:
    void SetUp() override
    {
        ensureFonts();
        WorkOrderListPagesTest::SetUp();
        // The customers' repository as the partners area gives it at start-up, the attach dialog
        // as the documents area does.
        openAccount({overrideCustomersRepository()}, {attachFilesDialogsPoint.overrideWithValue(makeAttachFilesDialogs())});
    }

    void TearDown() override
    {
        // The page's reads end before the account closes: a read still in flight then would be
        // aborted after its repository is gone.
        if (account) {
            const WorkOrderListQuery q = account->read(workOrderListQueryProvider).query();
            waitUntil([&] {
                return !account->read(workOrderListPageProvider(q)).isLoading()
                    && !account->read(workOrderListPageTripsProvider(q)).isLoading()
                    && !account->read(workOrderListTotalsProvider(q.forTotals())).isLoading();
            });
        }
        if (window)
            closeOpenSurfaces(window.get());
        window.reset();
        WorkOrderListPagesTest::TearDown();
    }

    // `services` none: the panel's own.
    WorkOrderListPanel* openPanel(QSize size, std::function<std::shared_ptr<WorkOrderListServices>(const PageContext&)> services = {})
    {
        window = makeWindow(size);
        new MessageHost(window.get(), systemClock());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        PageContext context;
        context.account = account.get();
        context.app = app.get();
        context.navigate = [this](const QString& location, bool push) {
            navigations.append(location);
            pushes.append(push);
        };
        context.clock = &clock;
        context.chooser = chooser;
        auto* panel = new WorkOrderListPanel(context, services ? services(context) : nullptr, window.get());
        layout->addWidget(panel);
        window->show();
        QCoreApplication::processEvents();
        return panel;
    }

    template<typename T = QWidget>
    T* named(const QString& name)
    {
        return window->findChild<T*>(name);
    }

    int tableRows()
    {
        auto* table = named<QTableView>(u"workOrderListTable"_qs);
        return table ? table->model()->rowCount() : -1;
    }

    bool compactLoaded()
    {
        auto* counts = named<QPushButton>(u"workOrderListCounts"_qs);
        return counts && counts->isEnabled();
    }

    void pictures(const QString& name) { saveThemedPictures(window.get(), name); }

    // Ticks the shown rows at these positions as a click on their check boxes does.
    void tick(std::initializer_list<int> rows)
    {
        auto* table = named<QTableView>(u"workOrderListTable"_qs);
        for (int row : rows)
            table->model()->setData(table->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }

    QString idOfRow(int row)
    {
        return named<QTableView>(u"workOrderListTable"_qs)->model()->index(row, 1).data(GenericTable::rowIdRole).toString();
    }

    QString statusOf(const QString& id)
    {
        return seed.value(u"select status from public.trips where id = $1::uuid"_qs, nlohmann::json::array({id.toStdString()}))
            .value_or(QString());
    }

    static void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(target, &down);
    }

    // Ticks the rows, picks the selection bar's status entry, confirms and gives the result
    // dialog (none when it did not come).
    QWidget* confirmedStatusOfRows(std::initializer_list<int> rows, const char* entry)
    {
        tick(rows);
        auto* bar = named<WorkOrderTableSelectionBar>(u"workOrderTableSelectionBar"_qs);
        if (!bar)
            return nullptr;
        bar->findChild<QAction*>(QString::fromLatin1(entry))->trigger();
        if (!eventuallyShown(u"confirmSheet"_qs, 20000))
            return nullptr;
        visibleWidget<QPushButton>(u"confirmSheetConfirm"_qs)->click();
        return eventuallyShown(u"bulkResultDialog"_qs, 20000);
    }

    std::unique_ptr<QWidget> window;
    QStringList navigations;
    // Whether each navigation pushed the page (false: it replaced the current one).
    QList<bool> pushes;
    // The page's file chooser; none: the page has none.
    AttachmentChooser chooser;
};

TEST_F(WorkOrderListPanelTest, WidthChoosesTheLayout)
{
    struct Case {
        int width;
        bool compact;
    } cases[] = {{599, true}, {600, false}, {1200, false}, {360, true}};
    for (const Case& c : cases) {
        WorkOrderListPanel* panel = openPanel(QSize(c.width, 800));
        EXPECT_EQ(panel->isCompact(), c.compact) << c.width;
        EXPECT_EQ(named(u"workOrderListCompact"_qs) != nullptr, c.compact) << c.width;
        EXPECT_EQ(named(u"workOrderListWide"_qs) != nullptr, !c.compact) << c.width;
        window.reset();
    }
}

TEST_F(WorkOrderListPanelTest, WideListShowsRowsTotalsSortAndLoadsMore)
{
    WorkOrderListPanel* panel = openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    EXPECT_EQ(panel->totalCount(), 4);
    EXPECT_FALSE(panel->hasMore());
    EXPECT_FALSE(named(u"workOrderListLoadMore"_qs)->isVisible());
    ASSERT_TRUE(waitUntil([&] {
        auto* count = named(u"workOrderListTotals"_qs)->findChild<QLabel*>(u"workOrderTotalsValue"_qs);
        return count && count->text() == u"4"_qs;
    }));

    // Only the date columns sort, from their menus; the query keeps the sort.
    auto* table = named<QTableView>(u"workOrderListTable"_qs);
    auto* generic = named<GenericTable>(u"work_orders_table"_qs);
    ASSERT_NE(generic, nullptr);
    const int numberColumn = 1;

    // A clicked row is tinted, its cells' dark texts on a light ground, not on the selection colour.
    {
        const QModelIndex supplier = table->model()->index(0, numberColumn + 2);
        const QRect cell = table->visualRect(supplier);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCoreApplication::processEvents();
        ASSERT_TRUE(table->selectionModel()->isRowSelected(0, {}));
        const QColor ground = table->viewport()->grab(cell).toImage().pixelColor(2, 2);
        EXPECT_GT(ground.lightnessF(), 0.8) << ground.name().toStdString();
    }
    EXPECT_FALSE(generic->isColumnSortable(u"tripNumber"_qs));
    EXPECT_TRUE(generic->isColumnSortable(u"loadingDate"_qs));
    WorkOrderListQueryController& query = account->read(workOrderListQueryProvider);
    const auto sortFromMenu = [&](const char* button) {
        ColumnFilterMenu* menu = generic->openColumnMenu(u"loadingDate"_qs);
        ASSERT_NE(menu, nullptr);
        menu->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    };
    sortFromMenu("sortAscending");
    ASSERT_TRUE(waitUntil([&] { return query.query().table.sortColumn == u"loadingDate"_qs; }));
    EXPECT_TRUE(query.query().table.sortAscending);
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    sortFromMenu("sortDescending");
    ASSERT_TRUE(waitUntil([&] { return !query.query().table.sortAscending; }));
    EXPECT_TRUE(table->model()->headerData(numberColumn, Qt::Horizontal).toString().startsWith(u"WO #"_qs));

    // Load more widens the window from the same offset; a new sort brings it back to 50.
    query.setPagination(ListPagination{0, 2});
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 2; }));
    EXPECT_TRUE(panel->hasMore());
    EXPECT_TRUE(named(u"workOrderListLoadMore"_qs)->isVisible());
    named<QPushButton>(u"workOrderListLoadMore"_qs)->click();
    EXPECT_EQ(query.query().pagination, (ListPagination{0, 52}));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    sortFromMenu("sortAscending");
    ASSERT_TRUE(waitUntil([&] { return query.query().pagination.limit == 50; }));
}

// The route cell's tooltip names the stops as they were typed: an address that looks like markup
// reads with its angle brackets.
TEST_F(WorkOrderListPanelTest, TheRouteTooltipReadsTheStopsAsTyped)
{
    TripSaveValues typed = valuesFor("Acme Logistics", "2026-12-21T08:00:00", "CB 5555 EE");
    typed.stops[0].address = u"<b>Sofia</b> & Co"_qs;
    typed.stops[1].address = u"Varna <Port 2>"_qs;
    runTask(repository->createTripWithNumber(typed, u"W-5"_qs));
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 5; }));
    auto* table = named<QTableView>(u"workOrderListTable"_qs);
    auto* generic = named<GenericTable>(u"work_orders_table"_qs);
    int route = -1;
    for (int section = 0; section < table->model()->columnCount(); ++section) {
        if (generic->columnIdAt(section) == u"route")
            route = section;
    }
    ASSERT_GE(route, 0);
    int row = -1;
    for (int r = 0; r < tableRows(); ++r) {
        if (table->model()->index(r, 1).data().toString().contains(u"W-5"_qs))
            row = r;
    }
    ASSERT_GE(row, 0);
    const QModelIndex cell = table->model()->index(row, route);
    table->scrollTo(cell);
    QCoreApplication::processEvents();
    const QPoint at = table->visualRect(cell).center();
    QHelpEvent hover(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &hover);
    ASSERT_TRUE(waitUntil([] { return QToolTip::isVisible(); }));
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    const QString read = Qt::mightBeRichText(QToolTip::text()) ? shown.toPlainText() : QToolTip::text();
    EXPECT_TRUE(read.contains(u"<b>Sofia</b> & Co"_qs)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"Varna <Port 2>"_qs)) << read.toStdString();
    QToolTip::hideText();
}

// Each sort the filter sheet offers beyond the dates (the parties, the prices, the revenue, the
// route, the progress, the status priority) puts the table's rows in its order, answered by the
// server a page at a time.
TEST_F(WorkOrderListPanelTest, TheSheetsSortsOrderTheTableAsTheyRead)
{
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const WorkOrderListPage every = runTask(repository->fetchWorkOrderListPage(WorkOrderListQuery{.pagination = ListPagination{0, 0}}));
    ASSERT_EQ(every.rows.size(), 4);
    WorkOrderListQueryController& query = account->read(workOrderListQueryProvider);
    WorkOrderSearchNotifier& search = account->read(workOrderSearchFiltersProvider);
    struct SortCase {
        const char* key;
        TripSortOption option;
        QString column;
        bool ascending;
    };
    for (const SortCase& c : std::vector<SortCase>{{"customer_asc", TripSortOption::newestFirst, u"customer"_qs, true},
             {"supplier_desc", TripSortOption::newestFirst, u"supplier"_qs, false},
             {"route_asc", TripSortOption::newestFirst, u"route"_qs, true},
             {"progress_desc", TripSortOption::newestFirst, u"progress"_qs, false},
             {"price_desc", TripSortOption::newestFirst, u"price"_qs, false},
             {"revenue, highest first", TripSortOption::highestRevenue, {}, false},
             {"priority_asc", TripSortOption::statusPriority, {}, true}}) {
        SCOPED_TRACE(c.key);
        search.setSortOption(c.option);
        WorkOrderTableFilters table;
        table.sortColumn = c.column;
        table.sortAscending = c.ascending;
        query.setTableFilters(table);
        ASSERT_TRUE(waitUntil([&] {
            return query.query().table.sortColumn == c.column && query.query().search.sortOption == c.option && tableRows() == 4;
        }));
        const WorkOrderListQuery shown = query.query();
        ASSERT_TRUE(shown.canUseServerPaging());
        const std::vector<qsizetype> expected = evaluateWorkOrderRowPositions(every.rows, shown);
        ASSERT_TRUE(waitUntil([&] {
            for (int row = 0; row < 4; ++row) {
                const auto at = std::find_if(every.rows.begin(), every.rows.end(), [&](const TripTableRow& r) { return r.id == idOfRow(row); });
                if (at == every.rows.end())
                    return false;
                // Its place holds a row of the same sort value (equal ones in either order).
                TripTableRow same = every.rows[expected[size_t(row)]];
                same.createdAt = at->createdAt;
                same.id = at->id;
                if (compareTripTableRows(*at, same, shown) != 0)
                    return false;
            }
            return true;
        }));
    }
}

TEST_F(WorkOrderListPanelTest, SelectAllSelectsEveryMatchOrOnlyTheRowsWithTheError)
{
    struct Case {
        const char* name;
        bool failing;
        qsizetype selected;
        bool errorShown;
    } cases[] = {{"ids read", false, 3, false}, {"ids unreadable", true, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ids cannot be read.
        class Unreadable : public WorkOrderListServices {
        public:
            using WorkOrderListServices::WorkOrderListServices;
            QCoro::Task<QList<QString>> readMatchingIds(WorkOrderListQuery) override
            {
                throw std::runtime_error("connection lost");
                co_return {};
            }
        };
        std::function<std::shared_ptr<WorkOrderListServices>(const PageContext&)> services;
        if (c.failing)
            services = [](const PageContext& context) { return std::make_shared<Unreadable>(context); };
        account->read(tripTableStateProvider).clearSelection();
        account->read(tripListSelectionProvider).clear();
        account->read(workOrderListQueryProvider).setTableFilters(WorkOrderTableFilters{});
        WorkOrderListPanel* panel = openPanel(QSize(1300, 800), services);
        // The account's own query controller is in place once the first page shows.
        ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
        WorkOrderListQueryController& query = account->read(workOrderListQueryProvider);
        // Two rows on screen of three matching: every work order but the completed one.
        WorkOrderTableFilters table;
        table.columnFilters = {{u"status"_qs, {u"active"_qs}}};
        query.setTableFilters(table);
        query.setPagination(ListPagination{0, 2});
        ASSERT_TRUE(waitUntil([&] { return tableRows() == 2 && panel->totalCount() == 3; })) << tableRows() << " " << panel->totalCount();
        panel->selectAllMatching();
        const TripListSelection& selection = account->read(tripListSelectionProvider).state();
        ASSERT_TRUE(waitUntil([&] { return selection.mode == TripListSelectionMode::matchingQuery; }));
        // The rows on screen are ticked; the bulk selection holds every match, or only those rows.
        EXPECT_EQ(account->read(tripTableStateProvider).state().selectedTripIds.size(), 2);
        EXPECT_EQ(selection.matchingCount, c.selected);
        EXPECT_EQ(selection.ids.size(), c.selected);
        auto* state = named<QLabel>(u"workOrderListState"_qs);
        ASSERT_TRUE(waitUntil([&] { return state->isVisible() == c.errorShown; }));
        if (c.errorShown) {
            EXPECT_EQ(state->text(), u"Error loading trips"_qs);
        }
        EXPECT_EQ(named<QLabel>(u"workOrderListSelection"_qs)->text(), QString::number(c.selected) + u" selected"_qs);
        window.reset();
    }
}

// A table page the backend refuses gives the table's place to the error view with the backend's
// text; once the backend answers again, "Try Again" reads the page anew.
TEST_F(WorkOrderListPanelTest, AFailedTablePageShowsTheErrorAndTryAgainReadsItAgain)
{
    seed.fault({{"kind", "error"}, {"path", "/rest/v1/"}, {"status", 403}, {"code", "42501"},
        {"message", "permission denied for table trips"}, {"times", -1}});
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] {
        QWidget* error = named(u"workOrderTableErrorView"_qs);
        return error && error->isVisible();
    }));
    QWidget* error = named(u"workOrderTableErrorView"_qs);
    EXPECT_EQ(error->findChild<QLabel*>(u"workOrderListErrorTitle"_qs)->text(), u"Error loading trips"_qs);
    const QString detail = error->findChild<QLabel*>(u"workOrderListErrorDetail"_qs)->text();
    EXPECT_TRUE(detail.startsWith(u"Error: "_qs) && detail.size() > 7) << detail.toStdString();
    EXPECT_FALSE(named<WorkOrderDataTable>(u"workOrderDataTable"_qs)->isVisible());
    EXPECT_FALSE(named(u"workOrderListState"_qs)->isVisible());
    pictures(u"work-order-table-error"_qs);

    seed.clearFaults();
    QTest::mouseClick(named<QPushButton>(u"workOrderListTryAgain"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    EXPECT_FALSE(named(u"workOrderTableErrorHost"_qs)->isVisible());
    EXPECT_EQ(named(u"workOrderTableErrorView"_qs), nullptr);
}

TEST_F(WorkOrderListPanelTest, CompactListCountsSelectsAndClosesAStaleDetail)
{
    WorkOrderListPanel* panel = openPanel(QSize(420, 800));
    auto* counts = named<QPushButton>(u"workOrderListCounts"_qs);
    ASSERT_NE(counts, nullptr);
    EXPECT_FALSE(counts->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return compactLoaded(); }));
    EXPECT_EQ(counts->text(), u"4 of 4 orders"_qs);
    EXPECT_TRUE(named(u"workOrderListAddWorkOrder"_qs)->isVisible());
    EXPECT_FALSE(named(u"workOrderSelectionBar"_qs)->isVisible());

    // "Select orders" turns selection on: the Add button gives way to the selection bar.
    named<QMenu>(u"workOrderListMoreMenu"_qs)->findChild<QAction*>(u"moreSelectOrders"_qs)->trigger();
    EXPECT_TRUE(panel->selectionModeOn());
    EXPECT_FALSE(named(u"workOrderListAddWorkOrder"_qs)->isVisible());
    EXPECT_TRUE(named(u"workOrderSelectionBar"_qs)->isVisible());
    // A new filter ends the selection.
    WorkOrderListQueryController& query = account->read(workOrderListQueryProvider);
    WorkOrderTableFilters completed;
    completed.columnFilters = {{u"status"_qs, {u"completed"_qs}}};
    query.setTableFilters(completed);
    EXPECT_FALSE(panel->selectionModeOn());
    ASSERT_TRUE(waitUntil([&] { return counts->text() == u"1 of 1 orders"_qs; }));
    EXPECT_TRUE(named(u"workOrderListAddWorkOrder"_qs)->isVisible());

    // Selected in the table state (as from the wide layout): the selection counts as active.
    account->read(tripTableStateProvider).setSelectedTripIds({panel->loadedIds().value(0)});
    EXPECT_TRUE(named(u"workOrderSelectionBar"_qs)->isVisible());
    account->read(tripTableStateProvider).clearSelection();

    // A detail opened on a work order the filter no longer loads closes after the frame, a
    // loaded one stays.
    const QString shown = panel->loadedIds().value(0);
    TripTableStateController& table = account->read(tripTableStateProvider);
    table.openDetail(u"00000000-0000-0000-0000-000000000001"_qs);
    ASSERT_TRUE(waitUntil([&] { return !table.state().selectedTripIdForDetail.has_value(); }));
    table.openDetail(shown);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(table.state().selectedTripIdForDetail, shown);
}

TEST_F(WorkOrderListPanelTest, RowMenuFollowsTheSelectionAndCompletesAWorkOrder)
{
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    auto* generic = named<GenericTable>(u"work_orders_table"_qs);
    tick({0, 1});
    TripTableStateController& table = account->read(tripTableStateProvider);
    EXPECT_EQ(table.state().selectedTripIds, (QSet<QString>{idOfRow(0), idOfRow(1)}));
    auto* bar = named<WorkOrderTableSelectionBar>(u"workOrderTableSelectionBar"_qs);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->countText(), u"2 selected"_qs);

    // A ticked row invoices the selection; an unticked one only itself.
    struct Case {
        int row;
        const char* first;
        const char* label;
    } cases[] = {{0, "generate_selected_invoice", "Invoice selected (2)"}, {3, "generate_invoice", "Invoice"}};
    for (const Case& c : cases) {
        QMenu* menu = generic->showRowMenu(idOfRow(c.row), QPoint(10, 10));
        const QList<QAction*> actions = menu->actions();
        ASSERT_FALSE(actions.isEmpty());
        EXPECT_EQ(actions.first()->objectName(), QString::fromLatin1(c.first));
        EXPECT_EQ(actions.first()->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(menu->findChild<QAction*>(u"open_pdf"_qs), nullptr) << "no stored PDF, no entry";
        EXPECT_NE(menu->findChild<QAction*>(u"view"_qs), nullptr);
        menu->close();
    }

    // "Mark as Completed" completes the work order in the backend and the row shows it.
    const QString last = idOfRow(3);
    ASSERT_NE(statusOf(last), u"completed"_qs);
    QMenu* menu = generic->showRowMenu(last, QPoint(10, 10));
    menu->findChild<QAction*>(u"mark_complete"_qs)->trigger();
    ASSERT_TRUE(waitUntil([&] { return statusOf(last) == u"completed"_qs; }));
}

TEST_F(WorkOrderListPanelTest, OpenPdfFromARowSaysWhatStoppedIt)
{
    // The stored PDF address of the first work order, so that its row offers "Open PDF".
    seed.exec(u"update public.trips set pdf_url = 'https://files.invalid/a.pdf' where company_id = $1::uuid and trip_number = 'W-1'"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    struct Case {
        const char* name;
        bool readFails;
        bool pdfGone;
        const char* message;
    } cases[] = {{"the read fails", true, false, "Error opening PDF: connection lost"},
        {"the read has no PDF any more", false, true, "No PDF available"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> opened;
        WorkOrderPdfActions::Seams seams;
        seams.reloadTrip = [&c](QString id) -> QCoro::Task<std::optional<Trip>> {
            if (c.readFails)
                throw std::runtime_error("connection lost");
            Trip trip;
            trip.id = id;
            co_return trip;
        };
        seams.openStored = [&opened](QString reference) -> QCoro::Task<bool> {
            opened = reference;
            co_return true;
        };
        // The PDF actions read and open through the case's seams.
        class PdfReads : public WorkOrderListServices {
        public:
            PdfReads(const PageContext& context, WorkOrderPdfActions::Seams seams) : WorkOrderListServices(context), m_seams(std::move(seams)) {}
            WorkOrderPdfActions::Seams pdfSeams() override { return m_seams; }

        private:
            WorkOrderPdfActions::Seams m_seams;
        };
        account->read(tripsRepositoryProvider).clearPageCaches();
        openPanel(QSize(1300, 800), [&seams](const PageContext& context) { return std::make_shared<PdfReads>(context, seams); });
        ASSERT_TRUE(waitUntil([&] { return tableRows() == 4 && named<WorkOrderDataTable>(u"workOrderDataTable"_qs)->rowOf(idOfRow(0))->hasPdf; }));
        QMenu* menu = named<GenericTable>(u"work_orders_table"_qs)->showRowMenu(idOfRow(0), QPoint(10, 10));
        QAction* open = menu->findChild<QAction*>(u"open_pdf"_qs);
        ASSERT_NE(open, nullptr);
        open->trigger();
        auto* host = MessageHost::of(window.get());
        ASSERT_TRUE(waitUntil([&] { return host->currentText() == QString::fromUtf8(c.message); })) << host->currentText().toStdString();
        EXPECT_FALSE(opened.has_value());
        window.reset();
    }
}

TEST_F(WorkOrderListPanelTest, SelectionBarSetsTheStatusOfEverySelectedWorkOrder)
{
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const QString first = idOfRow(0);
    const QString third = idOfRow(2);
    tick({0, 2});
    auto* bar = named<WorkOrderTableSelectionBar>(u"workOrderTableSelectionBar"_qs);
    ASSERT_NE(bar, nullptr);
    bar->findChild<QAction*>(u"status-cancelled"_qs)->trigger();
    // Asked first; nothing changes before the answer.
    ASSERT_NE(eventuallyShown(u"confirmSheet"_qs, 20000), nullptr);
    EXPECT_NE(statusOf(first), u"cancelled"_qs);
    visibleWidget<QPushButton>(u"confirmSheetConfirm"_qs)->click();
    QWidget* result = eventuallyShown(u"bulkResultDialog"_qs, 20000);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->findChild<QLabel*>(u"bulkResultTotal"_qs)->text(), u"Total: 2"_qs);
    EXPECT_EQ(result->findChild<QLabel*>(u"bulkResultSucceeded"_qs)->text(), u"Successful: 2"_qs);
    EXPECT_EQ(result->findChild<QLabel*>(u"bulkResultFailed"_qs), nullptr);
    EXPECT_EQ(statusOf(first), u"cancelled"_qs);
    EXPECT_EQ(statusOf(third), u"cancelled"_qs);
    // The run ends the selection.
    EXPECT_TRUE(account->read(tripTableStateProvider).state().selectedTripIds.isEmpty());
    result->findChild<QPushButton*>(u"bulkResultOk"_qs)->click();
}

// At the narrowest wide form, in a short window, the selection bar shows each action whole, in
// both languages and themes. There and in a wide window it is as tall as its action buttons and
// its 12 px padding above and below them, on one line of buttons and where they wrap onto two:
// nothing beside them (the clear button) stands taller than a button.
TEST_F(WorkOrderListPanelTest, TheSelectionBarKeepsEveryActionWholeAtSixHundredPixels)
{
    for (const int width : {600, 1300}) {
        SCOPED_TRACE(width);
        openPanel(QSize(width, 640));
        ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
        tick({0, 2});
        window->resize(width, 640);
        ASSERT_NE(named<WorkOrderTableSelectionBar>(u"workOrderTableSelectionBar"_qs), nullptr);
        inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            SCOPED_TRACE(suffix.toStdString());
            QCoreApplication::processEvents(); // the bar is drawn anew in the new language
            QCoreApplication::processEvents();
            auto* bar = named<WorkOrderTableSelectionBar>(u"workOrderTableSelectionBar"_qs);
            ASSERT_NE(bar, nullptr);
            ASSERT_TRUE(bar->isVisible());
            expectButtonsWhole(bar);
            QRect buttons;
            for (const char* name : {"workOrderSelectionUpdateStatus", "workOrderSelectionAttach", "workOrderSelectionDelete",
                     "workOrderSelectionExportPdf", "workOrderSelectionExportExcel"}) {
                auto* button = bar->findChild<QPushButton*>(QString::fromLatin1(name));
                ASSERT_NE(button, nullptr) << name;
                buttons |= QRect(button->mapTo(bar, QPoint(0, 0)), button->size());
            }
            EXPECT_EQ(buttons.top(), 12);
            EXPECT_EQ(bar->height(), buttons.height() + 24) << "the buttons take " << buttons.height() << " px";
            auto* clear = bar->findChild<QToolButton*>(u"workOrderSelectionClear"_qs);
            ASSERT_NE(clear, nullptr);
            EXPECT_LE(clear->height(), bar->findChild<QPushButton*>(u"workOrderSelectionDelete"_qs)->height());
            window->grab().save(QDir(screenshotDir()).filePath(
                u"work-order-selection-bar-"_qs + QString::number(width) + u'-' + suffix + u".png"_qs));
        });
    }
}

// A searched work-order number stays whole in the field beside the Sort and Invoice menus with
// long labels, at the narrowest wide form and at what a 1024 px window leaves beside the expanded
// side navigation; the menus give way with an ellipsis and keep their icons and arrows.
TEST_F(WorkOrderListPanelTest, TheSearchFieldKeepsItsTextWholeBesideTheMenus)
{
    WorkOrderSearchNotifier& search = account->read(workOrderSearchFiltersProvider);
    search.setSortOption(TripSortOption::modifiedNewestFirst);
    search.setInvoiceFilter(TripInvoiceFilter::uninvoiced);
    search.applyWorkOrderSearch(u"202701-00001"_qs);
    for (int width : {600, 1024 - navigationMetrics::sideExpandedWidth}) {
        SCOPED_TRACE(width);
        openPanel(QSize(width, 768));
        ASSERT_TRUE(waitUntil([&] {
            const WorkOrderListQuery q = account->read(workOrderListQueryProvider).query();
            return q.search.searchQuery == u"202701-00001"_qs && !account->read(workOrderListPageProvider(q)).isLoading();
        }));
        inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            SCOPED_TRACE(suffix.toStdString());
            QCoreApplication::processEvents();
            auto* bar = named<WorkOrderSearchSortBar>(u"workOrderListSearch"_qs);
            ASSERT_NE(bar, nullptr);
            ASSERT_FALSE(bar->input()->hasFocus());
            // The picture fails on an entry cut at its start.
            savePicture(bar, u"work-order-search-bar-%1-"_qs.arg(width) + suffix + u".png"_qs);
            for (QToolButton* menu : {bar->sortButton(), bar->invoiceButton()}) {
                EXPECT_EQ(menu->visibleRegion(), QRegion(menu->rect())) << qPrintable(menu->objectName()) << " cut";
                const QString full = menu->property("fullText").toString();
                const QString shownText = menu->text();
                EXPECT_TRUE(shownText == full || (shownText.endsWith(QChar(0x2026)) && full.startsWith(shownText.chopped(1))))
                    << qPrintable(menu->objectName()) << ": " << qPrintable(shownText);
                EXPECT_LE(menu->sizeHint().width(), menu->width()) << qPrintable(menu->objectName()) << " squeezed below its label";
                EXPECT_GE(menu->mapTo(bar, QPoint(menu->width(), 0)).x(), bar->input()->mapTo(bar, QPoint(bar->input()->width(), 0)).x());
            }
            EXPECT_LE(bar->invoiceButton()->mapTo(bar, QPoint(bar->invoiceButton()->width(), 0)).x(), bar->width());
        });
        window.reset();
    }
}

// Completing from the selection bar records each work order's GPS route through the services read
// when the change started; a capture that fails leaves that status change a success.
TEST_F(WorkOrderListPanelTest, CompletingTheSelectionCapturesEachWorkOrdersGpsRoute)
{
    QStringList captured;
    account->read(tripGpsRouteCaptureProvider) = [&captured](ProviderContainer&, Trip trip, std::optional<Instant>,
                                                      std::optional<Instant>) -> QCoro::Task<void> {
        captured.append(trip.id);
        if (captured.size() == 1)
            throw std::runtime_error("GPS history unreachable");
        co_return;
    };
    account->invalidate(tripGpsRouteRecorderProvider);
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const QString first = idOfRow(0);
    const QString third = idOfRow(2);
    QWidget* result = confirmedStatusOfRows({0, 2}, "status-completed");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->findChild<QLabel*>(u"bulkResultSucceeded"_qs)->text(), u"Successful: 2"_qs);
    EXPECT_EQ(result->findChild<QLabel*>(u"bulkResultFailed"_qs), nullptr);
    EXPECT_EQ(statusOf(first), u"completed"_qs);
    EXPECT_EQ(statusOf(third), u"completed"_qs);
    EXPECT_EQ(QSet<QString>(captured.begin(), captured.end()), (QSet<QString>{first, third}));
    result->findChild<QPushButton*>(u"bulkResultOk"_qs)->click();
}

TEST_F(WorkOrderListPanelTest, SelectionBarExportsTheSelectedWorkOrdersToExcel)
{
    // The export reads the customers' VAT numbers.
    account.reset();
    openAccount({customersRepositoryProvider.overrideWith(
        [this](Ref& ref) { return std::make_unique<CustomersRepository>(*client, encryption.fields, ref.clock()); })});
    QTemporaryDir folder;
    // The spreadsheets go into the test's folder.
    class IntoFolder : public WorkOrderListServices {
    public:
        IntoFolder(const PageContext& context, QString folder) : WorkOrderListServices(context), m_folder(std::move(folder)) {}
        QString documentsFolder() override { return m_folder; }

    private:
        QString m_folder;
    };
    openPanel(QSize(1300, 800), [&folder](const PageContext& context) { return std::make_shared<IntoFolder>(context, folder.path()); });
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const QStringList numbers{named<QTableView>(u"workOrderListTable"_qs)->model()->index(1, 1).data().toString(),
        named<QTableView>(u"workOrderListTable"_qs)->model()->index(3, 1).data().toString()};
    tick({1, 3});
    named<QPushButton>(u"workOrderSelectionExportExcel"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return !QDir(folder.path()).entryList({u"*.xlsx"_qs}).isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return account->read(tripTableStateProvider).state().selectedTripIds.isEmpty(); }));
    QFile file(QDir(folder.path()).filePath(QDir(folder.path()).entryList({u"*.xlsx"_qs}).first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<SpreadsheetReadSheet> sheets = readSpreadsheet(file.readAll());
    ASSERT_FALSE(sheets.empty());
    // The header and the two selected work orders, whatever their order.
    QStringList written;
    for (const SpreadsheetReadCell& cell : sheets.front().cells)
        if (cell.row > 0 && cell.column == 0)
            written.append(cell.text);
    written.sort();
    QStringList expected = numbers;
    expected.sort();
    EXPECT_EQ(written, expected);
    file.close();
    ASSERT_TRUE(file.remove());

    // The bar's "Export Filtered Excel": every work order the search leaves, all four here.
    named<QPushButton>(u"workOrderListExport"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return !QDir(folder.path()).entryList({u"*.xlsx"_qs}).isEmpty(); }));
    QFile all(QDir(folder.path()).filePath(QDir(folder.path()).entryList({u"*.xlsx"_qs}).first()));
    ASSERT_TRUE(waitUntil([&] { return all.size() > 0 && all.open(QIODevice::ReadOnly); }));
    const std::vector<SpreadsheetReadSheet> filtered = readSpreadsheet(all.readAll());
    ASSERT_FALSE(filtered.empty());
    int rows = 0;
    for (const SpreadsheetReadCell& cell : filtered.front().cells)
        rows += cell.row > 0 && cell.column == 0 ? 1 : 0;
    EXPECT_EQ(rows, 4);
}

// A change heard from another client reads the page again: the rows on screen stay, ticks and
// all, until the new page replaces them, so a row the user is about to act on does not vanish.
TEST_F(WorkOrderListPanelTest, TheRowsStayWhileTheListIsReadAgainAfterAChangeElsewhere)
{
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const WorkOrderListQuery query = account->read(workOrderListQueryProvider).query();
    ASSERT_TRUE(waitUntil([&] { return !account->read(workOrderListPageProvider(query)).isLoading(); }));
    const QString first = idOfRow(0);
    tick({0});

    invalidateAllTrips(*account);
    ASSERT_TRUE(account->read(workOrderListPageProvider(query)).isLoading());
    int fewest = tableRows();
    ASSERT_TRUE(waitUntil([&] {
        fewest = std::min(fewest, tableRows());
        return !account->read(workOrderListPageProvider(query)).isLoading();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fewest, 4) << "the rows went while the page was read again";
    EXPECT_EQ(tableRows(), 4);
    EXPECT_EQ(idOfRow(0), first);
    EXPECT_EQ(account->read(tripTableStateProvider).state().selectedTripIds, QSet<QString>{first});
}

TEST_F(WorkOrderListPanelTest, ShortcutsActOnlyWhileNoTextFieldHasTheFocus)
{
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    QWidget* page = named(u"workOrderListWide"_qs);
    auto* search = named<WorkOrderSearchSortBar>(u"workOrderListSearch"_qs)->input();
    const TripListSelection& selection = account->read(tripListSelectionProvider).state();
    TripTableStateController& table = account->read(tripTableStateProvider);

    // Typing: Delete and Ctrl+A stay the field's own.
    search->setFocus();
    tick({0});
    press(search, Qt::Key_Delete);
    press(search, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleWidget(u"confirmSheet"_qs), nullptr);
    EXPECT_EQ(selection.mode, TripListSelectionMode::explicitIds);

    // Ctrl+E with one ticked row opens its editor, with two nothing.
    search->clearFocus();
    page->setFocus();
    press(page, Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(navigations.size(), 1);
    EXPECT_EQ(navigations.first(), u"/transport/work-orders/edit-trip/"_qs + idOfRow(0));
    tick({1});
    press(page, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(navigations.size(), 1);

    // Ctrl+A selects every matching work order; Escape closes the detail and keeps the ticks.
    press(page, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return selection.mode == TripListSelectionMode::matchingQuery; }));
    EXPECT_EQ(selection.matchingCount, 4);
    ASSERT_TRUE(waitUntil([&] { return named<WorkOrderTableSelectionBar>(u"workOrderTableSelectionBar"_qs)->countText() == u"4 selected"_qs; }));
    table.openDetail(idOfRow(2));
    press(page, Qt::Key_Escape);
    EXPECT_FALSE(table.state().selectedTripIdForDetail.has_value());
    EXPECT_EQ(table.state().selectedTripIds.size(), 4);

    // Delete outside a text field asks before deleting the selection.
    press(page, Qt::Key_Delete);
    ASSERT_NE(eventuallyShown(u"confirmSheet"_qs, 20000), nullptr);
    visibleWidget<QPushButton>(u"confirmSheetCancel"_qs)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trips where company_id = $1::uuid"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        std::optional<QString>(u"4"_qs));
}

TEST_F(WorkOrderListPanelTest, AddOpensTheChooserOfTheWaysToCreate)
{
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    named<QPushButton>(u"workOrderListAdd"_qs)->click();
    QWidget* sheet = eventuallyShown(u"newWorkOrderOptionsSheet"_qs, 20000);
    ASSERT_NE(sheet, nullptr);
    // An ordinary company: no bulk import hook and no tariff tables, so two ways in this order.
    QStringList ways;
    for (ChoiceCard* card : sheet->findChildren<ChoiceCard*>())
        if (card->objectName().startsWith(u"newWorkOrder"_qs))
            ways.append(card->objectName());
    EXPECT_EQ(ways, (QStringList{u"newWorkOrderImport"_qs, u"newWorkOrderCreate"_qs}));
    // Each picture of a sheet opened in its theme and language.
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        if (QWidget* open = visibleWidget(u"newWorkOrderOptionsSheet"_qs))
            static_cast<AppBottomSheet*>(open)->dismiss();
        QCoreApplication::processEvents();
        named<QPushButton>(u"workOrderListAdd"_qs)->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        window->grab().save(QDir(screenshotDir()).filePath(u"new-work-order-options-"_qs + suffix + u".png"_qs));
        // The cards are made before the sheet joins the window, in the opener's theme.
        if (QWidget* open = visibleWidget(u"newWorkOrderOptionsSheet"_qs)) {
            const AppTheme& theme = themeOf(window.get());
            const QLabel* description = open->findChild<QLabel*>(u"choiceCardDescription"_qs);
            ASSERT_NE(description, nullptr);
            EXPECT_EQ(description->styleSheet(), u"color: %1;"_qs.arg(cssColor(theme.scheme.onSurfaceVariant))) << suffix.toStdString();
        }
    });
    sheet = eventuallyShown(u"newWorkOrderOptionsSheet"_qs, 20000);
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<ChoiceCard*>(u"newWorkOrderCreate"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return visibleWidget(u"newWorkOrderOptionsSheet"_qs) == nullptr; }));
    EXPECT_EQ(navigations, (QStringList{u"/transport/work-orders/add-trip"_qs}));

    // Ctrl+N opens it too; the import way leads to the editor's document intake.
    QWidget* page = named(u"workOrderListWide"_qs);
    page->setFocus();
    press(page, Qt::Key_N, Qt::ControlModifier);
    ASSERT_NE(eventuallyShown(u"newWorkOrderOptionsSheet"_qs, 20000), nullptr);
    visibleWidget(u"newWorkOrderOptionsSheet"_qs)->findChild<ChoiceCard*>(u"newWorkOrderImport"_qs)->click();
    EXPECT_EQ(navigations.last(), u"/transport/work-orders/import-trip"_qs);
}

// An area that offers the bulk import or tariff-table imports adds them between the document
// import and the blank work order; each runs once the chooser has closed.
TEST_F(WorkOrderListPanelTest, TheWaysOtherAreasOfferJoinTheChooser)
{
    QStringList ran;
    class BulkImport : public WorkOrderBulkImport {
    public:
        explicit BulkImport(QStringList& ran) : m_ran(ran) {}
        void run(const PageContext& context) const override { m_ran.append(context.account ? u"bulk"_qs : u"bulk without account"_qs); }

    private:
        QStringList& m_ran;
    };
    class TariffImports : public WorkOrderTariffImports {
    public:
        explicit TariffImports(QStringList& ran) : m_ran(ran) {}
        // As the tariffs area: its entries are known only once their settings were read.
        QCoro::Task<void> prepare(ProviderContainer&) const override
        {
            m_prepared = true;
            co_return;
        }
        QList<Option> options(ProviderContainer&) const override
        {
            QList<Option> options;
            if (!m_prepared)
                return options;
            for (const char* table : {"Sofia tariffs", "Varna tariffs"}) {
                const QString name = QString::fromLatin1(table);
                options.append({{table, table}, {"From the company's table", "От таблицата на фирмата"},
                    [ran = &m_ran, name](const PageContext&) { ran->append(name); }});
            }
            return options;
        }

    private:
        QStringList& m_ran;
        mutable bool m_prepared = false;
    };
    account->read(workOrderBulkImportPoint) = std::make_shared<BulkImport>(ran);
    account->read(workOrderTariffImportsPoint) = std::make_shared<TariffImports>(ran);
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const auto open = [&] {
        named<QPushButton>(u"workOrderListAdd"_qs)->click();
        auto* shown = eventuallyShown(u"newWorkOrderOptionsSheet"_qs, 20000);
        EXPECT_NE(shown, nullptr);
        return shown;
    };
    QStringList ways;
    for (ChoiceCard* card : open()->findChildren<ChoiceCard*>())
        if (card->objectName().startsWith(u"newWorkOrder"_qs))
            ways.append(card->objectName());
    EXPECT_EQ(ways, (QStringList{u"newWorkOrderImport"_qs, u"newWorkOrderBulkImport"_qs, u"newWorkOrderTariff0"_qs,
                        u"newWorkOrderTariff1"_qs, u"newWorkOrderCreate"_qs}));
    for (const char* way : {"newWorkOrderTariff1", "newWorkOrderBulkImport"}) {
        QWidget* sheet = visibleWidget(u"newWorkOrderOptionsSheet"_qs);
        if (!sheet)
            sheet = open();
        ASSERT_NE(sheet, nullptr);
        sheet->findChild<ChoiceCard*>(QString::fromLatin1(way))->click();
        ASSERT_TRUE(waitUntil([&] { return visibleWidget(u"newWorkOrderOptionsSheet"_qs) == nullptr; })) << way;
    }
    EXPECT_EQ(ran, (QStringList{u"Varna tariffs"_qs, u"bulk"_qs}));
    EXPECT_TRUE(navigations.isEmpty());
    account->read(workOrderBulkImportPoint) = nullptr;
    account->read(workOrderTariffImportsPoint) = nullptr;
}

// The wide list's search row in Bulgarian, switched to while it shows: the field's hint, the sort
// and its entries, the active filters' line with the default sort's chip and "Clear All Filters".
TEST_F(WorkOrderListPanelTest, TheWideSearchRowFollowsTheInterfaceLanguage)
{
    openPanel(QSize(1300, 700));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    AppStrings::setScope(window.get(), Language::bulgarian);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto* bar = named(u"workOrderListSearch"_qs);
    ASSERT_NE(bar, nullptr);
    QStringList shown;
    for (QWidget* widget : bar->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window.get()))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            shown << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            shown << button->text() << button->toolTip();
        else if (auto* field = qobject_cast<QLineEdit*>(widget))
            shown << field->placeholderText();
    }
    for (QAction* entry : bar->findChildren<QAction*>())
        if (entry->objectName().startsWith(u"workOrderSortOption_"_qs))
            shown << entry->text();
    shown.removeAll(QString());
    for (const char* english : {"Search work orders (number, route, driver, truck, etc.)", "Loading: Newest First", "Active filters:",
             "Clear All Filters", "Sort", "Invoice", "Created: Newest First"})
        EXPECT_FALSE(shown.contains(QString::fromUtf8(english))) << english << " in " << shown.join(u" | "_qs).toStdString();
    for (const char* bulgarian : {"Търсене на работни поръчки (номер, маршрут, шофьор, камион и др.)", "Товарене: Най-нови първо",
             "Активни филтри:", "Изчисти всички филтри", "Сортирай"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(bulgarian))) << bulgarian << " not in " << shown.join(u" | "_qs).toStdString();
}

// The date cells name their month in the screen's language, not the one the rows were read in,
// and follow a change of it: the same cell drawn in the other language is drawn anew.
TEST_F(WorkOrderListPanelTest, TableDatesReadInTheScreensLanguage)
{
    openPanel(QSize(1300, 700));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    auto* view = named<QTableView>(u"workOrderListTable"_qs);
    auto* generic = named<GenericTable>(u"work_orders_table"_qs);
    int loading = -1, supplier = -1;
    for (int section = 0; section < view->model()->columnCount(); ++section) {
        if (generic->columnIdAt(section) == u"loadingDate"_qs)
            loading = section;
        if (generic->columnIdAt(section) == u"supplier"_qs)
            supplier = section;
    }
    ASSERT_GE(loading, 0);
    ASSERT_GE(supplier, 0);
    const auto drawn = [&](int column, Language language) {
        AppStrings::setScope(window.get(), language);
        QCoreApplication::processEvents();
        return view->viewport()->grab(view->visualRect(view->model()->index(0, column))).toImage();
    };
    EXPECT_EQ(drawn(supplier, Language::english), drawn(supplier, Language::bulgarian)) << "a name reads the same in both";
    const QImage english = drawn(loading, Language::english);
    const QImage bulgarian = drawn(loading, Language::bulgarian);
    ASSERT_FALSE(english.isNull());
    EXPECT_NE(english, bulgarian) << "the month is named in each language";
    EXPECT_EQ(drawn(loading, Language::english), english);
}

TEST_F(WorkOrderListPanelTest, Pictures)
{
    openPanel(QSize(1300, 700));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    pictures(u"work-order-list-wide"_qs);
    window.reset();
    openPanel(QSize(420, 800));
    ASSERT_TRUE(waitUntil([&] { return compactLoaded(); }));
    for (QWidget* header : window->findChildren<QWidget*>(u"workOrderCardHeader"_qs)) {
        if (!header->isVisible())
            continue;
        // A card's number stands level with its expand arrow, which keeps its 48 px square.
        const auto* title = header->findChild<QWidget*>(u"workOrderCardTitle"_qs);
        const auto* expand = header->findChild<QToolButton*>(u"workOrderCardExpand"_qs);
        EXPECT_EQ(expand->size(), QSize(48, 48));
        EXPECT_LE(std::abs(title->geometry().center().y() - expand->geometry().center().y()), 2);
    }
    pictures(u"work-order-list-compact"_qs);
    // A switch of theme alone (no change of language) draws the cards again in the new theme: the
    // progress track kept the light theme's pale grey on the dark cards.
    for (bool dark : {true, false}) {
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        applyApplicationTheme(theme);
        applyTheme(theme, window.get());
        QCoreApplication::processEvents();
        const QList<WorkOrderListCard*> shown = window->findChildren<WorkOrderListCard*>();
        ASSERT_FALSE(shown.isEmpty());
        for (WorkOrderListCard* card : shown) {
            if (!card->isVisible())
                continue;
            for (QProgressBar* track : card->findChildren<QProgressBar*>())
                EXPECT_TRUE(track->styleSheet().contains(AppPalette::of(card).neutral200.name())) << (dark ? "dark" : "light");
        }
    }
    window.reset();
    // The table with two ticked rows and its selection bar, and the cards just below the table's width.
    openPanel(QSize(1280, 700));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    tick({0, 2});
    pictures(u"work-order-table-1280"_qs);
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        SCOPED_TRACE(suffix.toStdString());
        QCoreApplication::processEvents();
        auto* table = named<QTableView>(u"workOrderListTable"_qs);
        expectEachRowOneGround(table);
        // The row the user clicked is tinted across all of its cells, its tick box's too, whether
        // it is striped, ticked or plain.
        for (int current : {1, 2, 3}) {
            SCOPED_TRACE("current row " + std::to_string(current));
            table->selectRow(current);
            QCoreApplication::processEvents();
            expectEachRowOneGround(table);
        }
        // No row current for what follows (the table makes its focused row current again).
        table->selectionModel()->clear();
    });
    account->read(tripTableStateProvider).clearSelection();
    account->read(tripListSelectionProvider).clear();
    window.reset();
    openPanel(QSize(599, 800));
    ASSERT_TRUE(waitUntil([&] { return compactLoaded(); }));
    pictures(u"work-order-list-599"_qs);
}

// While stored work orders get their search and cell tokens, the table says how far each pass has
// come, in the interface's language, and the line goes when the fill-in ends.
TEST_F(WorkOrderListPanelTest, TheTableShowsHowFarTheTokenFillInCame)
{
    for (const char* table : {"app.trip_search_tokens", "app.trip_cell_tokens"}) {
        seed.exec(u"delete from "_qs + QString::fromLatin1(table) +
                u" where trip_id in (select id from public.trips where company_id = $1 and trip_number <> 'W-4')"_qs,
            nlohmann::json::array({companyId.toStdString()}));
    }
    // Every store of each pass is held, so that the line stands still while it is looked at.
    for (const auto& [procedure, delay] : {std::pair{"set_work_order_search_tokens", 5000}, std::pair{"set_work_order_cell_tokens", 2000}}) {
        seed.fault({{"kind", "delay"}, {"method", "POST"}, {"path", std::string("/rest/v1/rpc/") + procedure}, {"delay_ms", delay},
            {"times", -1}});
    }
    openPanel(QSize(1300, 700));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    auto* note = named<QWidget>(u"workOrderTokenFillNote"_qs);
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    auto* text = named<QLabel>(u"workOrderTokenFillText"_qs);
    WorkOrderSearchTokenBackfill& backfill = account->read(workOrderSearchTokenBackfillProvider);
    QCoro::Task<int> filling = backfill.run(companyId);
    const auto shows = [&](const char* shown) {
        return waitUntil([&] { return note->isVisible() && text->text() == QString::fromUtf8(shown); });
    };
    ASSERT_TRUE(shows("Preparing the search: 0 of 3 work orders")) << text->text().toStdString();
    pictures(u"work-order-token-fill"_qs);
    ASSERT_TRUE(shows("Preparing the column filters: 0 of 3 work orders")) << text->text().toStdString();
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_TRUE(shows("Подготовка на филтрите по колони: 0 от 3 заявки")) << text->text().toStdString();
    seed.clearFaults();
    EXPECT_EQ(runTask(std::move(filling)), 6);
    EXPECT_TRUE(waitUntil([&] { return !note->isVisible(); }));
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

class WorkOrderListBodyTest : public WorkOrderListPanelTest {
protected:
    QList<WorkOrderListCard*> cards() { return window->findChildren<WorkOrderListCard*>(); }

    WorkOrderDetailSheetContent* openSheet() { return visibleWidget<WorkOrderDetailSheetContent>(u"workOrderDetailSheet"_qs); }

    void dismissSheet()
    {
        if (WorkOrderDetailSheetContent* content = openSheet())
            if (AppBottomSheet* sheet = enclosingSheet(content))
                sheet->dismiss();
        QCoreApplication::processEvents();
    }

    QStringList chipLabels()
    {
        QStringList labels;
        for (QLabel* body : window->findChildren<QLabel*>(u"workOrderFilterChipBody"_qs))
            if (body->isVisible())
                labels.append(body->text());
        return labels;
    }
};

// A card's tap opens its detail outside selection mode and toggles it inside; a long press
// selects in any mode; after "select all" one tap leaves the other matches ticked.
TEST_F(WorkOrderListBodyTest, CardsOpenTheSheetOrToggleTheSelection)
{
    WorkOrderListPanel* panel = openPanel(QSize(420, 800));
    ASSERT_TRUE(waitUntil([&] { return compactLoaded() && cards().size() == 4; }));
    // The completed work order: no "mark as completed", and no PDF to open.
    WorkOrderListCard* completed = nullptr;
    const QList<Trip> loaded = runTask(readFuture(*account, workOrderListPageTripsProvider(account->read(workOrderListQueryProvider).query()))).trips;
    ASSERT_EQ(loaded.size(), 4);
    int completedAt = -1;
    for (int i = 0; i < loaded.size(); ++i)
        if (loaded[i].status == u"completed"_qs)
            completedAt = i;
    ASSERT_GE(completedAt, 0);
    completed = cards().value(completedAt);
    emit completed->tapped();
    ASSERT_TRUE(waitUntil([&] { return openSheet() != nullptr; }));
    WorkOrderDetailSheetContent* content = openSheet();
    EXPECT_EQ(content->shown().id, loaded[completedAt].id);
    EXPECT_FALSE(content->panel()->setup().offers.testFlag(TripDetailAction::markCompleted));
    EXPECT_FALSE(content->panel()->setup().offers.testFlag(TripDetailAction::openPdf));
    EXPECT_TRUE(content->panel()->setup().offers.testFlag(TripDetailAction::generatePdf));
    EXPECT_TRUE(content->panel()->setup().showStopCompletionButtons);
    // Edit goes to the editor of the shown work order.
    emit content->panel()->editRequested();
    EXPECT_EQ(navigations.last(), u"/transport/work-orders/edit-trip/"_qs + loaded[completedAt].id);
    EXPECT_FALSE(pushes.last()) << "the editor replaces the list";
    // A work order of the list that is not completed offers it.
    dismissSheet();
    ASSERT_TRUE(waitUntil([&] { return openSheet() == nullptr; }));
    const int other = completedAt == 0 ? 1 : 0;
    emit cards().value(other)->tapped();
    ASSERT_TRUE(waitUntil([&] { return openSheet() != nullptr; }));
    EXPECT_TRUE(openSheet()->panel()->setup().offers.testFlag(TripDetailAction::markCompleted));
    dismissSheet();
    ASSERT_TRUE(waitUntil([&] { return openSheet() == nullptr; }));

    // A long press outside selection mode selects; the list is then in selection mode and a tap
    // toggles without opening the sheet.
    emit cards().value(0)->longPressed();
    TripTableStateController& table = account->read(tripTableStateProvider);
    EXPECT_EQ(table.state().selectedTripIds, (QSet<QString>{loaded[0].id}));
    ASSERT_TRUE(waitUntil([&] { return named(u"workOrderSelectionBar"_qs)->isVisible(); }));
    emit cards().value(1)->tapped();
    QCoreApplication::processEvents();
    EXPECT_EQ(openSheet(), nullptr);
    EXPECT_EQ(table.state().selectedTripIds, (QSet<QString>{loaded[0].id, loaded[1].id}));

    // Every match selected, then one tapped: an explicit selection of the other three.
    QSet<QString> all;
    for (const Trip& trip : loaded)
        all.insert(trip.id);
    account->read(tripListSelectionProvider).selectAllMatching(account->read(workOrderListQueryProvider).query(), 4, all);
    QCoreApplication::processEvents();
    emit cards().value(2)->tapped();
    const TripListSelection& selection = account->read(tripListSelectionProvider).state();
    EXPECT_EQ(selection.mode, TripListSelectionMode::explicitIds);
    EXPECT_EQ(selection.ids, all - QSet<QString>{loaded[2].id});
    EXPECT_TRUE(panel->selectionModeOn() || !table.state().selectedTripIds.isEmpty());
}

// An own order's card names its customer as the supplier, as the table and the detail do (the
// company itself is the carrier), also when the order has a contact person; no card calls the
// customer the carrier.
TEST_F(WorkOrderListBodyTest, AnOwnOrdersCardNamesItsCustomerAsTheSupplier)
{
    openPanel(QSize(420, 800));
    ASSERT_TRUE(waitUntil([&] { return compactLoaded() && cards().size() == 4; }));
    const QList<Trip> loaded = runTask(readFuture(*account, workOrderListPageTripsProvider(account->read(workOrderListQueryProvider).query()))).trips;
    ASSERT_EQ(loaded.size(), 4);
    const auto blank = [](const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); };
    int own = 0;
    int withContact = 0;
    for (int i = 0; i < loaded.size(); ++i) {
        const Trip& trip = loaded[i];
        QStringList texts;
        for (QLabel* label : cards().value(i)->findChildren<QLabel*>())
            texts.append(label->text());
        for (const QString& text : texts)
            EXPECT_FALSE(text.startsWith(u"Carrier: "_qs)) << text.toStdString();
        if (trip.isForwarder || !blank(trip.supplierName) || blank(trip.customerName))
            continue;
        EXPECT_TRUE(texts.contains(u"Supplier: "_qs + *trip.customerName)) << texts.join(u" | "_qs).toStdString();
        if (!blank(trip.contractorName)) {
            EXPECT_FALSE(texts.contains(u"Supplier: "_qs + *trip.contractorName)) << texts.join(u" | "_qs).toStdString();
            ++withContact;
        }
        ++own;
    }
    EXPECT_GT(own, 0) << "the list holds an own order with a customer";
    EXPECT_GT(withContact, 0) << "the list holds an own order with a contact person";
    pictures(u"work-order-cards-own-order-supplier"_qs);
}

// The chips follow the filters; removing one lifts its filter, "Reset Filters" and "Clear All"
// bring the defaults back (whose loading-date sort has its own chip).
TEST_F(WorkOrderListBodyTest, ChipsAndResetFollowTheFilters)
{
    openPanel(QSize(420, 800));
    ASSERT_TRUE(waitUntil([&] { return compactLoaded(); }));
    // The chips are laid out a turn after the list: waited for, not read at once.
    EXPECT_TRUE(waitUntil([&] { return chipLabels() == QStringList{u"Loading: Latest first"_qs}; })) << chipLabels().join(u", ").toStdString();
    WorkOrderListQueryController& query = account->read(workOrderListQueryProvider);
    WorkOrderTableFilters completed;
    completed.columnFilters = {{u"status"_qs, {u"completed"_qs}}};
    query.setTableFilters(completed);
    ASSERT_TRUE(waitUntil([&] { return chipLabels().size() == 2; }));
    EXPECT_EQ(chipLabels().first(), u"Status: Completed"_qs);
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 1; }));
    // At a phone's width the chips and "Clear All" wrap and stand whole inside the bar, each chip's
    // cross inside its chip.
    {
        ASSERT_TRUE(untilStill(window.get()));
        QWidget* bar = named(u"workOrderFilterChipBar"_qs);
        const auto inBar = [bar](QWidget* w) { return QRect(w->mapTo(bar, QPoint(0, 0)), w->size()); };
        auto* clearAll = named<QPushButton>(u"workOrderFilterChipsClearAll"_qs);
        EXPECT_TRUE(bar->rect().contains(inBar(clearAll)))
            << inBar(clearAll).right() << "," << inBar(clearAll).bottom() << " in " << bar->width() << "x" << bar->height();
        for (const char* name : {"workOrderFilterChip_status", "workOrderFilterChip_sort"}) {
            QWidget* chip = named(QString::fromLatin1(name));
            EXPECT_TRUE(bar->rect().contains(inBar(chip))) << name << " ends at " << inBar(chip).right() << " of " << bar->width();
            auto* remove = chip->findChild<QToolButton*>(u"workOrderFilterChipRemove"_qs);
            EXPECT_TRUE(chip->rect().contains(remove->geometry())) << name << " cross at " << remove->geometry().y() << "+" << remove->height();
        }
    }
    saveThemedPictures(window.get(), u"work-order-list-chips-420"_qs);
    named(u"workOrderFilterChip_status"_qs)->findChild<QToolButton*>(u"workOrderFilterChipRemove"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return chipLabels().size() == 1; }));
    EXPECT_TRUE(query.query().table.columnFilters.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 4; }));

    // Removing the sort chip: newest created first, no chip and no "Clear All".
    named(u"workOrderFilterChip_sort"_qs)->findChild<QToolButton*>(u"workOrderFilterChipRemove"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return chipLabels().isEmpty(); }));
    EXPECT_EQ(account->read(workOrderSearchFiltersProvider).filters().sortOption, TripSortOption::newestFirst);
    EXPECT_FALSE(named(u"workOrderFilterChipBar"_qs)->isVisible());

    // A search that matches nothing: the no-match view with "Reset Filters", which restores the
    // defaults and the sort chip.
    account->read(workOrderSearchFiltersProvider).applyWorkOrderSearch(u"no such work order"_qs);
    ASSERT_TRUE(waitUntil([&] { return named(u"workOrderListNoMatches"_qs) != nullptr; }));
    EXPECT_EQ(named<QLabel>(u"workOrderListNoMatchesTitle"_qs)->text(), u"No matching trips"_qs);
    saveThemedPictures(window.get(), u"work-order-list-no-matches-420"_qs);
    named<QPushButton>(u"workOrderListResetFilters"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 4; }));
    EXPECT_EQ(account->read(workOrderSearchFiltersProvider).filters().searchQuery, QString());
    ASSERT_TRUE(waitUntil([&] { return chipLabels() == QStringList{u"Loading: Latest first"_qs}; }));
    named<QPushButton>(u"workOrderFilterChipsClearAll"_qs)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(chipLabels(), (QStringList{u"Loading: Latest first"_qs}));
}

// The detail of the opened row beside the table, closed by its own close; the sheet of a card in
// every theme and language.
TEST_F(WorkOrderListBodyTest, DetailBesideTheTableAndTheSheetPictures)
{
    openPanel(QSize(1280, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    TripTableStateController& table = account->read(tripTableStateProvider);
    table.openDetail(idOfRow(0));
    ASSERT_TRUE(waitUntil([&] {
        auto* panel = named<TripDetailPanel>(u"workOrderDetailSidePanel"_qs);
        return panel && panel->isVisible() && panel->setup().trip.id == idOfRow(0);
    }));
    pictures(u"work-order-table-detail-1280"_qs);
    emit named<TripDetailPanel>(u"workOrderDetailSidePanel"_qs)->closeRequested();
    ASSERT_TRUE(waitUntil([&] { return !named(u"workOrderDetailHost"_qs)->isVisible(); }));
    EXPECT_FALSE(table.state().isDetailPanelOpen);

    window.reset();
    openPanel(QSize(599, 900));
    ASSERT_TRUE(waitUntil([&] { return compactLoaded() && cards().size() == 4; }));
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        dismissSheet();
        emit cards().value(0)->tapped();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (suffix.endsWith(u"-bg"_qs)) {
            // The sheet's detail is made before the sheet joins the window, in the window's language.
            auto* edit = visibleWidget<QPushButton>(u"detailEdit"_qs);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), u"Редактирай"_qs);
        }
        window->grab().save(QDir(screenshotDir()).filePath(u"work-order-detail-sheet-599-"_qs + suffix + u".png"_qs));
    });
    dismissSheet();
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// The narrow list's bar: "All n" only while fewer are loaded, widening to every match and back
// to the loaded page; nothing selected leaves the actions disabled and no "Invoice".
TEST_F(WorkOrderListBodyTest, SelectionBarWidensAndEnablesByCount)
{
    openPanel(QSize(599, 800));
    ASSERT_TRUE(waitUntil([&] { return compactLoaded() && cards().size() == 4; }));
    WorkOrderListQueryController& query = account->read(workOrderListQueryProvider);
    query.setPagination(ListPagination{0, 2});
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 2; }));
    named<QMenu>(u"workOrderListMoreMenu"_qs)->findChild<QAction*>(u"moreSelectOrders"_qs)->trigger();
    ASSERT_TRUE(waitUntil([&] { return named(u"workOrderSelectionBar"_qs)->isVisible(); }));
    const auto barText = [&] { return named<QLabel>(u"workOrderSelectionBarText"_qs)->text(); };
    EXPECT_EQ(barText(), u"0 selected"_qs);
    EXPECT_EQ(named(u"workOrderSelectionInvoice"_qs), nullptr);
    for (const char* name : {"workOrderSelectionUpdateStatus", "workOrderSelectionExportExcel", "workOrderSelectionDelete"})
        EXPECT_FALSE(named(QString::fromLatin1(name))->isEnabled()) << name;
    ASSERT_NE(named(u"workOrderSelectAllMatching"_qs), nullptr);
    EXPECT_EQ(named<QPushButton>(u"workOrderSelectAllMatching"_qs)->text(), u"All 4"_qs);

    named<QPushButton>(u"workOrderSelectAllMatching"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return barText() == u"4 selected"_qs; }));
    EXPECT_EQ(account->read(tripListSelectionProvider).state().mode, TripListSelectionMode::matchingQuery);
    EXPECT_TRUE(named(u"workOrderSelectionDelete"_qs)->isEnabled());
    saveThemedPictures(window.get(), u"work-order-selection-bar-599"_qs);
    named<QPushButton>(u"workOrderSelectLoaded"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return barText() == u"2 selected"_qs; }));
    EXPECT_EQ(account->read(tripListSelectionProvider).state().mode, TripListSelectionMode::explicitIds);

    // Everything loaded: only "Loaded".
    query.setPagination(ListPagination{0, 50});
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 4; }));
    named<QMenu>(u"workOrderListMoreMenu"_qs)->findChild<QAction*>(u"moreSelectOrders"_qs)->trigger();
    ASSERT_TRUE(waitUntil([&] { return named(u"workOrderSelectionBar"_qs)->isVisible(); }));
    EXPECT_EQ(named(u"workOrderSelectAllMatching"_qs), nullptr);
    named<QPushButton>(u"workOrderSelectionBarClose"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return !named(u"workOrderSelectionBar"_qs)->isVisible(); }));
}

// "All n" answered after the filters changed selects nothing of the old query: Delete and Update
// Status would otherwise touch work orders the narrow list no longer shows.
TEST_F(WorkOrderListBodyTest, NarrowAllOfAnOlderQuerySelectsNothing)
{
    class HeldMatchingIds : public WorkOrderListServices {
    public:
        HeldMatchingIds(const PageContext& context, QTimer& gate, int& held, int& answered)
            : WorkOrderListServices(context), m_gate(gate), m_held(held), m_answered(answered)
        {
        }
        QCoro::Task<QList<QString>> readMatchingIds(WorkOrderListQuery query) override
        {
            QTimer* gate = &m_gate;
            int* held = &m_held;
            int* answered = &m_answered;
            QCoro::Task<QList<QString>> reading = WorkOrderListServices::readMatchingIds(std::move(query));
            const QList<QString> ids = co_await std::move(reading);
            ++*held;
            co_await nextSignal(gate, &QTimer::timeout);
            ++*answered;
            co_return ids;
        }

    private:
        QTimer& m_gate;
        int& m_held;
        int& m_answered;
    };
    // The reads of the ids that reached the gate, and those it let through.
    int held = 0;
    int answered = 0;
    QTimer gate;
    gate.setSingleShot(true);
    openPanel(QSize(599, 800), [&](const PageContext& context) { return std::make_shared<HeldMatchingIds>(context, gate, held, answered); });
    ASSERT_TRUE(waitUntil([&] { return compactLoaded() && cards().size() == 4; }));
    WorkOrderListQueryController& query = account->read(workOrderListQueryProvider);
    query.setPagination(ListPagination{0, 2});
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 2; }));
    named<QMenu>(u"workOrderListMoreMenu"_qs)->findChild<QAction*>(u"moreSelectOrders"_qs)->trigger();
    ASSERT_TRUE(waitUntil([&] { return named(u"workOrderSelectAllMatching"_qs) != nullptr; }));
    named<QPushButton>(u"workOrderSelectAllMatching"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return held == 1; })) << "the ids are read and held back";
    WorkOrderTableFilters filters;
    filters.columnFilters = {{u"status"_qs, {u"completed"_qs}}};
    query.setTableFilters(filters);
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 1; }));
    gate.start(0);
    ASSERT_TRUE(waitUntil([&] { return answered == 1; }));
    QCoreApplication::processEvents();
    const TripListSelection& selection = account->read(tripListSelectionProvider).state();
    EXPECT_NE(selection.mode, TripListSelectionMode::matchingQuery) << "the old query's four ids were kept";
    EXPECT_TRUE(selection.ids.isEmpty());
    EXPECT_EQ(named<QLabel>(u"workOrderSelectionBarText"_qs)->text(), u"0 selected"_qs);
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// The driver's app from the lists: the work orders sent, answered with what the test holds.
class DriverAppSends : public WorkOrderDriverRoute {
public:
    DriverAppSends(QStringList& sent, const std::optional<QString>& answer) : m_sent(sent), m_answer(answer) {}
    Status status(ProviderContainer&, const std::optional<QString>&, const QList<Goods>&) const override { return {}; }
    std::shared_ptr<void> watch(ProviderContainer&, std::function<void()>) const override { return {}; }
    QCoro::Task<bool> publish(ProviderContainer&, QString, QString, QString) const override { co_return false; }
    QCoro::Task<std::optional<QString>> sendWorkOrder(ProviderContainer&, QString tripId, Language) const override
    {
        m_sent.append(tripId);
        co_return m_answer;
    }

private:
    QStringList& m_sent;
    const std::optional<QString>& m_answer;
};

// The invoice editor's openings from the lists: the draft of one work order, or the numbers of several.
class InvoiceEditorOpenings : public WorkOrderInvoicing {
public:
    InvoiceEditorOpenings(QList<Trip>& single, QList<QStringList>& together) : m_single(single), m_together(together) {}
    void openInvoiceEditor(const PageContext&, const Trip& trip) const override { m_single.append(trip); }
    void openInvoiceEditorForWorkOrders(const PageContext&, QList<Trip> drafts) const override
    {
        QStringList numbers = numbersOf(drafts);
        numbers.sort();
        m_together.append(numbers);
    }
    QCoro::Task<QHash<QString, QString>> invoiceNumbersByWorkOrder(ProviderContainer&) const override { co_return {}; }
    std::unique_ptr<ProviderSubscription> listenInvoiceNumbers(ProviderContainer&, std::function<void()>) const override { return {}; }

private:
    QList<Trip>& m_single;
    QList<QStringList>& m_together;
};

// Sending from the detail says how it went: the area's own reason, or that the order was sent.
TEST_F(WorkOrderListBodyTest, SendToDriverFromTheDetailSaysHowItWent)
{
    const std::shared_ptr<WorkOrderDriverRoute> kept = account->read(workOrderDriverRoutePoint);
    QStringList sent;
    std::optional<QString> answer = u"Select a linked driver first"_qs;
    account->read(workOrderDriverRoutePoint) = std::make_shared<DriverAppSends>(sent, answer);
    openPanel(QSize(1280, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    account->read(tripTableStateProvider).openDetail(idOfRow(1));
    ASSERT_TRUE(waitUntil([&] { return named<TripDetailPanel>(u"workOrderDetailSidePanel"_qs) != nullptr; }));
    const auto detail = [&] { return named<TripDetailPanel>(u"workOrderDetailSidePanel"_qs); };
    ASSERT_TRUE(detail()->setup().offers.testFlag(TripDetailAction::sendToDriver));
    MessageHost* host = window->findChild<MessageHost*>();
    emit detail()->sendToDriverRequested();
    const qint64 changes = account->read(workOrderChangeCounterProvider);
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"Select a linked driver first"_qs; }));
    EXPECT_EQ(host->currentTone(), MessageHost::Tone::error);
    EXPECT_EQ(account->read(workOrderChangeCounterProvider), changes) << "nothing was sent";
    answer.reset();
    emit detail()->sendToDriverRequested();
    ASSERT_TRUE(waitUntil([&] { return host->currentText() == u"Order sent to the driver app."_qs; }));
    EXPECT_EQ(sent, (QStringList{idOfRow(1), idOfRow(1)}));
    EXPECT_EQ(account->read(workOrderChangeCounterProvider), changes + 1) << "the live views of the work order load again";
    EXPECT_EQ(host->queuedCount(), 0) << "the earlier message made way at once";
    account->read(workOrderDriverRoutePoint) = kept;
}

// The route page as the work orders it was asked to open, and on what.
class RecordingRoutePage final : public WorkOrderRoutePage {
public:
    explicit RecordingRoutePage(QList<std::pair<QString, bool>>& opened) : m_opened(opened) {}
    QDialog* open(const PageContext&, QWidget*, const Trip& workOrder, const std::optional<TripActualDistanceResult>&,
        bool openOnVariance) const override
    {
        m_opened.append({workOrder.tripNumber, openOnVariance});
        return nullptr;
    }

private:
    QList<std::pair<QString, bool>>& m_opened;
};

// Where the routing area offers the route page, the detail's route and the completed order's
// variance open it.
TEST_F(WorkOrderListBodyTest, TheDetailsRouteAndVarianceOpenTheRoutePage)
{
    const std::shared_ptr<WorkOrderRoutePage> kept = account->read(workOrderRoutePagePoint);
    QList<std::pair<QString, bool>> opened;
    account->read(workOrderRoutePagePoint) = std::make_shared<RecordingRoutePage>(opened);
    openPanel(QSize(1280, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const auto detail = [&] { return named<TripDetailPanel>(u"workOrderDetailSidePanel"_qs); };
    // W-2 is the completed one.
    for (int row = 0; row < 4; ++row) {
        account->read(tripTableStateProvider).openDetail(idOfRow(row));
        ASSERT_TRUE(waitUntil([&] { return detail() && detail()->setup().trip.id == idOfRow(row); }));
        if (detail()->setup().trip.tripNumber == u"W-2"_qs)
            break;
    }
    ASSERT_EQ(detail()->setup().trip.tripNumber, u"W-2"_qs);
    ASSERT_TRUE(detail()->setup().offers.testFlag(TripDetailAction::showRoute));
    ASSERT_TRUE(waitUntil([&] { return detail()->findChild<QPushButton*>(u"detailViewRoute"_qs) != nullptr; }));
    click(detail()->findChild<QPushButton*>(u"detailViewRoute"_qs));
    ASSERT_EQ(opened, (QList<std::pair<QString, bool>>{{u"W-2"_qs, false}}));
    auto* variance = detail()->findChild<QToolButton*>(u"open-order-variance"_qs);
    ASSERT_NE(variance, nullptr) << "a completed order's comparison opens its variance";
    click(variance);
    EXPECT_EQ(opened.last(), (std::pair<QString, bool>{u"W-2"_qs, true}));
    account->read(workOrderRoutePagePoint) = kept;
}

const Provider<int> listInvoiceNumbersReloads{"testListInvoiceNumbersReloads", [](Ref&) { return 0; }};

// The table's invoice marks are read again whenever the invoices change, while the list is shown;
// when two reads overlap, the newer one keeps its numbers even if the older one ends later.
TEST_F(WorkOrderListBodyTest, InvoiceMarksFollowEveryInvoiceChange)
{
    const std::shared_ptr<WorkOrderInvoicing> kept = account->read(workOrderInvoicingPoint);
    const auto held = std::make_shared<HeldInvoiceNumbers>(listInvoiceNumbersReloads);
    std::deque<HeldInvoiceNumbers::Read>& reads = held->reads;
    account->read(workOrderInvoicingPoint) = held;
    const auto answer = [&](std::size_t read, QHash<QString, QString> numbers) { held->answer(read, std::move(numbers)); };
    const auto marks = [&] {
        auto* table = window->findChild<WorkOrderDataTable*>();
        return table ? table->invoiceNumbers() : QHash<QString, QString>();
    };

    openPanel(QSize(1280, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4 && !reads.empty(); }));
    const QString first = idOfRow(0), second = idOfRow(1);
    for (std::size_t read = 0; read < reads.size(); ++read)
        answer(read, {{first, u"INV-1"_qs}});
    ASSERT_TRUE(waitUntil([&] { return marks().value(first) == u"INV-1"_qs; }));

    // An invoice was saved: the list reads the numbers again without being reloaded.
    const std::size_t before = reads.size();
    account->invalidate(listInvoiceNumbersReloads);
    ASSERT_TRUE(waitUntil([&] { return reads.size() == before + 1; }));
    account->invalidate(listInvoiceNumbersReloads);
    ASSERT_TRUE(waitUntil([&] { return reads.size() == before + 2; }));
    answer(before + 1, {{second, u"INV-2"_qs}});
    ASSERT_TRUE(waitUntil([&] { return marks().value(second) == u"INV-2"_qs; }));
    EXPECT_FALSE(marks().contains(first)) << "the first invoice was cancelled";
    answer(before, {{first, u"INV-OLD"_qs}});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(marks(), (QHash<QString, QString>{{second, u"INV-2"_qs}})) << "an older read never overwrites a newer one";

    window.reset();
    const std::size_t closed = reads.size();
    account->invalidate(listInvoiceNumbersReloads);
    QCoreApplication::processEvents();
    EXPECT_EQ(reads.size(), closed) << "a closed list reads nothing";
    held->endEveryRead();
    account->read(workOrderInvoicingPoint) = kept;
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// The attachments of a seeded work order: its PDF, the Bulgarian instructions alone (so outdated),
// then the attached files newest first, the CMR one named after the work order; delete only on
// attached files, regenerate only on the PDF; in the detail beside the table, with its pictures.
TEST_F(WorkOrderListBodyTest, AttachmentsPanelListsGeneratedAndAttachedDocuments)
{
    openPanel(QSize(1280, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const QString id = idOfRow(0);
    seed.exec(u"update public.trips set pdf_url = 'storage://work_order_documents/x/w1.pdf', "
              "driver_brief_bg_url = 'storage://work_order_documents/x/bg.pdf' where id = $1::uuid"_qs,
        nlohmann::json::array({id.toStdString()}));
    seed.exec(u"insert into public.trip_custom_attachments (trip_id, company_id, file_url, file_name, file_type, file_size, "
              "source, uploaded_at, label, label_key) values "
              "($1::uuid, $2::uuid, 'storage://work_order_documents/x/cmr.pdf', 'cmr.pdf', 'pdf', 10, 'erp', "
              "'2026-03-02T08:00:00Z', 'CMR consignment note', 'cmr_consignment_note'), "
              "($1::uuid, $2::uuid, 'storage://work_order_documents/x/old.pdf', 'old.pdf', 'pdf', 10, 'erp', "
              "'2026-03-01T08:00:00Z', 'Delivery note', null)"_qs,
        nlohmann::json::array({id.toStdString(), companyId.toStdString()}));
    window->findChild<WorkOrderListPanel*>()->refreshList();
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    account->read(tripTableStateProvider).openDetail(id);
    const auto panel = [&] { return window->findChild<WorkOrderAttachmentsPanel*>(u"workOrderAttachmentsPanel"_qs); };
    ASSERT_TRUE(waitUntil([&] { return panel() && panel()->entries().size() == 4; }));
    const QList<WorkOrderAttachmentEntry>& entries = panel()->entries();
    const QString number = named<TripDetailPanel>(u"workOrderDetailSidePanel"_qs)->setup().trip.tripNumber;
    QStringList names;
    for (const WorkOrderAttachmentEntry& entry : entries)
        names.append(entry.displayName);
    EXPECT_EQ(names, (QStringList{u"Work Order "_qs + number, u"Driver instructions - Bulgarian"_qs, number + u" CMR"_qs,
                         u"Delivery note"_qs}));
    EXPECT_TRUE(entries[1].outdated);
    EXPECT_EQ(named<QLabel>(u"workOrderAttachmentsTitle"_qs)->text(), u"Attachments (4)"_qs);
    // Only the attached files can be deleted; the generated documents are made again instead.
    EXPECT_EQ(panel()->findChildren<QToolButton*>(u"workOrderAttachmentDelete"_qs).size(), 2);
    EXPECT_EQ(panel()->findChildren<QToolButton*>(u"workOrderAttachmentRegenerate"_qs).size(), 1);
    pictures(u"work-order-attachments-1280"_qs);
}

// A deleted attachment makes the work order's list anew: the detail's panel shows the new list
// once it has loaded, not the loading of the list that went.
TEST_F(WorkOrderListBodyTest, AttachmentsPanelFollowsTheListMadeAnewAfterADeletion)
{
    openPanel(QSize(1280, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const QString id = idOfRow(0);
    seed.exec(u"insert into public.trip_custom_attachments (trip_id, company_id, file_url, file_name, file_type, file_size, "
              "source, uploaded_at, label) values "
              "($1::uuid, $2::uuid, 'storage://work_order_documents/x/a.pdf', 'a.pdf', 'pdf', 10, 'erp', '2026-03-02T08:00:00Z', 'Weighing slip'), "
              "($1::uuid, $2::uuid, 'storage://work_order_documents/x/b.pdf', 'b.pdf', 'pdf', 10, 'erp', '2026-03-01T08:00:00Z', 'Delivery note')"_qs,
        nlohmann::json::array({id.toStdString(), companyId.toStdString()}));
    account->read(tripTableStateProvider).openDetail(id);
    const auto panel = [&] { return window->findChild<WorkOrderAttachmentsPanel*>(u"workOrderAttachmentsPanel"_qs); };
    const auto names = [&] {
        QStringList out;
        if (panel())
            for (const WorkOrderAttachmentEntry& entry : panel()->entries())
                out.append(entry.displayName);
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return names() == QStringList{u"Weighing slip"_qs, u"Delivery note"_qs}; })) << names().join(u'|').toStdString();
    // What the deletion does once the row is gone: the loaded list loses it, then goes.
    seed.exec(u"delete from public.trip_custom_attachments where trip_id = $1::uuid and label = 'Weighing slip'"_qs,
        nlohmann::json::array({id.toStdString()}));
    account->read(tripCustomAttachmentsProvider(id)).removeLocally(panel()->entries().first().attachmentId.value_or(QString()));
    account->invalidate(tripCustomAttachmentsProvider(id));
    const auto loading = [&] { return panel() && panel()->findChild<QWidget*>(u"workOrderAttachmentsSpinner"_qs) != nullptr; };
    EXPECT_TRUE(waitUntil([&] { return names() == QStringList{u"Delivery note"_qs} && !loading(); })) << names().join(u'|').toStdString();
    EXPECT_EQ(named<QLabel>(u"workOrderAttachmentsTitle"_qs)->text(), u"Attachments (1)"_qs);
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// GPS actuals for the detail: none without a source; a source's result is kept in the cache, so
// reading again asks the source no more; emptied with the work orders' caches.
TEST_F(WorkOrderListBodyTest, GpsActualsComeFromTheSourceThroughTheCache)
{
    const auto read = [&](const QString& id) {
        account->invalidate(tripGpsActualsProvider(id));
        return runTask(readFuture(*account, tripGpsActualsProvider(id)));
    };
    EXPECT_FALSE(read(u"wo-1"_qs));
    int asked = 0;
    account->read(tripGpsActualsSourceProvider).watch = [&](ProviderContainer&, QList<QString> ids)
        -> QCoro::Task<QHash<QString, TripActualDistanceResult>> {
        ++asked;
        QHash<QString, TripActualDistanceResult> results;
        if (ids.contains(u"wo-1"_qs))
            results.insert(u"wo-1"_qs, TripActualDistanceResult{TripActualDistanceStatus::available, 812500.0});
        co_return results;
    };
    const std::optional<TripActualDistanceResult> first = read(u"wo-1"_qs);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->actual_distance_meters, 812500.0);
    EXPECT_TRUE(read(u"wo-1"_qs));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(read(u"wo-2"_qs));
    invalidateAllTrips(*account);
    EXPECT_TRUE(read(u"wo-1"_qs));
    EXPECT_EQ(asked, 3);
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

class WorkOrderSelectionWorkTest : public WorkOrderListBodyTest {
protected:
    QString idOf(const char* number)
    {
        return seed.value(u"select id::text from public.trips where company_id = $1::uuid and trip_number = $2"_qs,
                   nlohmann::json::array({companyId.toStdString(), number}))
            .value_or(QString());
    }

    WorkOrderListTotals selectionTotals() { return runTask(readFuture(*account, workOrderSelectionTotalsProvider)); }

    void selectExplicit(const QSet<QString>& ids)
    {
        account->read(tripTableStateProvider).setSelectedTripIds(ids);
        account->read(tripListSelectionProvider).selectIds(ids);
    }

    QString messageText() { return MessageHost::of(window.get())->currentText(); }
};

// The selection's totals: zero in EUR for nothing, the loaded rows plus the work orders read by
// id, a failure when a selected one is gone, and the query's totals for an all-matching selection
// (the list's own when only the sort differs).
TEST_F(WorkOrderSelectionWorkTest, SelectionTotalsFollowTheEffectiveSelection)
{
    seed.exec(u"update public.trips set total_distance = case trip_number when 'W-1' then 100000 when 'W-2' then 40000 "
              "when 'W-3' then 50000 else 25000 end where company_id = $1::uuid"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // The query's controller is made again once the profile names the company: settle that first
    // and read the controller afresh each time.
    ASSERT_TRUE(waitUntil([&] { return account->read(profileCompanyIdProvider).has_value(); }));
    const auto query = [&]() -> WorkOrderListQueryController& { return account->read(workOrderListQueryProvider); };
    runTask(query().ensureRestored());
    // Two rows loaded (the newest loading dates: W-1 and W-2); W-4 is not on the page.
    query().setPagination(ListPagination{0, 2});
    const WorkOrderListPage page = runTask(readFuture(*account, workOrderListPageProvider(query().query())));
    ASSERT_EQ(numbersOf(page.rows), (QStringList{u"W-1"_qs, u"W-2"_qs}));

    const WorkOrderListTotals none = selectionTotals();
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.currency, std::optional<QString>(u"EUR"_qs));

    selectExplicit({idOf("W-1"), idOf("W-4")});
    const WorkOrderListTotals mixed = selectionTotals();
    EXPECT_EQ(mixed.count, 2);
    EXPECT_DOUBLE_EQ(mixed.distanceKm, 125);

    // A selected work order deleted meanwhile.
    seed.exec(u"delete from public.trips where id = $1::uuid"_qs, nlohmann::json::array({idOf("W-4").toStdString()}));
    account->read(tripsRepositoryProvider).invalidateAll();
    selectExplicit({idOf("W-1"), u"00000000-0000-0000-0000-000000000045"_qs});
    EXPECT_THROW(
        {
            try {
                selectionTotals();
            } catch (const std::exception& error) {
                EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QString::fromLatin1(kSelectionNoLongerAvailable)), -1) << error.what();
                throw;
            }
        },
        std::exception);

    // Every match of the list's query, selected under another sort: the list's totals.
    WorkOrderListQuery other = query().query();
    other.search.sortOption = TripSortOption::tripNumberAsc;
    account->read(tripTableStateProvider).setSelectedTripIds({idOf("W-1")});
    account->read(tripListSelectionProvider).selectAllMatching(other, 3, {idOf("W-1"), idOf("W-2"), idOf("W-3")});
    const WorkOrderListTotals all = selectionTotals();
    EXPECT_EQ(all.count, 3);
    EXPECT_DOUBLE_EQ(all.distanceKm, 190);
    // Made under a column filter the list no longer has: that query's totals.
    WorkOrderListQuery completed = query().query();
    completed.table.columnFilters = {{u"status"_qs, {u"completed"_qs}}};
    account->read(tripListSelectionProvider).selectAllMatching(completed, 1, {idOf("W-2")});
    const WorkOrderListTotals filtered = selectionTotals();
    EXPECT_EQ(filtered.count, 1);
    EXPECT_DOUBLE_EQ(filtered.distanceKm, 40);
}

// The narrow list's count opens the summary: the loaded orders while nothing is selected, the
// selection's totals (read by id beyond the loaded page) once something is.
TEST_F(WorkOrderSelectionWorkTest, OrderCountOpensTheLoadedOrdersSummary)
{
    seed.exec(u"update public.trips set total_distance = 10000 where company_id = $1::uuid"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    openPanel(QSize(599, 800));
    ASSERT_TRUE(waitUntil([&] { return compactLoaded() && cards().size() == 4; }));
    const auto summary = [] { return visibleWidget<LoadedOrdersSummaryPanel>(u"loadedOrdersSummary"_qs); };
    // The totals strip read as lines "label: value" (the failure first, when there is one).
    const auto text = [&](const char* name) {
        if (QString::fromLatin1(name) != u"loadedOrdersSummaryTotals"_qs)
            return summary()->findChild<QLabel*>(QString::fromLatin1(name))->text();
        QWidget* bar = summary()->findChild<QWidget*>(u"loadedOrdersSummaryTotals"_qs);
        QStringList lines;
        if (auto* failure = bar->findChild<QLabel*>(u"workOrderTotalsFailure"_qs))
            lines.append(failure->text());
        for (int i = 0;; ++i) {
            QWidget* chip = bar->findChild<QWidget*>(u"workOrderTotalsChip%1"_qs.arg(i));
            if (!chip)
                break;
            if (auto* value = chip->findChild<QLabel*>(u"workOrderTotalsValue"_qs))
                lines.append(chip->findChild<QLabel*>(u"workOrderTotalsLabel"_qs)->text() + u": "_qs + value->text());
        }
        return lines.join(u'\n');
    };
    const auto retryShown = [&] {
        auto* retry = summary()->findChild<QPushButton*>(u"workOrderTotalsRetry"_qs);
        return retry && retry->isVisible();
    };
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        named<QPushButton>(u"workOrderListCounts"_qs)->click();
        ASSERT_TRUE(waitUntil([&] { return summary() != nullptr; }));
        QCoreApplication::processEvents();
        window->grab().save(QDir(screenshotDir()).filePath(u"loaded-orders-summary-599-"_qs + suffix + u".png"_qs));
        enclosingSheet(summary())->dismiss();
        ASSERT_TRUE(waitUntil([&] { return summary() == nullptr; }));
    });
    named<QPushButton>(u"workOrderListCounts"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return summary() != nullptr; }));
    EXPECT_EQ(text("loadedOrdersSummaryTitle"), u"Loaded orders summary"_qs);
    EXPECT_TRUE(text("loadedOrdersSummaryTotals").startsWith(u"Work Orders: 4\nTotal Distance: 40 km"_qs))
        << text("loadedOrdersSummaryTotals").toStdString();
    selectExplicit({idOf("W-1"), idOf("W-3")});
    ASSERT_TRUE(waitUntil([&] { return text("loadedOrdersSummaryTitle") == u"2 selected"_qs
                                       && text("loadedOrdersSummaryTotals").startsWith(u"Total Distance: 20 km"_qs); }))
        << text("loadedOrdersSummaryTotals").toStdString();
    EXPECT_FALSE(retryShown());
    // A selected work order that is gone: the failure with its retry.
    selectExplicit({idOf("W-1"), u"00000000-0000-0000-0000-000000000045"_qs});
    ASSERT_TRUE(waitUntil([&] { return text("loadedOrdersSummaryTotals").startsWith(u"Could not load totals."_qs); }));
    EXPECT_TRUE(retryShown());
    enclosingSheet(summary())->dismiss();
}

// "Export PDF" of both bars runs the PDF export of the selection: without a company profile
// every work order fails with the reason, in the one result dialog.
TEST_F(WorkOrderSelectionWorkTest, ExportPdfOfBothBarsReportsEveryWorkOrder)
{
    for (const QSize size : {QSize(1300, 800), QSize(599, 800)}) {
        SCOPED_TRACE(size.width());
        openPanel(size);
        if (size.width() >= WorkOrderListPanel::wideFrom) {
            ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
            tick({0, 1});
            // Both ticks in the selection before the export is pressed.
            ASSERT_TRUE(waitUntil([&] { return account->read(tripTableStateProvider).state().selectedTripIds.size() == 2; }));
        } else {
            ASSERT_TRUE(waitUntil([&] { return compactLoaded() && cards().size() == 4; }));
            selectExplicit({idOf("W-1"), idOf("W-2")});
        }
        ASSERT_TRUE(waitUntil([&] {
            auto* button = visibleWidget<QPushButton>(u"workOrderSelectionExportPdf"_qs);
            return button && button->isEnabled();
        }));
        visibleWidget<QPushButton>(u"workOrderSelectionExportPdf"_qs)->click();
        QWidget* result = eventuallyShown(u"bulkResultDialog"_qs, 20000);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->findChild<QLabel*>(u"bulkResultTitle"_qs)->text(), u"PDF Export Result"_qs);
        EXPECT_EQ(result->findChild<QLabel*>(u"bulkResultTotal"_qs)->text(), u"Total: 2"_qs);
        EXPECT_EQ(result->findChild<QLabel*>(u"bulkResultFailed"_qs)->text(), u"Failed: 2"_qs);
        auto* errors = result->findChild<QListWidget*>(u"bulkResultErrors"_qs);
        ASSERT_NE(errors, nullptr);
        EXPECT_TRUE(errors->item(0)->text().contains(u"Company profile not found"_qs));
        EXPECT_TRUE(account->read(tripTableStateProvider).state().selectedTripIds.isEmpty());
        result->findChild<QPushButton*>(u"bulkResultOk"_qs)->click();
        window.reset();
    }
}

// "Attach Documents" hands the attaching the selected work orders read again (also those
// beyond the loaded page); without an attaching it stays disabled.
TEST_F(WorkOrderSelectionWorkTest, AttachDocumentsGetsTheWholeSelection)
{
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    tick({0});
    ASSERT_TRUE(waitUntil([&] { return named(u"workOrderTableSelectionBar"_qs) != nullptr; }));
    named<QPushButton>(u"workOrderSelectionAttach"_qs)->click();
    QCoreApplication::processEvents();
    window.reset();

    QStringList handed;
    // The attachment takes note of the work orders it is handed.
    class Attaching : public WorkOrderListServices {
    public:
        Attaching(const PageContext& context, QStringList& handed) : WorkOrderListServices(context), m_handed(handed) {}
        bool offersAttachDocuments() const override { return true; }
        QCoro::Task<void> attachDocuments(QWidget*, QList<Trip> trips) override
        {
            for (const Trip& trip : trips)
                m_handed.append(trip.tripNumber);
            co_return;
        }

    private:
        QStringList& m_handed;
    };
    account->read(workOrderListQueryProvider).setPagination(ListPagination{0, 2});
    openPanel(QSize(599, 800), [&handed](const PageContext& context) { return std::make_shared<Attaching>(context, handed); });
    ASSERT_TRUE(waitUntil([&] { return compactLoaded() && cards().size() == 2; }));
    EXPECT_TRUE(handed.isEmpty());
    selectExplicit({idOf("W-1"), idOf("W-4")});
    ASSERT_TRUE(waitUntil([&] { return named<QPushButton>(u"workOrderSelectionAttach"_qs)->isEnabled(); }));
    named<QPushButton>(u"workOrderSelectionAttach"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return handed.size() == 2; }));
    handed.sort();
    EXPECT_EQ(handed, (QStringList{u"W-1"_qs, u"W-4"_qs}));
}

// How a bulk attachment ends: a success message without errors, otherwise the counts and one line
// per error, in both languages.
TEST_F(WorkOrderSelectionWorkTest, BulkAttachResultIsAMessageOrTheDialog)
{
    openPanel(QSize(1300, 800));
    EXPECT_EQ(reportBulkAttachResult(window.get(), *account, {}, 3, 3), nullptr);
    EXPECT_EQ(messageText(), u"Attached files to 3 selected work orders"_qs);
    EXPECT_EQ(MessageHost::of(window.get())->currentTone(), MessageHost::Tone::success);

    struct Case {
        Language language;
        const char* title;
        const char* total;
        const char* succeeded;
        const char* failed;
    } cases[] = {{Language::english, "Bulk Attach Documents Result", "Total: 3", "Successful: 2", "Failed: 1"},
        {Language::bulgarian, "Резултат от Групово прикачване на документи", "Общо: 3", "Успешни: 2", "Неуспешни: 1"}};
    for (const Case& c : cases) {
        AppStrings::setScope(window.get(), c.language);
        QDialog* dialog = reportBulkAttachResult(window.get(), *account, {u"Work order W-9: Missing record id"_qs}, 2, 3);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(u"bulkResultTitle"_qs)->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog->findChild<QLabel*>(u"bulkResultTotal"_qs)->text(), QString::fromUtf8(c.total));
        EXPECT_EQ(dialog->findChild<QLabel*>(u"bulkResultSucceeded"_qs)->text(), QString::fromUtf8(c.succeeded));
        EXPECT_EQ(dialog->findChild<QLabel*>(u"bulkResultFailed"_qs)->text(), QString::fromUtf8(c.failed));
        auto* errors = dialog->findChild<QListWidget*>(u"bulkResultErrors"_qs);
        ASSERT_EQ(errors->count(), 1);
        EXPECT_EQ(errors->item(0)->text(), u"- Work order W-9: Missing record id"_qs);
        dialog->close();
    }
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// Invoicing a selection from the table's row menu and the narrow bar: one work order opens its
// own draft, several go on one invoice only when they share a billing customer.
TEST_F(WorkOrderSelectionWorkTest, InvoicingTheSelectionChecksItFirst)
{
    const std::shared_ptr<WorkOrderInvoicing> kept = account->read(workOrderInvoicingPoint);
    QList<Trip> single;
    QList<QStringList> together;
    account->read(workOrderInvoicingPoint) = std::make_shared<InvoiceEditorOpenings>(single, together);
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    // The row menu offers the selection's invoice once the row knows it is part of the selection;
    // the invoicing before may still be settling the list, so the selection is made until it does.
    const auto invoiceFromRow = [&](const QSet<QString>& selection, const QString& id) {
        QAction* invoice = nullptr;
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            if (menu)
                menu->close();
            selectExplicit(selection);
            QCoreApplication::processEvents();
            menu = named<GenericTable>(u"work_orders_table"_qs)->showRowMenu(id, QPoint(10, 10));
            invoice = menu->findChild<QAction*>(u"generate_selected_invoice"_qs);
            return invoice != nullptr;
        }));
        invoice->trigger();
        menu->close();
    };
    // W-1 and W-3 share their customer.
    invoiceFromRow({idOf("W-1"), idOf("W-3")}, idOf("W-1"));
    ASSERT_TRUE(waitUntil([&] { return together.size() == 1; }));
    EXPECT_EQ(together.first(), (QStringList{u"W-1"_qs, u"W-3"_qs}));
    invoiceFromRow({idOf("W-1"), idOf("W-2")}, idOf("W-2"));
    ASSERT_TRUE(waitUntil([&] {
        return messageText() == u"The selected work orders have different billing customers. Create one invoice per customer."_qs;
    })) << messageText().toStdString();
    EXPECT_EQ(together.size(), 1);
    window.reset();

    openPanel(QSize(599, 800));
    ASSERT_TRUE(waitUntil([&] { return compactLoaded() && cards().size() == 4; }));
    selectExplicit({idOf("W-4")});
    ASSERT_TRUE(waitUntil([&] { return named<QPushButton>(u"workOrderSelectionInvoice"_qs) != nullptr; }));
    named<QPushButton>(u"workOrderSelectionInvoice"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return single.size() == 1; }));
    EXPECT_EQ(single[0].tripNumber, u"W-4"_qs);
    account->read(workOrderInvoicingPoint) = kept;
}

// A forwarded work order invoiced on its own, from its row or from its detail, bills its supplier
// with the supplier's payment term and price, as it would among several.
TEST_F(WorkOrderSelectionWorkTest, AForwardedWorkOrderInvoicedAloneBillsItsSupplier)
{
    TripSaveValues v = valuesFor("Acme Logistics", "2026-12-21T08:00:00", "CB 5555 EE");
    v.isForwarder = true;
    v.supplierName = u"Danube Forwarding"_qs;
    v.supplierPaymentTermDays = 45;
    v.clientPaymentTermDays = 15;
    v.paymentTermDays = 15;
    v.supplierPrice = 1200;
    const Trip forwarded = runTask(repository->createTripWithNumber(v, u"W-5"_qs));
    repository->invalidateAll();
    const std::shared_ptr<WorkOrderInvoicing> kept = account->read(workOrderInvoicingPoint);
    QList<Trip> single;
    QList<QStringList> together;
    account->read(workOrderInvoicingPoint) = std::make_shared<InvoiceEditorOpenings>(single, together);
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 5; }));

    QMenu* menu = named<GenericTable>(u"work_orders_table"_qs)->showRowMenu(forwarded.id, QPoint(10, 10));
    QAction* invoice = menu->findChild<QAction*>(u"generate_invoice"_qs);
    ASSERT_NE(invoice, nullptr);
    EXPECT_EQ(invoice->text(), u"Invoice Supplier"_qs);
    invoice->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return single.size() == 1; }));

    account->read(tripTableStateProvider).openDetail(forwarded.id);
    ASSERT_TRUE(waitUntil([&] { return named<TripDetailPanel>(u"workOrderDetailSidePanel"_qs) != nullptr; }));
    emit named<TripDetailPanel>(u"workOrderDetailSidePanel"_qs)->invoiceRequested();
    ASSERT_TRUE(waitUntil([&] { return single.size() == 2; }));
    for (const Trip& draft : single) {
        EXPECT_EQ(draft.tripNumber, u"W-5"_qs);
        EXPECT_EQ(draft.customerName, std::optional<QString>(u"Danube Forwarding"_qs)) << "billed to the supplier";
        EXPECT_EQ(draft.paymentTermDays, std::optional<qint64>(45)) << "the supplier's term";
        ASSERT_TRUE(draft.pricingConfiguration);
        EXPECT_DOUBLE_EQ(draft.pricingConfiguration->calculatedTotal, 1200);
        EXPECT_FALSE(draft.pricingConfiguration->isForwarder);
    }
    EXPECT_TRUE(together.isEmpty());
    account->read(workOrderInvoicingPoint) = kept;
}

// The row's e-mail entry sends through the one work-order e-mail: a work order whose contact and
// customer have no address says so rather than doing nothing.
TEST_F(WorkOrderSelectionWorkTest, EmailFromARowSaysItIsNotAvailable)
{
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    QMenu* menu = named<GenericTable>(u"work_orders_table"_qs)->showRowMenu(idOfRow(0), QPoint(10, 10));
    menu->findChild<QAction*>(u"email"_qs)->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return messageText() == u"No email address found for this customer"_qs; })) << messageText().toStdString();
    EXPECT_EQ(MessageHost::of(window.get())->currentTone(), MessageHost::Tone::error);
}

// The first load shows the table-shaped placeholder and no table; the column menus' value lists
// are read only once a first menu asked for them, and stay asked for.
TEST_F(WorkOrderSelectionWorkTest, FirstLoadPlaceholderAndValueListsOnRequest)
{
    openPanel(QSize(1300, 800));
    auto* skeleton = named<TableLoadingSkeleton>(u"workOrderTableLoading"_qs);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->rows(), 15);
    EXPECT_EQ(skeleton->columns(), 8);
    if (tableRows() <= 0) {
        EXPECT_TRUE(skeleton->isVisible());
        EXPECT_FALSE(named(u"workOrderListTable"_qs)->isVisible());
    }
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    EXPECT_FALSE(skeleton->isVisible());
    EXPECT_FALSE(account->read(workOrderColumnValuesRequestedProvider));
    runTask(named<GenericTable>(u"work_orders_table"_qs)->preloadFilterOptions());
    EXPECT_TRUE(account->read(workOrderColumnValuesRequestedProvider));
    ASSERT_TRUE(waitUntil([&] { return named<GenericTable>(u"work_orders_table"_qs)->filterOptions().contains(u"status"_qs); }));
    QStringList statuses = named<GenericTable>(u"work_orders_table"_qs)->filterOptions().value(u"status"_qs);
    statuses.sort();
    EXPECT_EQ(statuses, (QStringList{u"active"_qs, u"completed"_qs}));
    // A later table of the same account asks no menu first.
    window.reset();
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4 && named<GenericTable>(u"work_orders_table"_qs)->filterOptions().contains(u"status"_qs); }));
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

TripActivity cardStop(TripActivityType type, const char* address)
{
    return tripStop(type, address);
}

// The rows of an expanded card by the kind of order and what it holds.
TEST(WorkOrderCardDetails, RowsFollowTheKindOfOrderAndWhatItHolds)
{
    Trip own;
    own.tripNumber = u"W-1"_qs;
    own.customerName = u"Acme Logistics"_qs;
    own.truckPlateNumber = u"CB 1111 AA"_qs;
    Trip ownWithoutCustomer = own;
    ownWithoutCustomer.customerName.reset();
    ownWithoutCustomer.trailerPlateNumber = u"CB 9999 EH"_qs;
    ownWithoutCustomer.totalDistance = 123500;
    Trip forwarded = own;
    forwarded.isForwarder = true;
    forwarded.supplierName = u"Transit Ltd"_qs;
    forwarded.supplierOrderNumber = u"PO-7"_qs;
    forwarded.supplierPrice = 1200;
    forwarded.clientPrice = 1000;
    Trip forwardedWithoutPrices = forwarded;
    forwardedWithoutPrices.supplierPrice = 0;
    forwardedWithoutPrices.clientPrice.reset();
    forwardedWithoutPrices.supplierOrderNumber = u"  "_qs;
    using K = CardDetailKind;
    struct Case {
        const char* name;
        Trip trip;
        QList<WorkOrderCardDetailRow> rows;
    } cases[] = {
        {"own order", own,
            {{K::carrier, u"Carrier"_qs, u"Quorvane Freight"_qs}, {K::supplier, u"Supplier"_qs, u"Acme Logistics"_qs},
                {K::truck, u"Truck"_qs, u"CB 1111 AA"_qs, true}}},
        {"own order without customer", ownWithoutCustomer,
            {{K::carrier, u"Carrier"_qs, u"Quorvane Freight"_qs}, {K::truck, u"Truck"_qs, u"CB 1111 AA"_qs, true},
                {K::trailer, u"Trailer"_qs, u"CB 9999 EH"_qs}, {K::distance, u"Distance"_qs, u"124 km"_qs}}},
        {"forwarded", forwarded,
            {{K::carrier, u"Carrier"_qs, u"Acme Logistics"_qs}, {K::supplier, u"Supplier"_qs, u"Transit Ltd"_qs},
                {K::supplierOrder, u"Supplier Order Number"_qs, u"PO-7"_qs}, {K::truck, u"Truck"_qs, u"CB 1111 AA"_qs, true},
                {K::profit, u"Profit"_qs, u"200.00 EUR"_qs}}},
        {"forwarded without prices", forwardedWithoutPrices,
            {{K::carrier, u"Carrier"_qs, u"Acme Logistics"_qs}, {K::supplier, u"Supplier"_qs, u"Transit Ltd"_qs},
                {K::truck, u"Truck"_qs, u"CB 1111 AA"_qs, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<WorkOrderCardDetailRow> rows = workOrderCardDetailRows(c.trip, u"Quorvane Freight"_qs, Language::english);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].kind, c.rows[i].kind) << i;
            EXPECT_EQ(rows[i].label, c.rows[i].label) << i;
            EXPECT_EQ(rows[i].value, c.rows[i].value) << i;
            EXPECT_EQ(rows[i].dividerBefore, c.rows[i].dividerBefore) << i;
        }
    }
    EXPECT_EQ(workOrderCardDetailRows(forwarded, std::nullopt, Language::bulgarian).value(2).label, u"Номер на поръчката на доставчика"_qs);
}

// Up to three other stops, then how many more there are.
TEST(WorkOrderCardDetails, OtherStopsShowThreeAndCountTheRest)
{
    Trip trip;
    trip.activities = {cardStop(TripActivityType::loading, "Sofia"), cardStop(TripActivityType::midpoint, "A"),
        cardStop(TripActivityType::midpoint, "B"), cardStop(TripActivityType::midpoint, "C"), cardStop(TripActivityType::midpoint, "D"),
        cardStop(TripActivityType::unloading, "Varna")};
    const WorkOrderCardOtherStops english = workOrderCardOtherStops(trip, Language::english);
    EXPECT_EQ(english.shown, (QList<qsizetype>{1, 2, 3}));
    EXPECT_EQ(english.moreLine, u"and 1 more"_qs);
    EXPECT_EQ(workOrderCardOtherStops(trip, Language::bulgarian).moreLine, u"и още 1"_qs);
    trip.activities.remove(4);
    EXPECT_TRUE(workOrderCardOtherStops(trip, Language::english).moreLine.isEmpty());
    // Two midpoints only: they are the ends, nothing between.
    trip.activities = {cardStop(TripActivityType::midpoint, "A"), cardStop(TripActivityType::midpoint, "B")};
    EXPECT_TRUE(workOrderCardOtherStops(trip, Language::english).shown.isEmpty());
}

// A card's arrow expands it (kept in the table state across redraws); a card swiped towards the
// start asks "Delete Work Order" and deletes only on "Delete"; in selection mode no card swipes.
TEST_F(WorkOrderSelectionWorkTest, CardsExpandAndSwipeToDelete)
{
    seed.exec(u"update public.trips set total_distance = 432000 where company_id = $1::uuid"_qs, nlohmann::json::array({companyId.toStdString()}));
    openPanel(QSize(420, 900));
    ASSERT_TRUE(waitUntil([&] { return compactLoaded() && cards().size() == 4; }));
    const auto card = [&](const char* number) { return named<WorkOrderListCard>(u"workOrderCard-"_qs + QString::fromLatin1(number)); };
    card("W-1")->findChild<QToolButton*>(u"workOrderCardExpand"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return card("W-1") && card("W-1")->isExpanded(); }));
    EXPECT_TRUE(account->read(tripTableStateProvider).state().expandedRows.value(idOf("W-1")));
    EXPECT_FALSE(card("W-3")->isExpanded());
    QStringList values;
    for (QLabel* value : card("W-1")->findChildren<QLabel*>(u"workOrderCardDetail"_qs))
        values.append(value->text());
    EXPECT_TRUE(values.contains(u"432 km"_qs)) << values.join(u", "_qs).toStdString();
    EXPECT_TRUE(values.contains(u"Acme Logistics"_qs)) << values.join(u", "_qs).toStdString();
    // The expanded card's layout settles over a few passes of the scroll area.
    ASSERT_TRUE(untilStill(window.get()));
    saveThemedPictures(window.get(), u"work-order-card-expanded-420"_qs);

    const auto swipeOf = [&](const char* number) { return named<SwipeActions>(u"work_order_"_qs + idOf(number)); };
    ASSERT_NE(swipeOf("W-4"), nullptr);
    ASSERT_TRUE(swipeOf("W-4")->canSwipeToDelete());
    // "Cancel" keeps it.
    startOwnedTask(swipeOf("W-4"), u"swipe"_qs, [s = swipeOf("W-4")] { return s->completeSwipe(true); });
    ASSERT_NE(eventuallyShown(u"confirmSheet"_qs, 20000), nullptr);
    EXPECT_EQ(visibleWidget(u"confirmSheet"_qs)->findChild<QLabel*>(u"confirmSheetMessage"_qs)->text(),
        u"Are you sure you want to delete work order W-4? This action cannot be undone."_qs);
    enclosingSheet(visibleWidget(u"confirmSheet"_qs))->dismiss();
    QCoreApplication::processEvents();
    EXPECT_FALSE(idOf("W-4").isEmpty());
    startOwnedTask(swipeOf("W-4"), u"swipe"_qs, [s = swipeOf("W-4")] { return s->completeSwipe(true); });
    ASSERT_NE(eventuallyShown<QPushButton>(u"confirmSheetConfirm"_qs, 20000), nullptr);
    EXPECT_EQ(visibleWidget<QPushButton>(u"confirmSheetConfirm"_qs)->text(), u"Delete"_qs);
    visibleWidget<QPushButton>(u"confirmSheetConfirm"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return idOf("W-4").isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 3; }));

    named<QMenu>(u"workOrderListMoreMenu"_qs)->findChild<QAction*>(u"moreSelectOrders"_qs)->trigger();
    ASSERT_TRUE(waitUntil([&] { return named(u"workOrderSelectionBar"_qs)->isVisible(); }));
    // In selection mode a card is not offered for swiping at all.
    ASSERT_TRUE(waitUntil([&] { return card("W-1") && card("W-1")->isVisible(); }));
    for (SwipeActions* swipe : window->findChildren<SwipeActions*>(u"work_order_"_qs + idOf("W-1")))
        EXPECT_FALSE(swipe->isVisible() && swipe->canSwipeToDelete());
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// The list's detail copies the driver instructions through their choice sheet, deletes an
// attached file (its stored file, then its row) and says that the customer has no e-mail address; beside
// the table it offers no e-mail.
TEST_F(WorkOrderSelectionWorkTest, DetailActionsOfTheList)
{
    const QString id = idOf("W-1");
    seed.exec(u"insert into public.trip_custom_attachments (trip_id, company_id, file_url, file_name, file_type, file_size, "
              "source, uploaded_at, label, label_key) values "
              "($1::uuid, $2::uuid, 'storage://work_order_documents/x/cmr.pdf', 'cmr.pdf', 'pdf', 10, 'erp', "
              "'2026-03-02T08:00:00Z', 'CMR consignment note', 'cmr_consignment_note')"_qs,
        nlohmann::json::array({id.toStdString(), companyId.toStdString()}));
    const QString attachmentId = seed.value(u"select id::text from public.trip_custom_attachments where trip_id = $1::uuid"_qs,
                                     nlohmann::json::array({id.toStdString()}))
                                     .value_or(QString());
    ASSERT_FALSE(attachmentId.isEmpty());
    openPanel(QSize(1280, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    account->read(tripTableStateProvider).openDetail(id);
    const auto detail = [&] { return named<TripDetailPanel>(u"workOrderDetailSidePanel"_qs); };
    ASSERT_TRUE(waitUntil([&] { return detail() && detail()->setup().trip.id == id; }));
    EXPECT_FALSE(detail()->setup().offers.testFlag(TripDetailAction::email));
    ASSERT_TRUE(detail()->setup().offers.testFlag(TripDetailAction::copyDriverInstructions));
    emit detail()->copyDriverInstructionsRequested();
    ASSERT_NE(eventuallyShown(u"driver-instructions-choices"_qs, 20000), nullptr);
    enclosingSheet(visibleWidget(u"driver-instructions-choices"_qs))->dismiss();
    QCoreApplication::processEvents();

    ASSERT_TRUE(detail()->setup().offers.testFlag(TripDetailAction::deleteAttachment));
    emit detail()->attachmentDeletionRequested(attachmentId);
    const auto rows = [&] {
        return seed.value(u"select count(*)::text from public.trip_custom_attachments where trip_id = $1::uuid"_qs,
                   nlohmann::json::array({id.toStdString()}))
            .value_or(QString());
    };
    ASSERT_TRUE(waitUntil([&] { return !messageText().isEmpty(); }))
        << messageText().toStdString();
    EXPECT_EQ(messageText(), u"Attachment deleted"_qs);
    EXPECT_EQ(rows(), u"0"_qs);
    window.reset();

    openPanel(QSize(599, 900));
    ASSERT_TRUE(waitUntil([&] { return compactLoaded() && cards().size() == 4; }));
    emit named<WorkOrderListCard>(u"workOrderCard-W-1"_qs)->tapped();
    ASSERT_TRUE(waitUntil([&] { return openSheet() != nullptr; }));
    ASSERT_TRUE(openSheet()->panel()->setup().offers.testFlag(TripDetailAction::email));
    emit openSheet()->panel()->emailRequested();
    ASSERT_TRUE(waitUntil([&] { return messageText() == u"No email address found for this customer"_qs; })) << messageText().toStdString();
    dismissSheet();
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// A chip's body and the Filters button open the filter sheet; the chip's cross only removes it.
TEST_F(WorkOrderSelectionWorkTest, ChipBodiesAndFiltersOpenTheFilterSheet)
{
    int opened = 0;
    class CountingSheet : public WorkOrderListServices {
    public:
        CountingSheet(const PageContext& context, int& opened) : WorkOrderListServices(context), m_opened(opened) {}
        void openFilterSheet(QWidget*) override { ++m_opened; }

    private:
        int& m_opened;
    };
    openPanel(QSize(420, 800), [&opened](const PageContext& context) { return std::make_shared<CountingSheet>(context, opened); });
    ASSERT_TRUE(waitUntil([&] { return compactLoaded() && !chipLabels().isEmpty(); }));
    QLabel* body = nullptr;
    for (QLabel* label : window->findChildren<QLabel*>(u"workOrderFilterChipBody"_qs))
        if (label->isVisible())
            body = label;
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return opened == 1; }));
    named<QPushButton>(u"workOrderListFilters"_qs)->click();
    EXPECT_EQ(opened, 2);
    for (QToolButton* remove : window->findChildren<QToolButton*>(u"workOrderFilterChipRemove"_qs))
        if (remove->isVisible()) {
            remove->click();
            break;
        }
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 2);
}

// Without a hook of its own the list opens its filter page, and what the page applies reaches the
// list; the wide form's search and sort row takes the search shortcut.
TEST_F(WorkOrderSelectionWorkTest, OwnFilterPageAndSearchSortRow)
{
    openPanel(QSize(420, 800));
    ASSERT_TRUE(waitUntil([&] { return compactLoaded(); }));
    named<QPushButton>(u"workOrderListFilters"_qs)->click();
    ASSERT_NE(eventuallyShown(u"workOrderFilterSheet"_qs, 20000), nullptr);
    visibleWidget<QPushButton>(u"invoiceFilterInvoiced"_qs)->click();
    QCoreApplication::processEvents();
    visibleWidget<QPushButton>(u"workOrderFilterSheetShowResults"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return visibleWidget(u"workOrderFilterSheet"_qs) == nullptr; }));
    EXPECT_EQ(account->read(workOrderListQueryProvider).query().search.invoiceFilter, TripInvoiceFilter::invoiced);
    window.reset();

    account->read(workOrderSearchFiltersProvider).setInvoiceFilter(TripInvoiceFilter::all);
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    auto* bar = named<WorkOrderSearchSortBar>(u"workOrderListSearch"_qs);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->input()->objectName(), u"trip-search-field"_qs);
    EXPECT_LT(bar->mapTo(window.get(), QPoint()).y(), named(u"workOrderListTable"_qs)->mapTo(window.get(), QPoint()).y());
    QWidget* page = named(u"workOrderListWide"_qs);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), bar->input());
}

// The strip under the table: the whole filtered list's count and figures, the selection's once
// rows are ticked, and back to the list when the ticks are cleared.
TEST_F(WorkOrderSelectionWorkTest, TotalsStripFollowsTheSelection)
{
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    QWidget* strip = named(u"workOrderListTotals"_qs);
    const auto firstLabel = [&] {
        auto* label = strip->findChild<QLabel*>(u"workOrderTotalsLabel"_qs);
        return label ? label->text() : QString();
    };
    const auto countValue = [&] {
        auto* value = strip->findChild<QLabel*>(u"workOrderTotalsValue"_qs);
        return value ? value->text() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return countValue() == u"4"_qs; }));
    EXPECT_FALSE(strip->toolTip().isEmpty()) << "covers every matching work order";
    tick({0, 1});
    ASSERT_TRUE(waitUntil([&] { return firstLabel() == u"2 selected"_qs; }));
    EXPECT_TRUE(strip->toolTip().isEmpty());
    named<QPushButton>(u"workOrderListClearSelection"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return countValue() == u"4"_qs; }));
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// The documents a bulk import made work orders from, stored and linked on the real backend:
// a storage fault and a failed link are retried without a second work order or a second upload;
// the registry keeps the waiting ones per work order and forgets them on a new session or account.
class ImportedSourceDocumentTest : public WorkOrderSelectionWorkTest {
protected:
    std::shared_ptr<ImportedSourceDocument> document(const char* number, const QByteArray& bytes)
    {
        const std::optional<Trip> trip = runTask(account->read(tripsRepositoryProvider).fetchTrip(idOf(number)));
        EXPECT_TRUE(trip.has_value());
        ImportedSourceDocument::Operations operations;
        operations.upload = [this](QString tripNumber, QByteArray data) -> QCoro::Task<std::optional<QString>> {
            ++uploads;
            if (storageFails)
                throw std::runtime_error("storage unavailable");
            QCoro::Task<std::optional<QString>> storing =
                uploadWorkOrderPdf(account->read(companyDocumentStorageProvider), std::move(tripNumber), std::move(data));
            co_return co_await std::move(storing);
        };
        operations.setPdfUrl = [this](QString tripId, QString url) -> QCoro::Task<Trip> {
            if (linkFails)
                throw std::runtime_error("link lost");
            QCoro::Task<Trip> linking = account->read(tripsRepositoryProvider).updateTripPdfUrl(std::move(tripId), std::move(url));
            co_return co_await std::move(linking);
        };
        operations.currentGeneration = [this] { return generation(); };
        operations.onAttached = [this](const Trip& trip) { attached.append(trip.tripNumber); };
        return std::make_shared<ImportedSourceDocument>(QString::fromLatin1(number) + u".pdf"_qs, bytes, bytes, *trip,
            generation(), std::move(operations));
    }

    std::uint64_t generation() { return app->read(documentSessionProvider).generation(); }

    // The storage is made again once the profile names the company: settle it first, so that the
    // session the documents note is the one they are stored in.
    void settleStorage()
    {
        account->read(companyDocumentStorageProvider);
        ASSERT_TRUE(waitUntil([&] { return account->read(profileCompanyIdProvider).has_value(); }));
        account->read(companyDocumentStorageProvider);
        ASSERT_TRUE(app->read(documentSessionProvider).isActive());
    }

    ImportedSourceDocumentRegistry registry() { return ImportedSourceDocumentRegistry(*account, [this] { return generation(); }); }

    QString pdfUrlOf(const char* number)
    {
        return seed.value(u"select coalesce(pdf_url, '') from public.trips where id = $1::uuid"_qs,
                   nlohmann::json::array({idOf(number).toStdString()}))
            .value_or(QString());
    }

    int uploads = 0;
    bool storageFails = false;
    bool linkFails = false;
    QStringList attached;
};

TEST_F(ImportedSourceDocumentTest, FailedAttachmentsAreRetriedWithoutASecondUpload)
{
    settleStorage();
    const QByteArray pdf("%PDF-1.4 imported order");
    std::shared_ptr<ImportedSourceDocument> doc = document("W-1", pdf);
    EXPECT_EQ(doc->contentDigest(), QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()));
    ImportedSourceDocumentRegistry reg = registry();
    EXPECT_TRUE(reg.pendingDocuments().isEmpty());
    EXPECT_FALSE(account->exists(importedSourceDocumentsProvider)) << "reading the registry makes nothing";
    reg.registerDocument(doc);
    ASSERT_EQ(reg.pendingDocuments().size(), 1);

    // The storage fails: nothing attached, the error kept.
    storageFails = true;
    EXPECT_FALSE(runTask(doc->attach()).has_value());
    EXPECT_EQ(doc->lastError(), std::optional<QString>(u"storage unavailable"_qs));
    EXPECT_FALSE(doc->isAttached());
    EXPECT_FALSE(doc->isBusy());
    // Stored, but the link fails: the next attempt only links.
    storageFails = false;
    linkFails = true;
    EXPECT_FALSE(runTask(doc->attach()).has_value());
    EXPECT_EQ(uploads, 2);
    EXPECT_TRUE(pdfUrlOf("W-1").isEmpty());
    linkFails = false;
    const std::optional<Trip> linked = runTask(doc->attach());
    ASSERT_TRUE(linked.has_value());
    EXPECT_EQ(uploads, 2);
    EXPECT_FALSE(pdfUrlOf("W-1").isEmpty());
    EXPECT_EQ(linked->pdfUrl, std::optional<QString>(pdfUrlOf("W-1")));
    EXPECT_EQ(doc->workOrder().pdfUrl, linked->pdfUrl);
    EXPECT_TRUE(doc->isAttached());
    EXPECT_FALSE(doc->lastError().has_value());
    EXPECT_EQ(attached, QStringList{u"W-1"_qs});
    EXPECT_TRUE(reg.pendingDocuments().isEmpty()) << "an attached document no longer waits";
    // Attached is final.
    EXPECT_TRUE(runTask(doc->attach()).has_value());
    EXPECT_EQ(uploads, 2);
}

TEST_F(ImportedSourceDocumentTest, RegistryKeepsOnePerWorkOrderAndForgetsOnANewSessionOrAccount)
{
    settleStorage();
    ImportedSourceDocumentRegistry reg = registry();
    std::shared_ptr<ImportedSourceDocument> first = document("W-1", "first");
    std::shared_ptr<ImportedSourceDocument> again = document("W-1", "again");
    std::shared_ptr<ImportedSourceDocument> other = document("W-3", "other");
    reg.registerDocument(first);
    reg.registerDocument(other);
    reg.registerDocument(again);
    ImportedSourceDocumentList pending = reg.pendingDocuments();
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0], other);
    EXPECT_EQ(pending[1], again);
    reg.forgetWorkOrder(idOf("W-3"));
    ASSERT_EQ(reg.pendingDocuments().size(), 1);

    // Another company or user: the account's list starts empty.
    account->invalidate(storageScopeKeyProvider);
    EXPECT_TRUE(reg.pendingDocuments().isEmpty());
    reg.registerDocument(again);
    ASSERT_EQ(reg.pendingDocuments().size(), 1);
    // The session ended: the document is not shown and its retry refuses without storing.
    app->read(documentSessionProvider).end();
    app->read(documentSessionProvider).begin(userId, companyId);
    EXPECT_TRUE(reg.pendingDocuments().isEmpty());
    EXPECT_FALSE(again->isCurrentSession());
    EXPECT_FALSE(runTask(again->attach()).has_value());
    EXPECT_EQ(again->lastError(), std::optional<QString>(u"Document storage session changed"_qs));
    EXPECT_EQ(uploads, 0);
    // A document of an older session is not registered.
    reg.registerDocument(again);
    EXPECT_TRUE(reg.pendingDocuments().isEmpty());
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// The overview of a run of three files (one failed, one attached, one whose storage failed): the
// totals, and a retried attachment turning its card and the totals while the overview is open;
// a dialog from 600 px, a sheet below, in both themes and languages.
TEST_F(ImportedSourceDocumentTest, OverviewTotalsFollowARetriedAttachment)
{
    settleStorage();
    std::shared_ptr<ImportedSourceDocument> attachedDoc = document("W-1", "%PDF-1.4 one");
    ASSERT_TRUE(runTask(attachedDoc->attach()).has_value());
    std::shared_ptr<ImportedSourceDocument> waiting = document("W-3", "%PDF-1.4 three");
    storageFails = true;
    EXPECT_FALSE(runTask(waiting->attach()).has_value());
    BulkImportRow failure;
    failure.fileName = u"blurred.jpg"_qs;
    failure.errorText = u"No work order could be read from the document"_qs;
    const QList<BulkImportRow> rows{failure, BulkImportRow::fromPendingDocument(attachedDoc), BulkImportRow::fromPendingDocument(waiting)};
    EXPECT_EQ(bulkImportTotals(rows), (BulkImportTotals{3, 1, 2}));
    EXPECT_EQ(rows[1].routeSummary, std::optional<QString>(u"Sofia -> Varna"_qs));

    for (const QSize size : {QSize(1280, 800), QSize(599, 900)}) {
        SCOPED_TRACE(size.width());
        openPanel(size);
        std::optional<bool> answer;
        startOwnedTask(window.get(), u"overview"_qs, [&answer, w = window.get(), rows]() -> QCoro::Task<void> {
            QCoro::Task<bool> showing = showBulkImportOverview(w, rows, true);
            answer = co_await std::move(showing);
        });
        ASSERT_NE(eventuallyShown<BulkImportOverviewContent>(u"bulkImportOverview"_qs, 20000), nullptr);
        const auto pill = [&](const char* name) {
            return visibleWidget<BulkImportOverviewContent>(u"bulkImportOverview"_qs)->findChild<QLabel*>(QString::fromLatin1(name))->text();
        };
        EXPECT_EQ(pill("bulkImportTotal"), u"Total: 3"_qs);
        // The sheet opens after the dialog's retry attached the third document.
        const bool wide = size.width() >= 600;
        EXPECT_EQ(pill("bulkImportSuccessful"), wide ? u"Successful: 1"_qs : u"Successful: 2"_qs);
        EXPECT_EQ(pill("bulkImportFailed"), wide ? u"Failed: 2"_qs : u"Failed: 1"_qs);
        EXPECT_EQ(visibleWidget(u"bulkImportOverviewDialog"_qs) != nullptr, wide);
        const QString name = size.width() >= 600 ? u"bulk-import-overview-1280-"_qs : u"bulk-import-overview-599-"_qs;
        QWidget* shot = size.width() >= 600 ? visibleWidget(u"bulkImportOverviewDialog"_qs) : window.get();
        inEveryThemeAndLanguage(shot, [&](const QString& suffix) {
            visibleWidget<BulkImportOverviewContent>(u"bulkImportOverview"_qs)->rebuild();
            QCoreApplication::processEvents();
            shot->grab().save(QDir(screenshotDir()).filePath(name + suffix + u".png"_qs));
        });
        visibleWidget<BulkImportOverviewContent>(u"bulkImportOverview"_qs)->rebuild();
        QCoreApplication::processEvents();
        if (size.width() >= 600) {
            storageFails = false;
            auto* retry = visibleWidget<QPushButton>(u"bulkImportResultRetry"_qs);
            ASSERT_NE(retry, nullptr);
            ASSERT_TRUE(retry->isEnabled());
            retry->click();
            ASSERT_TRUE(waitUntil([&] { return pill("bulkImportSuccessful") == u"Successful: 2"_qs; }));
            EXPECT_EQ(pill("bulkImportFailed"), u"Failed: 1"_qs);
            EXPECT_FALSE(pdfUrlOf("W-3").isEmpty());
            QCoreApplication::processEvents();
            ASSERT_NE(visibleWidget<QPushButton>(u"bulkImportMore"_qs), nullptr);
            visibleWidget<QPushButton>(u"bulkImportMore"_qs)->click();
            ASSERT_TRUE(waitUntil([&] { return answer.has_value(); })) << (visibleWidget(u"bulkImportOverviewDialog"_qs) ? "dialog open" : "dialog gone");
            EXPECT_TRUE(*answer);
        } else {
            EXPECT_NE(visibleWidget(u"bulkImportOverviewTitle"_qs), nullptr);
            visibleWidget<QPushButton>(u"bulkImportClose"_qs)->click();
            ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
            EXPECT_FALSE(*answer);
        }
        window.reset();
    }
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// The status menu's cancel entry reads in red and, chosen, passes its stored value.
TEST(WorkOrderStatusMenu, CancelEntryIsRedAndPassesItsValue)
{
    ensureFonts();
    std::unique_ptr<QWidget> window = makeWindow(QSize(900, 200));
    QStringList chosen;
    auto* bar = new WorkOrderTableSelectionBar(2, {}, window.get());
    QObject::connect(bar, &WorkOrderTableSelectionBar::statusSelected, [&chosen](const QString& value) { chosen.append(value); });
    window->show();
    auto* cancel = qobject_cast<QWidgetAction*>(bar->findChild<QAction*>(u"status-cancelled"_qs));
    ASSERT_NE(cancel, nullptr);
    auto* face = qobject_cast<QToolButton*>(cancel->defaultWidget());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(), u"Mark as Cancelled"_qs);
    EXPECT_TRUE(face->styleSheet().contains(u"#f44336"_qs)) << face->styleSheet().toStdString();
    face->click();
    bar->findChild<QAction*>(u"status-completed"_qs)->trigger();
    EXPECT_EQ(chosen, (QStringList{u"cancelled"_qs, u"completed"_qs}));
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// Pulling the narrow list or the table down at its top edge reloads the page; a short pull does not.
TEST_F(WorkOrderSelectionWorkTest, PullingDownAtTheTopReloads)
{
    const auto pull = [](QWidget* viewport, int distance) {
        const QPointF from(40, 40);
        const QPointF to(40, 40 + distance);
        QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &release);
    };
    for (const QSize size : {QSize(420, 800), QSize(1300, 800)}) {
        SCOPED_TRACE(size.width());
        openPanel(size);
        const bool wide = size.width() >= WorkOrderListPanel::wideFrom;
        ASSERT_TRUE(waitUntil([&] { return wide ? tableRows() == 4 : compactLoaded(); }));
        const WorkOrderListQuery q = account->read(workOrderListQueryProvider).query();
        ASSERT_TRUE(waitUntil([&] { return !account->read(workOrderListPageProvider(q)).isLoading(); }));
        QWidget* viewport = wide ? named<QTableView>(u"workOrderListTable"_qs)->viewport()
                                 : named<QScrollArea>(u"workOrderCompactList"_qs)->viewport();
        pull(viewport, pullToRefreshDistance - 10);
        EXPECT_FALSE(account->read(workOrderListPageProvider(q)).isLoading());
        pull(viewport, pullToRefreshDistance + 10);
        EXPECT_TRUE(account->read(workOrderListPageProvider(q)).isLoading());
        ASSERT_TRUE(waitUntil([&] { return !account->read(workOrderListPageProvider(q)).isLoading(); }));
        EXPECT_TRUE(waitUntil([&] { return wide ? tableRows() == 4 : compactLoaded(); }));
        window.reset();
    }
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// Attaching documents: the choice of names and files, the bulk run on the real backend's storage
// (one batch per work order, the payment-term day, a work order without id failing alone), and
// the single work order's split into photos for the scanner and documents with their own limit.
// A plain picture of the size and colour, encoded as PNG.
QByteArray pngOf(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return pngBytes(image);
}

class WorkOrderAttachTest : public WorkOrderSelectionWorkTest {
protected:
    QString file(const QString& name, qint64 size = 0, const QByteArray& content = "scanned consignment")
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        if (size > 0)
            out.resize(size);
        return path;
    }

    int attachmentsOf(const char* number, const char* extra = "")
    {
        return seed.value(u"select count(*)::text from public.trip_custom_attachments where trip_id = $1::uuid "_qs
                              + QString::fromLatin1(extra),
                       nlohmann::json::array({idOf(number).toStdString()}))
            .value_or(QString())
            .toInt();
    }

    AttachFilesDialogBody* dialog() { return visibleWidget<AttachFilesDialogBody>(u"workOrderAttachDialog"_qs); }

    QTemporaryDir folder;
};

// The saved names hold the document types' stored English labels of the files attached under
// them: those are the types themselves, not offered a second time (in English on a Bulgarian
// screen); the names the users typed follow the types.
TEST(WorkOrderAttachNames, ASavedNameOfADocumentTypeIsThatType)
{
    const QStringList saved{u"CMR consignment note"_qs, u" delivery NOTE "_qs, u"Weighing slip"_qs, u"Доставна бележка"_qs};
    for (const Language language : {Language::english, Language::bulgarian}) {
        SCOPED_TRACE(language == Language::english ? "English" : "Bulgarian");
        QStringList ids;
        for (const AttachmentLabelChoice& option : attachmentLabelOptions(language, saved))
            ids.append(option.value);
        EXPECT_EQ(ids, (QStringList{u"preset:cmr_consignment_note"_qs, u"preset:delivery_note"_qs, u"preset:packing_list"_qs,
                           u"preset:customs_document"_qs, u"saved:weighing slip"_qs}));
    }
}

TEST_F(WorkOrderAttachTest, NamesAndFilesAreCheckedBeforeAnythingIsRead)
{
    const QList<AttachmentLabelChoice> options = attachmentLabelOptions(Language::bulgarian, {u"Delivery Receipt"_qs, u"  "_qs});
    QStringList ids;
    for (const AttachmentLabelChoice& option : options)
        ids.append(option.value);
    EXPECT_EQ(ids, (QStringList{u"preset:cmr_consignment_note"_qs, u"preset:delivery_note"_qs, u"preset:packing_list"_qs,
                       u"preset:customs_document"_qs, u"saved:delivery receipt"_qs}));
    EXPECT_EQ(options[4].label, u"Delivery Receipt"_qs);
    EXPECT_FALSE(options[4].labelKey);

    struct Case {
        const char* name;
        qint64 size;
        bool cropReady;
        const char* refusal;
    };
    const Case cases[] = {
        {"exact.pdf", kUnchangedDocumentMaxBytes, false, nullptr},
        {"over.pdf", kUnchangedDocumentMaxBytes + 1, false, "over.pdf exceeds the 10 MB limit."},
        {"photo.HEIC", 1000, false, "photo.HEIC is not a supported file type."},
        {"photo.HEIC", 1000, true, nullptr},
        {"scan.tiff", kCropReadyImageMaxBytes + 1, true, "scan.tiff exceeds the 50 MB limit."},
        {"big.pdf", 30 * 1024 * 1024, true, nullptr},
        {"run.exe", 10, true, "run.exe is not a supported file type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name), c.size);
        try {
            const WorkOrderPickMode mode = workOrderPickMode(c.cropReady);
            const QList<PickedAttachmentFile> picked =
                pickedFilesFromPaths({path}, {mode.extensions, true, mode.maxBytes, true}, u" is not a supported file type."_qs);
            EXPECT_EQ(c.refusal, nullptr);
            ASSERT_EQ(picked.size(), 1);
            EXPECT_TRUE(picked[0].isDeferred()) << "nothing is read before the upload";
            EXPECT_EQ(QFileInfo(picked[0].path).size(), c.size);
        } catch (const std::exception& error) {
            ASSERT_NE(c.refusal, nullptr) << error.what();
            EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromLatin1(c.refusal));
        }
    }

    // "Custom name…" waits for a name; a preset gives its English label and its key.
    openPanel(QSize(1300, 800));
    AttachFilesOptions given;
    given.targetName = u"work order"_qs;
    given.labelChoices = options;
    given.allowCustomName = true;
    auto* shown = new AttachFilesDialogBody(given, window.get());
    shown->show();
    auto* choice = shown->findChild<QComboBox*>(u"workOrderAttachName"_qs);
    auto* choose = shown->findChild<QPushButton*>(u"workOrderAttachChoose"_qs);
    choice->setCurrentIndex(choice->count() - 1);
    EXPECT_FALSE(choose->isEnabled());
    shown->findChild<QLineEdit*>(u"workOrderAttachCustomName"_qs)->setText(u"  "_qs);
    EXPECT_FALSE(choose->isEnabled());
    shown->findChild<QLineEdit*>(u"workOrderAttachCustomName"_qs)->setText(u" My / scan "_qs);
    EXPECT_TRUE(choose->isEnabled());
    EXPECT_EQ(shown->choice().label, std::optional<QString>(u"My / scan"_qs));
    EXPECT_FALSE(shown->choice().labelKey);
    choice->setCurrentIndex(2);
    EXPECT_TRUE(choose->isEnabled());
    EXPECT_EQ(shown->choice().label, std::optional<QString>(u"Delivery note"_qs));
    EXPECT_EQ(shown->choice().labelKey, std::optional<QString>(u"delivery_note"_qs));
    choice->setCurrentIndex(0);
    EXPECT_FALSE(shown->choice().label);
    delete shown;
}

TEST_F(WorkOrderAttachTest, BulkAttachStoresOneBatchPerWorkOrder)
{
    const std::shared_ptr<AttachmentPaymentTerms> kept = account->read(attachmentPaymentTermsPoint);
    int asked = 0;
    // The terms restart on 1 December 2026.
    class FirstOfDecember : public AttachmentPaymentTerms {
    public:
        explicit FirstOfDecember(int& asked) : m_asked(asked) {}
        QCoro::Task<std::optional<std::optional<QDate>>> askRestartDate(QWidget*, ProviderContainer&) const override
        {
            ++m_asked;
            co_return std::optional<QDate>(QDate(2026, 12, 1));
        }

    private:
        int& m_asked;
    };
    account->read(attachmentPaymentTermsPoint) = std::make_shared<FirstOfDecember>(asked);
    const QStringList paths{file(u"cmr.pdf"_qs, 0, "%PDF-1.4 cmr"), file(u"note.txt"_qs, 0, "handed over at 14:00")};
    int chosen = 0;
    chooser = [&](QStringList extensions, bool multiple) -> QCoro::Task<QStringList> {
        ++chosen;
        EXPECT_TRUE(multiple);
        EXPECT_FALSE(extensions.contains(u"heic"_qs)) << "documents only";
        co_return paths;
    };
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    tick({0, 1, 2});
    ASSERT_TRUE(waitUntil([&] {
        auto* button = visibleWidget<QPushButton>(u"workOrderSelectionAttach"_qs);
        return button && button->isEnabled();
    }));
    QStringList ticked;
    for (int row : {0, 1, 2})
        ticked.append(idOfRow(row));
    visibleWidget<QPushButton>(u"workOrderSelectionAttach"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->findChild<QLabel*>(u"workOrderAttachExplanation"_qs)->text(),
        u"Choose one or more files to attach to selected work orders, or open your scanner app first."_qs);
    dialog()->findChild<QComboBox*>(u"workOrderAttachName"_qs)->setCurrentIndex(2);
    dialog()->findChild<QCheckBox*>(u"workOrderAttachShare"_qs)->setChecked(true);
    dialog()->findChild<QPushButton*>(u"workOrderAttachChoose"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return messageText().startsWith(u"Attached files"_qs); })) << messageText().toStdString();
    EXPECT_EQ(messageText(), u"Attached files to 3 selected work orders"_qs);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(account->read(tripTableStateProvider).state().selectedTripIds.isEmpty());
    const auto batches = [&](const QString& id) {
        return seed.value(u"select count(distinct upload_batch_id)::text || '/' || count(*)::text from public.trip_custom_attachments "
                          "where trip_id = $1::uuid and label = 'Delivery note' and label_key = 'delivery_note' "
                          "and is_shared_externally"_qs,
                   nlohmann::json::array({id.toStdString()}))
            .value_or(QString());
    };
    for (const QString& id : ticked)
        EXPECT_EQ(batches(id), u"1/2"_qs) << "one batch of both files for each work order";
    EXPECT_EQ(attachmentsOf("W-1") + attachmentsOf("W-2") + attachmentsOf("W-3") + attachmentsOf("W-4"), 6);

    // A work order without its record id fails alone; the others still get their files.
    const std::optional<Trip> real = runTask(account->read(tripsRepositoryProvider).fetchTrip(idOf("W-4")));
    ASSERT_TRUE(real);
    Trip missing = *real;
    missing.id.clear();
    missing.tripNumber = u"W-9"_qs;
    BulkActionFiles files;
    files.chooser = chooser;
    const int before = attachmentsOf("W-4");
    BulkWorkOrderActions actions(window.get(), *account, files);
    bool ended = false;
    startOwnedTask(window.get(), u"attach"_qs, [&]() -> QCoro::Task<void> {
        const QList<Trip> both{missing, *real};
        QCoro::Task<> attaching = actions.attachDocuments(both);
        co_await attaching;
        ended = true;
    });
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    dialog()->findChild<QPushButton*>(u"workOrderAttachChoose"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return ended && visibleWidget(u"bulkResultDialog"_qs) != nullptr; }));
    QWidget* result = visibleWidget(u"bulkResultDialog"_qs);
    EXPECT_EQ(result->findChild<QLabel*>(u"bulkResultFailed"_qs)->text(), u"Failed: 1"_qs);
    EXPECT_EQ(result->findChild<QListWidget*>(u"bulkResultErrors"_qs)->item(0)->text(), u"- Work order W-9: Missing record id"_qs);
    EXPECT_EQ(attachmentsOf("W-4"), before + 2);
    EXPECT_EQ(attachmentsOf("W-4", "and label is null and not is_shared_externally"), 2) << "the file's own name, not shared";
    account->read(attachmentPaymentTermsPoint) = kept;
}

TEST_F(WorkOrderAttachTest, OneWorkOrderSplitsPhotosFromDocuments)
{
    openPanel(QSize(1300, 800));
    const std::shared_ptr<WorkOrderPhotoScanner> kept = account->read(workOrderPhotoScannerPoint);
    QStringList uploaded;
    auto upload = [&uploaded](QStringList files) -> QCoro::Task<bool> {
        for (const QString& f : files)
            uploaded.append(QFileInfo(f).fileName());
        co_return true;
    };
    const auto picked = [](QStringList paths, std::optional<QString> label, std::optional<QString> key) {
        PickedAttachments p;
        for (const QString& path : paths)
            p.files.append({path, QFileInfo(path).fileName(), QFileInfo(path).size()});
        p.label = std::move(label);
        p.labelKey = std::move(key);
        return p;
    };
    const QString bigPdf = file(u"order.pdf"_qs, 12 * 1024 * 1024);
    const QString bigPhoto = file(u"photo.JPG"_qs, 12 * 1024 * 1024);
    const QString note = file(u"note.txt"_qs);

    // A 12 MB document is refused before anything is stored.
    EXPECT_FALSE(runTask(attachPickedDocuments(window.get(), *account, upload, picked({bigPdf}, {}, {}), u"W-1"_qs)));
    EXPECT_TRUE(uploaded.isEmpty());
    EXPECT_EQ(messageText(), u"order.pdf is larger than the 10 MB limit for unchanged documents."_qs);
    // Documents only: straight to the upload.
    EXPECT_TRUE(runTask(attachPickedDocuments(window.get(), *account, upload, picked({note}, {}, {}), u"W-1"_qs)));
    EXPECT_EQ(uploaded, QStringList{u"note.txt"_qs});
    uploaded.clear();
    // Photos go to the scanner with the PDF's name; without a scanner they are kept as they are.
    QStringList scanned;
    QString pdfName;
    // The scanner notes the photos and the PDF's name and sends the documents on.
    class NotingScanner : public WorkOrderPhotoScanner {
    public:
        NotingScanner(QStringList& scanned, QString& pdfName) : m_scanned(scanned), m_pdfName(pdfName) {}
        QCoro::Task<bool> cropAndAttach(QWidget*, QStringList images, QStringList documents, QString name,
            std::function<QCoro::Task<bool>(QStringList)> send) const override
        {
            for (const QString& f : images)
                m_scanned.append(QFileInfo(f).fileName());
            m_pdfName = name;
            QCoro::Task<bool> sending = send(documents);
            co_return co_await sending;
        }

    private:
        QStringList& m_scanned;
        QString& m_pdfName;
    };
    account->read(workOrderPhotoScannerPoint) = std::make_shared<NotingScanner>(scanned, pdfName);
    const struct {
        std::optional<QString> label;
        std::optional<QString> key;
        const char* number;
        const char* name;
    } names[] = {
        {u"Delivery note"_qs, u"delivery_note"_qs, "W-1", "W-1_Delivery_note.pdf"},
        {u"My / scan"_qs, std::nullopt, "W-1", "W-1_My_scan.pdf"},
        {u"Delivery note"_qs, u"delivery_note"_qs, "///", "Work_order_Delivery_note.pdf"},
    };
    for (const auto& n : names) {
        scanned.clear();
        EXPECT_TRUE(runTask(attachPickedDocuments(window.get(), *account, upload, picked({bigPhoto, note}, n.label, n.key),
            QString::fromLatin1(n.number))));
        EXPECT_EQ(scanned, QStringList{u"photo.JPG"_qs});
        EXPECT_EQ(pdfName, QString::fromLatin1(n.name));
    }
    EXPECT_EQ(uploaded.count(u"note.txt"_qs), 3);
    account->read(workOrderPhotoScannerPoint) = nullptr;
    uploaded.clear();
    EXPECT_TRUE(runTask(attachPickedDocuments(window.get(), *account, upload, picked({bigPhoto, note}, {}, {}), u"W-1"_qs)));
    EXPECT_EQ(uploaded, (QStringList{u"photo.JPG"_qs, u"note.txt"_qs}));
    account->read(workOrderPhotoScannerPoint) = kept;
}

// The detail's "Attach Documents" stores the chosen files for the work order it shows.
TEST_F(WorkOrderAttachTest, TheDetailAttachesToItsWorkOrder)
{
    const QString path = file(u"pod.pdf"_qs, 0, "%PDF-1.4 proof");
    chooser = [path](QStringList extensions, bool) -> QCoro::Task<QStringList> {
        EXPECT_TRUE(extensions.contains(u"heic"_qs)) << "crop-ready photos allowed";
        co_return QStringList{path};
    };
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const QString id = idOfRow(0);
    account->read(tripTableStateProvider).openDetail(id);
    ASSERT_TRUE(waitUntil([&] { return visibleWidget<QPushButton>(u"detailAttach"_qs) != nullptr && visibleWidget<QPushButton>(u"detailAttach"_qs)->isEnabled(); }));
    visibleWidget<QPushButton>(u"detailAttach"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->findChild<QLabel*>(u"workOrderAttachFormats"_qs)->text(),
        u"Documents: PDF, DOC, DOCX, TXT, GIF (max 10 MB each)\nCrop-ready images: JPEG, PNG, WebP, BMP, TIFF, HEIC and HEIF (max 50 MB each)"_qs);
    dialog()->findChild<QPushButton*>(u"workOrderAttachChoose"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return messageText() == u"File attached successfully"_qs; })) << messageText().toStdString();
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trip_custom_attachments where trip_id = $1::uuid and file_name = 'pod.pdf'"_qs,
                  nlohmann::json::array({id.toStdString()})),
        std::optional<QString>(u"1"_qs));
}

// Photos picked in the detail become one cropped PDF named after the work order, stored on the
// real backend beside the unchanged document; a cancelled scan stores nothing.
TEST_F(WorkOrderAttachTest, PhotosAreCroppedIntoOnePdfBesideTheDocuments)
{
    const QByteArray png = pngOf(400, 300, Qt::darkCyan);
    const QStringList picked{file(u"page1.png"_qs, 0, png), file(u"page2.png"_qs, 0, png), file(u"pod.pdf"_qs, 0, "%PDF-1.4 proof")};
    chooser = [picked](QStringList, bool) -> QCoro::Task<QStringList> { co_return picked; };
    const std::shared_ptr<WorkOrderPhotoScanner> kept = account->read(workOrderPhotoScannerPoint);
    // The application's scanner, as the documents module gives it.
    account->read(workOrderPhotoScannerPoint) = makeScanScreenPhotoScanner(nullptr);
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const QString id = idOfRow(0);
    const QString number = named<QTableView>(u"workOrderListTable"_qs)->model()->index(0, 1).data().toString();
    account->read(tripTableStateProvider).openDetail(id);
    const auto attach = [&]() -> CmrScanScreen* {
        EXPECT_TRUE(waitUntil([&] { return visibleWidget<QPushButton>(u"detailAttach"_qs) && visibleWidget<QPushButton>(u"detailAttach"_qs)->isEnabled(); }));
        visibleWidget<QPushButton>(u"detailAttach"_qs)->click();
        EXPECT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        dialog()->findChild<QPushButton*>(u"workOrderAttachChoose"_qs)->click();
        auto* shown = eventuallyShown<CmrScanScreen>(u"cmrScanScreen"_qs, 20000);
        EXPECT_NE(shown, nullptr);
        return shown;
    };
    const auto names = [&] {
        return seed.value(u"select coalesce(string_agg(file_name, ',' order by file_name), '') from public.trip_custom_attachments where trip_id = $1::uuid"_qs,
                   nlohmann::json::array({id.toStdString()}))
            .value_or(QString());
    };
    const QString before = names();

    CmrScanScreen* scan = attach();
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->findChild<QLabel*>(u"cmrScanTitle"_qs)->text(), u"Crop document & attach"_qs);
    scan->findChild<QPushButton*>(u"cmrScanCancel"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return visibleWidget(u"cmrScanScreen"_qs) == nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), before) << "nothing stored after a cancel";

    scan = attach();
    ASSERT_NE(scan, nullptr);
    // The photos are the pages; the document is no page.
    ASSERT_TRUE(waitUntil([&] { return !scan->notifier().state().importing && scan->notifier().state().pages.size() == 2; }, 20000));
    auto* confirm = scan->findChild<QPushButton*>(u"scanConfirmPage"_qs);
    confirm->click();
    confirm->click();
    auto* attachPdf = scan->findChild<QPushButton*>(u"cmrScanPdfButton"_qs);
    ASSERT_TRUE(attachPdf->isEnabled());
    attachPdf->click();
    ASSERT_TRUE(waitUntil([&] { return visibleWidget(u"cmrScanScreen"_qs) == nullptr; }, 20000));
    const QString merged = number + u"_Document.pdf"_qs;
    ASSERT_TRUE(waitUntil([&] { return names().split(u',').contains(merged); })) << names().toStdString();
    EXPECT_TRUE(names().split(u',').contains(u"pod.pdf"_qs));
    EXPECT_FALSE(names().contains(u"page1.png"_qs)) << "the photos went into the PDF";
    account->read(workOrderPhotoScannerPoint) = kept;
}

// Files dragged onto the attach dialog: refusals stay in the dialog with their reason, a good drop
// closes it and is stored for the work order on the real backend without the file chooser.
TEST_F(WorkOrderAttachTest, DroppedFilesAreReadInTheDialogAndStored)
{
    bool chooserOpened = false;
    chooser = [&chooserOpened](QStringList, bool) -> QCoro::Task<QStringList> {
        chooserOpened = true;
        co_return QStringList{};
    };
    const QString program = file(u"setup.exe"_qs);
    const QString huge = file(u"scan.tiff"_qs, 51 * 1024 * 1024);
    const QString pod = file(u"dropped-pod.pdf"_qs, 0, "%PDF-1.4 dropped proof");
    QDir(folder.path()).mkdir(u"a-folder"_qs);
    const QString directory = QDir(folder.path()).filePath(u"a-folder"_qs);
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const QString id = idOfRow(0);
    account->read(tripTableStateProvider).openDetail(id);
    ASSERT_TRUE(waitUntil([&] { return visibleWidget<QPushButton>(u"detailAttach"_qs) && visibleWidget<QPushButton>(u"detailAttach"_qs)->isEnabled(); }));
    visibleWidget<QPushButton>(u"detailAttach"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    auto* zone = dialog()->findChild<AttachDropZone*>(u"workOrderAttachDropZone"_qs);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->findChild<QLabel*>(u"workOrderAttachDropText"_qs)->text(), u"Drag and drop files here"_qs);
    const auto drop = [&](const QStringList& paths) {
        dropLocalFiles(zone, paths, [&] { EXPECT_TRUE(zone->dragging()); });
        EXPECT_FALSE(zone->dragging());
    };
    const struct {
        const char* name;
        QStringList paths;
        const char* error;
    } refused[] = {
        {"another type", {pod, program}, "Error selecting files: setup.exe is not a supported format."},
        {"too large", {huge}, "Error selecting files: scan.tiff exceeds the 50 MB limit."},
        {"only a folder", {directory}, "Error selecting files: No files were dropped."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        drop(c.paths);
        ASSERT_NE(dialog(), nullptr) << "the dialog stays open to try again";
        EXPECT_EQ(dialog()->findChild<QLabel*>(u"workOrderAttachError"_qs)->text(), QString::fromLatin1(c.error));
    }
    // A drag that enters clears the last refusal; leaving again stores nothing.
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(pod)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(zone, &enter);
        EXPECT_TRUE(zone->dragging());
        EXPECT_FALSE(dialog()->findChild<QLabel*>(u"workOrderAttachError"_qs)->isVisible());
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(zone, &leave);
        EXPECT_FALSE(zone->dragging());
    }
    // A custom name not yet typed keeps the zone shut, as "Choose Files".
    auto* names = dialog()->findChild<QComboBox*>(u"workOrderAttachName"_qs);
    names->setCurrentIndex(names->count() - 1);
    EXPECT_FALSE(zone->isEnabled());
    dialog()->findChild<QLineEdit*>(u"workOrderAttachCustomName"_qs)->setText(u"Proof of delivery"_qs);
    EXPECT_TRUE(zone->isEnabled());
    drop({pod, directory});
    ASSERT_TRUE(waitUntil([&] { return messageText() == u"File attached successfully"_qs; })) << messageText().toStdString();
    EXPECT_FALSE(chooserOpened);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trip_custom_attachments where trip_id = $1::uuid and file_name = 'dropped-pod.pdf'"_qs,
                  nlohmann::json::array({id.toStdString()})),
        std::optional<QString>(u"1"_qs));
}

// Pictures of the crop-and-attach screen with two pages, in both themes and languages.
TEST_F(WorkOrderAttachTest, CropAttachDialogPictures)
{
    const QByteArray png = pngOf(420, 600, QColor(230, 226, 214));
    const QStringList images{file(u"cmr-1.png"_qs, 0, png), file(u"cmr-2.png"_qs, 0, png)};
    openPanel(QSize(1000, 700));
    const std::shared_ptr<WorkOrderPhotoScanner> scanner = makeScanScreenPhotoScanner(nullptr);
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        bool finished = false;
        startOwnedTask(window.get(), u"cropAttachPicture"_qs, [&]() -> QCoro::Task<void> {
            QCoro::Task<bool> showing = scanner->cropAndAttach(window.get(), images, {}, u"W-1_CMR.pdf"_qs,
                [](QStringList) -> QCoro::Task<bool> { co_return false; });
            co_await showing;
            finished = true;
        });
        auto* shown = eventuallyShown<QDialog>(u"cropAndAttachScreen"_qs, 20000);
        ASSERT_NE(shown, nullptr);
        auto* scan = shown->findChild<CmrScanScreen*>(u"cmrScanScreen"_qs);
        ASSERT_TRUE(waitUntil([&] { return !scan->notifier().state().importing && scan->notifier().state().pages.size() == 2; }, 20000));
        QCoreApplication::processEvents();
        shown->grab().save(QDir(screenshotDir()).filePath(u"work-order-crop-attach-"_qs + suffix + u".png"_qs));
        shown->reject();
        ASSERT_TRUE(waitUntil([&] { return finished; }));
    });
}

// Pictures of the dialog in both modes, themes and languages.
TEST_F(WorkOrderAttachTest, DialogPictures)
{
    openPanel(QSize(1300, 800));
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const Language language = AppStrings::of(window.get()).language();
        for (bool cropReady : {false, true}) {
            AttachFilesOptions options;
            options.allowCustomName = true;
            options.showShareToggle = true;
            options.title = TextPair{"Attach Documents", "Прикачи документи"}.pick(language);
            options.targetName = cropReady ? TextPair{"work order", "заявка"}.pick(language)
                                            : TextPair{"selected work orders", "избрани заявки"}.pick(language);
            options.labelHint = TextPair{"Enter a reusable document name", "Въведете име за повторно използване"}.pick(language);
            options.labelChoices = attachmentLabelOptions(language, {u"Delivery Receipt"_qs});
            if (cropReady)
                options.supportedFormatsText = TextPair{"Documents: PDF, DOC, DOCX, TXT, GIF (max 10 MB each)\nCrop-ready images: JPEG, PNG, WebP, "
                                                    "BMP, TIFF, HEIC and HEIF (max 50 MB each)",
                    "Документи: PDF, DOC, DOCX, TXT, GIF (до 10 MB всеки)\nИзображения за изрязване: JPEG, PNG, WebP, BMP, TIFF, HEIC и HEIF "
                    "(до 50 MB всяко)"}
                                               .pick(language);
            auto* shown = new AttachFilesDialogBody(options, window.get());
            shown->show();
            if (cropReady) {
                shown->findChild<QComboBox*>(u"workOrderAttachName"_qs)->setCurrentIndex(options.labelChoices->size() + 1);
                // The custom name's field, shown in the open dialog, leaves the wrapped texts their height.
                EXPECT_GE(shown->height(), shown->layout()->totalHeightForWidth(shown->width())) << qPrintable(suffix);
            }
            QCoreApplication::processEvents();
            shown->grab().save(QDir(screenshotDir()).filePath(
                (cropReady ? u"work-order-attach-one-"_qs : u"work-order-attach-bulk-"_qs) + suffix + u".png"_qs));
            delete shown;
        }
    });
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// Work orders from a batch of documents on the real backend, with the extraction stubbed in
// process: the checks that refuse a document, the pricing by order mode, the same document chosen
// again while its work order still waits for it, and a storage fault counted as failed.
class BulkWorkOrderImportTest : public ImportedSourceDocumentTest {
protected:
    // What the extraction answers.
    static TripOcrActivity readStop(ActivityType type, const char* address, std::optional<Instant> at = std::nullopt)
    {
        return TripOcrActivity{.type = type, .address = QString::fromUtf8(address),
            .dateTime = at ? at : std::optional<Instant>(Instant::fromDateTime(QDateTime(QDate(2026, 12, 22), QTime(7, 0), Qt::UTC)))};
    }
    static TripOcrData read(const char* plate = "CA 1234 AB")
    {
        TripOcrData o;
        o.tripNumber = u" SUP-77 "_qs;
        o.vehicle = TripOcrVehicle{.plateNumber = QString::fromLatin1(plate)};
        o.pricing.totalAmount = 1200;
        o.pricing.currency = u"  "_qs;
        o.supplierIssuerParty = TripOcrParty{.name = u"Nordic Freight AB"_qs, .email = u"ops@nordic.invalid"_qs, .phone = u"+46 8 123"_qs};
        o.activities = {readStop(ActivityType::loading, "42.6977, 23.3219"), readStop(ActivityType::unloading, "43.2141, 27.9147")};
        return o;
    }

    // The account's sources with the fixture's extractor, default, customers, storage and steps.
    class Sources : public BulkImportSources {
    public:
        Sources(BulkWorkOrderImportTest& test) : BulkImportSources(*test.account), m_test(test) {}

        std::shared_ptr<TripDocumentExtractor> extractor() override { return m_test.extractor; }
        bool forwarderDefault() override { return m_test.forwarderDefault; }
        // The fixture's account has no customers area; the company's customers read straight.
        QCoro::Task<QList<Customer>> customersMatching(CustomerMatchKeys keys) override
        {
            CustomersRepository customers(*m_test.client, m_test.encryption.fields, m_test.account->clock());
            QCoro::Task<QList<Customer>> reading = customers.matchCandidates(std::move(keys));
            co_return co_await reading;
        }
        ImportedSourceDocument::Operations documents() override
        {
            ImportedSourceDocument::Operations documents = BulkImportSources::documents();
            documents.upload = [test = &m_test, upload = documents.upload](QString number, QByteArray bytes)
                -> QCoro::Task<std::optional<QString>> {
                ++test->uploads;
                test->uploaded.append(bytes);
                if (test->storageFails)
                    throw std::runtime_error("storage unavailable");
                QCoro::Task<std::optional<QString>> storing = upload(std::move(number), std::move(bytes));
                co_return co_await storing;
            };
            return documents;
        }
        void progress(QString step, QString) override { m_test.steps.append(step); }

    private:
        BulkWorkOrderImportTest& m_test;
    };

    BulkWorkOrderImporter importer() { return BulkWorkOrderImporter(*account, std::make_unique<Sources>(*this), Language::english); }

    static BulkImportFile pdf(const char* name, QByteArray bytes)
    {
        return {QString::fromLatin1(name), [bytes] { return bytes; }};
    }

    int tripCount()
    {
        return seed.value(u"select count(*)::text from public.trips where company_id = $1::uuid"_qs,
                   nlohmann::json::array({companyId.toStdString()}))
            .value_or(QString())
            .toInt();
    }

    std::shared_ptr<FakeTripDocumentExtractor> extractor = std::make_shared<FakeTripDocumentExtractor>();
    bool forwarderDefault = false;
    QStringList steps;
    // What the run stored as each work order's document.
    QList<QByteArray> uploaded;
};

// The account ends while the run waits, for the fleet or for the first of two documents to be
// read; then the answer comes. The run reads nothing more of the ended account (not its default
// comment) and creates no work order through it: it ends with OwnerGoneError.
TEST_F(BulkWorkOrderImportTest, ARunThatOutlivesItsAccountCreatesNothing)
{
    settleStorage();
    // What the test holds until it lets it go: the fleet's trucks (then none), or the reading.
    struct Hold {
        bool fleet = false;
        int asked = 0;
        testing::Latch released;
        QCoro::Task<void> wait()
        {
            ++asked;
            co_await testing::passLatch(released);
        }
    };
    class HeldExtraction final : public TripDocumentExtractor {
    public:
        HeldExtraction(std::shared_ptr<TripDocumentExtractor> next, Hold& hold) : m_next(std::move(next)), m_hold(hold) {}
        QCoro::Task<TripExtractionResult> extract(QByteArray bytes, QString mimeType) override
        {
            if (!m_hold.fleet) {
                auto waiting = m_hold.wait();
                co_await std::move(waiting);
            }
            auto reading = m_next->extract(std::move(bytes), std::move(mimeType));
            co_return co_await std::move(reading);
        }

    private:
        std::shared_ptr<TripDocumentExtractor> m_next;
        Hold& m_hold;
    };
    class HeldSources final : public Sources {
    public:
        HeldSources(BulkWorkOrderImportTest& test, std::shared_ptr<TripDocumentExtractor> extraction, Hold& hold)
            : Sources(test), m_hold(hold), m_extraction(std::make_shared<HeldExtraction>(std::move(extraction), hold))
        {
        }
        std::shared_ptr<TripDocumentExtractor> extractor() override { return m_extraction; }
        QCoro::Task<QList<Truck>> loadTrucks() override
        {
            if (!m_hold.fleet)
                return Sources::loadTrucks();
            return [](Hold& hold) -> QCoro::Task<QList<Truck>> {
                auto waiting = hold.wait();
                co_await std::move(waiting);
                co_return QList<Truck>();
            }(m_hold);
        }
        QCoro::Task<std::optional<QString>> defaultComment() override
        {
            ++comments;
            return Sources::defaultComment();
        }
        int comments = 0;

    private:
        Hold& m_hold;
        std::shared_ptr<HeldExtraction> m_extraction;
    };
    for (const bool fleet : {true, false}) {
        SCOPED_TRACE(fleet ? "the fleet" : "the first document");
        if (!account)
            openAccount();
        settleStorage();
        Hold hold;
        hold.fleet = fleet;
        extractor->queue(FakeTripDocumentExtractor::answer(read()));
        extractor->queue(FakeTripDocumentExtractor::answer(read()));
        const int before = tripCount();
        const int uploadsBefore = uploads;
        const int readsBefore = int(extractor->requests().size());
        auto sources = std::make_unique<HeldSources>(*this, extractor, hold);
        HeldSources* held = sources.get();
        BulkWorkOrderImporter importer(*account, std::move(sources), Language::english);
        QCoro::Task<QList<BulkImportRow>> importing =
            importer.importFiles({pdf("first.pdf", "%PDF-1.4 first"), pdf("second.pdf", "%PDF-1.4 second")});
        ASSERT_TRUE(waitUntil([&] { return hold.asked == 1; }));
        const int comments = held->comments;
        account.reset();
        hold.released.open();
        EXPECT_THROW(runTask(std::move(importing)), OwnerGoneError);
        EXPECT_EQ(held->comments, comments) << "the ended account's default comment is not read";
        EXPECT_EQ(int(extractor->requests().size()), readsBefore + (fleet ? 0 : 1));
        EXPECT_EQ(tripCount(), before);
        EXPECT_EQ(uploads, uploadsBefore);
        extractor = std::make_shared<FakeTripDocumentExtractor>();
    }
}

// A photo goes to the model as it was taken, and the work order keeps a one-page PDF of it: in
// the bulk run and in the chooser's single import.
TEST_F(BulkWorkOrderImportTest, APhotoIsKeptAsAPdfOfIt)
{
    account.reset();
    openAccount({tripDocumentExtractorProvider.overrideWith([this](Ref&) { return std::shared_ptr<TripDocumentExtractor>(extractor); })});
    settleStorage();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG"));

    extractor->queue(FakeTripDocumentExtractor::answer(read()));
    const QList<BulkImportRow> rows = runTask(importer().importFiles({pdf("scan.final.jpg", jpeg)}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].succeeded()) << rows[0].errorText.value_or(QString()).toStdString();
    ASSERT_EQ(uploaded.size(), 1);
    EXPECT_TRUE(uploaded[0].startsWith("%PDF")) << "the stored document is a PDF";
    ASSERT_EQ(extractor->requests().size(), 1);
    EXPECT_EQ(extractor->requests()[0].bytes, jpeg) << "the model reads the photo itself";

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(u"order photo.jpeg"_qs);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(jpeg);
    out.close();
    chooser = [path](QStringList, bool) -> QCoro::Task<QStringList> { co_return QStringList{path}; };
    extractor->queue(FakeTripDocumentExtractor::answer(read()));
    openPanel(QSize(1300, 800));
    const std::optional<QueuedDocumentImport> single = runTask(importSingleWorkOrder(window.get(), *account, chooser));
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->documentBytes.startsWith("%PDF"));
    EXPECT_EQ(single->documentFileName, u"order photo.pdf"_qs);
    ASSERT_EQ(extractor->requests().size(), 2);
    EXPECT_EQ(extractor->requests()[1].bytes, jpeg);
}

TEST_F(BulkWorkOrderImportTest, EachDocumentIsCheckedThenSavedWithItsPdf)
{
    settleStorage();
    const Instant day = Instant::fromDateTime(QDateTime(QDate(2026, 12, 22), QTime(7, 0), Qt::UTC));
    struct Case {
        const char* name;
        TripOcrData order;
        const char* error;
    };
    TripOcrData noDate = read();
    noDate.activities[1].dateTime.reset();
    TripOcrData unparsed = read();
    unparsed.activities[0].parseFailed = true;
    TripOcrData oneLoading = read();
    oneLoading.activities = {readStop(ActivityType::loading, "42.6977, 23.3219", day)};
    TripOcrData noPlate = read("  ");
    const Case refused[] = {
        {"no-date.pdf", noDate, "At least one activity is missing a valid date, so this work order was not imported."},
        {"unparsed.pdf", unparsed, "One or more activities could not be fully parsed, so this work order was not imported."},
        {"one-stop.pdf", oneLoading, "A complete loading and unloading route is required to import this work order."},
        {"no-plate.pdf", noPlate, "A truck plate is required to create a work order."},
    };
    for (const Case& c : refused)
        extractor->queue(FakeTripDocumentExtractor::answer(c.order));
    extractor->queue(FakeTripDocumentExtractor::failure(OcrFailureReason::unknown));
    TripOcrData unknownMode = read();
    unknownMode.orderMode = TripOcrOrderMode::unknown;
    extractor->queue(FakeTripDocumentExtractor::answer(unknownMode));
    TripOcrData carrier = read("CB 9999 XX");
    carrier.orderMode = TripOcrOrderMode::carrier;
    extractor->queue(FakeTripDocumentExtractor::answer(carrier));
    forwarderDefault = true;

    QList<BulkImportFile> files;
    for (const Case& c : refused)
        files.append(pdf(c.name, QByteArray("%PDF-1.4 ") + c.name));
    files.append(pdf("blurred.pdf", "%PDF-1.4 blurred"));
    files.append(pdf("forwarded.pdf", "%PDF-1.4 forwarded"));
    files.append(pdf("own.pdf", "%PDF-1.4 own"));
    files.append(pdf("notes.docx", "not a pdf"));
    const int before = tripCount();
    const QList<BulkImportRow> rows = runTask(importer().importFiles(files));
    ASSERT_EQ(rows.size(), 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[i].errorText, std::optional<QString>(QString::fromLatin1(refused[i].error))) << refused[i].name;
    EXPECT_EQ(rows[4].errorText, std::optional<QString>(u"Could not extract data from this document."_qs));
    EXPECT_TRUE(rows[5].succeeded()) << rows[5].errorText.value_or(QString()).toStdString();
    EXPECT_TRUE(rows[6].succeeded()) << rows[6].errorText.value_or(QString()).toStdString();
    ASSERT_TRUE(rows[7].errorText);
    EXPECT_FALSE(rows[7].pendingDocument) << "a type the extraction cannot read creates nothing";
    EXPECT_EQ(tripCount(), before + 2);
    EXPECT_EQ(bulkImportTotals(rows), (BulkImportTotals{8, 2, 6}));
    EXPECT_TRUE(steps.contains(u"Extracting data 6/8"_qs));

    // The unknown mode follows the forwarder default; the carrier's is an own order.
    const auto field = [&](const BulkImportRow& row, const char* column) {
        return seed.value(u"select coalesce("_qs + QString::fromLatin1(column) + u"::text, '') from public.trips where id = $1::uuid"_qs,
                   nlohmann::json::array({row.pendingDocument->workOrder().id.toStdString()}))
            .value_or(QString());
    };
    const Trip forwarded = rows[5].pendingDocument->workOrder();
    ASSERT_TRUE(forwarded.pricingConfiguration);
    EXPECT_TRUE(forwarded.pricingConfiguration->isForwarder);
    EXPECT_EQ(forwarded.pricingConfiguration->currency, u"EUR"_qs);
    EXPECT_EQ(forwarded.pricingConfiguration->supplierOrderNumber, std::optional<QString>(u"SUP-77"_qs));
    EXPECT_EQ(forwarded.pricingConfiguration->supplierPrice, 1200);
    const Trip own = rows[6].pendingDocument->workOrder();
    ASSERT_TRUE(own.pricingConfiguration);
    EXPECT_FALSE(own.pricingConfiguration->isForwarder);
    EXPECT_EQ(own.pricingConfiguration->ratePrice, 1200);
    EXPECT_EQ(own.customerName, std::optional<QString>(u"Nordic Freight AB"_qs));
    EXPECT_NE(field(rows[6], "customer_name"), u"Nordic Freight AB"_qs) << "stored encrypted, as every party name";
    EXPECT_FALSE(field(rows[6], "pdf_url").isEmpty()) << "the document is the work order's PDF";
    EXPECT_FALSE(rows[6].pendingDocument->lastError()) << "what follows a stored document does not fail it";
    EXPECT_EQ(rows[6].routeSummary.has_value(), true);
}

// A list read that pauses before it answers, noting when it started and ended; `fail` makes it
// throw once it has answered.
template <typename T>
QCoro::Task<QList<T>> pausedRead(QStringList* order, QString name, QCoro::Task<QList<T>> reading, bool fail)
{
    order->append(u"start "_qs + name);
    // Long enough for reads one after another to show in the order; side by side, all start first.
    co_await QCoro::sleepFor(std::chrono::milliseconds(40));
    QList<T> list = co_await std::move(reading);
    order->append(u"end "_qs + name);
    if (fail)
        throw std::runtime_error("list unavailable");
    co_return list;
}

// The run reads the trucks, the trailers and the workers side by side (all three asked before the
// first answers), and one that cannot be read leaves its list empty without stopping the run.
TEST_F(BulkWorkOrderImportTest, TheFleetAndWorkerListsAreReadTogether)
{
    settleStorage();
    class Paused : public Sources {
    public:
        Paused(BulkWorkOrderImportTest& test, QStringList& order) : Sources(test), m_order(order) {}
        QCoro::Task<QList<Truck>> loadTrucks() override
        {
            return pausedRead(&m_order, u"trucks"_qs, BulkImportSources::loadTrucks(), false);
        }
        QCoro::Task<QList<TrailerCandidate>> loadTrailers() override
        {
            return pausedRead(&m_order, u"trailers"_qs, BulkImportSources::loadTrailers(), true);
        }
        QCoro::Task<QList<Worker>> loadWorkers() override
        {
            return pausedRead(&m_order, u"workers"_qs, BulkImportSources::loadWorkers(), false);
        }

    private:
        QStringList& m_order;
    };
    QStringList order;
    TripOcrData carrier = read("CB 9999 XX");
    carrier.orderMode = TripOcrOrderMode::carrier;
    extractor->queue(FakeTripDocumentExtractor::answer(carrier));
    BulkWorkOrderImporter run(*account, std::make_unique<Paused>(*this, order), Language::english);
    const QList<BulkImportRow> rows = runTask(run.importFiles({pdf("own.pdf", "%PDF-1.4 own")}));
    ASSERT_EQ(order.size(), 6);
    EXPECT_EQ(order.mid(0, 3), (QStringList{u"start trucks"_qs, u"start trailers"_qs, u"start workers"_qs}))
        << order.join(u", "_qs).toStdString();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].succeeded()) << rows[0].errorText.value_or(QString()).toStdString();
}

TEST_F(BulkWorkOrderImportTest, ADocumentChosenAgainWhileItWaitsIsStoredNotImportedTwice)
{
    settleStorage();
    extractor->queue(FakeTripDocumentExtractor::answer(read()));
    const QByteArray bytes("%PDF-1.4 the same order");
    storageFails = true;
    const int before = tripCount();
    const QList<BulkImportRow> first = runTask(importer().importFiles({pdf("order.pdf", bytes)}));
    ASSERT_EQ(first.size(), 1);
    ASSERT_TRUE(first[0].pendingDocument);
    EXPECT_FALSE(first[0].succeeded()) << "saved, but its document is not stored yet";
    EXPECT_EQ(first[0].pendingDocument->lastError(), std::optional<QString>(u"storage unavailable"_qs));
    EXPECT_EQ(bulkImportTotals(first), (BulkImportTotals{1, 0, 1}));
    EXPECT_EQ(tripCount(), before + 1);

    storageFails = false;
    const QList<BulkImportRow> again = runTask(importer().importFiles({pdf("order-copy.pdf", bytes)}));
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(again[0].succeeded());
    EXPECT_EQ(again[0].pendingDocument, first[0].pendingDocument);
    EXPECT_FALSE(again[0].pendingDocument->lastError());
    EXPECT_FALSE(account->read(importedSourceDocumentsProvider).contains(first[0].pendingDocument)) << "stored ones leave the registry";
    EXPECT_EQ(tripCount(), before + 1) << "no second work order";
    EXPECT_EQ(extractor->requests().size(), 1) << "not read by the extraction again";
    EXPECT_TRUE(ImportedSourceDocumentRegistry(*account, [this] { return generation(); }).pendingDocuments().isEmpty());
    // Once stored, the same content makes a new work order.
    const QList<BulkImportRow> third = runTask(importer().importFiles({pdf("order.pdf", bytes)}));
    EXPECT_TRUE(third[0].succeeded());
    EXPECT_EQ(tripCount(), before + 2);
}

TEST_F(BulkWorkOrderImportTest, RulesOfStopsPartiesAndPricing)
{
    // Unresolved addresses: one is said in the singular, two in the plural.
    int inFlight = 0;
    int most = 0;
    const ImportAddressCheck check = [&](QString text, std::optional<QString>) -> QCoro::Task<AddressResolution> {
        ++inFlight;
        most = std::max(most, inFlight);
        // Under way over a few turns of the loop, so that the checks started together overlap.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        --inFlight;
        AddressResolution r;
        if (text.startsWith(u"ok"_qs)) {
            r.status = SafeAddressResolutionStatus::resolved;
            r.formattedAddress = u"Resolved "_qs + text;
            r.lat = 42.0;
            r.lng = 23.0;
        }
        co_return r;
    };
    QList<TripOcrActivity> activities{readStop(ActivityType::loading, "ok a"), readStop(ActivityType::unloading, "bad b"),
        readStop(ActivityType::midpoint, "ok c"), readStop(ActivityType::custom, "ok d"), readStop(ActivityType::unloading, "ok e")};
    const ImportedStops stops = runTask(buildImportedStops(activities, check));
    EXPECT_EQ(stops.stops.size(), 5);
    EXPECT_EQ(stops.unresolvedCount, 1);
    EXPECT_LE(most, 3) << "at most three checks at once";
    EXPECT_EQ(stops.stops[0].address, u"Resolved ok a"_qs);
    EXPECT_EQ(stops.stops[1].address, u"bad b"_qs);
    EXPECT_EQ(stops.stops[2].type, TripActivityType::midpoint);
    EXPECT_EQ(importedRouteProblem(stops, u"CA1"_qs, Language::english),
        std::optional<QString>(u"1 address could not be strictly resolved. Review the OCR import before saving."_qs));
    ImportedStops two = stops;
    two.unresolvedCount = 2;
    EXPECT_EQ(importedRouteProblem(two, u"CA1"_qs, Language::bulgarian),
        std::optional<QString>(u"2 адреса не могат да бъдат надеждно разрешени. Прегледайте OCR импорта преди запазване."_qs));

    // An end time makes a slot.
    TripOcrActivity slot = readStop(ActivityType::loading, "ok slot");
    slot.slotEndTime = Instant::fromDateTime(QDateTime(QDate(2026, 12, 22), QTime(9, 0), Qt::UTC));
    slot.timeType = ActivityTimeType::fixed;
    EXPECT_EQ(runTask(buildImportedStops({slot}, check)).stops[0].timeType, TimeType::slot);

    // The ordering party: by e-mail in any case, by exact name, else the proposal.
    Customer known;
    known.id = u"c1"_qs;
    known.name = u"Nordic Freight AB"_qs;
    known.email = u"OPS@nordic.invalid"_qs;
    const QList<Customer> customers{known};
    const ImportedPartyMatch byEmail = matchImportCustomer(customers, std::nullopt,
        TripOcrParty{.name = u"Someone else"_qs, .email = u" ops@NORDIC.invalid "_qs});
    ASSERT_TRUE(byEmail.customer);
    EXPECT_EQ(byEmail.customer->id, u"c1"_qs);
    const ImportedPartyMatch proposal = matchImportCustomer(customers, u"Sofia"_qs, TripOcrParty{.name = u" New Co "_qs});
    EXPECT_FALSE(proposal.customer);
    EXPECT_EQ(proposal.name, std::optional<QString>(u"New Co"_qs));
    EXPECT_EQ(proposal.address, std::optional<QString>(u"Sofia"_qs));
    EXPECT_FALSE(matchImportCustomer(customers, std::nullopt, TripOcrParty{.name = u"  "_qs}).name);

    // Pricing by order mode.
    TripOcrData o = read();
    for (const auto& [mode, defaultOn, forwarded] :
        {std::tuple{TripOcrOrderMode::forwarder, false, true}, {TripOcrOrderMode::carrier, true, false},
            {TripOcrOrderMode::unknown, true, true}, {TripOcrOrderMode::unknown, false, false}}) {
        o.orderMode = mode;
        const PricingConfiguration p = importedPricing(o, defaultOn);
        EXPECT_EQ(p.isForwarder, forwarded) << enumName(mode).toStdString() << defaultOn;
        EXPECT_EQ(p.currency, u"EUR"_qs);
        EXPECT_EQ(p.calculatedTotal, 1200);
    }
}

// The add chooser with an extraction: the bulk tile runs the import to its overview, and the
// single import refuses a file above 10 MB before reading it, then opens the editor.
TEST_F(BulkWorkOrderImportTest, TheChooserRunsBothImports)
{
    account.reset();
    openAccount({customersRepositoryProvider.overrideWith(
                     [this](Ref& ref) { return std::make_unique<CustomersRepository>(*client, encryption.fields, ref.clock()); }),
        tripDocumentExtractorProvider.overrideWith([this](Ref&) { return std::shared_ptr<TripDocumentExtractor>(extractor); })});
    settleStorage();
    QTemporaryDir folder;
    const auto write = [&](const char* name, qint64 size) {
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4 order");
        if (size > 0)
            out.resize(size);
        return path;
    };
    QList<QStringList> answers{{write("order.pdf", 0), write("big-scan.pdf", kSingleImportMaxBytes + 1)},
        {write("big.pdf", kSingleImportMaxBytes + 1)}, {write("one.pdf", 0)}};
    QList<bool> multiple;
    QStringList prompts;
    AttachmentChooser system;
    chooser = [&](QStringList extensions, bool many) -> QCoro::Task<QStringList> {
        if (system) {
            QCoro::Task<QStringList> choosing = system(std::move(extensions), many);
            co_return co_await choosing;
        }
        multiple.append(many);
        prompts.append(AttachmentChooserPrompt::current().title + u" | "_qs + AttachmentChooserPrompt::current().message);
        co_return answers.isEmpty() ? QStringList() : answers.takeFirst();
    };
    extractor->queue(FakeTripDocumentExtractor::answer(read()));
    const int before = tripCount();
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const auto choose = [&](const char* way) {
        named<QPushButton>(u"workOrderListAdd"_qs)->click();
        EXPECT_NE(eventuallyShown(u"newWorkOrderOptionsSheet"_qs, 20000), nullptr);
        ChoiceCard* tile = visibleWidget(u"newWorkOrderOptionsSheet"_qs)->findChild<ChoiceCard*>(QString::fromLatin1(way));
        ASSERT_NE(tile, nullptr) << way;
        tile->click();
    };
    choose("newWorkOrderBulkImport");
    QWidget* overview = eventuallyShown<BulkImportOverviewContent>(u"bulkImportOverview"_qs, 20000);
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->findChild<QLabel*>(u"bulkImportTotal"_qs)->text(), u"Total: 2"_qs);
    EXPECT_EQ(overview->findChild<QLabel*>(u"bulkImportSuccessful"_qs)->text(), u"Successful: 1"_qs);
    // The bulk pick has the one document's limit: the large scan is refused unread.
    QStringList errors;
    for (QLabel* line : overview->findChildren<QLabel*>(u"bulkImportResultError"_qs))
        errors.append(line->text());
    EXPECT_TRUE(errors.join(u'\n').contains(u"big-scan.pdf exceeds the 10 MB limit."_qs)) << errors.join(u" | "_qs).toStdString();
    EXPECT_EQ(overview->findChild<QPushButton*>(u"bulkImportMore"_qs), nullptr);
    EXPECT_EQ(tripCount(), before + 1);
    overview->findChild<QPushButton*>(u"bulkImportClose"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return visibleWidget(u"bulkImportOverviewDialog"_qs) == nullptr; }));

    choose("newWorkOrderImport");
    ASSERT_TRUE(waitUntil([&] { return messageText().startsWith(u"Error importing work order: "_qs); }));
    EXPECT_EQ(messageText(), u"Error importing work order: big.pdf exceeds the 10 MB limit."_qs);
    EXPECT_EQ(extractor->requests().size(), 1) << "the large file was never read";
    MessageHost::of(window.get())->dismissCurrent();
    choose("newWorkOrderImport");
    ASSERT_TRUE(waitUntil([&] { return !navigations.isEmpty(); }));
    EXPECT_EQ(navigations.last(), u"/transport/work-orders/add-trip"_qs);
    EXPECT_EQ(multiple, (QList<bool>{true, false, false}));
    EXPECT_EQ(prompts, (QStringList{u"Bulk Import Work Orders | Choose work-order files or scan documents to import."_qs,
                           u"Import Work Order | Import work order data from external sources"_qs,
                           u"Import Work Order | Import work order data from external sources"_qs}));
    EXPECT_TRUE(AttachmentChooserPrompt::current().title.isEmpty()) << "the prompt ends with the call";

    // The system's file dialog carries the title, in the window's language.
    system = systemAttachmentChooser();
    AppStrings::setScope(window.get(), Language::bulgarian);
    refreshFromScope(window.get());
    choose("newWorkOrderBulkImport");
    QFileDialog* files = eventuallyShown<QFileDialog>(20000);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->windowTitle(), u"Групов импорт на заявки"_qs);
    EXPECT_EQ(files->accessibleDescription(), u"Изберете файлове със заявки или сканирайте документи за импортиране."_qs);
    files->reject();
    AppStrings::setScope(window.get(), Language::english);
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// Beside the table, while the opened work order's record is still being read, its table row
// stands in for it in the side panel; the detail takes that place once the record arrives, and
// closing the preview closes the side panel.
TEST_F(WorkOrderSelectionWorkTest, SidePanelPreviewStandsInBesideTheTable)
{
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const QString id = idOfRow(2);
    const QString number = named<QTableView>(u"workOrderListTable"_qs)->model()->index(2, 1).data().toString();
    const WorkOrderListQuery query = account->read(workOrderListQueryProvider).query();
    account->invalidate(workOrderListPageTripsProvider(query));
    account->read(tripTableStateProvider).openDetail(id);
    QWidget* host = named(u"workOrderDetailHost"_qs);
    ASSERT_NE(host, nullptr);
    QPointer<QWidget> preview = host->findChild<QWidget*>(u"workOrderPreviewPanel"_qs);
    ASSERT_NE(preview, nullptr) << "the row stands in while the record loads";
    // Only the queued showing of the new child; the record's answer stays unread meanwhile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    host->layout()->activate();
    if (!preview) {
        // On a loaded machine the record's answer may already wait among the posted calls: then the
        // detail has taken the preview's place at once, which is where the rest of the test ends.
        EXPECT_NE(host->findChild<TripDetailPanel*>(u"workOrderDetailSidePanel"_qs), nullptr) << "the detail took its place";
        return;
    }
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(host->findChild<TripDetailPanel*>(u"workOrderDetailSidePanel"_qs), nullptr);
    QWidget* table = named(u"workOrderListTable"_qs);
    EXPECT_GE(host->mapTo(window.get(), QPoint()).x(), table->mapTo(window.get(), QPoint()).x() + table->width() - 1)
        << "to the right of the table";
    EXPECT_TRUE(preview->findChild<QLabel*>(u"workOrderPreviewTitle"_qs)->text().contains(number));
    ASSERT_TRUE(waitUntil([&] { return host->findChild<TripDetailPanel*>(u"workOrderDetailSidePanel"_qs) != nullptr; }));
    EXPECT_EQ(host->findChild<QWidget*>(u"workOrderPreviewPanel"_qs), nullptr) << "the detail took its place";
    EXPECT_EQ(host->findChild<TripDetailPanel*>(u"workOrderDetailSidePanel"_qs)->setup().trip.id, id);
}

// A row's Edit and the side panel's Edit open the editor in the list's place.
TEST_F(WorkOrderSelectionWorkTest, RowAndSidePanelEditReplaceTheList)
{
    openPanel(QSize(1300, 800));
    ASSERT_TRUE(waitUntil([&] { return tableRows() == 4; }));
    const QString id = idOfRow(1);
    emit window->findChild<WorkOrderDataTable*>()->rowEditRequested(id);
    ASSERT_EQ(navigations.size(), 1);
    EXPECT_EQ(navigations.last(), u"/transport/work-orders/edit-trip/"_qs + id);
    EXPECT_FALSE(pushes.last());
    account->read(tripTableStateProvider).openDetail(id);
    ASSERT_TRUE(waitUntil([&] { return named<TripDetailPanel>(u"workOrderDetailSidePanel"_qs) != nullptr; }));
    emit named<TripDetailPanel>(u"workOrderDetailSidePanel"_qs)->editRequested();
    ASSERT_EQ(navigations.size(), 2);
    EXPECT_EQ(navigations.last(), u"/transport/work-orders/edit-trip/"_qs + id);
    EXPECT_FALSE(pushes.last());
}

// A row whose record does not come back (the work order is no longer the company's) is told as an
// error with Retry, not left loading.
TEST_F(WorkOrderSelectionWorkTest, SidePanelOfAWorkOrderThatIsGoneSaysSo)
{
    openPanel(QSize(1300, 800));
    // The account's company can arrive after the first page: its name is part of what the page
    // asks, so the page is read again then, and a page read after the move rightly drops the row
    // and closes its detail. The move waits for that read.
    ASSERT_TRUE(waitUntil([&] {
        const WorkOrderListQuery shown = account->read(workOrderListQueryProvider).query();
        return account->read(currentCompanyNameProvider) && account->read(workOrderListPageProvider(shown)).hasValue()
            && tableRows() == 4;
    }));
    const QString id = idOfRow(2);
    const WorkOrderListQuery query = account->read(workOrderListQueryProvider).query();
    // Gone to another company: out of this company's reads, and of its change feed.
    const QString elsewhere = seed.createCompany(u"Elsewhere Transport"_qs);
    seed.exec(u"update public.trips set company_id = $2::uuid where id = $1::uuid"_qs,
        nlohmann::json::array({id.toStdString(), elsewhere.toStdString()}));
    // The page keeps its row; only the records are read again.
    account->read(tripsRepositoryProvider).invalidateTrip(id);
    account->invalidate(workOrderListPageTripsProvider(query));
    account->read(tripTableStateProvider).openDetail(id);
    QWidget* host = named(u"workOrderDetailHost"_qs);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->findChild<QWidget*>(u"workOrderPreviewPanel"_qs), nullptr) << "the row stands in";
    ASSERT_TRUE(waitUntil([&] { return host->findChild<QWidget*>(u"workOrderPreviewError"_qs) != nullptr; }))
        << "still loading a work order that is gone";
    EXPECT_NE(host->findChild<QPushButton*>(u"workOrderPreviewRetry"_qs), nullptr);
    EXPECT_EQ(host->findChild<TripDetailPanel*>(u"workOrderDetailSidePanel"_qs), nullptr);
}

} // namespace
} // namespace quorvane::testing
