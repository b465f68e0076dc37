// The filter sheet's rules: sort keys both ways (option keys, column keys, the direction kept by
// the option keys), the pending copy with stored date ranges read as plain dates, the date-range
// values, the title count and the direction labels.

#include "work_orders/views/WorkOrderFilterSheetRules.h"
#include "work_orders/views/WorkOrderSearchBarRules.h"
#include "work_orders/views/WorkOrderSearch.h"

#include "testing/ManualClock.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Runs the filter and sort rules as tables of input and expected output, without building a
// widget. The pending copy is filled from the search and table filters by pendingWorkOrderFilters,
// edited through applyWorkOrderSortKey and setFilter, and then counted or reset. Its sort is
// spread over an option, a column and a direction flag, and a named column takes precedence over
// the option, so the three are checked together. The search bar counts differently: there a sort
// order can count as a filter, while in the pending copy it does not.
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
    // The flag is passed as true for every option, yet half of the expected keys end in _desc:
    // without a column the direction comes from the option and the flag is ignored.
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
        // The flag before the key is applied. Starting it opposite to the result shows a column
        // key setting it, and option keys are tried from both values to show it being left alone.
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
        // Starts from a column sort, so an option key has to clear the column; left in place, it
        // would still win over the option just set.
        pending.sortColumn = u"status"_qs;
        pending.sortAscending = c.startAscending;
        applyWorkOrderSortKey(pending, QString::fromLatin1(c.key));
        EXPECT_EQ(pending.sortOption, c.option) << c.key;
        EXPECT_EQ(pending.sortColumn, QString::fromLatin1(c.column)) << c.key;
        EXPECT_EQ(pending.sortAscending, c.ascending) << c.key;
        // Every key reads back as itself, except a column sort of an option's field.
        if (QString::fromLatin1(c.key) != u"loadingDate_desc"_qs) {
            EXPECT_EQ(workOrderSortKey(pending.sortOption, pending.sortColumn, pending.sortAscending), QString::fromLatin1(c.key)) << c.key;
        }
    }
}

TEST(WorkOrderFilterSheetRulesTest, PendingCopyReadsStoredRangesAsPlainDates)
{
    WorkOrderSearchFilters search;
    search.invoiceFilter = TripInvoiceFilter::uninvoiced;
    search.sortOption = TripSortOption::highestRevenue;
    WorkOrderTableFilters table;
    // The offset +03:00 contains a colon, the same character that separates the two bounds, so the
    // times have to go before such a value can be split into its parts.
    table.columnFilters = {{u"loadingDate"_qs, {u"range:2024-05-01T00:00:00.000Z:2024-05-31T23:59:59Z"_qs}},
                           {u"deliveryDate"_qs, {u"range:2024-06-01T08:30:00+03:00:"_qs}},
                           {u"route"_qs, {u"range:T10:00:00"_qs}}};
    table.sortColumn = u"price"_qs;
    table.sortAscending = false;
    const WorkOrderPendingFilters pending = pendingWorkOrderFilters(search, table);
    // filterOf gives a pointer that is null when the column has no filter, so this dereference
    // relies on the range having been copied.
    EXPECT_EQ(*pending.filterOf(u"loadingDate"_qs), QSet<QString>{u"range:2024-05-01:2024-05-31"_qs});
    EXPECT_EQ(*pending.filterOf(u"deliveryDate"_qs), QSet<QString>{u"range:2024-06-01:"_qs});
    EXPECT_EQ(*pending.filterOf(u"route"_qs), QSet<QString>{u"range:T10:00:00"_qs}) << "only the date columns";
    EXPECT_EQ(pending.invoiceFilter, TripInvoiceFilter::uninvoiced);
    // The option is carried over even though the price column decides the order; both parts of the
    // sort survive the copy.
    EXPECT_EQ(pending.sortOption, TripSortOption::highestRevenue);
    EXPECT_EQ(pending.sortColumn, u"price"_qs);
    EXPECT_FALSE(pending.sortAscending);
    EXPECT_EQ(pending.statusFilter, TripStatusFilter::all);

    // With the times gone the value splits into exactly three parts, range, 2024-05-01 and
    // 2024-05-31, which is the form the bounds are read from.
    const auto [from, to] = dateRangeFilterBounds(pending.filterOf(u"loadingDate"_qs));
    EXPECT_EQ(from, QDate(2024, 5, 1));
    EXPECT_EQ(to, QDate(2024, 5, 31));
}

TEST(WorkOrderFilterSheetRulesTest, OnlyTheTimesOfARangeValueAreDropped)
{
    struct Case {
        const char* value;
        const char* plain;
    };
    const Case cases[] = {
        {"range:2024-05-01T00:00:00Z:2024-05-31T23:59:59.999+02:00", "range:2024-05-01:2024-05-31"},
        {"range:2024-05-01T08:00:00:", "range:2024-05-01:"},
        {"range::2024-05-31T23:59:59-0130", "range::2024-05-31"},
        {"range:2024-05-01:2024-05-31", "range:2024-05-01:2024-05-31"},
        {"2024-05-01T08:00:00Z", "2024-05-01T08:00:00Z"},
    };
    // The day is kept as written and not converted to another zone: 2024-05-31T23:59:59-0130 is
    // already 1 June in UTC, but the result stays 31 May. A value without the range prefix keeps
    // its time.
    for (const Case& c : cases)
        EXPECT_EQ(withoutIsoTimes(QString::fromLatin1(c.value)), QString::fromLatin1(c.plain)) << c.value;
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
    // A part that is no date costs just its own bound, so range:someday:2024-05-31 still gives the
    // end. A wrong number of parts makes the whole value unreadable, and both bounds stay open.
    for (const Case& c : cases) {
        const auto [from, to] = dateRangeFilterBounds(&c.values);
        EXPECT_EQ(from, c.from) << c.values.values().first().toStdString();
        EXPECT_EQ(to, c.to) << c.values.values().first().toStdString();
    }
    // Null is what filterOf returns for a column without a filter, so its result can be passed on
    // unchecked and reads as two open bounds.
    EXPECT_EQ(dateRangeFilterBounds(nullptr), (std::pair<std::optional<QDate>, std::optional<QDate>>{}));
    // The colon stays even when the bound after it is open, which keeps three parts and lets the
    // value be read back.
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
    // The zero instant is a set bound like any other: what counts is that a value is present, not
    // that it differs from zero.
    pending.createdTo = Instant::fromUtcMicros(0);
    pending.sortColumn = u"price"_qs;
    // Two statuses are one filter; the sort never counts.
    EXPECT_EQ(countPendingFilters(pending), 4);
    // An empty set removes the entry instead of storing a filter that matches nothing, so the
    // count falls from 4 to 3.
    pending.setFilter(u"truck"_qs, {});
    EXPECT_EQ(pending.filterOf(u"truck"_qs), nullptr);
    EXPECT_EQ(countPendingFilters(pending), 3);

    resetPendingFilters(pending);
    EXPECT_TRUE(pending.resetPressed);
    EXPECT_EQ(countPendingFilters(pending), 0);
    // The default order is loading date, newest first, and not the newestFirst that applying a
    // column key leaves underneath.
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
    // The kind of field picks the wording: time words for dates, low and high for prices, plain
    // ascending or descending for duration and progress, and letters for text such as truck and
    // customer.
    for (const Case& c : cases)
        EXPECT_EQ(workOrderSortDirectionLabel(QString::fromLatin1(c.field), c.ascending, c.language), c.expected) << c.field;
}

// The column popup's offered values: the loaded ones plus the chosen ones (a chosen value no row
// has any more stays), once each, in plain text order, and the search in any letter case.
TEST(WorkOrderFilterSheetRulesTest, ColumnValueChoices)
{
    // Alpha and alpha are two different values. Plain order compares character codes, where
    // capitals precede small letters, so Gamma comes before alpha.
    const QStringList loaded{u"beta"_qs, u"Alpha"_qs, u"alpha"_qs, u"Gamma"_qs};
    struct Case {
        QStringList loaded;
        QSet<QString> chosen;
        QString search;
        QStringList expected;
    };
    const QList<Case> cases{
        {loaded, {}, QString(), {u"Alpha"_qs, u"Gamma"_qs, u"alpha"_qs, u"beta"_qs}},
        {loaded, {u"Gone Ltd"_qs, u"beta"_qs}, QString(), {u"Alpha"_qs, u"Gamma"_qs, u"Gone Ltd"_qs, u"alpha"_qs, u"beta"_qs}},
        // Letter case apart, and the search matches either; a blank search keeps all.
        {loaded, {}, u"  ALPHA "_qs, {u"Alpha"_qs, u"alpha"_qs}},
        {loaded, {}, u"   "_qs, {u"Alpha"_qs, u"Gamma"_qs, u"alpha"_qs, u"beta"_qs}},
        // Nothing loaded (still loading or failed): the chosen values alone.
        {{}, {u"Gone Ltd"_qs}, QString(), {u"Gone Ltd"_qs}},
        {loaded, {}, u"zzz"_qs, {}},
    };
    // The chosen values come as a set without an order, so sorting after the merge is what makes
    // the list stable. A value both loaded and chosen, such as beta in the second case, is listed
    // once, and spaces around the search text are ignored.
    for (const Case& c : cases)
        EXPECT_EQ(columnValueChoices(c.loaded, c.chosen, c.search), c.expected) << c.search.toStdString();
}

TEST(WorkOrderSearchBarRulesTest, SortAndInvoiceLabels)
{
    struct Case {
        TripSortOption option;
        Language language;
        const char* label;
    } cases[] = {
        {TripSortOption::newestFirst, Language::english, "Created: Newest First"},
        {TripSortOption::oldestFirst, Language::bulgarian, "Създадени: най-стари първо"},
        {TripSortOption::modifiedNewestFirst, Language::bulgarian, "Променени: най-нови първо"},
        {TripSortOption::issueDateNewestFirst, Language::english, "Loading: Newest First"},
        {TripSortOption::issueDateOldestFirst, Language::bulgarian, "Товарене: Най-стари първо"},
        {TripSortOption::dueDateNewestFirst, Language::bulgarian, "Доставка: Най-нови първо"},
        {TripSortOption::dueDateOldestFirst, Language::english, "Delivery: Oldest First"},
        // The orders the menu does not offer show a general label.
        {TripSortOption::highestRevenue, Language::english, "Sort By"},
        {TripSortOption::shortestDuration, Language::bulgarian, "Сортиране по"},
        {TripSortOption::tripNumberDesc, Language::english, "By Number"},
        {TripSortOption::statusPriority, Language::bulgarian, "По статус"},
    };
    // The labels hold Cyrillic text, so they must be read as UTF-8; read as Latin-1, as the plain
    // ASCII keys above are, each Cyrillic letter would turn into two characters.
    for (const Case& c : cases)
        EXPECT_EQ(tripSortOptionLabel(c.option, c.language), QString::fromUtf8(c.label)) << c.label;
    EXPECT_EQ(tripInvoiceFilterLabel(TripInvoiceFilter::uninvoiced, Language::bulgarian), u"Нефактурирано"_qs);
    EXPECT_EQ(tripInvoiceFilterLabel(TripInvoiceFilter::invoiced, Language::english), u"Invoiced"_qs);
    // The menu offers the eight date orders only.
    const QList<TripSortOption> menu = searchBarSortOptions();
    // The size is asserted first because front and back are undefined on an empty list.
    ASSERT_EQ(menu.size(), 8);
    EXPECT_EQ(menu.front(), TripSortOption::newestFirst);
    EXPECT_EQ(menu.back(), TripSortOption::dueDateOldestFirst);
}

// The default filters already count their sort (loading, newest first); dates do not count.
TEST(WorkOrderSearchBarRulesTest, ActiveCountAndChips)
{
    WorkOrderSearchFilters filters;
    EXPECT_EQ(countActiveSearchFilters(filters), 1);
    QList<WorkOrderSearchChip> chips = activeSearchChips(filters, Language::english);
    ASSERT_EQ(chips.size(), 1);
    EXPECT_EQ(chips[0].label, u"Loading: Newest First"_qs);
    // Created, newest first, is the order that counts as no sort at all, so choosing it takes the
    // count from 1 to 0 although the start date is set in the same step.
    filters.sortOption = TripSortOption::newestFirst;
    filters.dateFrom = Instant::parseIso(u"2026-12-01T00:00:00Z"_qs);
    EXPECT_EQ(countActiveSearchFilters(filters), 0);
    EXPECT_TRUE(activeSearchChips(filters, Language::english).isEmpty());
    filters.searchQuery = u"varna"_qs;
    filters.invoiceFilter = TripInvoiceFilter::invoiced;
    filters.showOnlyCompleted = true;
    // Search text, invoice filter and completed make three; the sort is still newestFirst and adds
    // nothing.
    EXPECT_EQ(countActiveSearchFilters(filters), 3);
    // The chips match the count one for one and come in a fixed order: the typed text in quotes,
    // the invoice filter, then completed. The typed text is shown as it is, while the other labels
    // follow the language.
    chips = activeSearchChips(filters, Language::bulgarian);
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0].label, u"\"varna\""_qs);
    EXPECT_EQ(chips[1].label, u"Фактурирано"_qs);
    EXPECT_EQ(chips[2].label, u"Завършена"_qs);
}

// The operations the filter sheet and the chips write through: each a copy that tells the
// listeners once, nothing when it changes nothing.
TEST(WorkOrderSearchBarRulesTest, NotifierOperationsTellTheirListeners)
{
    testing::ManualClock clock;
    WorkOrderSearchNotifier search(clock);
    int told = 0;
    search.addListener([&told] { ++told; });
    // The status filter is already at its default, so the reset changes nothing and the listener
    // must stay silent.
    search.resetStatusFilter();
    EXPECT_EQ(told, 0);
    search.toggleShowOnlyCompleted();
    EXPECT_TRUE(search.filters().showOnlyCompleted);
    search.toggleShowOnlyCompleted();
    EXPECT_FALSE(search.filters().showOnlyCompleted);
    // One call for each toggle, although the second brings back the starting state: changes are
    // reported as they happen and are not merged or compared with an earlier state.
    EXPECT_EQ(told, 2);
}

} // namespace
} // namespace quorvane
