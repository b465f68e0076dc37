/*
 * Checks column filters kept in a preference store, using an in-memory one. A controller has to
 * load before its changes are written; a second controller on the same store then finds them. In
 * the stored form each column is one string, such as status:done|planned, with columns and values
 * in sorted order. The popup functions list a column's choices and turn a selection or a date
 * range into a stored filter or a removed one.
 */
#include "work_orders/views/TableFilterPreferenceController.h"

#include "testing/MemoryPreferenceStore.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const QString kKey = u"table_filters_work_orders"_qs;

TEST(TableFilterPreference, FiltersPersistAcrossControllers)
{
    auto store = std::make_shared<testing::MemoryPreferenceStore>();
    {
        TableFilterPreferenceController filters(store, kKey);
        filters.setColumnValues(u"status"_qs, {u"planned"_qs});
        EXPECT_FALSE(store->readString(kKey)) << "nothing is written before the stored filters were read";
        filters.load();
        filters.setColumnValues(u"status"_qs, {u"planned"_qs, u"done"_qs});
        filters.setColumnValues(u"driver"_qs, {u"Petar"_qs});
        // An empty set leaves no entry for the column, hence no truck after reopening.
        filters.setColumnValues(u"truck"_qs, {});
    }
    TableFilterPreferenceController reopened(store, kKey);
    reopened.load();
    EXPECT_EQ(reopened.valuesOf(u"status"_qs), (QSet<QString>{u"planned"_qs, u"done"_qs}));
    EXPECT_EQ(reopened.valuesOf(u"driver"_qs), QSet<QString>{u"Petar"_qs});
    EXPECT_FALSE(reopened.state().contains(u"truck"_qs));
    EXPECT_EQ(TableFilterPreferenceController::encode(reopened.state()),
        (QStringList{u"driver:Petar"_qs, u"status:done|planned"_qs}));
    // Entries without a colon, without a column name or without values are dropped, and only b
    // remains.
    EXPECT_EQ(TableFilterPreferenceController::decode({u"broken"_qs, u":x"_qs, u"a:"_qs, u"b:1|2"_qs}).keys(),
        QStringList{u"b"_qs});
}

TEST(TableFilterPreference, ColumnPopupOptionsAndApply)
{
    const QStringList rows{u"B"_qs, u"A"_qs, u"B"_qs};
    const FilterColumn column{u"name"_qs, [&rows](int row) { return rows[row]; }};
    // Rows B, A, B give each value once, in order of first appearance. A list passed in replaces
    // the row values, and a date column offers none.
    EXPECT_EQ(columnFilterOptions(column, 3, false, std::nullopt), (QStringList{u"B"_qs, u"A"_qs}));
    EXPECT_EQ(columnFilterOptions(column, 3, false, QStringList{u"C"_qs}), QStringList{u"C"_qs});
    EXPECT_TRUE(columnFilterOptions(column, 3, true, std::nullopt).isEmpty());

    auto store = std::make_shared<testing::MemoryPreferenceStore>();
    TableFilterPreferenceController filters(store, kKey);
    filters.load();
    // The cases share one controller and depend on their order: the third clears the A stored by
    // the second, and the last removes the range stored by the fourth.
    const struct {
        const char* name;
        QString column;
        bool date;
        QSet<QString> selection;
        DateRangeFilter range;
        std::optional<QSet<QString>> expected;
    } cases[] = {
        {"empty selection without a filter changes nothing", u"name"_qs, false, {}, {}, std::nullopt},
        {"a subset is stored", u"name"_qs, false, {u"A"_qs}, {}, QSet<QString>{u"A"_qs}},
        {"everything selected clears", u"name"_qs, false, {}, {}, std::nullopt},
        {"an open-ended range", u"created"_qs, true, {u"ignored"_qs}, {QDate(2024, 3, 1), std::nullopt},
            QSet<QString>{u"range:2024-03-01:"_qs}},
        {"both dates cleared removes it", u"created"_qs, true, {}, {std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const auto& c : cases) {
        applyColumnFilter(filters, c.column, c.date, c.selection, c.range);
        if (c.expected)
            EXPECT_EQ(filters.valuesOf(c.column), *c.expected) << c.name;
        else
            EXPECT_FALSE(filters.state().contains(c.column)) << c.name;
    }
    EXPECT_EQ(parseDateRangeFilterValue(u"range:2024-03-01:"_qs).first, QDate(2024, 3, 1));
}

} // namespace
} // namespace quorvane
