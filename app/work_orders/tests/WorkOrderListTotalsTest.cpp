// The list totals: currencies summed and merged, the revenue and carrier cost of each kind of
// work order from a procedure row and from a record, lenient numbers, and the query the totals
// are keyed by.

#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using nlohmann::json;

// Feeds hand-built values to the totals functions and compares count, distance, revenue, carrier
// cost and currency with sums worked out by hand. The currency cases go through
// summarizeTotalsRecords and mergeWorkOrderListTotals, the others start from JSON rows, Trip
// records and TripTableRow values. The last test leaves the sums and checks the query they are
// keyed by: two queries with equal forTotals() results share one set of totals. Inputs are
// positional aggregates in the order carrier cost, currency, distance in kilometres, revenue, so
// this helper sets revenue last and leaves cost and distance at 0.
WorkOrderTotalsInput totalsInput(const char* currency, double revenue = 0)
{
    return WorkOrderTotalsInput{0, QString::fromUtf8(currency), 0, revenue};
}

TEST(WorkOrderListTotalsTest, CurrencyOfASumIsTheSharedOneOrNone)
{
    struct Case {
        const char* name;
        std::vector<WorkOrderTotalsInput> inputs;
        // std::nullopt means the summed inputs do not share one currency; it is not the same as
        // the euro default of an empty sum.
        std::optional<QString> currency;
    };
    // Codes are compared trimmed and in upper case, so " eur " and "EUR" are one currency. A blank
    // code counts as EUR, so it would clash with BGN rather than be skipped.
    const std::vector<Case> cases = {
        {"nothing summed", {}, u"EUR"_qs},
        {"written two ways", {totalsInput(" eur "), totalsInput("EUR")}, u"EUR"_qs},
        {"two currencies", {totalsInput("EUR"), totalsInput("BGN")}, std::nullopt},
        {"no currency counts as euros", {totalsInput(""), totalsInput("  "), totalsInput("eur")}, u"EUR"_qs},
        {"all in leva", {totalsInput("bgn"), totalsInput("BGN ")}, u"BGN"_qs},
    };
    for (const auto& c : cases) {
        const auto totals = summarizeTotalsRecords(c.inputs);
        EXPECT_EQ(totals.currency, c.currency) << c.name;
        EXPECT_EQ(totals.count, static_cast<int>(c.inputs.size())) << c.name;
    }
    // Input and totals list their fields in different orders. Costs 10 + 5 give 15 in the fourth
    // place of the totals, distances 1.5 + 2.25 give 3.75 in the second, and revenues 100 + 50
    // give 150 in the third.
    const auto sums = summarizeTotalsRecords({{10, "EUR", 1.5, 100}, {5, "EUR", 2.25, 50}});
    EXPECT_EQ(sums, (WorkOrderListTotals{2, 3.75, 150, 15, u"EUR"_qs}));
}

TEST(WorkOrderListTotalsTest, MergeKeepsACurrencyOnlyWhileBothSidesAgree)
{
    const WorkOrderListTotals none{};
    const WorkOrderListTotals euros{2, 10, 100, 5, u"EUR"_qs};
    const WorkOrderListTotals leva{1, 1, 50, 0, u"BGN"_qs};
    // A sum that already lost its currency: it has a count of 3 but no code, and merging must not
    // give it one back.
    const WorkOrderListTotals mixed{3, 1, 1, 1, std::nullopt};
    struct Case {
        const char* name;
        WorkOrderListTotals first, second;
        std::optional<QString> currency;
    };
    // Empty totals have no say in the currency: with leva the result is BGN, with euros EUR. Each
    // mismatch is tried with the sides swapped as well, because the merge has to give the same
    // currency from either side.
    const std::vector<Case> cases = {
        {"empty then leva", none, leva, u"BGN"_qs},
        {"euros then empty", euros, none, u"EUR"_qs},
        {"euros then euros", euros, euros, u"EUR"_qs},
        {"euros then leva", euros, leva, std::nullopt},
        {"mixed stays mixed", mixed, euros, std::nullopt},
        {"euros then mixed", euros, mixed, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mergeWorkOrderListTotals(c.first, c.second).currency, c.currency) << c.name;
    // Amounts are added as plain numbers even when the currency is dropped: 100 in EUR and 50 in
    // BGN make 150 with no conversion. A caller has to look at the currency before showing the sum
    // as money.
    const auto merged = mergeWorkOrderListTotals(euros, leva);
    EXPECT_EQ(merged.count, 3);
    EXPECT_DOUBLE_EQ(merged.distanceKm, 11);
    EXPECT_DOUBLE_EQ(merged.revenue, 150);
    EXPECT_DOUBLE_EQ(merged.carrierCost, 5);
}

TEST(WorkOrderListTotalsTest, ProcedureRowsGiveRevenueCarrierCostAndDistance)
{
    struct Case {
        const char* name;
        // Nested braces become a JSON object when each element is a pair that starts with a
        // string, so the rows below read as key and value.
        json row;
        double revenue, carrierCost, distanceKm;
        QString currency;
    };
    // A forwarded row earns the supplier price and costs the client price; a row that is not
    // forwarded earns its own pricing, such as 350 km at 1.5 = 525, and has no carrier cost. The
    // forwarder flag may stand on the row or inside the pricing. Distances arrive in metres, so
    // "123456" gives 123.456 km. A price that cannot be parsed gives way to the next source: "n/a"
    // on the row leads to the 70 in the pricing.
    const std::vector<Case> cases = {
        {"forwarded row: own supplier price, pricing client price",
         {{"is_forwarder", true}, {"supplier_price", 1200}, {"pricing_configuration", {{"client_price", 900}, {"currency", "BGN"}}}},
         1200, 900, 0, u"BGN"_qs},
        {"forwarded by its pricing, prices as texts",
         {{"supplier_price", "800.5"}, {"client_price", "600"}, {"pricing_configuration", {{"is_forwarder", true}}}},
         800.5, 600, 0, u"EUR"_qs},
        {"forwarded, nothing priced", {{"is_forwarder", true}}, 0, 0, 0, u"EUR"_qs},
        {"kilometre priced, not forwarded: supplier price ignored",
         {{"supplier_price", 5000}, {"pricing_configuration", {{"pricingType", "kilometerBased"}, {"totalKilometers", 350}, {"pricePerKilometer", 1.5}}}},
         525, 0, 0, u"EUR"_qs},
        {"rate priced", {{"pricing_configuration", {{"pricingType", "rateBased"}, {"ratePrice", 410}, {"currency", "USD"}}}},
         410, 0, 0, u"USD"_qs},
        {"distance as a numeric text", {{"total_distance", "123456"}}, 0, 0, 123.456, u"EUR"_qs},
        {"distance as an object adds nothing", {{"total_distance", {{"m", 5}}}}, 0, 0, 0, u"EUR"_qs},
        {"unparsable prices are not present", {{"is_forwarder", true}, {"supplier_price", "n/a"},
          {"pricing_configuration", {{"supplier_price", 70}}}}, 70, 0, 0, u"EUR"_qs},
        {"pricing that is not an object", {{"pricing_configuration", "broken"}, {"total_distance", 1500}}, 0, 0, 1.5, u"EUR"_qs},
    };
    for (const auto& c : cases) {
        const auto input = totalsInputFromListRow(c.row);
        EXPECT_DOUBLE_EQ(input.revenue, c.revenue) << c.name;
        EXPECT_DOUBLE_EQ(input.carrierCost, c.carrierCost) << c.name;
        EXPECT_DOUBLE_EQ(input.distanceKm, c.distanceKm) << c.name;
        EXPECT_EQ(input.currency, c.currency) << c.name;
    }
}

TEST(WorkOrderListTotalsTest, RecordsAndTableRowsSumAlike)
{
    // Revenue is 1000 from the supplier price plus 300 from the plain trip's rate, which gives
    // 1300; the carrier cost is the client price of 700. The 2500 metres become 2.5 km, and the
    // trip without a distance adds none but is still counted.
    Trip forwarded;
    forwarded.isForwarder = true;
    forwarded.supplierPrice = 1000;
    forwarded.totalDistance = 2500;
    forwarded.pricingConfiguration = PricingConfiguration{.currency = u"EUR"_qs, .clientPrice = 700};
    Trip plain;
    // Designated initializers must follow the order in which the struct declares its members, so a
    // new one has to be put in at its place.
    plain.pricingConfiguration = PricingConfiguration{.pricingType = PricingType::rateBased, .ratePrice = 300,
                                                      .currency = u"eur"_qs};
    EXPECT_EQ(summarizeTripTotals({forwarded, plain}), (WorkOrderListTotals{2, 2.5, 1300, 700, u"EUR"_qs}));

    TripTableRow row;
    row.revenue = 40;
    row.carrierPrice = 10;
    row.distanceMeters = 1000;
    row.currency = u"BGN"_qs;
    // A row with just a currency raises the count to 2 and adds no amounts. Its code matches the
    // first row's, so the sum stays in BGN.
    TripTableRow noDistance;
    noDistance.currency = u"BGN"_qs;
    EXPECT_EQ(summarizeListRowTotals({row, noDistance}), (WorkOrderListTotals{2, 1, 40, 10, u"BGN"_qs}));
}

TEST(WorkOrderListTotalsTest, TotalsQueryIgnoresSortAndPageButKeepsFilters)
{
    WorkOrderListQuery a = initialWorkOrderListQuery();
    a.search.searchQuery = u"acme"_qs;
    a.table.columnFilters = {{u"status"_qs, {u"active"_qs}}};
    a.table.sortColumn = u"price"_qs;
    a.table.sortAscending = false;
    a.pagination = ListPagination{100, 50};
    // Copied after the filters are set, so the two queries differ in nothing but sort option, sort
    // column and page.
    WorkOrderListQuery b = a;
    b.search.sortOption = TripSortOption::oldestFirst;
    b.table.sortColumn = u"tripNumber"_qs;
    b.pagination = ListPagination{0, 250};
    EXPECT_EQ(a.forTotals(), b.forTotals());
    // Page {0, 0} is the fixed value that stands for no paging here, so each page of a list leads
    // to the same key.
    EXPECT_EQ(a.forTotals().pagination, (ListPagination{0, 0}));
    EXPECT_EQ(a.forTotals().search.sortOption, TripSortOption::newestFirst);
    EXPECT_TRUE(a.forTotals().table.sortColumn.isEmpty());
    // The counterpart of the equality above: if forTotals() dropped the column filters too, active
    // and completed lists would share one sum.
    WorkOrderListQuery otherFilter = a;
    otherFilter.table.columnFilters = {{u"status"_qs, {u"completed"_qs}}};
    EXPECT_FALSE(otherFilter.forTotals() == a.forTotals());

    // unpaged() drops the page but, unlike forTotals(), keeps the sort column, so the order of the
    // rows survives.
    EXPECT_EQ(a.unpaged().pagination, (ListPagination{0, 0}));
    EXPECT_EQ(a.unpaged().table.sortColumn, u"price"_qs);
    EXPECT_EQ((ListPagination{100, 50}.withLimit(100)), (ListPagination{100, 100}));

    const WorkOrderTableFilters same = a.table.copyWith();
    EXPECT_TRUE(sameWorkOrderTableFilters(same, a.table));
    // The nullopt leaves the column filters as they are, while the other two arguments replace the
    // sort: "price" descending becomes no column, ascending.
    const WorkOrderTableFilters cleared = a.table.copyWith(std::nullopt, QString(), true);
    EXPECT_TRUE(cleared.sortColumn.isEmpty());
    EXPECT_TRUE(cleared.sortAscending);
    EXPECT_EQ(cleared.columnFilters.size(), 1);
}

} // namespace
} // namespace quorvane
