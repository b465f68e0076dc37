// The filter sheet's rules: sort keys both ways (option keys, column keys, the direction kept by
// the option keys), the pending copy with stored date ranges read as plain dates, the date-range
// values, the title count and the direction labels.

#include "work_orders/views/WorkOrderFilterSheetRules.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(WorkOrderFilterSheetRulesTest, SortKeyOfEveryOptionAndOfAColumnSort)
{
    struct Case {
        TripSortOption option;
        const char* key;
    } cases[] = {
        {TripSortOption::newestFirst, "created_desc"}, {TripSortOption::oldestFirst, "created_asc"},
        {TripSortOption::modifiedNewestFirst, "modified_desc"}, {TripSortOption::modifiedOldestFirst, "modified_asc"},
        {TripSortOption::issueDateNewestFirst, "loadingDate_desc"}, {TripSortOption::issueDateOldestFirst, "loadingDate_asc"},
        {TripSortOption::dueDateNewestFirst, "deliveryDate_desc"}, {TripSortOption::dueDateOldestFirst, "deliveryDate_asc"},
        {TripSortOption::highestRevenue, "price_desc"}, {TripSortOption::lowestRevenue, "price_asc"},
        {TripSortOption::longestDistance, "distance_desc"}, {TripSortOption::shortestDistance, "distance_asc"},
        {TripSortOption::longestDuration, "duration_desc"}, {TripSortOption::shortestDuration, "duration_asc"},
        {TripSortOption::tripNumberAsc, "tripNumber_asc"}, {TripSortOption::tripNumberDesc, "tripNumber_desc"},
        {TripSortOption::statusPriority, "priority_asc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(workOrderSortKey(c.option, QString(), true), QString::fromLatin1(c.key)) << c.key;
    // A column sort wins over the option.
    EXPECT_EQ(workOrderSortKey(TripSortOption::newestFirst, u"truck"_qs, false), u"truck_desc"_qs);
    EXPECT_EQ(workOrderSortKey(TripSortOption::newestFirst, u"truck"_qs, true), u"truck_asc"_qs);
}

TEST(WorkOrderFilterSheetRulesTest, ApplyingAKeySetsTheOptionOrTheColumnSort)
{
    struct Case {
        const char* key;
        bool startAscending;
        TripSortOption option;
        const char* column;
        bool ascending;
    } cases[] = {
        // Column keys: the column, its direction, newest first underneath.
        {"loadingDate_desc", true, TripSortOption::newestFirst, "loadingDate", false},
        {"truck_asc", false, TripSortOption::newestFirst, "truck", true},
        // Option keys: no column, the option carries the direction, the flag stays as it was.
        {"created_asc", false, TripSortOption::oldestFirst, "", false},
        {"created_desc", true, TripSortOption::newestFirst, "", true},
        {"modified_asc", true, TripSortOption::modifiedOldestFirst, "", true},
        {"modified_desc", true, TripSortOption::modifiedNewestFirst, "", true},
        {"duration_asc", false, TripSortOption::shortestDuration, "", false},
        {"duration_desc", true, TripSortOption::longestDuration, "", true},
        {"priority_asc", false, TripSortOption::statusPriority, "", false},
    };
    for (const Case& c : cases) {
        WorkOrderPendingFilters pending;
        pending.sortColumn = u"status"_qs;
        pending.sortAscending = c.startAscending;
        applyWorkOrderSortKey(pending, QString::fromLatin1(c.key));
        EXPECT_EQ(pending.sortOption, c.option) << c.key;
        EXPECT_EQ(pending.sortColumn, QString::fromLatin1(c.column)) << c.key;
        EXPECT_EQ(pending.sortAscending, c.ascending) << c.key;
        // Every key reads back as itself, except a column sort of an option's field.
        if (QString::fromLatin1(c.key) != u"loadingDate_desc"_qs)
            EXPECT_EQ(workOrderSortKey(pending.sortOption, pending.sortColumn, pending.sortAscending), QString::fromLatin1(c.key)) << c.key;
    }
}

TEST(WorkOrderFilterSheetRulesTest, PendingCopyReadsStoredRangesAsPlainDates)
{
    WorkOrderSearchFilters search;
    search.invoiceFilter = TripInvoiceFilter::uninvoiced;
    search.sortOption = TripSortOption::highestRevenue;
    WorkOrderTableFilters table;
    table.columnFilters = {{u"loadingDate"_qs, {u"range:2024-05-01T00:00:00.000Z:2024-05-31T23:59:59Z"_qs}},
                           {u"deliveryDate"_qs, {u"range:2024-06-01T08:30:00+03:00:"_qs}},
                           {u"route"_qs, {u"range:T10:00:00"_qs}}};
    table.sortColumn = u"price"_qs;
    table.sortAscending = false;
    const WorkOrderPendingFilters pending = pendingWorkOrderFilters(search, table);
    EXPECT_EQ(*pending.filterOf(u"loadingDate"_qs), QSet<QString>{u"range:2024-05-01:2024-05-31"_qs});
    EXPECT_EQ(*pending.filterOf(u"deliveryDate"_qs), QSet<QString>{u"range:2024-06-01:"_qs});
    EXPECT_EQ(*pending.filterOf(u"route"_qs), QSet<QString>{u"range:T10:00:00"_qs}) << "only the date columns";
    EXPECT_EQ(pending.invoiceFilter, TripInvoiceFilter::uninvoiced);
    EXPECT_EQ(pending.sortOption, TripSortOption::highestRevenue);
    EXPECT_EQ(pending.sortColumn, u"price"_qs);
    EXPECT_FALSE(pending.sortAscending);
    EXPECT_EQ(pending.statusFilter, TripStatusFilter::all);

    const auto [from, to] = dateRangeFilterBounds(pending.filterOf(u"loadingDate"_qs));
    EXPECT_EQ(from, QDate(2024, 5, 1));
    EXPECT_EQ(to, QDate(2024, 5, 31));
}

TEST(WorkOrderFilterSheetRulesTest, DateRangeValuesBothWays)
{
    struct Case {
        QSet<QString> values;
        std::optional<QDate> from;
        std::optional<QDate> to;
    } cases[] = {
        {{u"range:2024-05-01:2024-05-31"_qs}, QDate(2024, 5, 1), QDate(2024, 5, 31)},
        {{u"range::2024-05-31"_qs}, std::nullopt, QDate(2024, 5, 31)},
        {{u"range:2024-05-01:"_qs}, QDate(2024, 5, 1), std::nullopt},
        {{u"2024-05-01"_qs}, std::nullopt, std::nullopt},                       // not the range form
        {{u"range:2024-05-01:2024-05-31:extra"_qs}, std::nullopt, std::nullopt}, // four parts
        {{u"range:someday:2024-05-31"_qs}, std::nullopt, QDate(2024, 5, 31)},    // a part that is no date
    };
    for (const Case& c : cases) {
        const auto [from, to] = dateRangeFilterBounds(&c.values);
        EXPECT_EQ(from, c.from) << c.values.values().first().toStdString();
        EXPECT_EQ(to, c.to) << c.values.values().first().toStdString();
    }
    EXPECT_EQ(dateRangeFilterBounds(nullptr), (std::pair<std::optional<QDate>, std::optional<QDate>>{}));
    EXPECT_EQ(dateRangeFilterValue(QDate(2024, 5, 1), std::nullopt), QSet<QString>{u"range:2024-05-01:"_qs});
    EXPECT_EQ(dateRangeFilterValue(std::nullopt, QDate(2024, 5, 31)), QSet<QString>{u"range::2024-05-31"_qs});
    EXPECT_TRUE(dateRangeFilterValue(std::nullopt, std::nullopt).isEmpty()) << "two open bounds remove the filter";
}

TEST(WorkOrderFilterSheetRulesTest, CountResetAndFilterEdits)
{
    WorkOrderPendingFilters pending;
    EXPECT_EQ(countPendingFilters(pending), 0);
    pending.setFilter(u"status"_qs, {u"active"_qs, u"completed"_qs});
    pending.setFilter(u"truck"_qs, {u"CB 1111 AA"_qs});
    pending.invoiceFilter = TripInvoiceFilter::invoiced;
    pending.createdTo = Instant::fromUtcMicros(0);
    pending.sortColumn = u"price"_qs;
    // Two statuses are one filter; the sort never counts.
    EXPECT_EQ(countPendingFilters(pending), 4);
    pending.setFilter(u"truck"_qs, {});
    EXPECT_EQ(pending.filterOf(u"truck"_qs), nullptr);
    EXPECT_EQ(countPendingFilters(pending), 3);

    resetPendingFilters(pending);
    EXPECT_TRUE(pending.resetPressed);
    EXPECT_EQ(countPendingFilters(pending), 0);
    EXPECT_EQ(pending.sortOption, TripSortOption::issueDateNewestFirst);
    EXPECT_TRUE(pending.sortColumn.isEmpty());
    EXPECT_TRUE(pending.sortAscending);
}

TEST(WorkOrderFilterSheetRulesTest, DirectionLabels)
{
    struct Case {
        const char* field;
        bool ascending;
        Language language;
        QString expected;
    } cases[] = {
        {"loadingDate", true, Language::english, u"Earliest first"_qs},
        {"deliveryDate", false, Language::bulgarian, u"Най-късни първо"_qs},
        {"price", true, Language::english, u"Low to high"_qs},
        {"duration", false, Language::bulgarian, u"Низходящо"_qs},
        {"progress", true, Language::bulgarian, u"Възходящо"_qs},
        {"carrierPrice", false, Language::english, u"High to low"_qs},
        {"truck", true, Language::bulgarian, u"A–Z"_qs},
        {"customer", false, Language::english, u"Z–A"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(workOrderSortDirectionLabel(QString::fromLatin1(c.field), c.ascending, c.language), c.expected) << c.field;
}

} // namespace
} // namespace quorvane
