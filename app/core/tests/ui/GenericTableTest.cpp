// The shared data table's column menus (values to tick, the count of what the filters leave, the
// sort offered only when the table sorts) and its zoom, kept under the table's zoom key.

#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/TableSettingPrinters.h"
#include "core/ui/ColumnFilterMenu.h"
#include "core/ui/GenericTable.h"
#include "core/ui/TableZoom.h"
#include "testing/Latch.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QCheckBox>
#include <QMenu>
#include <QDir>
#include <QKeySequence>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>
#include <QHelpEvent>
#include <QTest>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The rows of a list of records that each hold their row's id; the tests' rows add their texts.
template <typename Record>
struct ListOfRows : GenericTableRows {
    explicit ListOfRows(QList<Record> records) : records(std::move(records)) {}
    int count() const override { return int(records.size()); }
    QString id(int row) const override { return records[row].id; }
    QList<Record> records;
};

struct City {
    QString id;
    QString name;
    QString country;
};

// The cities' rows; a test may give its own sort keys, order or backgrounds.
struct CityRows : ListOfRows<City> {
    using ListOfRows::ListOfRows;
    QString text(int row, const QString& column) const override { return column == u"name" ? records[row].name : records[row].country; }
    QString sortKey(int row, const QString& column) const override { return sortKeys.isEmpty() ? text(row, column) : sortKeys[row]; }
    QStringList sortKeys;
};

std::shared_ptr<CityRows> rowsOf(const QList<City>& cities)
{
    return std::make_shared<CityRows>(cities);
}

// The owner's part as each test sets it; what a test leaves unset keeps the table's own.
struct TestRules : GenericTableRules {
    std::optional<bool> isColumnSortable(const QString& id) const override { return sortable ? sortable(id) : std::nullopt; }
    bool preloadsFilterOptions() const override { return bool(preload); }
    QCoro::Task<void> preloadFilterOptions() override { return preload(); }
    QList<GenericTableRowAction> rowActions(const QString& id) const override
    {
        return actions ? actions(id) : QList<GenericTableRowAction>();
    }
    QWidget* buildTop(const QStringList& ids) override { return top ? top(ids) : nullptr; }
    std::optional<double> leastDraggedWidth(const QString& id) const override { return dragged ? std::optional(dragged(id)) : std::nullopt; }
    std::optional<double> leastStoredWidth(const QString& id) const override { return stored ? std::optional(stored(id)) : std::nullopt; }
    bool ownsRowMenu() const override { return bool(menu); }
    QMenu* rowMenu(const QString& id, const QPoint& at) override { return menu(id, at); }
    QString filterValueLabel(const QString& column, const QString& value) const override { return label ? label(column, value) : value; }
    bool ordersFilterValues(const QString&) const override { return bool(compare); }
    int compareFilterValues(const QString& column, const QString& a, const QString& b) const override { return compare(column, a, b); }

    std::function<std::optional<bool>(const QString&)> sortable;
    std::function<QCoro::Task<void>()> preload;
    std::function<QList<GenericTableRowAction>(const QString&)> actions;
    std::function<QWidget*(const QStringList&)> top;
    std::function<double(const QString&)> dragged;
    std::function<double(const QString&)> stored;
    std::function<QMenu*(const QString&, const QPoint&)> menu;
    std::function<QString(const QString&, const QString&)> label;
    std::function<int(const QString&, const QString&, const QString&)> compare;
};

std::shared_ptr<TestRules> rulesOf(GenericTable::Options& options)
{
    auto rules = std::make_shared<TestRules>();
    options.rules = rules;
    return rules;
}

GenericTable::Options options(testing::MemoryPreferenceStore& preferences, bool sortable)
{
    GenericTable::Options options;
    options.tableId = u"city_table"_qs;
    options.columns = {{u"name"_qs, {"Name", "Име"}}, {u"country"_qs, {"Country", "Държава"}}};
    options.defaultColumnWidths = {{u"name"_qs, 200}, {u"country"_qs, 100}};
    options.sortable = sortable;
    options.filterable = true;
    options.zoomKey = u"city_table_zoom_scope"_qs;
    options.preferences = preferences.factory();
    return options;
}

// A click in the middle of a header section (the check boxes hold section 0).
void clickHeader(GenericTable& table, int section)
{
    QHeaderView* header = table.view()->horizontalHeader();
    const QPoint middle(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

const QList<City> kCities{{u"1"_qs, u"Sofia"_qs, u"BG"_qs}, {u"2"_qs, u"Varna"_qs, u"BG"_qs}, {u"3"_qs, u"Wien"_qs, u"AT"_qs},
    {u"4"_qs, u"Graz"_qs, u"AT"_qs}, {u"5"_qs, u"Brno"_qs, u"CZ"_qs}};

// The five cities in a shown table of `size`.
void showCities(GenericTable& table, QSize size)
{
    table.setRows(rowsOf(kCities));
    table.resize(size);
    table.show();
}

TEST(GenericTableTest, AColumnMenuFiltersByTickedValuesAndTheBarClearsThem)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable table(options(preferences, false));
    table.setRows(rowsOf(kCities));
    table.show();

    clickHeader(table, 2);
    auto* menu = table.findChild<ColumnFilterMenu*>();
    ASSERT_NE(menu, nullptr) << "a header click opens the column's menu";
    EXPECT_EQ(table.state().openingFilterColumn, u"country"_qs);
    EXPECT_EQ(table.openColumnMenu(u"name"_qs), nullptr) << "one menu at a time";
    EXPECT_EQ(menu->findChild<QWidget*>(u"sortAscending"_qs), nullptr) << "no sort in a table that does not sort";
    auto* list = menu->findChild<QListWidget*>(u"columnFilterList"_qs);
    ASSERT_EQ(list->count(), 3);
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() != u"CZ")
            list->item(i)->setCheckState(Qt::Checked);
    }
    QTest::mouseClick(menu->findChild<QAbstractButton*>(u"columnFilterApply"_qs), Qt::LeftButton);
    EXPECT_EQ(table.shownIds(), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs})) << "the given order stays";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !table.state().openingFilterColumn; })) << "the menu closed";
    EXPECT_EQ(table.columnFilters().value(u"country"_qs), (QSet<QString>{u"BG"_qs, u"AT"_qs}));
    EXPECT_TRUE(table.findChild<QWidget*>(u"city_tableFilterBar"_qs)->isVisible());
    EXPECT_EQ(table.findChild<QLabel*>(u"city_tableFilterCount"_qs)->text(), u"Filtered: showing 4 of 5 items"_qs);

    // Filters of two columns hold together; new rows are filtered as they come.
    table.setColumnFilter(u"name"_qs, {u"Wien"_qs, u"Brno"_qs});
    EXPECT_EQ(table.shownIds(), QStringList{u"3"_qs});
    QList<City> more = kCities;
    more.append({u"6"_qs, u"Wien"_qs, u"AT"_qs});
    table.setRows(rowsOf(more));
    EXPECT_EQ(table.shownIds(), (QStringList{u"3"_qs, u"6"_qs}));

    QTest::mouseClick(table.findChild<QAbstractButton*>(u"city_tableClearFilters"_qs), Qt::LeftButton);
    EXPECT_EQ(table.shownIds().size(), 6);
    EXPECT_FALSE(table.findChild<QWidget*>(u"city_tableFilterBar"_qs)->isVisible());
}

// The filter bar shows only while a column is filtered, counting what is shown against the whole
// list (the given total when the table holds one page of it), also when nothing matches; hidden
// columns leave the table, and the zoom scales the shown widths, not the stored ones.
TEST(GenericTableTest, TheFilterBarCountsAgainstTheTotalAndHiddenColumnsLeaveTheWidth)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable table(options(preferences, false));
    showCities(table, QSize(600, 400));
    testing::runTask(table.loadSettings());
    auto* bar = table.findChild<QWidget*>(u"city_tableFilterBar"_qs);
    auto* count = table.findChild<QLabel*>(u"city_tableFilterCount"_qs);
    ASSERT_TRUE(bar && count);
    EXPECT_FALSE(bar->isVisible()) << "no filter, no bar";

    struct Case {
        QSet<QString> countries;
        std::optional<int> total;
        QString text;
    };
    const Case cases[] = {
        {{u"AT"_qs}, std::nullopt, u"Filtered: showing 2 of 5 items"_qs},
        {{u"FR"_qs}, std::nullopt, u"Filtered: showing 0 of 5 items"_qs},
        {{u"BG"_qs, u"CZ"_qs}, 120, u"Filtered: showing 3 of 120 items"_qs},
    };
    for (const Case& c : cases) {
        table.setTotalCount(c.total);
        table.setColumnFilter(u"country"_qs, c.countries);
        QCoreApplication::processEvents();
        EXPECT_TRUE(bar->isVisible()) << c.text.toStdString();
        EXPECT_EQ(count->text(), c.text);
    }
    table.setTotalCount(std::nullopt);
    table.clearColumnFilters();
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(table.shownIds().size(), 5);

    // Hidden columns leave the view; the zoom scales what is shown (the last column stretches to
    // the table's edge).
    QTableView* view = table.view();
    EXPECT_EQ(view->columnWidth(1), 200);
    table.setColumnHidden(u"name"_qs, true);
    EXPECT_TRUE(view->isColumnHidden(1));
    EXPECT_FALSE(view->isColumnHidden(2));
    table.setColumnHidden(u"country"_qs, true);
    EXPECT_TRUE(view->isColumnHidden(1) && view->isColumnHidden(2)) << "every column hidden";
    EXPECT_FALSE(view->isColumnHidden(0)) << "the select column stays";
    table.setColumnHidden(u"name"_qs, false);
    table.setColumnHidden(u"country"_qs, false);
    table.setZoom(0.6, false);
    EXPECT_EQ(view->columnWidth(1), 120);
    EXPECT_DOUBLE_EQ(table.columnWidth(u"name"_qs), 200) << "the stored width does not follow the zoom";
}

// What a tooltip reads on screen: Qt draws a text that looks like markup as rich text.
QString toolTipAsRead()
{
    const QString text = QToolTip::text();
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// A cell's tooltip says its text as typed: names that look like markup, ampersands and angle
// brackets are not read as markup.
TEST(GenericTableTest, ACellsTooltipReadsAsItsTextWhateverItHolds)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable table(options(preferences, false));
    const QList<City> cities{{u"1"_qs, u"<b>Bold</b> Freight & Co"_qs, u"BG"_qs}, {u"2"_qs, u"Wien <Süd>"_qs, u"AT"_qs},
        {u"3"_qs, u"Plain Sofia"_qs, u"BG"_qs}};
    table.setRows(rowsOf(cities));
    table.resize(QSize(500, 300));
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QTableView* view = table.view();
    for (int row = 0; row < cities.size(); ++row) {
        SCOPED_TRACE(cities[row].name.toStdString());
        const QRect cell = view->visualRect(view->model()->index(row, 1));
        QHelpEvent hover(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(view->viewport(), &hover);
        ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
        EXPECT_EQ(toolTipAsRead(), cities[row].name);
        QToolTip::hideText();
    }
}

TEST(GenericTableTest, TheMenuSortsASortableTableAndTheZoomIsKept)
{
    testing::MemoryPreferenceStore preferences;
    {
        GenericTable table(options(preferences, true));
        table.setRows(rowsOf(kCities));
        table.show();
        ColumnFilterMenu* menu = table.openColumnMenu(u"name"_qs);
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(menu->findChild<QAbstractButton*>(u"sortDescending"_qs), Qt::LeftButton);
        EXPECT_EQ(table.shownIds(), (QStringList{u"3"_qs, u"2"_qs, u"1"_qs, u"4"_qs, u"5"_qs}));

        const int width = table.view()->columnWidth(1);
        QTest::mouseClick(table.findChild<QAbstractButton*>(u"table_zoom_out_button"_qs), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(table.zoom(), 0.9);
        EXPECT_EQ(table.view()->columnWidth(1), int(std::lround(width * 0.9)));
        table.setZoom(0.2);
        EXPECT_DOUBLE_EQ(table.zoom(), 0.6) << "limited to 60 %";
        ASSERT_TRUE(QTest::qWaitFor([&] { return preferences.readString(u"city_table_zoom_scope"_qs) == u"0.60"_qs; }));
    }
    GenericTable again(options(preferences, true));
    testing::runTask(again.loadSettings());
    EXPECT_DOUBLE_EQ(again.zoom(), 0.6);
    EXPECT_EQ(again.view()->columnWidth(1), 120) << "the stored width is the unzoomed one";
}

// A trackpad pinch on the rows of a table with a zoom changes its zoom, which is kept; a table
// without a zoom takes no pinch.
TEST(GenericTableTest, APinchOnTheRowsZoomsTheTable)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable table(options(preferences, false));
    showCities(table, QSize(600, 300));
    auto* region = qobject_cast<TableZoomGestureRegion*>(table.view()->parentWidget());
    ASSERT_NE(region, nullptr);
    const QPointingDevice* pad = QPointingDevice::primaryPointingDevice();
    const auto send = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, pad, 0, QPointF(10, 10), QPointF(10, 10), QPointF(10, 10), value, QPointF());
        QApplication::sendEvent(region, &event);
    };
    send(Qt::BeginNativeGesture, 0);
    send(Qt::ZoomNativeGesture, -0.1);
    send(Qt::EndNativeGesture, 0);
    EXPECT_DOUBLE_EQ(table.zoom(), 0.9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preferences.readString(u"city_table_zoom_scope"_qs) == u"0.90"_qs; }));

    GenericTable::Options plain = options(preferences, false);
    plain.zoomKey.clear();
    GenericTable unzoomed(plain);
    EXPECT_EQ(qobject_cast<TableZoomGestureRegion*>(unzoomed.view()->parentWidget()), nullptr);
}

// A header click sorts by its column, the next one on it turns the direction, another column starts
// ascending; until one, the first column sorts. The sort is kept as "<column>:<direction>" and read
// back, as is the form earlier versions stored.
TEST(GenericTableTest, HeaderClicksCycleTheSortWhichIsKept)
{
    testing::MemoryPreferenceStore preferences;
    preferences.writeString(u"city_table_sort"_qs, uR"({"column":"country","ascending":false})"_qs);
    GenericTable::Options sorting = options(preferences, true);
    sorting.filterable = false;
    sorting.persistSortAndFilters = true;
    GenericTable table(sorting);
    table.setRows(rowsOf(kCities));
    table.resize(600, 300);
    table.show();
    EXPECT_EQ(table.shownIds(), (QStringList{u"5"_qs, u"4"_qs, u"1"_qs, u"2"_qs, u"3"_qs}));
    testing::runTask(table.loadSettings());
    EXPECT_EQ(table.sort(), (TableSort{u"country"_qs, false}));
    EXPECT_EQ(table.shownIds(), (QStringList{u"5"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}));

    const struct {
        int section;
        QStringList shown;
        QString stored;
    } clicks[] = {
        {1, {u"5"_qs, u"4"_qs, u"1"_qs, u"2"_qs, u"3"_qs}, u"name:asc"_qs},
        {1, {u"3"_qs, u"2"_qs, u"1"_qs, u"4"_qs, u"5"_qs}, u"name:desc"_qs},
        {2, {u"3"_qs, u"4"_qs, u"1"_qs, u"2"_qs, u"5"_qs}, u"country:asc"_qs},
        {2, {u"5"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}, u"country:desc"_qs},
    };
    for (const auto& click : clicks) {
        clickHeader(table, click.section);
        EXPECT_EQ(table.shownIds(), click.shown) << click.stored.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return preferences.readString(u"city_table_sort"_qs) == click.stored; }))
            << click.stored.toStdString();
    }

    // A stored column the table no longer has sorts by the first one; a table that does not sort
    // shows the given order whatever is stored.
    preferences.writeString(u"city_table_sort"_qs, u"emission:desc"_qs);
    GenericTable other(sorting);
    other.setRows(rowsOf(kCities));
    testing::runTask(other.loadSettings());
    EXPECT_EQ(other.shownIds(), (QStringList{u"3"_qs, u"2"_qs, u"1"_qs, u"4"_qs, u"5"_qs}));
    sorting.sortable = false;
    GenericTable unsorted(sorting);
    unsorted.setRows(rowsOf(kCities));
    testing::runTask(unsorted.loadSettings());
    unsorted.setSort(u"name"_qs, true);
    EXPECT_EQ(unsorted.shownIds(), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}));
}

// Dragging a column's right edge: the width follows the pointer while it is not below the
// column's least width (50 pixels here) and is stored when the button is released, at zoom 1.0.
TEST(GenericTableTest, DraggingAColumnEdgeStoresTheLastWidthNotBelowItsLeast)
{
    testing::MemoryPreferenceStore preferences;
    preferences.writeString(u"city_table_column_widths"_qs, uR"({"name":180})"_qs);
    GenericTable table(options(preferences, false));
    table.setRows(rowsOf(kCities));
    table.resize(700, 300);
    table.show();
    testing::runTask(table.loadSettings());
    table.setZoom(0.9, false);
    QHeaderView* header = table.view()->horizontalHeader();
    ASSERT_EQ(header->sectionSize(1), 162) << "the width stored by earlier versions, zoomed";

    const QPoint edge(header->sectionViewportPosition(1) + header->sectionSize(1) - 1, header->height() / 2);
    const auto moveTo = [&](int dx) {
        QMouseEvent move(QEvent::MouseMove, edge + QPoint(dx, 0), header->viewport()->mapToGlobal(edge + QPoint(dx, 0)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(header->viewport(), &move);
    };
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    moveTo(-54);
    EXPECT_TRUE(table.state().resizing);
    EXPECT_EQ(table.state().liveWidths.value(u"name"_qs), 120);
    EXPECT_EQ(table.state().liveWidths.value(u"country"_qs), 100);
    const int writes = preferences.writes;
    moveTo(-150);
    EXPECT_EQ(header->sectionSize(1), 108) << "below 50 the edge stays where it was";
    EXPECT_EQ(preferences.writes, writes) << "nothing is stored while the edge moves";
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(-150, 0));
    EXPECT_FALSE(table.state().resizing);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return preferences.readString(u"city_table_column_widths"_qs) == uR"(["country:100.0","name:120.0"])"_qs;
    })) << preferences.readString(u"city_table_column_widths"_qs).value_or(QString()).toStdString();
    EXPECT_EQ(table.columnWidth(u"name"_qs), 120);
}

// Where a row's check box is drawn.
QPoint checkBoxCenter(QTableView* view, int row)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(view->model()->index(row, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
}

// A Shift click on a box ticks or clears, as the box goes, every row from the box used last; with
// no box used before it changes its own row only.
TEST(GenericTableTest, ShiftClicksOnCheckBoxesChangeTheRangeFromTheLastBox)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable table(options(preferences, false));
    table.setRows(rowsOf(kCities));
    table.resize(600, 400);
    table.show();
    QSignalSpy changes(&table, &GenericTable::selectionChanged);
    const struct {
        int row;
        bool shift;
        QSet<QString> selected;
    } clicks[] = {
        {3, true, {u"4"_qs}},
        {1, false, {u"2"_qs, u"4"_qs}},
        {2, true, {u"2"_qs, u"3"_qs, u"4"_qs}},
        {0, false, {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}},
        {4, true, {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}},
        {2, true, {u"1"_qs, u"2"_qs}},
        {1, true, {u"1"_qs}},
    };
    for (const auto& click : clicks) {
        QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, click.shift ? Qt::ShiftModifier : Qt::NoModifier,
            checkBoxCenter(table.view(), click.row));
        EXPECT_EQ(table.selectedIds(), click.selected) << "row " << click.row << (click.shift ? " with Shift" : "");
        EXPECT_EQ(table.state().selectionAnchor, click.row);
        ASSERT_FALSE(changes.isEmpty());
        EXPECT_EQ(changes.takeLast().at(0).value<QSet<QString>>(), click.selected);
    }
}

// The keys move the focused row, tick it, open it, clear the selection and select every shown
// row; a table without rows leaves every key to others.
TEST(GenericTableTest, TheKeyboardMovesTheFocusedRowAndSelects)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable table(options(preferences, false));
    table.setRows(rowsOf(kCities));
    table.resize(600, 400);
    table.show();
    QSignalSpy opened(&table, &GenericTable::rowViewRequested);
    const QSet<QString> all{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs};
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int focused;
        QSet<QString> selected;
    } keys[] = {
        {Qt::Key_Up, {}, 4, {}},
        {Qt::Key_Down, {}, 4, {}},
        {Qt::Key_Home, {}, 0, {}},
        {Qt::Key_Up, {}, 0, {}},
        {Qt::Key_Down, {}, 1, {}},
        {Qt::Key_Space, {}, 1, {u"2"_qs}},
        {Qt::Key_End, {}, 4, {u"2"_qs}},
        {Qt::Key_Space, {}, 4, {u"2"_qs, u"5"_qs}},
        {Qt::Key_Space, {}, 4, {u"2"_qs}},
        {Qt::Key_A, Qt::ControlModifier, 4, all},
        {Qt::Key_Escape, {}, -1, {}},
        {Qt::Key_Down, {}, 0, {}},
    };
    for (const auto& key : keys) {
        QTest::keyClick(table.view(), key.key, key.modifiers);
        EXPECT_EQ(table.state().focusedIndex, key.focused) << QKeySequence(key.key | key.modifiers).toString().toStdString();
        EXPECT_EQ(table.view()->currentIndex().row(), key.focused) << "the focused row is the view's current one";
        EXPECT_EQ(table.selectedIds(), key.selected) << QKeySequence(key.key | key.modifiers).toString().toStdString();
    }
    QTest::keyClick(table.view(), Qt::Key_Return);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), u"1"_qs);
    EXPECT_FALSE(table.state().selectionAnchor) << "keys leave the Shift anchor alone";
    const QPoint cell = table.view()->visualRect(table.view()->model()->index(2, 1)).center();
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table.view()->viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(opened.count(), 2) << "a double click opens the row once";
    EXPECT_EQ(opened.at(1).at(0).toString(), u"3"_qs);

    // The row open beside the table is drawn highlighted as well.
    table.setHighlightedId(u"4"_qs);
    EXPECT_TRUE(table.view()->model()->index(3, 1).data(Qt::BackgroundRole).value<QColor>().isValid());
    EXPECT_FALSE(table.view()->model()->index(2, 1).data(Qt::BackgroundRole).value<QColor>().isValid());

    table.setColumnFilter(u"name"_qs, {u"Nowhere"_qs});
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(table.view(), &down);
    EXPECT_EQ(table.state().focusedIndex, -1);
    EXPECT_TRUE(table.findChild<QLabel*>(u"city_tableEmpty"_qs)->isVisible());
}

// The owner is asked for the next page when the rows are scrolled to within 200 pixels of their
// end, while it has more and is not reading them already; the busy row shows meanwhile.
TEST(GenericTableTest, ScrollingNearTheEndAsksForMoreWhileNoPageIsLoading)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable::Options paged = options(preferences, false);
    int asked = 0;
    QList<City> many;
    for (int i = 0; i < 60; ++i)
        many.append({QString::number(i), u"City %1"_qs.arg(i), u"BG"_qs});
    GenericTable table(paged);
    QObject::connect(&table, &GenericTable::loadMoreRequested, [&] { ++asked; });
    table.setRows(rowsOf(many));
    table.resize(600, 400);
    table.show();
    table.setHasMore(true);
    QScrollBar* bar = table.view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 400);
    const struct {
        int fromEnd;
        bool loading;
        bool hasMore;
        int asked;
    } scrolls[] = {
        {300, false, true, 0},
        {201, false, true, 0},
        {200, false, true, 1},
        {150, true, true, 1},
        {0, true, true, 1},
        {100, false, false, 1},
        {50, false, true, 2},
    };
    for (const auto& scroll : scrolls) {
        table.setLoadingMore(scroll.loading);
        table.setHasMore(scroll.hasMore);
        bar->setValue(bar->maximum() - scroll.fromEnd);
        EXPECT_EQ(asked, scroll.asked) << scroll.fromEnd << " pixels from the end";
        EXPECT_EQ(table.findChild<QWidget*>(u"city_tableLoadingMore"_qs)->isVisible(), scroll.loading);
    }
}

// The owner hears the filters and the sort once the stored settings are read, then each change
// of them; the same filters again, in another order, are not passed on.
TEST(GenericTableTest, TheQueryListenerHearsEachChangeOfFiltersAndSortOnce)
{
    testing::MemoryPreferenceStore preferences;
    preferences.writeString(u"city_table_sort"_qs, u"country:desc"_qs);
    GenericTable::Options querying = options(preferences, true);
    querying.persistSortAndFilters = true;
    struct Query {
        QHash<QString, QSet<QString>> filters;
        QString column;
        bool ascending;
    };
    QList<Query> heard;
    GenericTable table(querying);
    QObject::connect(&table, &GenericTable::queryChanged,
        [&](const QHash<QString, QSet<QString>>& filters, const QString& column, bool ascending) { heard.append({filters, column, ascending}); });
    table.setRows(rowsOf(kCities));
    table.setColumnFilter(u"country"_qs, {u"BG"_qs});
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.isEmpty()) << "nothing before the stored settings are read";
    testing::runTask(table.loadSettings());

    const auto bg = QHash<QString, QSet<QString>>{{u"country"_qs, {u"BG"_qs}}};
    const auto both = QHash<QString, QSet<QString>>{{u"country"_qs, {u"BG"_qs, u"AT"_qs}}};
    const struct {
        std::function<void()> change;
        qsizetype heard;
        QHash<QString, QSet<QString>> filters;
        QString column;
        bool ascending;
    } steps[] = {
        {[] {}, 1, bg, u"country"_qs, false},
        {[&] { table.setColumnFilter(u"country"_qs, {u"BG"_qs, u"AT"_qs}); }, 2, both, u"country"_qs, false},
        {[&] { table.setColumnFilter(u"country"_qs, {u"AT"_qs, u"BG"_qs}); }, 2, both, u"country"_qs, false},
        {[&] { table.setSort(u"name"_qs, true); }, 3, both, u"name"_qs, true},
        {[&] { table.setSort(u"name"_qs, true); }, 3, both, u"name"_qs, true},
        {[&] { table.clearColumnFilters(); }, 4, {}, u"name"_qs, true},
    };
    for (const auto& step : steps) {
        step.change();
        QCoreApplication::processEvents();
        ASSERT_EQ(heard.size(), step.heard);
        EXPECT_EQ(heard.last().filters, step.filters);
        EXPECT_EQ(heard.last().column, step.column);
        EXPECT_EQ(heard.last().ascending, step.ascending);
    }

    // The filters are kept with the sort: the next table opens filtered as this one was left.
    table.setColumnFilter(u"name"_qs, {u"Wien"_qs, u"Graz"_qs});
    ASSERT_TRUE(QTest::qWaitFor([&] { return preferences.readString(u"city_table_filters"_qs) == uR"(["name:Graz|Wien"])"_qs; }));
    GenericTable reopened(querying);
    reopened.setRows(rowsOf(kCities));
    testing::runTask(reopened.loadSettings());
    EXPECT_EQ(reopened.shownIds(), (QStringList{u"4"_qs, u"3"_qs}));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.last().filters, (QHash<QString, QSet<QString>>{{u"name"_qs, {u"Wien"_qs, u"Graz"_qs}}}));
}

// A date column's range applies to its sort key (else its text) read as a date or date-time,
// both ends included; an open side does not limit, a value that is no date never passes.
TEST(GenericTableTest, ADateColumnsRangeKeepsTheRowsWithinIt)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable::Options dated = options(preferences, false);
    dated.dateRangeColumns = {u"country"_qs};
    GenericTable table(dated);
    auto rows = rowsOf(kCities);
    rows->sortKeys = {u"2026-03-01T23:30:00Z"_qs, u"2026-03-02"_qs, u"2026-03-31T08:00:00+02:00"_qs, u"—"_qs, u"2026-04-01"_qs};
    table.setRows(std::move(rows));
    const struct {
        QSet<QString> values;
        QStringList shown;
    } cases[] = {
        {{u"range:2026-03-02:2026-03-31"_qs}, {u"2"_qs, u"3"_qs}},
        {{u"range:2026-03-01:"_qs}, {u"1"_qs, u"2"_qs, u"3"_qs, u"5"_qs}},
        {{u"range::2026-03-01"_qs}, {u"1"_qs}},
        {{u"range::"_qs}, {u"1"_qs, u"2"_qs, u"3"_qs, u"5"_qs}},
        {{u"range:March"_qs}, {u"1"_qs, u"2"_qs, u"3"_qs, u"5"_qs}},
        {{u"BG"_qs}, {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}},
    };
    for (const auto& c : cases) {
        table.setColumnFilter(u"country"_qs, c.values);
        EXPECT_EQ(table.shownIds(), c.shown) << c.values.values().join(u",").toStdString();
    }
}

// The table with a filter, a selection, the focused and the highlighted row, and the busy row of
// a page being read.
TEST(GenericTableTest, Pictures)
{
    testing::ensureFonts();
    for (const bool dark : {false, true}) {
        for (const Language language : {Language::english, Language::bulgarian}) {
            QWidget window;
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, &window);
            window.setAutoFillBackground(true);
            AppStrings::setScope(&window, language);
            window.resize(640, 420);
            auto* layout = new QVBoxLayout(&window);
            testing::MemoryPreferenceStore preferences;
            auto* table = new GenericTable(options(preferences, true));
            layout->addWidget(table);
            table->setRows(rowsOf(kCities));
            table->setColumnFilter(u"country"_qs, {u"BG"_qs, u"AT"_qs});
            table->setSelectedIds({u"2"_qs});
            table->setHighlightedId(u"3"_qs);
            table->setLoadingMore(true);
            window.show();
            refreshFromScope(&window);
            QTest::keyClick(table->view(), Qt::Key_Down);
            // The key's posted updates are done before the picture.
            EXPECT_TRUE(testing::untilStill(&window));
            const QString file = u"generic-table-%1-%2.png"_qs.arg(dark ? u"dark"_qs : u"light"_qs,
                language == Language::english ? u"en"_qs : u"bg"_qs);
            EXPECT_TRUE(window.grab().save(QDir(testing::screenshotDir()).filePath(file)));
        }
    }
    QApplication::setPalette(buildLightTheme().qpalette());
}

// Building the table lays out its columns before the stored settings are read: that must not
// overwrite them with the defaults. A hidden list naming only columns the table no longer has
// comes from an older layout and leaves the defaults.
TEST(GenericTableTest, StoredColumnsSurviveTheFirstLayoutAndAnotherLayoutsListLeavesTheDefaults)
{
    const struct {
        const char* stored; // none: nothing stored
        QSet<QString> hidden;
    } cases[] = {
        {nullptr, {u"country"_qs}},
        {R"(["name"])", {u"name"_qs}},
        {R"([])", {}},
        {R"(["emission","name"])", {u"name"_qs}},
        {R"(["emission"])", {u"country"_qs}},
    };
    for (const auto& c : cases) {
        testing::MemoryPreferenceStore preferences;
        if (c.stored)
            preferences.writeString(u"city_table_column_visibility"_qs, QString::fromUtf8(c.stored));
        GenericTable::Options withDefaults = options(preferences, false);
        withDefaults.defaultHiddenColumns = {u"country"_qs};
        const int writes = preferences.writes;
        GenericTable table(withDefaults);
        EXPECT_EQ(preferences.writes, writes) << "nothing is stored before the settings are read";
        testing::runTask(table.loadSettings());
        for (const QString& column : {u"name"_qs, u"country"_qs})
            EXPECT_EQ(table.isColumnHidden(column), c.hidden.contains(column)) << (c.stored ? c.stored : "none") << " " << column.toStdString();
    }
}

// The header's box selects the shown rows, or clears them when any is selected, leaving rows the
// filters hide as they were; it shows ticked while every shown row is selected. An owner that
// keeps the selection itself is asked instead, by the box and by Ctrl+A.
TEST(GenericTableTest, TheSelectAllBoxSelectsOrClearsTheShownRows)
{
    const struct {
        const char* name;
        bool ownerToggles;
        QSet<QString> before;
        QSet<QString> after;
        std::optional<bool> askedToSelect;
    } cases[] = {
        {"none selected", false, {}, {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}, {}},
        {"one shown selected", false, {u"2"_qs, u"5"_qs}, {u"5"_qs}, {}},
        {"only a hidden one selected", false, {u"5"_qs}, {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}, {}},
        {"all shown selected", false, {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}, {}, {}},
        {"owner, none selected", true, {u"5"_qs}, {u"5"_qs}, true},
        {"owner, one selected", true, {u"3"_qs}, {u"3"_qs}, false},
    };
    const QSet<QString> shown{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MemoryPreferenceStore preferences;
        GenericTable::Options config = options(preferences, false);
        std::optional<std::pair<QSet<QString>, bool>> asked;
        config.ownerSelectsAll = c.ownerToggles;
        GenericTable table(std::move(config));
        QObject::connect(&table, &GenericTable::selectAllRequested, [&](const QSet<QString>& ids, bool select) { asked = std::pair{ids, select}; });
        table.setRows(rowsOf(kCities));
        table.setColumnFilter(u"country"_qs, {u"BG"_qs, u"AT"_qs});
        table.resize(600, 400);
        table.show();
        table.setSelectedIds(c.before);
        QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, checkBoxCenter(table.view(), 0));
        auto* box = table.findChild<QCheckBox*>(u"city_tableSelectAll"_qs);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        table.setSelectedIds(c.before);
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(table.selectedIds(), c.after);
        EXPECT_EQ(box->isChecked(), c.after.contains(shown));
        EXPECT_FALSE(table.state().selectionAnchor) << "the box ends a Shift range";
        if (c.askedToSelect) {
            ASSERT_TRUE(asked);
            EXPECT_EQ(asked->first, shown);
            EXPECT_EQ(asked->second, *c.askedToSelect);
            asked.reset();
            QTest::keyClick(table.view(), Qt::Key_A, Qt::ControlModifier);
            ASSERT_TRUE(asked) << "Ctrl+A asks the owner too";
            EXPECT_EQ(asked->first, shown);
            EXPECT_TRUE(asked->second);
            EXPECT_EQ(table.selectedIds(), c.after);
        }
    }
}

// The select-all box stands in the header straight over the rows' boxes, at every zoom, in a
// column 48 wide at zoom 1.0: a click where the rows' boxes line up ticks them all.
TEST(GenericTableTest, TheSelectAllBoxStandsOverTheRowsBoxes)
{
    for (const double zoom : {1.0, 0.6, 1.2}) {
        SCOPED_TRACE(zoom);
        testing::MemoryPreferenceStore preferences;
        GenericTable table(options(preferences, false));
        showCities(table, QSize(600, 400));
        table.setZoom(zoom, false);
        QTableView* view = table.view();
        QApplication::processEvents();
        EXPECT_EQ(view->columnWidth(0), int(std::lround(48 * zoom)));

        auto* box = table.findChild<QCheckBox*>(u"city_tableSelectAll"_qs);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        QStyleOptionButton button;
        button.initFrom(box);
        button.rect = box->rect();
        const QRect headerTick = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &button, box);
        const QPoint rowTick = checkBoxCenter(view, 0);
        const int headerTickX = box->mapTo(view, headerTick.center()).x();
        const int rowTickX = view->viewport()->mapTo(view, rowTick).x();
        EXPECT_EQ(headerTickX, rowTickX) << "the header's box " << headerTickX << ", the rows' " << rowTickX;

        // The click lands where the rows' boxes line up, across the header's middle.
        const QPoint aimed = box->mapFromGlobal(view->viewport()->mapToGlobal(rowTick));
        ASSERT_TRUE(box->rect().contains(aimed.x(), box->height() / 2)) << aimed.x() << " beside the header's box";
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(aimed.x(), box->height() / 2));
        EXPECT_EQ(table.selectedIds().size(), kCities.size()) << "the click above the rows' boxes missed the header's";
    }
}

// A row's menu holds the owner's entries, a divider, then View, Edit and Delete; an entry named
// like one of those three does what it does, the others go to the owner with the row's id.
TEST(GenericTableTest, ARowsMenuRunsTheOwnersEntriesAndItsOwnThree)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable::Options config = options(preferences, false);
    QStringList ran;
    rulesOf(config)->actions = [](const QString& rowId) {
        QList<GenericTableRowAction> actions{{u"open_pdf"_qs, {"Open PDF", "Отвори PDF"}}};
        if (rowId == u"2")
            actions.append({u"edit"_qs, {"Change", "Промени"}});
        return actions;
    };
    GenericTable table(std::move(config));
    QObject::connect(&table, &GenericTable::rowActionTriggered,
        [&](const QString& actionId, const QString& rowId) { ran.append(actionId + u'@' + rowId); });
    table.setRows(rowsOf(kCities));
    table.resize(600, 400);
    table.show();
    QObject::connect(&table, &GenericTable::rowViewRequested, [&](const QString& id) { ran.append(u"view signal@"_qs + id); });
    QObject::connect(&table, &GenericTable::rowEditRequested, [&](const QString& id) { ran.append(u"edit signal@"_qs + id); });
    QObject::connect(&table, &GenericTable::rowDeleteRequested, [&](const QString& id) { ran.append(u"delete signal@"_qs + id); });

    const struct {
        int row;
        QStringList entries;
        QString chosen;
        QString result;
    } cases[] = {
        {0, {u"open_pdf"_qs, {}, u"view"_qs, u"edit"_qs, u"delete"_qs}, u"open_pdf"_qs, u"open_pdf@1"_qs},
        {0, {u"open_pdf"_qs, {}, u"view"_qs, u"edit"_qs, u"delete"_qs}, u"delete"_qs, u"delete signal@1"_qs},
        {1, {u"open_pdf"_qs, u"edit"_qs, {}, u"view"_qs, u"edit"_qs, u"delete"_qs}, u"edit"_qs, u"edit signal@2"_qs},
    };
    for (const auto& c : cases) {
        emit table.view()->customContextMenuRequested(table.view()->visualRect(table.view()->model()->index(c.row, 1)).center());
        auto* menu = table.findChild<QMenu*>(u"city_tableRowMenu"_qs);
        ASSERT_NE(menu, nullptr);
        QStringList entries;
        for (QAction* action : menu->actions())
            entries.append(action->isSeparator() ? QString() : action->objectName());
        EXPECT_EQ(entries, c.entries);
        for (QAction* action : menu->actions()) {
            if (action->objectName() == c.chosen) {
                action->trigger();
                break;
            }
        }
        EXPECT_EQ(ran, QStringList{c.result}) << c.chosen.toStdString();
        ran.clear();
        delete menu;
    }
}

// A column the owner marks unsortable neither sorts on a header click nor offers the sort in its
// menu; the widget above the header is made anew from the rows shown.
TEST(GenericTableTest, UnsortableColumnsAndTheWidgetAboveFollowTheOwner)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable::Options config = options(preferences, true);
    config.filterable = false;
    const auto rules = rulesOf(config);
    rules->sortable = [](const QString& id) -> std::optional<bool> {
        if (id == u"country")
            return false;
        return std::nullopt;
    };
    rules->top = [](const QStringList& shownIds) -> QWidget* {
        auto* label = new QLabel(u"%1 shown"_qs.arg(shownIds.size()));
        label->setObjectName(u"cityTotals"_qs);
        return label;
    };
    GenericTable table(std::move(config));
    table.setRows(rowsOf(kCities));
    table.resize(600, 400);
    table.show();
    EXPECT_TRUE(table.isColumnSortable(u"name"_qs));
    EXPECT_FALSE(table.isColumnSortable(u"country"_qs));
    clickHeader(table, 2);
    EXPECT_EQ(table.sort().column, u"name"_qs) << "the unsortable column does not take the sort";
    clickHeader(table, 1);
    EXPECT_EQ(table.sort().column, u"name"_qs);
    EXPECT_FALSE(table.sort().ascending);

    auto totals = [&] { return table.findChildren<QLabel*>(u"cityTotals"_qs); };
    ASSERT_EQ(totals().size(), 1);
    EXPECT_EQ(totals().first()->text(), u"5 shown"_qs);
    EXPECT_LT(totals().first()->mapTo(&table, QPoint()).y(), table.view()->mapTo(&table, QPoint()).y()) << "above the header";
    // The rows sit in the table's frame, which screens find by its one name.
    const QWidget* shell = table.findChild<QWidget*>(u"generic-table-shell"_qs);
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->isAncestorOf(table.view()));
    table.setColumnFilter(u"country"_qs, {u"AT"_qs});
    ASSERT_TRUE(QTest::qWaitFor([&] { return totals().size() == 1 && totals().first()->text() == u"2 shown"_qs; }));
    ASSERT_EQ(totals().size(), 1);
    EXPECT_EQ(totals().first()->text(), u"2 shown"_qs);

    testing::MemoryPreferenceStore menuPreferences;
    GenericTable::Options filterable = options(menuPreferences, true);
    rulesOf(filterable)->sortable = [](const QString& id) { return std::optional<bool>(id != u"country"); };
    GenericTable menus(std::move(filterable));
    menus.setRows(rowsOf(kCities));
    menus.show();
    for (const auto& [column, offered] : {std::pair{u"name"_qs, true}, std::pair{u"country"_qs, false}}) {
        ColumnFilterMenu* menu = menus.openColumnMenu(column);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->findChild<QWidget*>(u"sortAscending"_qs) != nullptr, offered) << column.toStdString();
        menu->window()->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menus.state().openingFilterColumn; }));
    }
}

// The pointer entering a header cell asks the owner for the complete option lists once a column
// lacks one (not for date columns); a failed request is tried again on the next cell, a successful
// one never. A menu opened without a list waits for the request and shows what it gave.
TEST(GenericTableTest, FilterOptionsArePreloadedOnHoverAndForAMenu)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable::Options config = options(preferences, false);
    config.columns.append({u"founded"_qs, {"Founded", "Основан"}});
    config.dateRangeColumns = {u"founded"_qs};
    int requests = 0;
    bool fail = true;
    GenericTable* owner = nullptr;
    rulesOf(config)->preload = [&]() -> QCoro::Task<void> {
        ++requests;
        if (fail)
            throw std::runtime_error("offline");
        owner->setFilterOptions({{u"country"_qs, {u"AT"_qs, u"BG"_qs, u"CZ"_qs, u"DE"_qs}}});
        co_return;
    };
    GenericTable table(std::move(config));
    owner = &table;
    table.setRows(rowsOf(kCities));
    table.resize(700, 400);
    table.show();
    QHeaderView* header = table.view()->horizontalHeader();
    const auto hover = [&](int section) {
        const QPoint middle(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseMove(header->viewport(), middle);
        // The hover's posted events are handled before the header is read.
        QTest::qWait(0);
    };
    const struct {
        int section;
        bool fails;
        int requests;
        bool preloadDone;
    } steps[] = {
        {3, true, 0, false}, // a date column
        {1, true, 1, false}, // fails: tried again later
        {1, true, 1, false}, // the same cell again
        {2, false, 2, true},
        {1, false, 2, true}, // "name" still has no list, but a preload succeeded
    };
    for (const auto& step : steps) {
        fail = step.fails;
        hover(step.section);
        EXPECT_EQ(requests, step.requests) << "section " << step.section;
        EXPECT_EQ(table.state().preloadDone, step.preloadDone) << "section " << step.section;
    }

    // The menu's list comes from the owner's options; a column still without one is an error.
    ColumnFilterMenu* menu = table.openColumnMenu(u"country"_qs);
    ASSERT_NE(menu, nullptr);
    auto* list = menu->findChild<QListWidget*>(u"columnFilterList"_qs);
    EXPECT_EQ(list->count(), 4) << "DE comes from the owner, not from the rows";
    menu->window()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !table.state().openingFilterColumn; }));
    menu = table.openColumnMenu(u"name"_qs);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests == 3; })) << "the menu asks the owner itself";
    // What the request's answer posts is handled first: the list must still be empty.
    QTest::qWait(0);
    EXPECT_EQ(menu->findChild<QListWidget*>(u"columnFilterList"_qs)->count(), 0);
}


// A table can say in its own words that filters left nothing and how many rows they show.
TEST(GenericTableTest, TheEmptyAndFilterBarTextsAreTheTablesOwnWhenGiven)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable::Options own = options(preferences, false);
    own.emptyText = TextPair{"No invoices match the current filters", "Няма фактури, отговарящи на филтрите"};
    own.filterBarText = TextPair{"Filtered: showing %1 of %2 invoices", "Филтрирани: показва %1 от %2 фактури"};
    const struct {
        Language language;
        const char* bar;
        const char* empty;
    } cases[] = {
        {Language::english, "Filtered: showing 0 of 5 invoices", "No invoices match the current filters"},
        {Language::bulgarian, "Филтрирани: показва 0 от 5 фактури", "Няма фактури, отговарящи на филтрите"},
    };
    for (const auto& c : cases) {
        auto window = testing::makeWindow(QSize(600, 400), c.language);
        GenericTable table(own, window.get());
        table.setRows(rowsOf(kCities));
        table.setColumnFilter(u"country"_qs, {u"DE"_qs});
        table.resize(600, 400);
        window->show();
        EXPECT_EQ(table.findChild<QLabel*>(u"city_tableFilterCount"_qs)->text(), QString::fromUtf8(c.bar));
        EXPECT_EQ(table.findChild<QLabel*>(u"city_tableEmpty"_qs)->text(), QString::fromUtf8(c.empty));
    }
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// The heading's space rule: 18 px per shown mark comes off the room inside the padding, the label
// shows only with more than 30 px left, and the marks follow it with their small gaps or sit at
// the end of the cell.
TEST(TableHeaderCellLayoutTest, TheLabelGivesWayToTheMarksBelowThirtyPixels)
{
    const struct {
        const char* name;
        double width;
        double scale;
        bool filtered, sorted, loading;
        bool label;
        std::optional<double> filterX, sortX, loadingX;
    } cases[] = {
        // 100 - 8 - 32 - 54 = 6 px left: the marks sit right-aligned, 2 px apart.
        {"all three in 100 px", 100, 1.0, true, true, true, false, 30.0, 46.0, 62.0},
        {"sorted with room", 200, 1.0, false, true, false, true, std::nullopt, 60.0, std::nullopt},
        {"filtered and loading with room", 200, 1.0, true, false, true, true, 60.0, std::nullopt, 76.0},
        {"only loading, no label room", 70, 1.0, false, false, true, false, std::nullopt, std::nullopt, 32.0},
        {"double scale keeps its label out", 130, 2.0, true, false, false, false, 62.0, std::nullopt, std::nullopt},
        {"double scale with room", 150, 2.0, true, false, false, true, 76.0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const TableHeaderCellLayout cell = tableHeaderCellLayout(c.width, 40, c.scale, c.filtered, c.sorted, c.loading, false, 40);
        EXPECT_EQ(cell.label.has_value(), c.label) << c.name;
        const auto x = [](const std::optional<QRectF>& r) { return r ? std::optional<double>(r->left()) : std::nullopt; };
        EXPECT_EQ(x(cell.filter), c.filterX) << c.name;
        EXPECT_EQ(x(cell.sort), c.sortX) << c.name;
        EXPECT_EQ(x(cell.loading), c.loadingX) << c.name;
        if (cell.filter) {
            EXPECT_EQ(cell.filter->width(), 14 * c.scale) << c.name;
        }
    }
    const TableHeaderCellLayout wide = tableHeaderCellLayout(120, 40, 1.0, false, false, false, false, 500);
    ASSERT_TRUE(wide.label);
    EXPECT_EQ(wide.label->width(), 120 - 8 - 32) << "a long label is cut at the room it has";
    EXPECT_EQ(wide.handle, QRectF(112, 8, 8, 24));
    EXPECT_EQ(wide.handleBar, QRectF(115, 8, 2, 24));
    EXPECT_EQ(tableHeaderCellLayout(120, 40, 1.0, false, false, false, true, 10).handleBar, QRectF(115.5, 12, 1, 16));
}

TEST(DataTableRowMenuPositionTest, OpensLeftOfThePointerNearTheRightEdge)
{
    EXPECT_EQ(dataTableRowMenuPosition({700, 50}, {800, 600}), QPoint(550, 50));
    EXPECT_EQ(dataTableRowMenuPosition({630, 50}, {800, 600}), QPoint(630, 50)) << "630 + 150 = 780 still fits";
    EXPECT_EQ(dataTableRowMenuPosition({631, 50}, {800, 600}), QPoint(481, 50));
}

struct Amount {
    QString id;
    QString client;
    QString total;
};

// The amounts' rows; `byAmount` orders them by the amount's value (any other column by client),
// `tinted` gives that row a red background.
struct AmountRows : ListOfRows<Amount> {
    using ListOfRows::ListOfRows;
    QString text(int row, const QString& column) const override { return column == u"client" ? records[row].client : records[row].total; }
    bool ordersBy(const QString&) const override { return byAmount; }
    int compare(int a, int b, const QString& column) const override
    {
        if (column != u"total")
            return QString::compare(records[a].client, records[b].client);
        const double x = records[a].total.toDouble();
        const double y = records[b].total.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    QColor background(int row) const override { return row == tinted ? QColor(255, 0, 0) : QColor(); }
    bool byAmount = false;
    int tinted = -1;
};

std::shared_ptr<AmountRows> amountRows(const QList<Amount>& amounts)
{
    return std::make_shared<AmountRows>(amounts);
}

GenericTable::Options amountOptions(testing::MemoryPreferenceStore& preferences)
{
    GenericTable::Options options;
    options.tableId = u"amounts"_qs;
    options.columns = {{u"client"_qs, {"Client", "Клиент"}}, {u"total"_qs, {"Total", "Общо"}, Qt::AlignRight},
        {u"status"_qs, {"Status", "Статус"}}};
    options.defaultColumnWidths = {{u"client"_qs, 160}, {u"total"_qs, 100}, {u"status"_qs, 150}};
    options.filterable = true;
    options.preferences = preferences.factory();
    return options;
}

const QList<Amount> kAmounts{{u"a"_qs, u"Ema"_qs, u"9.50"_qs}, {u"b"_qs, u"Ivo"_qs, u"10.00"_qs}, {u"c"_qs, u"Ana"_qs, u"100.25"_qs}};

// A table handed its owner's holders keeps its sort, filters, widths and hidden columns under
// their keys and makes none of its own.
TEST(GenericTableTest, GivenHoldersKeepTheSettingsUnderTheirOwnersKeys)
{
    testing::MemoryPreferenceStore preferences;
    preferences.writeString(u"invoice_table_sort"_qs, u"total:desc"_qs);
    TableSortPreference sort(u"client"_qs, true, u"invoice_table_sort"_qs, preferences.factory(), true);
    TableFilterPreference filters(u"invoice_table_filters"_qs, preferences.factory(), true);
    ColumnWidthsPreference widths({}, u"invoice_column_widths.acme"_qs, preferences.factory());
    HiddenColumnsPreference hidden({}, u"invoice_column_visibility.acme"_qs, preferences.factory());
    TableZoomController zoom(u"invoice_table_zoom.acme"_qs, preferences.factory());
    GenericTable::Options config = amountOptions(preferences);
    config.holders = {&sort, &filters, &widths, &hidden, &zoom};
    auto rows = amountRows(kAmounts);
    rows->byAmount = true;
    GenericTable table(std::move(config));
    table.setRows(std::move(rows));
    table.resize(600, 300);
    table.show();
    testing::runTask(table.loadSettings());
    EXPECT_EQ(table.shownIds(), (QStringList{u"c"_qs, u"b"_qs, u"a"_qs})) << "by amount, not by text, from the owner's stored sort";

    table.setColumnFilter(u"client"_qs, {u"Ema"_qs, u"Ivo"_qs});
    table.setColumnHidden(u"status"_qs, true);
    table.setZoom(1.1);
    EXPECT_EQ(filters.value().value(u"client"_qs), (QSet<QString>{u"Ema"_qs, u"Ivo"_qs}));
    EXPECT_TRUE(hidden.value().contains(u"status"_qs));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return preferences.values.contains(u"invoice_table_filters"_qs) && preferences.values.contains(u"invoice_column_visibility.acme"_qs)
            && preferences.values.contains(u"invoice_table_zoom.acme"_qs);
    }));
    for (const QString& own : {u"amounts_sort"_qs, u"amounts_filters"_qs, u"amounts_column_widths"_qs, u"amounts_column_visibility"_qs})
        EXPECT_FALSE(preferences.values.contains(own)) << own.toStdString();
}

// While an edge is dragged a column may go down to its dragged least width; what is stored is
// raised to its stored least width.
TEST(GenericTableTest, ADraggedColumnStopsAtItsDragMinimumAndIsStoredAtItsStoredOne)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable::Options config = amountOptions(preferences);
    const auto rules = rulesOf(config);
    rules->dragged = [](const QString& id) { return id == u"client" ? 84.0 : 59.0; };
    rules->stored = [](const QString& id) { return id == u"client" ? 129.0 : 59.0; };
    GenericTable table(std::move(config));
    table.setRows(amountRows(kAmounts));
    table.resize(700, 300);
    table.show();
    testing::runTask(table.loadSettings());
    QHeaderView* header = table.view()->horizontalHeader();
    const QPoint edge(header->sectionViewportPosition(1) + header->sectionSize(1) - 1, header->height() / 2);
    const auto moveTo = [&](int dx) {
        QMouseEvent move(QEvent::MouseMove, edge + QPoint(dx, 0), header->viewport()->mapToGlobal(edge + QPoint(dx, 0)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(header->viewport(), &move);
    };
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    moveTo(-70);
    EXPECT_EQ(table.state().liveWidths.value(u"client"_qs), 90);
    moveTo(-100);
    EXPECT_EQ(header->sectionSize(1), 90) << "60 is below the dragged least width of 84";
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(-100, 0));
    EXPECT_EQ(table.columnWidth(u"client"_qs), 129);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preferences.readString(u"amounts_column_widths"_qs).value_or(QString()).contains(u"client:129"); }))
        << preferences.readString(u"amounts_column_widths"_qs).value_or(QString()).toStdString();
}

// An owner may put its own menu on the rows, and make a column's cells buttons of their own.
TEST(GenericTableTest, TheOwnersRowMenuAndClickableCellsReplaceTheTablesOwn)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable::Options config = amountOptions(preferences);
    QStringList asked;
    rulesOf(config)->menu = [&](const QString& rowId, const QPoint&) {
        asked.append(u"menu@"_qs + rowId);
        return static_cast<QMenu*>(nullptr);
    };
    config.clickableColumns = {u"status"_qs};
    GenericTable table(std::move(config));
    QObject::connect(&table, &GenericTable::cellClicked, [&](const QString& column, const QString& rowId, const QRect& cell) {
        asked.append(column + u'@' + rowId);
        EXPECT_FALSE(cell.isEmpty());
    });
    table.setRows(amountRows(kAmounts));
    table.resize(700, 300);
    table.show();
    QSignalSpy opened(&table, &GenericTable::rowViewRequested);
    emit table.view()->customContextMenuRequested(table.view()->visualRect(table.view()->model()->index(1, 1)).center());
    EXPECT_EQ(table.findChild<QMenu*>(u"amountsRowMenu"_qs), nullptr);
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, table.view()->visualRect(table.view()->model()->index(2, 3)).center());
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, table.view()->visualRect(table.view()->model()->index(2, 1)).center());
    EXPECT_EQ(asked, (QStringList{u"menu@a"_qs, u"status@b"_qs})) << "a click on another column is no cell action; rows by client";
    EXPECT_EQ(opened.count(), 0);
}

// The rows' colours: odd rows striped unless dividers are drawn, the selection tint with its
// bar at the start, the highlight's outline, and a row's own tint.
TEST(GenericTableTest, RowsShowStripesSelectionHighlightAndTheirOwnTint)
{
    testing::MemoryPreferenceStore preferences;
    for (const bool dividers : {false, true}) {
        GenericTable::Options config = amountOptions(preferences);
        config.stripeColor = QColor(u"#F8FAFC"_qs);
        config.sortable = false;
        config.showRowDividers = dividers;
        auto rows = amountRows(kAmounts + QList<Amount>{{u"d"_qs, u"Zoe"_qs, u"1.00"_qs}});
        rows->tinted = 3;
        QWidget window;
        applyTheme(buildLightTheme(), &window);
        auto* layout = new QVBoxLayout(&window);
        auto* table = new GenericTable(std::move(config));
        layout->addWidget(table);
        table->setRows(std::move(rows));
        table->setSelectedIds({u"c"_qs});
        table->setHighlightedId(u"a"_qs);
        window.resize(700, 300);
        window.show();
        ASSERT_TRUE(testing::untilStill(&window));
        QTableView* view = table->view();
        const QImage image = view->viewport()->grab().toImage();
        const auto at = [&](int row, int x) {
            const QRect r = view->visualRect(view->model()->index(row, 1));
            return image.pixelColor(x, r.center().y() - 8);
        };
        const AppTheme theme = buildLightTheme();
        const int cellX = view->visualRect(view->model()->index(1, 1)).left() + 4;
        EXPECT_EQ(at(1, cellX) == QColor(u"#F8FAFC"_qs), !dividers) << "row 1 striped without dividers";
        EXPECT_EQ(at(3, cellX), QColor(255, 0, 0)) << "the row's own tint";
        EXPECT_NE(at(2, cellX), QColor(u"#F8FAFC"_qs)) << "a selected row shows the selection, not the stripe";
        EXPECT_EQ(at(2, 1), theme.scheme.primary) << "the selection bar at the start";
        const QRect first = view->visualRect(view->model()->index(0, 1));
        EXPECT_EQ(image.pixelColor(first.center().x(), first.top()), theme.scheme.primary) << "the highlight's outline";
        if (dividers) {
            const QRect second = view->visualRect(view->model()->index(1, 1));
            EXPECT_EQ(image.pixelColor(second.center().x(), second.bottom()), theme.scheme.outlineVariant);
        }
    }
}

// A column's filter menu lists its values by the owner's labels in the owner's order; reading
// them shows the heading's spinner.
TEST(GenericTableTest, FilterMenusShowTheOwnersLabelsInItsOrderAndAHeadingSpinnerWhileLoading)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable::Options config = amountOptions(preferences);
    const auto rules = rulesOf(config);
    rules->label = [](const QString& column, const QString& value) {
        return column == u"status" ? (value == u"paid" ? u"Paid"_qs : u"Sent"_qs) : value;
    };
    rules->compare = [](const QString&, const QString& a, const QString& b) { return QString::compare(b, a); };
    testing::Latch release;
    GenericTable* owner = nullptr;
    rules->preload = [&]() -> QCoro::Task<void> {
        co_await testing::passLatch(release);
        owner->setFilterOptions({{u"status"_qs, {u"paid"_qs, u"sent"_qs}}});
    };
    GenericTable table(std::move(config));
    owner = &table;
    table.setRows(amountRows(kAmounts));
    table.resize(700, 300);
    table.show();
    ColumnFilterMenu* menu = table.openColumnMenu(u"status"_qs);
    ASSERT_NE(menu, nullptr);
    QHeaderView* header = table.view()->horizontalHeader();
    EXPECT_TRUE(QTest::qWaitFor([&] { return header->findChild<QWidget*>(u"table-filter-loading-status"_qs) != nullptr; }));
    EXPECT_TRUE(table.isColumnLoading(u"status"_qs));
    release.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return header->findChild<QWidget*>(u"table-filter-loading-status"_qs) == nullptr; }));
    auto* list = menu->findChild<QListWidget*>(u"columnFilterList"_qs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 2; }));
    EXPECT_EQ(list->item(0)->text(), u"Sent"_qs);
    EXPECT_EQ(list->item(1)->text(), u"Paid"_qs);
}

// The value list's keyboard: the highlight moves and wraps in from none, Space ticks a labelled
// value, Enter applies the highlighted one alone, Escape clears, Ctrl+A ticks every labelled value;
// keys on an empty list are left to the screen.
TEST(ColumnFilterValueListKeys, TheKeyboardMovesTicksAndAppliesTheValues)
{
    QWidget host;
    std::optional<QSet<QString>> applied;
    ColumnFilterMenu::Options options;
    options.model.options = {u"Alpha"_qs, u"Beta"_qs, QString(), u"Delta"_qs, u"Gamma"_qs};
    options.onApply = [&](QSet<QString> values) { applied = std::move(values); };
    auto* menu = new ColumnFilterMenu(std::move(options), &host);
    host.show();
    auto* list = menu->findChild<QListWidget*>(u"columnFilterList"_qs);
    ASSERT_EQ(list->count(), 5);
    int blank = -1;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toString().isEmpty())
            blank = row;
    }
    ASSERT_EQ(blank, 0);
    const auto valueAt = [&](int row) { return list->item(row)->data(Qt::UserRole).toString(); };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int highlighted;
        int selectedCount;
    } steps[] = {
        {Qt::Key_Up, {}, 4, 0},  // from none to the last
        {Qt::Key_Down, {}, 4, 0}, // stays on the last
        {Qt::Key_Space, {}, 4, 1},
        {Qt::Key_Home, {}, 0, 1},
        {Qt::Key_Up, {}, 0, 1},
        {Qt::Key_Space, {}, 0, 1}, // the blank value sorts first and has no label
        {Qt::Key_Down, {}, 1, 1},
        {Qt::Key_Space, {}, 1, 2},
        {Qt::Key_Space, {}, 1, 1},
        {Qt::Key_Escape, {}, -1, 0},
        {Qt::Key_Down, {}, 0, 0}, // from none to the first
        {Qt::Key_End, {}, 4, 0},
        {Qt::Key_A, Qt::ControlModifier, 4, 4}, // not the blank one
    };
    for (const auto& step : steps) {
        QTest::keyClick(list, step.key, step.modifiers);
        EXPECT_EQ(menu->highlightedRow(), step.highlighted) << QKeySequence(step.key | step.modifiers).toString().toStdString();
        EXPECT_EQ(menu->model().selection().size(), step.selectedCount) << QKeySequence(step.key | step.modifiers).toString().toStdString();
    }
    EXPECT_FALSE(menu->model().isSelected(QString()));
    EXPECT_EQ(list->item(4)->checkState(), Qt::Checked) << "the list shows the ticks";
    QTest::keyClick(list, Qt::Key_Escape);
    list->setCurrentRow(blank);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(menu->model().selection().isEmpty()) << "a value without a label is not ticked";
    list->setCurrentRow(1);
    QSignalSpy closed(menu, &ColumnFilterMenu::closed);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(applied, QSet<QString>{valueAt(1)});
    EXPECT_EQ(closed.count(), 1);

    // The highlight glides into view: End scrolls a long list to its bottom, Home back to its top.
    QWidget longHost;
    ColumnFilterMenu::Options many;
    for (int i = 0; i < 12; ++i)
        many.model.options.append(u"Value %1"_qs.arg(i, 2, 10, QChar(u'0')));
    auto* longMenu = new ColumnFilterMenu(std::move(many), &longHost);
    longHost.show();
    auto* longList = longMenu->findChild<QListWidget*>(u"columnFilterList"_qs);
    QScrollBar* bar = longList->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QTest::keyClick(longList, Qt::Key_End);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 1000));
    const QRect last = longList->visualItemRect(longList->item(11));
    EXPECT_EQ(last.bottom() + 1, longList->viewport()->height()) << "its bottom at the bottom edge";
    QTest::keyClick(longList, Qt::Key_Up);
    // A glide the key started runs to its end before the menu stands still: none may have moved it.
    EXPECT_TRUE(testing::untilStill(longMenu));
    EXPECT_EQ(bar->value(), bar->maximum()) << "a row already in view does not scroll";
    QTest::keyClick(longList, Qt::Key_Home);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }, 1000));

    // An empty list (a search with no match) leaves the keys to the rest of the screen.
    auto* search = menu->findChild<QLineEdit*>(u"columnFilterSearch"_qs);
    search->setText(u"zzz"_qs);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &down);
    EXPECT_EQ(menu->highlightedRow(), -1);
}

} // namespace
} // namespace quorvane
