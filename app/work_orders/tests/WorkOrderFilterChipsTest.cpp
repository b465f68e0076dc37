/*
 * Checks the rules around the work-order list: which filter chips appear and in what order, how
 * sorts and filter values are worded in two languages, when further pages load, and how the
 * selection and the search notifier change. Filters come in two halves, those of the search and
 * those of the table, and the chips, the sort label and the active-filter check read both. A sort
 * set from a column header takes precedence over the search's sort option. The last two tests
 * drive objects that keep state, so the order of their calls matters.
 */
#include "core/models/RecordJson.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderSelectionActions.h"
#include "work_orders/views/WorkOrderFilterChips.h"
#include "work_orders/views/WorkOrderSearch.h"

#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// Builds the expected date from Qt's own locale data, since short formats can differ between Qt
// versions and a fixed string would tie the tests to one of them.
QString shortDate(const QDate& date, Language language)
{
    return QLocale(language == Language::english ? QLocale::English : QLocale::Bulgarian).toString(date, QLocale::ShortFormat);
}

// The values come from an unordered set, so they are sorted before the first two are shown and the
// rest counted: b, a, c, d becomes "a, b +2". A range needs three parts split at colons, and a
// missing or unreadable date becomes an ellipsis on its own side.
TEST(WorkOrderFilterChips, ColumnValueSummaries)
{
    struct Case {
        QString column;
        QSet<QString> values;
        Language language;
        QString expected;
    };
    const QDate first(2025, 1, 1);
    const QList<Case> cases{
        {u"customer"_s, {u"b"_s, u"a"_s, u"c"_s, u"d"_s}, Language::english, u"a, b +2"_s},
        {u"customer"_s, {u"b"_s, u"a"_s}, Language::english, u"a, b"_s},
        {u"customer"_s, {u"b"_s, u"a"_s, u"c"_s}, Language::english, u"a, b +1"_s},
        // Stored statuses by their labels, sorted as shown.
        {u"status"_s, {u"in_progress"_s, u"draft"_s}, Language::english, u"Draft, In Progress"_s},
        {u"status"_s, {u"in_progress"_s}, Language::bulgarian, u"В ход"_s},
        // An open-ended range, and one whose start does not parse.
        {u"loadingDate"_s, {u"range:2025-01-01:"_s}, Language::english, shortDate(first, Language::english) + u" – …"_s},
        {u"deliveryDate"_s, {u"range:junk:2025-01-01"_s}, Language::bulgarian, u"… – "_s + shortDate(first, Language::bulgarian)},
        // Not a range of three parts: listed as values.
        {u"loadingDate"_s, {u"range:2025-01-01"_s}, Language::english, u"range:2025-01-01"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(columnFilterValueSummary(c.column, c.values, c.language), c.expected) << c.column.toStdString();
}

// Without a sort column the option alone gives the direction: highest revenue reads "High to low"
// although the ascending flag is true. With a column, the flag decides, so delivery date with
// false reads "Latest first".
TEST(WorkOrderFilterChips, SortLabelsFromOptionAndHeaderSort)
{
    struct Case {
        TripSortOption option;
        QString sortColumn;
        bool ascending;
        Language language;
        QString expected;
    };
    const QList<Case> cases{
        {TripSortOption::highestRevenue, {}, true, Language::english, u"Price: High to low"_s},
        {TripSortOption::newestFirst, u"tripNumber"_s, true, Language::english, u"WO #: A–Z"_s},
        {TripSortOption::issueDateNewestFirst, {}, true, Language::english, u"Loading: Latest first"_s},
        {TripSortOption::issueDateOldestFirst, {}, true, Language::bulgarian, u"Товарене: Най-ранни първо"_s},
        {TripSortOption::shortestDuration, {}, true, Language::bulgarian, u"Продължителност: Възходящо"_s},
        {TripSortOption::modifiedOldestFirst, {}, true, Language::english, u"Modified: Oldest First"_s},
        {TripSortOption::statusPriority, {}, true, Language::bulgarian, u"По статус"_s},
        // The header sort wins over the option.
        {TripSortOption::statusPriority, u"deliveryDate"_s, false, Language::english, u"Delivery: Latest first"_s},
    };
    for (const Case& c : cases) {
        WorkOrderSearchFilters search;
        search.sortOption = c.option;
        WorkOrderTableFilters table;
        table.sortColumn = c.sortColumn;
        table.sortAscending = c.ascending;
        // Works in two steps: the search and table halves are first merged into one sort key, and
        // the key is then worded in the language asked for.
        EXPECT_EQ(workOrderSortLabel(workOrderSortKey(search, table), c.language), c.expected);
    }
}

TEST(WorkOrderFilterChips, ChipsInOrderAndOnlyWhenActive)
{
    WorkOrderSearchFilters search;
    // Has to be set by hand, because the default option is the loading date sort, which brings a
    // chip of its own.
    search.sortOption = TripSortOption::newestFirst;
    WorkOrderTableFilters table;
    // Plain newest first and an emptied column filter: no chip at all.
    table.columnFilters.append({u"truck"_s, {}});
    EXPECT_TRUE(workOrderFilterChips(search, table, Language::english).isEmpty());

    // The default search sorts by loading date: its chip shows.
    const QList<WorkOrderFilterChip> defaults = workOrderFilterChips(WorkOrderSearchFilters{}, {}, Language::english);
    ASSERT_EQ(defaults.size(), 1);
    EXPECT_EQ(defaults[0].label, u"Loading: Latest first"_s);

    search.invoiceFilter = TripInvoiceFilter::uninvoiced;
    // Noon keeps the date at 4 March even if a time zone shifts the instant by a few hours;
    // midnight could slip into the day before.
    search.dateTo = Instant::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
    table.columnFilters.append({u"status"_s, {u"completed"_s}});
    table.sortColumn = u"price"_s;
    table.sortAscending = true;
    const QList<WorkOrderFilterChip> chips = workOrderFilterChips(search, table, Language::bulgarian);
    // The emptied truck filter is still in the table and adds nothing, which leaves the invoice,
    // created date, column and sort chips in that order. The price sort from the header shows a
    // chip although newest first alone has none.
    ASSERT_EQ(chips.size(), 4);
    EXPECT_EQ(chips[0].label, u"Нефактурирано"_s);
    EXPECT_EQ(chips[1].label, u"Дата на създаване: … – "_s + shortDate(QDate(2025, 3, 4), Language::bulgarian));
    EXPECT_EQ(chips[2].kind, WorkOrderFilterChip::Kind::column);
    EXPECT_EQ(chips[2].column, u"status"_s);
    EXPECT_EQ(chips[2].label, u"Статус: Завършена"_s);
    EXPECT_EQ(chips[3].label, u"Цена: Възходящо"_s);
}

// Adds one condition at a time to the same query. Sorts do not count as filters, and a text of
// spaces or a column filter without values counts as unset, so the answer turns true only with the
// truck value.
TEST(WorkOrderFilterChips, ActiveFiltersLeaveOutRangesAndSort)
{
    WorkOrderListQuery query;
    query.search.sortOption = TripSortOption::highestRevenue;
    query.table.sortColumn = u"price"_s;
    EXPECT_FALSE(hasActiveWorkOrderFilters(query));
    query.search.searchQuery = u"   "_s;
    EXPECT_FALSE(hasActiveWorkOrderFilters(query));
    query.table.columnFilters.append({u"customer"_s, {}});
    EXPECT_FALSE(hasActiveWorkOrderFilters(query));
    query.table.columnFilters.append({u"truck"_s, {u"CA 1"_s}});
    EXPECT_TRUE(hasActiveWorkOrderFilters(query));
    // The completed-only switch is enough by itself, with no text beside it.
    WorkOrderSearchFilters completedOnly;
    completedOnly.showOnlyCompleted = true;
    EXPECT_TRUE(hasActiveSearchFilters(completedOnly));
}

// Loads only when less than 280 remains, there is more to fetch and no load is running. With a
// maximum of 1000, the value 721 leaves 279 and loads, while 720 leaves 280 and does not. A value
// of 400 over a maximum of 100 would leave -300, which is taken as 0.
TEST(WorkOrderFilterChips, AutomaticPagingBelowTheDistance)
{
    // (maximum, value, hasMore, loading) -> loads
    EXPECT_TRUE(shouldLoadMoreOnScroll(1000, 721, true, false));
    EXPECT_FALSE(shouldLoadMoreOnScroll(1000, 720, true, false)); // exactly 280 left
    EXPECT_FALSE(shouldLoadMoreOnScroll(1000, 990, true, true));
    EXPECT_FALSE(shouldLoadMoreOnScroll(1000, 990, false, false));
    EXPECT_TRUE(shouldLoadMoreOnScroll(100, 400, true, false)); // past the end counts as 0
}

// Taking one row out of an all-matching selection turns it into a list of ids: 120 without wo-7
// leaves 119, and the second toggle puts it back. The table keeps its own set of selected ids,
// which must follow the selection after each toggle.
TEST(WorkOrderFilterChips, ToggleTurnsAllMatchingIntoExplicit)
{
    TripListSelectionController selection;
    TripTableStateController table;
    QSet<QString> matched;
    for (int i = 0; i < 120; ++i)
        matched.insert(u"wo-%1"_s.arg(i));
    // The matching ids are handed over along with their count; the 119 explicit ids come from this
    // set.
    selection.selectAllMatching(WorkOrderListQuery{}, 120, matched);
    toggleWorkOrderSelection(selection, table, u"wo-7"_s);
    EXPECT_EQ(selection.state().mode, TripListSelectionMode::explicitIds);
    EXPECT_EQ(selection.state().ids.size(), 119);
    EXPECT_FALSE(selection.state().ids.contains(u"wo-7"_s));
    EXPECT_EQ(table.state().selectedTripIds, selection.state().ids);
    toggleWorkOrderSelection(selection, table, u"wo-7"_s);
    EXPECT_EQ(table.state().selectedTripIds.size(), 120);
}

// Four setter calls give three notifications, because setting the invoice filter to the value it
// already has tells no one. The filter and sort setters change their own field only, so the text
// entered first survives them.
TEST(WorkOrderFilterChips, NotifierSettersKeepTheTextAndResetRestoresDefaults)
{
    testing::ManualClock clock;
    WorkOrderSearchNotifier search(clock);
    int told = 0;
    search.addListener([&] { ++told; });
    search.applyWorkOrderSearch(u"plate"_s);
    search.setInvoiceFilter(TripInvoiceFilter::invoiced);
    search.setInvoiceFilter(TripInvoiceFilter::invoiced);
    search.setSortOption(TripSortOption::newestFirst);
    EXPECT_EQ(told, 3);
    EXPECT_EQ(search.filters().searchQuery, u"plate"_s);
    search.reset();
    // Comparing the JSON forms checks the written fields together, so the reset has to undo the
    // invoice filter and the sort option as well as the text.
    EXPECT_EQ(records::toJson(search.filters()), records::toJson(WorkOrderSearchFilters{}));
    EXPECT_EQ(search.filters().searchQuery, QString());
}

} // namespace
} // namespace quorvane
