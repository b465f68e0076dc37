// The shared data table's column menus (values to tick, the count of what the filters leave, the
// sort offered only when the table sorts) and its zoom, kept under the table's zoom key.

#include "core/ui/ColumnFilterMenu.h"
#include "core/ui/GenericTable.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QListWidget>
#include <QTableView>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

struct City {
    QString id;
    QString name;
    QString country;
};

GenericTableRows rowsOf(const QList<City>& cities)
{
    auto shared = std::make_shared<QList<City>>(cities);
    GenericTableRows rows;
    rows.count = int(cities.size());
    rows.id = [shared](int row) { return (*shared)[row].id; };
    rows.text = [shared](int row, const QString& column) {
        return column == u"name" ? (*shared)[row].name : (*shared)[row].country;
    };
    return rows;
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

TEST(GenericTableTest, AColumnMenuFiltersByTickedValuesAndTheBarClearsThem)
{
    testing::MemoryPreferenceStore preferences;
    GenericTable table(options(preferences, false));
    table.setRows(rowsOf(kCities));
    table.show();

    clickHeader(table, 2);
    auto* menu = table.findChild<ColumnFilterMenu*>();
    ASSERT_NE(menu, nullptr) << "a header click opens the column's menu";
    EXPECT_EQ(menu->findChild<QWidget*>(u"sortAscending"_qs), nullptr) << "no sort in a table that does not sort";
    auto* list = menu->findChild<QListWidget*>(u"columnFilterList"_qs);
    ASSERT_EQ(list->count(), 3);
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() != u"CZ")
            list->item(i)->setCheckState(Qt::Checked);
    }
    QTest::mouseClick(menu->findChild<QAbstractButton*>(u"columnFilterApply"_qs), Qt::LeftButton);
    EXPECT_EQ(table.shownIds(), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs})) << "the given order stays";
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

// A header click sorts by its column, the next one on it turns the direction, another column starts
// ascending; until one, the first column sorts. The sort is kept as "<column>:<direction>" and read
// back, as is the form earlier versions stored.
TEST(GenericTableTest, HeaderClicksCycleTheSortWhichIsKept)
{
    testing::MemoryPreferenceStore preferences;
    preferences.writeString(u"city_table_sort"_qs, uR"({"column":"country","ascending":false})"_qs);
    GenericTable::Options sorting = options(preferences, true);
    sorting.filterable = false;
    sorting.persistSort = true;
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

} // namespace
} // namespace quorvane
