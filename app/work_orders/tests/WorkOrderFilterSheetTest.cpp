// The narrow list's Filters page, the column value sheet and the search and sort row on the real
// local backend: nothing changes until Show results, which writes every part back in one go (and
// the list's page follows), the typed search surviving a reset, stored date ranges with times,
// the sort editor, the values of a column over the current search (a failed load too), the row's
// chips and menus, and pictures of each in both themes and languages.

#include "core/auth/AccountProviders.h"
#include "core/util/PreferenceKeys.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderColumnValuesRequest.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/api/TripsRepositoryTypes.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"
#include "work_orders/lists/ui/ColumnValueFilterSheet.h"
#include "work_orders/lists/ui/WorkOrderFilterSheet.h"
#include "work_orders/lists/ui/WorkOrderSearchSortBar.h"
#include "work_orders/views/WorkOrderSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace quorvane::testing {
namespace {

QCoro::Task<void> openInto(QWidget* context, ProviderContainer* account, std::shared_ptr<std::optional<bool>> result)
{
    auto opening = openWorkOrderFilterSheet(context, *account);
    *result = co_await std::move(opening);
}

QCoro::Task<std::optional<QSet<QString>>> answer(std::optional<QSet<QString>> values)
{
    co_return values;
}

QCoro::Task<std::optional<QDate>> answerDate(std::optional<QDate> day)
{
    co_return day;
}

class WorkOrderFilterSheetTest : public WorkOrderListPagesTest {
protected:
    void SetUp() override
    {
        ensureFonts();
        WorkOrderListPagesTest::SetUp();
        openAccount(accountOverrides());
        // The list's query is made anew once the account's storage scope is known; the stored
        // table filters are read before anything is changed.
        waitUntil([&] { return account->read(storageScopeKeyProvider) == storageScopeKey(companyId, userId); });
        runTask(readFuture(*account, workOrderListRestoreProvider));
    }

    virtual std::vector<ProviderOverride> accountOverrides() { return {}; }

    void TearDown() override
    {
        if (account) {
            const WorkOrderListQuery q = account->read(workOrderListQueryProvider).query();
            waitUntil([&] {
                return !account->read(workOrderListPageProvider(q)).isLoading()
                    && !account->read(workOrderColumnFilterOptionsProvider(q)).isLoading();
            });
        }
        if (window)
            closeOpenSurfaces(window.get());
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<QDialog*>(widget); sheet && sheet->isVisible())
                sheet->done(QDialog::Rejected);
        QCoreApplication::processEvents();
        window.reset();
        WorkOrderListPagesTest::TearDown();
    }

    void openWindow(QSize size)
    {
        window = makeWindow(size);
        new MessageHost(window.get(), systemClock());
        (new QVBoxLayout(window.get()))->setContentsMargins(0, 0, 0, 0);
        window->show();
        QCoreApplication::processEvents();
    }

    // Opens the page over the window; `result` gets its answer when it closes.
    WorkOrderFilterSheet* openSheet()
    {
        result = std::make_shared<std::optional<bool>>();
        startOwnedTask(window.get(), u"filterSheet"_qs, [this, out = result] { return openInto(window.get(), account.get(), out); });
        return eventuallyShown<WorkOrderFilterSheet>(u"workOrderFilterSheet"_qs, 20000);
    }

    // A control of the page after the redraw its last edit asked for.
    template<typename T = QWidget>
    static T* on(WorkOrderFilterSheet* sheet, const QString& name)
    {
        QCoreApplication::processEvents();
        for (T* widget : sheet->findChildren<T*>(name))
            if (widget->isVisibleTo(sheet))
                return widget;
        return nullptr;
    }

    static void press(WorkOrderFilterSheet* sheet, const QString& name)
    {
        QAbstractButton* button = on<QAbstractButton>(sheet, name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        QCoreApplication::processEvents();
    }

    // A column's row: its values line, and a tap on the row.
    static QLabel* rowValues(WorkOrderFilterSheet* sheet, const QString& column)
    {
        QWidget* row = on<QWidget>(sheet, u"workOrderFilterColumn_"_qs + column);
        return row ? row->findChild<QLabel*>(u"valueFilterSubtitle"_qs) : nullptr;
    }
    static void openRow(WorkOrderFilterSheet* sheet, const QString& column)
    {
        QWidget* row = on<QWidget>(sheet, u"workOrderFilterColumn_"_qs + column);
        ASSERT_NE(row, nullptr) << column.toStdString();
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
        QCoreApplication::processEvents();
    }
    // The From (or To) field of a date pair.
    static QWidget* dateField(WorkOrderFilterSheet* sheet, const QString& target, bool from)
    {
        QWidget* pair = on<QWidget>(sheet, u"workOrderFilterDates_"_qs + target);
        return pair ? pair->findChild<QWidget*>(from ? u"dateFilterFrom"_qs : u"dateFilterTo"_qs) : nullptr;
    }
    static QString dateText(WorkOrderFilterSheet* sheet, const QString& target, bool from)
    {
        QWidget* field = dateField(sheet, target, from);
        QLabel* text = field ? field->findChild<QLabel*>(u"dateFilterText"_qs) : nullptr;
        return text ? text->text() : QString();
    }

    WorkOrderSearchNotifier& search() { return account->read(workOrderSearchFiltersProvider); }
    WorkOrderListQueryController& query() { return account->read(workOrderListQueryProvider); }

    QStringList pageNumbers()
    {
        const WorkOrderListQuery q = query().query();
        const WorkOrderListPage page = runTask(readFuture(*account, workOrderListPageProvider(q)));
        return numbersOf(page.rows);
    }

    std::unique_ptr<QWidget> window;
    std::shared_ptr<std::optional<bool>> result;
};

// Closing leaves the list, its page and the selection alone; nothing is written before Show
// results, which writes every part (the list's page follows it on the backend) and clears the
// selection.
TEST_F(WorkOrderFilterSheetTest, CloseChangesNothingAndShowResultsWritesEveryPart)
{
    openWindow(QSize(420, 800));
    query().setPagination(ListPagination{0, 100});
    account->read(tripListSelectionProvider).selectIds({u"x"_qs});
    const QString before = query().query().jsonText();

    WorkOrderFilterSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    press(sheet, u"workOrderFilterStatus_completed"_qs);
    press(sheet, u"workOrderFilterSheetClose"_qs);
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
    EXPECT_FALSE(**result);
    EXPECT_EQ(query().query().jsonText(), before);
    EXPECT_EQ(account->read(tripListSelectionProvider).state().ids, QSet<QString>{u"x"_qs});

    sheet = openSheet();
    sheet->setValuePicker([](QWidget*, QString, QString column, QSet<QString>) {
        return answer(column == u"supplier"_qs ? std::optional<QSet<QString>>(QSet<QString>{u"Acme Logistics"_qs}) : std::nullopt);
    });
    sheet->setDatePicker([](QWidget*, std::optional<QDate>, QString title) {
        return answerDate(title == u"From"_qs ? QDate(2026, 12, 1) : QDate(2026, 12, 31));
    });
    // Two statuses, then one taken away again; the invoice filter; a party; a loading range.
    press(sheet, u"workOrderFilterStatus_active"_qs);
    press(sheet, u"workOrderFilterStatus_completed"_qs);
    press(sheet, u"workOrderFilterStatus_completed"_qs);
    press(sheet, u"invoiceFilterUninvoiced"_qs);
    runTask(sheet->pickColumnValues(u"supplier"_qs));
    runTask(sheet->pickDate(u"loadingDate"_qs, false));
    QCoreApplication::processEvents();
    EXPECT_EQ(rowValues(sheet, u"supplier"_qs)->text(), u"Acme Logistics"_qs);
    // Status counts once; invoice once; the customer and the loading range once each.
    EXPECT_EQ(on<QLabel>(sheet, u"workOrderFilterSheetTitle"_qs)->text(), u"Filters (4)"_qs);
    EXPECT_EQ(query().query().jsonText(), before) << "nothing is written before Show results";

    press(sheet, u"workOrderFilterSheetShowResults"_qs);
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
    EXPECT_TRUE(**result);
    const WorkOrderListQuery& applied = query().query();
    EXPECT_EQ(applied.search.invoiceFilter, TripInvoiceFilter::uninvoiced);
    ASSERT_NE(applied.table.filterOf(u"status"_qs), nullptr);
    EXPECT_EQ(*applied.table.filterOf(u"status"_qs), QSet<QString>{u"active"_qs});
    EXPECT_EQ(*applied.table.filterOf(u"supplier"_qs), QSet<QString>{u"Acme Logistics"_qs});
    EXPECT_EQ(*applied.table.filterOf(u"loadingDate"_qs), QSet<QString>{u"range:2026-12-01:"_qs});
    EXPECT_EQ(applied.pagination, (ListPagination{0, 50}));
    EXPECT_TRUE(account->read(tripListSelectionProvider).state().ids.isEmpty());
    // Active, uninvoiced work orders of Acme loading from December.
    QStringList numbers = pageNumbers();
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QStringList{u"W-1"_qs, u"W-3"_qs}));
}

// Show results without any change still brings the list back to its first page.
TEST_F(WorkOrderFilterSheetTest, ShowResultsWithoutChangesReturnsToTheFirstPage)
{
    openWindow(QSize(420, 800));
    query().setPagination(ListPagination{0, 150});
    account->read(tripListSelectionProvider).selectIds({u"x"_qs});
    WorkOrderFilterSheet* sheet = openSheet();
    press(sheet, u"workOrderFilterSheetShowResults"_qs);
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ(query().query().pagination, (ListPagination{0, 50}));
    EXPECT_TRUE(account->read(tripListSelectionProvider).state().ids.isEmpty());
}

// After Reset and Show results the typed search stays; every other search filter and every column
// filter is back at its default; the cards close after the first reset.
TEST_F(WorkOrderFilterSheetTest, ResetKeepsTheTypedSearch)
{
    openWindow(QSize(420, 800));
    search().applyWorkOrderSearch(u"W-"_qs);
    search().setInvoiceFilter(TripInvoiceFilter::invoiced);
    search().toggleShowOnlyCompleted();
    WorkOrderTableFilters table;
    table.columnFilters = {{u"route"_qs, {u"Sofia - Varna"_qs}}, {u"deliveryDate"_qs, {u"range::2026-12-31"_qs}}};
    query().setTableFilters(table);

    WorkOrderFilterSheet* sheet = openSheet();
    EXPECT_TRUE(sheet->moreOpen());
    EXPECT_TRUE(sheet->datesOpen());
    press(sheet, u"workOrderFilterSheetReset"_qs);
    EXPECT_FALSE(sheet->moreOpen());
    EXPECT_FALSE(sheet->datesOpen());
    EXPECT_EQ(on<QLabel>(sheet, u"workOrderFilterSheetTitle"_qs)->text(), u"Filters"_qs);
    press(sheet, u"workOrderFilterSheetShowResults"_qs);
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
    const WorkOrderListQuery& applied = query().query();
    EXPECT_EQ(applied.search.searchQuery, u"W-"_qs);
    EXPECT_EQ(applied.search.invoiceFilter, TripInvoiceFilter::all);
    EXPECT_FALSE(applied.search.showOnlyCompleted);
    EXPECT_EQ(applied.search.sortOption, TripSortOption::issueDateNewestFirst);
    EXPECT_TRUE(applied.table.columnFilters.isEmpty());
    EXPECT_EQ(pageNumbers(), (QStringList{u"W-1"_qs, u"W-2"_qs, u"W-3"_qs, u"W-4"_qs}));
}

// A stored range with times shows as plain dates and is written back without them; a value of
// another form shows as open bounds and is replaced by the first bound chosen.
TEST_F(WorkOrderFilterSheetTest, StoredDateRangesReadAsPlainDates)
{
    openWindow(QSize(420, 800));
    WorkOrderTableFilters table;
    table.columnFilters = {{u"loadingDate"_qs, {u"range:2026-12-01T00:00:00.000Z:2026-12-31T23:59:59Z"_qs}},
        {u"deliveryDate"_qs, {u"range:2026-12-01"_qs}}};
    query().setTableFilters(table);
    WorkOrderFilterSheet* sheet = openSheet();
    sheet->setDatePicker([](QWidget*, std::optional<QDate>, QString) { return answerDate(QDate(2026, 12, 24)); });
    EXPECT_TRUE(sheet->datesOpen());
    EXPECT_EQ(dateText(sheet, u"loadingDate"_qs, true), u"1/12/2026"_qs);
    EXPECT_EQ(dateText(sheet, u"deliveryDate"_qs, true), u"From"_qs);
    runTask(sheet->pickDate(u"deliveryDate"_qs, true));
    // The loading range loses its lower bound through its clear button.
    QWidget* loadingFrom = dateField(sheet, u"loadingDate"_qs, true);
    ASSERT_NE(loadingFrom, nullptr);
    loadingFrom->findChild<QToolButton*>(u"dateFilterClear"_qs)->click();
    QCoreApplication::processEvents();
    press(sheet, u"workOrderFilterSheetShowResults"_qs);
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
    const WorkOrderTableFilters& applied = query().query().table;
    EXPECT_EQ(*applied.filterOf(u"loadingDate"_qs), QSet<QString>{u"range::2026-12-31"_qs});
    EXPECT_EQ(*applied.filterOf(u"deliveryDate"_qs), QSet<QString>{u"range::2026-12-24"_qs});
}

// The sort editor: a column field is a table sort with the plain order, the created, modified and
// duration fields are sort options keeping the direction, and "By Status" is offered only while it
// is the current order, without direction chips.
TEST_F(WorkOrderFilterSheetTest, SortEditorChoosesOptionsOrColumnSorts)
{
    openWindow(QSize(420, 800));
    WorkOrderFilterSheet* sheet = openSheet();
    auto* fields = on<QComboBox>(sheet, u"workOrderFilterSortField"_qs);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->currentData().toString(), u"loadingDate"_qs);
    EXPECT_EQ(fields->findData(u"priority"_qs), -1);
    EXPECT_EQ(on<QPushButton>(sheet, u"workOrderFilterSortDescending"_qs)->text(), u"Latest first"_qs);
    EXPECT_TRUE(on<QPushButton>(sheet, u"workOrderFilterSortDescending"_qs)->isChecked());

    const auto choose = [&](const QString& field) {
        auto* combo = on<QComboBox>(sheet, u"workOrderFilterSortField"_qs);
        const int index = combo->findData(field);
        ASSERT_GE(index, 0) << field.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        QCoreApplication::processEvents();
    };
    choose(u"price"_qs);
    EXPECT_EQ(sheet->pending().sortColumn, u"price"_qs);
    EXPECT_FALSE(sheet->pending().sortAscending);
    EXPECT_EQ(sheet->pending().sortOption, TripSortOption::newestFirst);
    EXPECT_EQ(on<QPushButton>(sheet, u"workOrderFilterSortAscending"_qs)->text(), u"Low to high"_qs);
    press(sheet, u"workOrderFilterSortAscending"_qs);
    EXPECT_TRUE(sheet->pending().sortAscending);
    choose(u"duration"_qs);
    EXPECT_TRUE(sheet->pending().sortColumn.isEmpty());
    EXPECT_EQ(sheet->pending().sortOption, TripSortOption::shortestDuration);
    choose(u"modified"_qs);
    EXPECT_EQ(sheet->pending().sortOption, TripSortOption::modifiedOldestFirst);
    EXPECT_EQ(on<QPushButton>(sheet, u"workOrderFilterSortAscending"_qs)->text(), u"Earliest first"_qs);
    press(sheet, u"workOrderFilterSheetClose"_qs);
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));

    search().setSortOption(TripSortOption::statusPriority);
    sheet = openSheet();
    fields = on<QComboBox>(sheet, u"workOrderFilterSortField"_qs);
    EXPECT_EQ(fields->currentData().toString(), u"priority"_qs);
    EXPECT_EQ(fields->currentText(), u"By Status"_qs);
    EXPECT_EQ(on<QPushButton>(sheet, u"workOrderFilterSortAscending"_qs), nullptr);
}

// The values of a column come from the backend over the current search, a chosen value that no
// work order has any more is still listed and ticked, the search narrows in any letter case and
// Apply counts every chosen value, hidden ones too; the page takes the applied set.
TEST_F(WorkOrderFilterSheetTest, ColumnValuesOverTheCurrentSearch)
{
    openWindow(QSize(599, 800));
    WorkOrderTableFilters table;
    table.columnFilters = {{u"supplier"_qs, {u"Gone Ltd"_qs}}};
    query().setTableFilters(table);
    WorkOrderFilterSheet* sheet = openSheet();
    openRow(sheet, u"supplier"_qs);
    ColumnValueFilterSheet* values = eventuallyShown<ColumnValueFilterSheet>(u"columnValueFilterSheet"_qs, 20000);
    ASSERT_NE(values, nullptr);
    ASSERT_TRUE(waitUntil([&] { return values->offered().size() == 4; }, std::chrono::seconds(10))) << values->offered().join(u'|').toStdString();
    EXPECT_EQ(values->offered(), (QStringList{u"Acme Logistics"_qs, u"Balkan Cargo"_qs, u"Danube Freight"_qs, u"Gone Ltd"_qs}));
    auto* list = values->findChild<QListWidget*>(u"columnValueFilterList"_qs);
    EXPECT_EQ(list->item(3)->checkState(), Qt::Checked);
    // Each picture with a sheet opened in that theme and language, as the user would see it.
    QWidget* page = visibleWidget<QWidget>(u"workOrderFilterSheet"_qs);
    inEveryThemeAndLanguage(page, [&](const QString& suffix) {
        enclosingSheet(values)->dismiss();
        QCoreApplication::processEvents();
        openRow(sheet, u"supplier"_qs);
        values = eventuallyShown<ColumnValueFilterSheet>(u"columnValueFilterSheet"_qs, 20000);
        ASSERT_NE(values, nullptr);
        QCoreApplication::processEvents();
        page->grab().save(QDir(screenshotDir()).filePath(u"work-order-column-values-599-"_qs + suffix + u".png"_qs));
    });
    enclosingSheet(values)->dismiss();
    QCoreApplication::processEvents();
    openRow(sheet, u"supplier"_qs);
    values = eventuallyShown<ColumnValueFilterSheet>(u"columnValueFilterSheet"_qs, 20000);
    ASSERT_NE(values, nullptr);
    ASSERT_TRUE(waitUntil([&] { return values->offered().size() == 4; }));
    list = values->findChild<QListWidget*>(u"columnValueFilterList"_qs);

    auto* field = values->findChild<QLineEdit*>(u"columnValueFilterSearch"_qs);
    QTest::keyClicks(field, u"ACME"_qs);
    EXPECT_EQ(values->offered(), QStringList{u"Acme Logistics"_qs});
    list->item(0)->setCheckState(Qt::Checked);
    auto* apply = values->findChild<QPushButton*>(u"columnValueFilterApply"_qs);
    EXPECT_EQ(apply->text(), u"Apply (2)"_qs);
    apply->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->pending().filterOf(u"supplier"_qs)->size() == 2; }));
    EXPECT_EQ(rowValues(sheet, u"supplier"_qs)->text(), u"Acme Logistics, Gone Ltd"_qs);

    // Clear All then Apply removes the column's filter; a dismissed sheet changes nothing.
    openRow(sheet, u"supplier"_qs);
    values = eventuallyShown<ColumnValueFilterSheet>(u"columnValueFilterSheet"_qs, 20000);
    ASSERT_NE(values, nullptr);
    values->findChild<QPushButton*>(u"columnValueFilterClear"_qs)->click();
    EXPECT_EQ(values->findChild<QPushButton*>(u"columnValueFilterApply"_qs)->text(), u"Apply"_qs);
    values->findChild<QPushButton*>(u"columnValueFilterApply"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->pending().filterOf(u"supplier"_qs) == nullptr; }));
    openRow(sheet, u"truck"_qs);
    values = eventuallyShown<ColumnValueFilterSheet>(u"columnValueFilterSheet"_qs, 20000);
    ASSERT_NE(values, nullptr);
    enclosingSheet(values)->dismiss();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->pending().filterOf(u"truck"_qs), nullptr);
}

// The table's first ask for its filter values marks them as asked for and reads them from the
// backend over the list's current search.
TEST_F(WorkOrderFilterSheetTest, ColumnValuesAreReadOnceTheTableAsks)
{
    EXPECT_FALSE(account->read(workOrderColumnValuesRequestedProvider));
    search().applyWorkOrderSearch(u"Acme"_qs);
    const QList<std::pair<QString, QStringList>> values = runTask(requestWorkOrderColumnValues(*account));
    EXPECT_TRUE(account->read(workOrderColumnValuesRequestedProvider));
    QStringList suppliers;
    for (const auto& [column, texts] : values)
        if (column == u"supplier"_qs)
            suppliers = texts;
    EXPECT_EQ(suppliers, QStringList{u"Acme Logistics"_qs});
}

// The page in both layouts, light and dark, English and Bulgarian, with filters chosen so that
// every section and card shows.
TEST_F(WorkOrderFilterSheetTest, Pictures)
{
    search().setInvoiceFilter(TripInvoiceFilter::uninvoiced);
    WorkOrderTableFilters table;
    table.columnFilters = {{u"status"_qs, {u"active"_qs, u"in_progress"_qs}},
        {u"customer"_qs, {u"Acme Logistics"_qs, u"Balkan Cargo"_qs, u"Danube Freight"_qs, u"Gone Ltd"_qs}},
        {u"loadingDate"_qs, {u"range:2026-12-01:2026-12-31"_qs}}, {u"price"_qs, {u"1250.50"_qs}}};
    query().setTableFilters(table);
    for (const QSize size : {QSize(1280, 900), QSize(599, 900)}) {
        openWindow(size);
        WorkOrderFilterSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(on<QLabel>(sheet, u"workOrderFilterSheetTitle"_qs)->text(), u"Filters (5)"_qs);
        // Switched to Bulgarian, the rows made anew and the footer read the sheet's language.
        AppStrings::setScope(sheet, Language::bulgarian);
        EXPECT_TRUE(waitUntil([&] {
            auto* row = on<QWidget>(sheet, u"workOrderFilterColumn_supplier"_qs);
            auto* values = row ? row->findChild<QLabel*>(u"valueFilterSubtitle"_qs) : nullptr;
            return values && values->text() == u"Всяка стойност"_qs;
        }));
        EXPECT_EQ(on<QPushButton>(sheet, u"invoiceFilterUninvoiced"_qs)->text(), u"Нефактурирано"_qs);
        EXPECT_EQ(on<QPushButton>(sheet, u"workOrderFilterSheetCancel"_qs)->text(), u"Отказ"_qs);
        AppStrings::setScope(sheet, Language::english);
        saveThemedPictures(sheet, u"work-order-filter-sheet-%1"_qs.arg(size.width()));
        press(sheet, u"workOrderFilterSheetClose"_qs);
        ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
        window.reset();
    }
}

// The page is made before it joins a Bulgarian window: its value rows and their colours are the
// window's from the first, not only after a language change.
TEST_F(WorkOrderFilterSheetTest, ItsRowsAreInTheWindowsLanguageFromTheFirst)
{
    openWindow(QSize(1280, 900));
    AppStrings::setScope(window.get(), Language::bulgarian);
    WorkOrderFilterSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    const QLabel* subtitle = on<QLabel>(sheet, u"valueFilterSubtitle"_qs);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), u"Всяка стойност"_qs);
    press(sheet, u"workOrderFilterSheetClose"_qs);
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
}

// The values sheet after the column values could not be read: the chosen values stay listed and
// can be applied, the failure text shows, and Retry reads them again.
class ColumnValuesFailingTest : public WorkOrderFilterSheetTest {
protected:
    std::vector<ProviderOverride> accountOverrides() override
    {
        const AsyncValue<QList<std::pair<QString, QStringList>>> failed =
            AsyncValue<QList<std::pair<QString, QStringList>>>::failure(std::make_exception_ptr(std::runtime_error("offline")));
        return {workOrderColumnFilterOptionsProvider(WorkOrderListQuery{}.withoutTableAndPaging()).overrideWithValue(failed)};
    }
};

TEST_F(ColumnValuesFailingTest, ChosenValuesStayAndApply)
{
    openWindow(QSize(599, 800));
    auto* content = new ColumnValueFilterSheet(*account, query().query(), {u"Carrier"_qs, u"customer"_qs, {u"Acme Logistics"_qs}},
        window.get());
    content->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(content->offered(), QStringList{u"Acme Logistics"_qs});
    EXPECT_TRUE(content->findChild<QWidget*>(u"columnValueFilterFailure"_qs)->isVisibleTo(content));
    EXPECT_FALSE(content->findChild<QWidget*>(u"columnValueFilterProgress"_qs)->isVisibleTo(content));
    EXPECT_EQ(content->findChild<QPushButton*>(u"columnValueFilterApply"_qs)->text(), u"Apply (1)"_qs);
    // A search that hides the chosen value: the centred text says what happened.
    QTest::keyClicks(content->findChild<QLineEdit*>(u"columnValueFilterSearch"_qs), u"zzz"_qs);
    EXPECT_EQ(content->findChild<QLabel*>(u"columnValueFilterEmpty"_qs)->text(),
              u"Could not load choices. You can retry or keep your current selection."_qs);
    delete content;
}

// The row above the table: the default sort already shows as a chip with "Clear All Filters";
// removing the sort chip leaves no chip line; the menus offer their items; text put in from the
// filters moves the caret to its end and does not search again; the chip of the text empties it
// and searches at once.
TEST_F(WorkOrderFilterSheetTest, SearchSortBarChipsMenusAndText)
{
    openWindow(QSize(1280, 140));
    window->setAutoFillBackground(true);
    auto* bar = new WorkOrderSearchSortBar(*account, window.get());
    window->layout()->addWidget(bar);
    QCoreApplication::processEvents();
    const auto chipLineShown = [&] { return bar->findChild<QWidget*>(u"workOrderActiveSearchFilters"_qs)->isVisibleTo(bar); };
    EXPECT_TRUE(chipLineShown());
    auto* sortChip = bar->findChild<QLabel*>(u"workOrderSearchChip_sortText"_qs);
    ASSERT_NE(sortChip, nullptr);
    EXPECT_EQ(sortChip->text(), u"Loading: Newest First"_qs);
    EXPECT_EQ(bar->sortButton()->property("fullText").toString(), u"Loading: Newest First"_qs);
    EXPECT_EQ(bar->sortButton()->menu()->actions().size(), 8);
    EXPECT_EQ(bar->invoiceButton()->menu()->actions().size(), 3);
    // "Clear All Filters" and a chip's remove button stand whole in the strip, the remove button
    // centred in its chip (the themed tool buttons' 40 px minimum made both taller and cut them).
    {
        auto* clearAll = bar->findChild<QToolButton*>(u"workOrderSearchClearAll"_qs);
        QWidget* strip = clearAll->parentWidget();
        EXPECT_EQ(clearAll->height(), 32);
        EXPECT_TRUE(strip->rect().contains(clearAll->geometry())) << clearAll->y() << "+" << clearAll->height() << " in " << strip->height();
        auto* remove = bar->findChild<QToolButton*>(u"workOrderSearchChip_sortRemove"_qs);
        EXPECT_EQ(remove->geometry().center().y(), remove->parentWidget()->rect().center().y());
        EXPECT_TRUE(remove->parentWidget()->rect().contains(remove->geometry()));
    }
    saveThemedPictures(window.get(), u"work-order-search-sort-bar-1280"_qs);
    // The remove button keeps its square beside the chip's text: a least size of none let the
    // chip squeeze it.
    EXPECT_EQ(bar->findChild<QToolButton*>(u"workOrderSearchChip_sortRemove"_qs)->size(), QSize(24, 24));

    bar->findChild<QToolButton*>(u"workOrderSearchChip_sortRemove"_qs)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(search().filters().sortOption, TripSortOption::newestFirst);
    EXPECT_FALSE(chipLineShown());
    EXPECT_EQ(bar->sortButton()->property("fullText").toString(), u"Created: Newest First"_qs);

    // An order the menu does not offer shows its general label.
    search().setSortOption(TripSortOption::highestRevenue);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->sortButton()->property("fullText").toString(), u"Sort By"_qs);
    bar->invoiceButton()->menu()->actions().at(1)->trigger();
    EXPECT_EQ(search().filters().invoiceFilter, TripInvoiceFilter::invoiced);

    // Text from the filters: shown with the caret at its end, no search waiting.
    search().applyWorkOrderSearch(u"Varna"_qs);
    EXPECT_EQ(bar->input()->text(), u"Varna"_qs);
    EXPECT_EQ(bar->input()->cursorPosition(), 5);
    EXPECT_FALSE(search().hasPendingSearch());
    // Typing waits for the pause; the search chip empties the field at once.
    QTest::keyClicks(bar->input(), u"x"_qs);
    EXPECT_TRUE(search().hasPendingSearch());
    EXPECT_EQ(search().searchText(), u"Varna"_qs);
    ASSERT_TRUE(waitUntil([&] { return search().searchText() == u"Varnax"_qs; }));
    QCoreApplication::processEvents();
    bar->findChild<QToolButton*>(u"workOrderSearchChip_searchRemove"_qs)->click();
    EXPECT_TRUE(search().searchText().isEmpty());
    EXPECT_TRUE(bar->input()->text().isEmpty());

    // Clear All Filters: back to the defaults, whose sort chip shows again.
    QCoreApplication::processEvents();
    bar->findChild<QToolButton*>(u"workOrderSearchClearAll"_qs)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(search().filters().invoiceFilter, TripInvoiceFilter::all);
    EXPECT_EQ(search().filters().sortOption, TripSortOption::issueDateNewestFirst);
    EXPECT_TRUE(chipLineShown());
}

// In Bulgarian, whose texts are the longer, the active filters' line beside a narrow list (the
// page at the window's least width with the detail open, and beside the rail) scrolls sideways rather than
// squeeze its parts: each chip and "Clear All Filters" keeps its whole text, and scrolled to, each
// stands whole in the line.
TEST_F(WorkOrderFilterSheetTest, InANarrowBarTheActiveFiltersScrollAndEachKeepsItsWholeText)
{
    openWindow(QSize(755, 200));
    AppStrings::setScope(window.get(), Language::bulgarian);
    window->setAutoFillBackground(true);
    auto* bar = new WorkOrderSearchSortBar(*account, window.get());
    window->layout()->addWidget(bar);
    search().applyWorkOrderSearch(u"202701-00001"_qs);
    search().setInvoiceFilter(TripInvoiceFilter::uninvoiced);
    const QStringList parts = {u"workOrderSearchChip_search"_qs, u"workOrderSearchChip_invoice"_qs, u"workOrderSearchChip_sort"_qs,
        u"workOrderSearchClearAll"_qs};
    ASSERT_TRUE(waitUntil([&] { return bar->findChild<QWidget*>(u"workOrderSearchChip_invoice"_qs) != nullptr; }));
    auto* clearAll = bar->findChild<QToolButton*>(u"workOrderSearchClearAll"_qs);
    ASSERT_NE(clearAll, nullptr);
    EXPECT_EQ(clearAll->text(), u"Изчисти всички филтри"_qs);
    auto* line = bar->findChild<QScrollArea*>();
    ASSERT_NE(line, nullptr);
    for (const int width : {755, 600}) {
        SCOPED_TRACE(width);
        window->resize(width, 200);
        EXPECT_TRUE(untilLaidOut(window.get()));
        EXPECT_EQ(window->width(), width);
        for (const QString& name : parts) {
            auto* part = bar->findChild<QWidget*>(name);
            ASSERT_NE(part, nullptr) << name.toStdString();
            EXPECT_GE(part->width(), part->sizeHint().width()) << name.toStdString();
            EXPECT_TRUE(line->widget()->rect().contains(part->geometry())) << name.toStdString();
            line->ensureWidgetVisible(part, 0, 0);
            EXPECT_TRUE(untilLaidOut(window.get()));
            const QRect shown(part->mapTo(line->viewport(), QPoint()), part->size());
            EXPECT_TRUE(line->viewport()->rect().contains(shown))
                << name.toStdString() << " at " << shown.x() << "+" << shown.width() << " of " << line->viewport()->width();
        }
        EXPECT_EQ(line->horizontalScrollBar()->isVisible(), line->widget()->width() > line->viewport()->width());
        if (width == 755)
            saveThemedPictures(window.get(), u"work-order-search-sort-bar-755"_qs);
    }
}

} // namespace
} // namespace quorvane::testing
