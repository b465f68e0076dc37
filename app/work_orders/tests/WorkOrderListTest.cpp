// The work-order table's query, rows and client-side evaluation.

#include "work_orders/lists/TripTableRow.h"
#include "work_orders/lists/WorkOrderListQuery.h"
#include "work_orders/records/TripRows.h"
#include "core/enums/EnumSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

WorkOrderListQuery withTable(std::initializer_list<std::pair<QString, QSet<QString>>> filters, QString sortColumn = {},
    bool ascending = true)
{
    WorkOrderListQuery q;
    for (const auto& f : filters)
        q.table.columnFilters.append(f);
    q.table.sortColumn = sortColumn;
    q.table.sortAscending = ascending;
    return q;
}

TEST(WorkOrderListQueryTest, DefaultsJsonAndServerPaging)
{
    const WorkOrderListQuery fresh = initialWorkOrderListQuery();
    EXPECT_EQ(fresh.backendSortColumn(), u"loading_date"_qs);
    EXPECT_FALSE(fresh.backendSortAscending());
    EXPECT_TRUE(fresh.canUseServerPaging());
    EXPECT_EQ(fresh.jsonText(),
        uR"({"search":{"searchQuery":"","statusFilter":"all","invoiceFilter":"all","driverFilter":null,"truckFilter":null,"minRevenue":null,"maxRevenue":null,"minDistance":null,"maxDistance":null,"minDuration":null,"maxDuration":null,"dateFrom":null,"dateTo":null,"sortOption":"issueDateNewestFirst","showOnlyCompleted":false},"table":{"columnFilters":{},"sortColumn":"","sortAscending":true},"pagination":{"offset":0,"limit":50}})"_qs);

    // Revenue sorts have no column of their own on the server: client_price is the carrier's
    // price, and encrypted.
    for (const TripSortOption option : {TripSortOption::highestRevenue, TripSortOption::lowestRevenue, TripSortOption::statusPriority}) {
        WorkOrderListQuery q;
        q.search.sortOption = option;
        EXPECT_FALSE(q.backendSortColumn()) << enumName(option).toStdString();
        EXPECT_FALSE(q.canUseServerPaging());
    }
    EXPECT_FALSE(withTable({}, u"price"_qs).backendSortColumn());
    EXPECT_FALSE(withTable({}, u"customer"_qs).canUseServerPaging());
    EXPECT_EQ(withTable({}, u"tripNumber"_qs, false).backendSortColumn(), u"trip_number"_qs);

    struct Case {
        const char* name;
        WorkOrderListQuery query;
        bool server;
    };
    WorkOrderListQuery blankSearch;
    blankSearch.search.searchQuery = u"   "_qs;
    const Case cases[] = {
        {"blank search", blankSearch, true},
        {"truck keys", withTable({{u"truck"_qs, {u"CB 1234 AB"_qs}}}), true},
        {"plate without key", withTable({{u"truck"_qs, {u"--"_qs}}}), false},
        {"open-ended range", withTable({{u"loadingDate"_qs, {u"range:2026-12-01:"_qs}}}), true},
        {"empty range", withTable({{u"loadingDate"_qs, {u"range::"_qs}}}), false},
        {"two ranges", withTable({{u"loadingDate"_qs, {u"range:2026-12-01:"_qs, u"range::2026-12-09"_qs}}}), false},
        {"empty set", withTable({{u"truck"_qs, {}}}), false},
        {"status filter", withTable({{u"status"_qs, {u"active"_qs}}}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.query.canUseServerPaging(), c.server) << c.name;
    EXPECT_EQ(dateRangeFilterBounds({u"range:2026-12-01:"_qs})->first, u"2026-12-01"_qs);
    EXPECT_EQ(blankSearch.toJson()["search"]["searchQuery"], "");

    // Values in another order are the same query; columns in another order are not.
    const auto a = withTable({{u"status"_qs, {u"a"_qs, u"b"_qs}}, {u"route"_qs, {u"x"_qs}}});
    const auto b = withTable({{u"status"_qs, {u"b"_qs, u"a"_qs}}, {u"route"_qs, {u"x"_qs}}});
    const auto c = withTable({{u"route"_qs, {u"x"_qs}}, {u"status"_qs, {u"a"_qs, u"b"_qs}}});
    EXPECT_EQ(a.jsonText(), b.jsonText());
    EXPECT_NE(a.jsonText(), c.jsonText());
    EXPECT_TRUE(sameWorkOrderTableFilters(a.table, c.table));
}

Json listRow(const char* id, Json extra)
{
    Json row = {{"id", id}, {"created_at", "2026-12-01T10:00:00Z"}, {"updated_at", "2026-12-01T10:00:00Z"}};
    row.update(extra);
    return row;
}

TEST(TripTableRowTest, ListRowsCellsAndMoney)
{
    const TripTableRow bare = TripTableRow::fromListRow(std::nullopt, listRow("a", Json::object()));
    EXPECT_EQ(bare.status, u"active"_qs);
    EXPECT_EQ(bare.tripNumber, QString());
    EXPECT_EQ(bare.truckPlate, u"-"_qs);
    EXPECT_EQ(bare.route, u"-"_qs);
    EXPECT_EQ(bare.cellText(u"progress"_qs), u"0/0"_qs);
    EXPECT_EQ(bare.cellText(u"distance"_qs), u"-"_qs);
    EXPECT_FALSE(bare.cellText(u"nonsense"_qs));

    EXPECT_EQ(TripTableRow::fromListRow(std::nullopt, listRow("b", {{"total_distance", 1234}})).cellText(u"distance"_qs), u"1 km"_qs);
    EXPECT_EQ(TripTableRow::fromListRow(std::nullopt, listRow("b", {{"total_distance", 1500}})).cellText(u"distance"_qs), u"2 km"_qs);

    // Counts without activity_count: dates and progress come from the stops.
    const TripTableRow counted = TripTableRow::fromListRow(std::nullopt, listRow("c", {{"completed_activity_count", 7},
        {"first_loading_at", "2020-01-01T00:00:00Z"}, {"activities", Json::array({
            {{"type", "unloading"}, {"dateTime", "2026-12-03T08:00:00"}, {"isCompleted", true}},
            {{"type", "loading"}, {"dateTime", "2026-12-04T08:00:00"}},
            {{"type", "unloading"}, {"dateTime", "2026-12-05T08:00:00"}}})}}));
    EXPECT_EQ(counted.completedStops, 1);
    EXPECT_EQ(counted.totalStops, 3);
    EXPECT_TRUE(counted.loadingDateSort.startsWith(u"2026-12-04"_qs));
    EXPECT_TRUE(counted.deliveryDateSort.startsWith(u"2026-12-05"_qs));

    EXPECT_EQ(formatTableMoney(u"eur "_qs, 12.5), u"€12.50"_qs);
    EXPECT_EQ(formatTableMoney(u"BGN"_qs, 12.5), u"12.50 BGN"_qs);
    EXPECT_EQ(formatTableMoney(u"EUR"_qs, 0), u"-"_qs);
}

TEST(WorkOrderEvaluationTest, SearchFiltersAndOrder)
{
    const auto row = [](const char* id, const char* status, const char* plate, const char* created, Json extra = Json::object()) {
        Json r = listRow(id, {{"status", status}, {"truck_plate_number", plate}, {"created_at", created}});
        r.update(extra);
        return TripTableRow::fromListRow(std::nullopt, r);
    };
    const QList<TripTableRow> rows{row("1", "in_progress", "AB 12", "2026-12-01T10:00:00Z"),
        row("2", "Completed", "CB 1", "2026-12-02T10:00:00Z"), row("3", "completed", "CB 2", "2026-12-02T10:00:00Z"),
        row("4", "draft", "CB 3", "2026-11-01T10:00:00Z"), row("5", "cancelled", "CB 4", "2026-11-02T10:00:00Z")};

    WorkOrderListQuery search;
    search.search.searchQuery = u"ab-12"_qs;
    EXPECT_EQ(evaluateWorkOrderRows(rows, search).size(), 1);
    search.search.searchQuery = u"progress"_qs;
    EXPECT_EQ(evaluateWorkOrderRows(rows, search).value(0).id, u"1"_qs);

    const auto statuses = evaluateWorkOrderRows(rows, withTable({{u"status"_qs, {u"active"_qs, u"completed"_qs}}}));
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses[0].id, u"3"_qs);

    WorkOrderListQuery byStatus;
    byStatus.search.sortOption = TripSortOption::statusPriority;
    QStringList order;
    for (const auto& r : evaluateWorkOrderRows(rows, byStatus))
        order.append(r.id);
    // Ties at equal rank: newer first, then id ascending.
    EXPECT_EQ(order, (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"5"_qs, u"4"_qs}));

    EXPECT_TRUE(looksLikeWorkOrderNumber(u"202612-00001"_qs));
    EXPECT_TRUE(looksLikeWorkOrderNumber(u"1234-5"_qs));
    EXPECT_FALSE(looksLikeWorkOrderNumber(u"123"_qs));
    EXPECT_FALSE(looksLikeWorkOrderNumber(u"1234-"_qs));
    EXPECT_FALSE(looksLikeWorkOrderNumber(u"12--34"_qs));
    EXPECT_TRUE(rangeValueAccepts(u"range:nonsense:"_qs, Instant::nowUtc()));

    const Json invoices = Json::array({{{"company_id", "c"}, {"payment_type", "debit"}, {"status", "Canceled "}, {"trip_ids", {"x"}}},
        {{"company_id", "c"}, {"payment_type", "credit"}, {"trip_ids", {"y"}}},
        {{"company_id", "c"}, {"payment_type", "debit"}, {"trip_ids", {" z "}}, {"invoice_line_items", {{{"trip_id", "w"}}}}}});
    EXPECT_EQ(collectInvoicedTripIds(u"c"_qs, invoices), (QSet<QString>{u"z"_qs, u"w"_qs}));
}

} // namespace
} // namespace quorvane
