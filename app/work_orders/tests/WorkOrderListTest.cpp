// The work-order table's query, rows and client-side evaluation.

#include "core/backend/BackendErrors.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "testing/TestSupport.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/records/TripListAnswer.h"
#include "work_orders/records/TripListRowBuild.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Makes a query that differs from the default one only in its table part. The filters are appended
// in the order given, because the query's text depends on the order of the columns.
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
    // No table column is set, so the search's own sort option decides: issueDateNewestFirst
    // becomes loading_date, descending. The table's ascending flag is true in the text below and
    // has no say as long as its column is empty.
    EXPECT_EQ(fresh.backendSortColumn(), u"loading_date"_qs);
    EXPECT_FALSE(fresh.backendSortAscending());
    EXPECT_TRUE(fresh.canUseServerPaging());
    EXPECT_EQ(fresh.jsonText(),
        uR"({"search":{"searchQuery":"","statusFilter":"all","invoiceFilter":"all","driverFilter":null,"truckFilter":null,"minRevenue":null,"maxRevenue":null,"minDistance":null,"maxDistance":null,"minDuration":null,"maxDuration":null,"dateFrom":null,"dateTo":null,"sortOption":"issueDateNewestFirst","showOnlyCompleted":false},"table":{"columnFilters":{},"sortColumn":"","sortAscending":true},"pagination":{"offset":0,"limit":50}})"_qs);

    // Every sort the table offers is the backend's: the revenue (the price's cell) and the cells
    // kept encrypted by an order of their tokens, the status priority by its rank.
    struct Sort {
        TripSortOption option;
        QString column;
        const char* backend;
        // Whether the query names a token column to sort by, as it must for cells the backend
        // holds encrypted and cannot order by their text.
        bool byTokens;
    };
    for (const Sort& sort : std::vector<Sort>{{TripSortOption::highestRevenue, {}, "price", true},
             {TripSortOption::lowestRevenue, {}, "price", true}, {TripSortOption::statusPriority, {}, "status_priority", false},
             {TripSortOption::newestFirst, u"customer"_qs, "customer", true},
             {TripSortOption::newestFirst, u"carrierPrice"_qs, "carrier_price", true},
             {TripSortOption::newestFirst, u"progress"_qs, "progress", false},
             {TripSortOption::newestFirst, u"route"_qs, "route", false}}) {
        // An empty column leaves the sort to the option. A named one takes over from it, as in the
        // last four cases, where newestFirst stays set and the backend column follows the header.
        WorkOrderListQuery q = withTable({}, sort.column);
        q.search.sortOption = sort.option;
        EXPECT_EQ(q.backendSortColumn(), QString::fromLatin1(sort.backend)) << sort.backend;
        EXPECT_EQ(q.tokenSortColumn().has_value(), sort.byTokens) << sort.backend;
        EXPECT_TRUE(q.canUseServerPaging()) << sort.backend;
        EXPECT_TRUE(q.needsListCellFilters()) << sort.backend << ": only the newest version sorts so";
    }
    // Goes through the table's own list of columns, so a column added there is checked for server
    // paging without a change to this test.
    for (const QString& column : kWorkOrderTableColumns)
        EXPECT_TRUE(withTable({}, column).canUseServerPaging()) << column.toStdString();
    // The table's tripNumber becomes the backend's trip_number.
    EXPECT_EQ(withTable({}, u"tripNumber"_qs, false).backendSortColumn(), u"trip_number"_qs);

    // A query and whether the backend can page it. The name is printed on failure, since the loop
    // gives the same place for each case.
    struct Case {
        const char* name;
        WorkOrderListQuery query;
        bool server;
    };
    // Three spaces are no search: they leave server paging on, and the query's JSON further down
    // holds an empty text for them.
    WorkOrderListQuery blankSearch;
    blankSearch.search.searchQuery = u"   "_qs;
    const Case cases[] = {
        {"blank search", blankSearch, true},
        {"truck keys", withTable({{u"truck"_qs, {u"CB 1234 AB"_qs}}}), true},
        // Compared by the tokens of the cell texts.
        {"plate without key", withTable({{u"truck"_qs, {u"--"_qs}}}), true},
        {"open-ended range", withTable({{u"loadingDate"_qs, {u"range:2026-12-01:"_qs}}}), true},
        // As the table applies them: a range open at both ends filters nothing, of two ranges the
        // first in sorted order, and an empty set filters nothing.
        {"empty range", withTable({{u"loadingDate"_qs, {u"range::"_qs}}}), true},
        {"two ranges", withTable({{u"loadingDate"_qs, {u"range:2026-12-01:"_qs, u"range::2026-12-09"_qs}}}), true},
        {"empty set", withTable({{u"truck"_qs, {}}}), true},
        {"one status", withTable({{u"status"_qs, {u"active"_qs}}}), true},
        {"two statuses", withTable({{u"status"_qs, {u"active"_qs, u"completed"_qs}}}), true},
        {"a status and \"all\"", withTable({{u"status"_qs, {u"active"_qs, u"all"_qs}}}), true},
        {"number, progress, distance and route",
            withTable({{u"tripNumber"_qs, {u"W-1"_qs}}, {u"progress"_qs, {u"0/2"_qs}}, {u"distance"_qs, {u"-"_qs}},
                {u"route"_qs, {u"Sofia → Varna"_qs}}}),
            true},
        // Compared by the tokens of their cells.
        {"a price", withTable({{u"price"_qs, {u"€10.00"_qs}}}), true},
        {"a trailer", withTable({{u"trailer"_qs, {u"-"_qs}}}), true},
        {"one status and a customer", withTable({{u"status"_qs, {u"active"_qs}}, {u"customer"_qs, {u"Acme"_qs}}}), true},
        {"a customer sorted by its header", withTable({{u"customer"_qs, {u"Acme"_qs}}}, u"customer"_qs), true},
        // Ranges kept with their times of day, as earlier versions wrote them.
        {"a loading range with times", withTable({{u"loadingDate"_qs, {u"range:2026-12-01T00:00:00.000Z:2026-12-31T23:59:59Z"_qs}}}),
            true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.query.canUseServerPaging(), c.server) << c.name;
    // A date column's filter as the table applies it: its first range in sorted order, without times.
    struct Bounds {
        // The values of a date column's filter, the two bounds expected from them, and whether
        // they filter at all. A bound left empty means that side is open.
        QSet<QString> values;
        std::optional<QString> from;
        std::optional<QString> to;
        bool filters;
    };
    // Times and offsets are cut off without a conversion, so 2026-12-31T23:59:59.999+02:00 stays
    // 2026-12-31. A start of 0000-01-01 reads as open. Of the two ranges the one from 2026-11-01
    // sorts first as text and wins. "05 Dec" and "range:someday:" give no filter.
    for (const Bounds& b : std::vector<Bounds>{{{u"range:2026-12-01:"_qs}, u"2026-12-01"_qs, std::nullopt, true},
             {{u"range:2026-12-01T00:00:00.000Z:2026-12-31T23:59:59.999+02:00"_qs}, u"2026-12-01"_qs, u"2026-12-31"_qs, true},
             {{u"range:0000-01-01:2026-12-31"_qs}, std::nullopt, u"2026-12-31"_qs, true},
             {{u"range:2026-12-05:2026-12-06"_qs, u"range:2026-11-01:2026-11-02"_qs}, u"2026-11-01"_qs, u"2026-11-02"_qs, true},
             {{u"05 Dec"_qs}, std::nullopt, std::nullopt, false}, {{u"range:someday:"_qs}, std::nullopt, std::nullopt, false}}) {
        const auto bounds = dateRangeFilterBounds(b.values);
        // A case without a filter has no bounds to compare, so the block below is skipped for it.
        ASSERT_EQ(bounds.has_value(), b.filters) << b.values.values().join(u',').toStdString();
        if (bounds) {
            EXPECT_EQ(bounds->first, b.from);
            EXPECT_EQ(bounds->second, b.to);
        }
    }
    EXPECT_EQ(records::toJson(blankSearch)["search"]["searchQuery"], "");

    // Values in another order are the same query; columns in another order are not.
    const auto a = withTable({{u"status"_qs, {u"a"_qs, u"b"_qs}}, {u"route"_qs, {u"x"_qs}}});
    const auto b = withTable({{u"status"_qs, {u"b"_qs, u"a"_qs}}, {u"route"_qs, {u"x"_qs}}});
    const auto c = withTable({{u"route"_qs, {u"x"_qs}}, {u"status"_qs, {u"a"_qs, u"b"_qs}}});
    // The two comparisons differ on purpose: the text tells apart the same columns in another
    // order, while sameWorkOrderTableFilters does not. A key made from the text therefore
    // separates queries that the table treats as equal.
    EXPECT_EQ(a.jsonText(), b.jsonText());
    EXPECT_NE(a.jsonText(), c.jsonText());
    EXPECT_TRUE(sameWorkOrderTableFilters(a.table, c.table));
}

// The smallest row the tests start from: an id and two times. The extra columns are merged over
// it, so a test can also replace created_at, as the evaluation test below does.
Json listRow(const char* id, Json extra)
{
    Json row = {{"id", id}, {"created_at", "2026-12-01T10:00:00Z"}, {"updated_at", "2026-12-01T10:00:00Z"}};
    row.update(extra);
    return row;
}

// The query's text, part by part, as the list caches key their entries by it: every key in its
// place, the fixed keys of the search with their values, the search text trimmed, the values of a
// column filter sorted and the columns in the order they were filtered, the enumerations by name.
TEST(WorkOrderListQueryTest, EachPartWritesItsKeysInOrderWithItsDefaults)
{
    // The default texts are written out by hand and not taken from jsonText, so that a renamed,
    // moved or missing key shows as a difference.
    const QString search = uR"("searchQuery":"","statusFilter":"all","invoiceFilter":"all","driverFilter":null,)"
                           uR"("truckFilter":null,"minRevenue":null,"maxRevenue":null,"minDistance":null,)"
                           uR"("maxDistance":null,"minDuration":null,"maxDuration":null,"dateFrom":null,"dateTo":null,)"
                           uR"("sortOption":"issueDateNewestFirst","showOnlyCompleted":false)"_qs;
    const QString table = uR"("columnFilters":{},"sortColumn":"","sortAscending":true)"_qs;
    const QString page = uR"("offset":0,"limit":50)"_qs;
    // Joins the three parts in their fixed order, so a case states just the part it changes and
    // the other two are checked to be untouched.
    const auto text = [](const QString& s, const QString& t, const QString& p) {
        return u"{\"search\":{"_qs + s + u"},\"table\":{"_qs + t + u"},\"pagination\":{"_qs + p + u"}}"_qs;
    };
    // Applies one change to a default query, which keeps each case to the fields it is about.
    const auto changed = [](auto change) {
        WorkOrderListQuery q;
        change(q);
        return q;
    };
    const struct {
        const char* what;
        WorkOrderListQuery query;
        QString expected;
    } cases[] = {
        {"defaults", WorkOrderListQuery{}, text(search, table, page)},
        {"a page", changed([](WorkOrderListQuery& q) { q.pagination = ListPagination{100, 0}; }),
            text(search, table, uR"("offset":100,"limit":0)"_qs)},
        {"another limit", changed([](WorkOrderListQuery& q) { q.pagination = ListPagination{}.withLimit(100); }),
            text(search, table, uR"("offset":0,"limit":100)"_qs)},
        {"column filters and a descending sort", changed([](WorkOrderListQuery& q) {
             // The three values are written as a, b, ä whatever order the set yields. The empty
             // set of "route" filters nothing but stays in the text as [], so this query has
             // another text than one without that column.
             q.table.columnFilters = {{u"status"_qs, {u"b"_qs, u"a"_qs, u"ä"_qs}}, {u"route"_qs, {}},
                 {u"loadingDate"_qs, {u"range:2026-12-01:"_qs}}};
             q.table.sortColumn = u"customer"_qs;
             q.table.sortAscending = false;
         }),
            text(search,
                uR"("columnFilters":{"status":["a","b","ä"],"route":[],"loadingDate":["range:2026-12-01:"]},)"
                uR"("sortColumn":"customer","sortAscending":false)"_qs,
                page)},
        {"the search", changed([](WorkOrderListQuery& q) {
             // The spaces before the word and the space and tab after it are trimmed.
             q.search.searchQuery = u"  balkan \t"_qs;
             q.search.invoiceFilter = TripInvoiceFilter::uninvoiced;
             q.search.dateFrom = *Instant::parseIso(u"2026-12-01T00:00:00Z");
             // Instants are written in UTC with three decimals: 23:59:59.5 at +02:00 becomes
             // 21:59:59.500Z.
             q.search.dateTo = *Instant::parseIso(u"2026-12-31T23:59:59.5+02:00");
             q.search.sortOption = TripSortOption::tripNumberAsc;
             q.search.showOnlyCompleted = true;
         }),
            text(uR"("searchQuery":"balkan","statusFilter":"all","invoiceFilter":"uninvoiced","driverFilter":null,)"
                 uR"("truckFilter":null,"minRevenue":null,"maxRevenue":null,"minDistance":null,)"
                 uR"("maxDistance":null,"minDuration":null,"maxDuration":null,)"
                 uR"("dateFrom":"2026-12-01T00:00:00.000Z","dateTo":"2026-12-31T21:59:59.500Z",)"
                 uR"("sortOption":"tripNumberAsc","showOnlyCompleted":true)"_qs,
                table, page)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.query.jsonText(), c.expected) << c.what;
}

TEST(TripTableRowTest, ListRowsCellsAndMoney)
{
    // A row with no more than its id and times shows what missing columns become: the status is
    // active, the number is empty, plate and route are "-", and the progress is 0/0.
    const TripTableRow bare = TripTableRow::fromListRow(std::nullopt, listRow("a", Json::object()));
    EXPECT_EQ(bare.status, u"active"_qs);
    EXPECT_EQ(bare.tripNumber, QString());
    EXPECT_EQ(bare.truckPlate, u"-"_qs);
    EXPECT_EQ(bare.route, u"-"_qs);
    EXPECT_EQ(bare.cellText(u"progress"_qs), u"0/0"_qs);
    EXPECT_EQ(bare.cellText(u"distance"_qs), u"-"_qs);
    // An unknown column gives no value at all, which is different from an empty cell.
    EXPECT_FALSE(bare.cellText(u"nonsense"_qs));

    // Metres are shown as whole kilometres, rounded: 1234 gives 1 km, and 1500 goes up to 2 km.
    EXPECT_EQ(TripTableRow::fromListRow(std::nullopt, listRow("b", {{"total_distance", 1234}})).cellText(u"distance"_qs), u"1 km"_qs);
    EXPECT_EQ(TripTableRow::fromListRow(std::nullopt, listRow("b", {{"total_distance", 1500}})).cellText(u"distance"_qs), u"2 km"_qs);

    // Counts without activity_count: dates and progress come from the stops.
    const TripTableRow counted = TripTableRow::fromListRow(std::nullopt, listRow("c", {{"completed_activity_count", 7},
        {"first_loading_at", "2020-01-01T00:00:00Z"}, {"activities", Json::array({
            {{"type", "unloading"}, {"dateTime", "2026-12-03T08:00:00"}, {"isCompleted", true}},
            {{"type", "loading"}, {"dateTime", "2026-12-04T08:00:00"}},
            {{"type", "unloading"}, {"dateTime", "2026-12-05T08:00:00"}}})}}));
    // The row claims 7 completed stops, but without activity_count the claim is set aside and the
    // three stops are counted, one of them completed.
    EXPECT_EQ(counted.completedStops, 1);
    EXPECT_EQ(counted.totalStops, 3);
    // The loading date is that of the loading stop, not the 2020 date in first_loading_at. The
    // delivery date is that of the last unloading, 5 December, although an unloading on the 3rd
    // comes first in the list.
    EXPECT_TRUE(counted.loadingDateSort.startsWith(u"2026-12-04"_qs));
    EXPECT_TRUE(counted.deliveryDateSort.startsWith(u"2026-12-05"_qs));

    // The currency is trimmed and its case ignored. The euro gets its sign in front, BGN follows
    // the amount as a code, and an amount of zero is shown as "-".
    EXPECT_EQ(formatTableMoney(u"eur "_qs, 12.5), u"€12.50"_qs);
    EXPECT_EQ(formatTableMoney(u"BGN"_qs, 12.5), u"12.50 BGN"_qs);
    EXPECT_EQ(formatTableMoney(u"EUR"_qs, 0), u"-"_qs);
}

TEST(WorkOrderEvaluationTest, SearchFiltersAndOrder)
{
    // Lays the status, plate and creation time over the basic row, then any extra columns over
    // those, and builds the table row without a fallback name.
    const auto row = [](const char* id, const char* status, const char* plate, const char* created, Json extra = Json::object()) {
        Json r = listRow(id, {{"status", status}, {"truck_plate_number", plate}, {"created_at", created}});
        r.update(extra);
        return TripTableRow::fromListRow(std::nullopt, r);
    };
    // Rows 2 and 3 share their creation time and differ in the case of the status; rows 4 and 5
    // are the oldest. The filter and the order below depend on these differences.
    const QList<TripTableRow> rows{row("1", "in_progress", "AB 12", "2026-12-01T10:00:00Z"),
        row("2", "Completed", "CB 1", "2026-12-02T10:00:00Z"), row("3", "completed", "CB 2", "2026-12-02T10:00:00Z"),
        row("4", "draft", "CB 3", "2026-11-01T10:00:00Z"), row("5", "cancelled", "CB 4", "2026-11-02T10:00:00Z")};

    WorkOrderListQuery search;
    // The hyphen and the lower case do not count, so "ab-12" finds the plate "AB 12" and no other
    // row.
    search.search.searchQuery = u"ab-12"_qs;
    EXPECT_EQ(evaluateWorkOrderRows(rows, search).size(), 1);
    // The search also looks at the status: "progress" finds row 1 through in_progress.
    search.search.searchQuery = u"progress"_qs;
    EXPECT_EQ(evaluateWorkOrderRows(rows, search).value(0).id, u"1"_qs);

    const auto statuses = evaluateWorkOrderRows(rows, withTable({{u"status"_qs, {u"active"_qs, u"completed"_qs}}}));
    // The filter compares the status exactly. "Completed" in row 2 does not match "completed", and
    // "active" does not take in the in_progress of row 1.
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses[0].id, u"3"_qs);

    // Row 1 is older than rows 2 and 3 and still comes first, so the rank goes before the date.
    WorkOrderListQuery byStatus;
    byStatus.search.sortOption = TripSortOption::statusPriority;
    QStringList order;
    for (const auto& r : evaluateWorkOrderRows(rows, byStatus))
        order.append(r.id);
    // Ties at equal rank: newer first, then id ascending.
    EXPECT_EQ(order, (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"5"_qs, u"4"_qs}));

    // A range whose bound is not a date lets any value through instead of hiding it, in line with
    // the bounds above, where such a text is no filter.
    EXPECT_TRUE(rangeValueAccepts(u"range:nonsense:"_qs, quorvane::testing::systemClock().now()));

    // The first invoice is skipped although its status has a capital letter and a trailing space,
    // the second because it is a credit. The third counts twice over: " z " is trimmed, and "w"
    // comes from a line item and not from trip_ids.
    const Json invoices = Json::array({{{"company_id", "c"}, {"payment_type", "debit"}, {"status", "Canceled "}, {"trip_ids", {"x"}}},
        {{"company_id", "c"}, {"payment_type", "credit"}, {"trip_ids", {"y"}}},
        {{"company_id", "c"}, {"payment_type", "debit"}, {"trip_ids", {" z "}}, {"invoice_line_items", {{{"trip_id", "w"}}}}}});
    EXPECT_EQ(collectInvoicedTripIds(u"c"_qs, invoices), (QSet<QString>{u"z"_qs, u"w"_qs}));
}


// Every field of a row, to compare two rows whole.
QString rowText(const TripTableRow& r)
{
    // A missing text prints as none and an empty one as <>, so the two cannot pass for each other
    // in a comparison.
    const auto opt = [](const std::optional<QString>& v) { return v ? u'<' + *v + u'>' : u"none"_qs; };
    // Doubles are written with 17 significant digits, enough to tell any two different values
    // apart. Times carry a Z or an L, so the same count of microseconds in UTC and in local time
    // is a difference too.
    QStringList parts{r.id, r.tripNumber, r.status, r.customerName, r.supplierName, opt(r.truckPlate), opt(r.trailerPlate),
        r.route, r.loadingDateText, r.loadingDateSort, r.deliveryDateText, r.deliveryDateSort,
        QString::number(r.completedStops), QString::number(r.totalStops),
        r.distanceMeters ? QString::number(*r.distanceMeters, 'g', 17) : u"none"_qs,
        r.totalDuration ? QString::number(*r.totalDuration) : u"none"_qs, QString::number(r.revenue, 'g', 17),
        QString::number(r.carrierPrice, 'g', 17), r.currency, QString::number(r.profit, 'g', 17),
        r.hasPdf ? u"pdf"_qs : u"no pdf"_qs, r.isForwarder ? u"forwarded"_qs : u"own"_qs,
        QString::number(r.createdAt.microsSinceEpoch()) + (r.createdAt.isUtc() ? u"Z"_qs : u"L"_qs),
        QString::number(r.updatedAt.microsSinceEpoch()) + (r.updatedAt.isUtc() ? u"Z"_qs : u"L"_qs), opt(r.driverId),
        opt(r.driverName), opt(r.additionalComments), r.tags.join(u'|'), r.stopSearchText};
    return parts.join(u" ; "_qs);
}

// A company key held for the test, and envelopes made with it.
class HeldKey {
public:
    // The key is 32 bytes of one character, so holders made with different characters have
    // different keys.
    explicit HeldKey(char fill = 'k') { service.initialize(QByteArray(32, fill), u"company"_qs, u"user"_qs); }
    std::string envelope(const char* plain) { return service.encryptUtf8(QByteArrayView(plain)).toStdString(); }
    // Must stay declared before the field encryption, which is built from it, because members are
    // initialised in the order of their declaration. The two remain tied: clearing this service
    // takes the key away from the fields as well, which the next test uses at its end.
    EncryptionService service;
    FieldEncryption fields{service};
};

TEST(TripListAnswerTest, RowsAreThoseOfTheParsedAnswer)
{
    // An envelope of the right form made with another key. It goes into one of the prices below,
    // to check that both ways of reading treat a value they cannot decrypt alike.
    const std::string foreign = HeldKey('x').envelope("777");
    HeldKey key;
    const Json pricing = {{"pricingType", "rateBased"}, {"ratePrice", 1200}, {"currency", "BGN"}, {"clientPrice", 300.5},
        {"supplierPrice", 900}, {"profit", 12.25}, {"is_forwarder", false}};
    // The stops mix date_time with dateTime and is_completed with isCompleted, and one entry is a
    // plain text instead of an object. Both ways of reading must take or skip the same ones.
    const Json stops = Json::array({{{"type", "loading"}, {"date_time", "2026-03-29T03:30:00"}, {"address", "Sofia"}, {"is_completed", true}},
        {{"type", "midpoint"}, {"dateTime", "2026-03-30T10:00:00.5"}, {"isCompleted", false}}, "not a stop",
        {{"type", "unloading"}, {"dateTime", "2026-03-31T08:00:00Z"}, {"address", "Варна \"Юг\""}}});
    const struct Case {
        const char* name;
        Json row;
    } cases[] = {
        {"as the list procedure answers", {{"id", "5d0c7a3e-1111-4a4a-9999-000000000001"}, {"trip_number", "202612-00042"},
            {"status", "in_progress"}, {"customer_name", key.envelope("Balkan Cargo")}, {"supplier_name", nullptr},
            {"contractor_name", nullptr}, {"is_forwarder", false}, {"pricing_configuration", pricing},
            {"client_price", key.envelope("850.5")}, {"supplier_price", key.envelope("1200.0")},
            {"forwarder_profit", nullptr}, {"truck_plate_number", key.envelope("CB 1234 AB")},
            {"trailer_plate_number", key.envelope("CB 5678 EE")}, {"driver_id", nullptr},
            {"driver_name", key.envelope("Иван Петров")}, {"activities", nullptr},
            {"first_loading_at", "2026-12-01T08:00:00.000"}, {"last_unloading_at", "2026-12-03T17:45:10.123456"},
            {"activity_count", 4}, {"completed_activity_count", 1}, {"route_label", "Sofia → Varna"},
            {"total_distance", 240000.0}, {"total_duration", 10800}, {"pdf_url", ""},
            {"additional_comments", key.envelope("Keep dry\n\"fragile\"")}, {"tags", Json::array({"urgent", "adr"})},
            {"activity_search_text", "Street 1, City 2 loading Acme"}, {"created_at", "2026-12-01T07:55:01.654321+00:00"},
            {"updated_at", "2026-12-02T09:00:00+02:00"}, {"sort_key", "2026-12-01 07:55:01.654321+00"}, {"total_count", nullptr}}},
        {"stops without counts, texts with escapes", {{"id", "b"}, {"trip_number", "Nº é 🚚 Ж"},
            {"activities", stops}, {"route_label", "  "}, {"customer_name", "plain name {not an envelope"},
            {"truck_plate_number", "{\"v\":1,\"iv\":\"bad\",\"ct\":\"bad\"}"}, {"created_at", "2026-12-01"},
            {"updated_at", " 2026-12-01T10:00:00Z "}}},
        {"numbers as texts and texts as numbers", {{"id", "c"}, {"trip_number", 123}, {"status", nullptr},
            {"total_distance", "1234,5"}, {"total_duration", "3600.9"}, {"completed_activity_count", "3"},
            {"activity_count", 4.7}, {"supplier_price", "1200"}, {"client_price", 99.5}, {"forwarder_profit", foreign},
            {"tags", Json::array({"a", 5, nullptr})}, {"pdf_url", "https://x/y.pdf"}, {"driver_id", 42},
            {"created_at", "2026-12-01T10:00:00,5Z"}, {"updated_at", "2026-02-30T10:00:00Z"}}},
        {"forwarded", {{"id", "d"}, {"is_forwarder", "yes"}, {"pricing_configuration", {{"is_forwarder", true}, {"currency", "EUR"}}},
            {"supplier_name", "Carrier Ltd"}, {"contractor_name", key.envelope("Contractor")},
            {"customer_name", key.envelope("Client")}, {"supplier_price", key.envelope("not a number")},
            {"client_price", key.envelope(" 640.25 ")}, {"completed_activity_count", -0}, {"activity_count", 18446744073709551615u},
            {"first_loading_at", "2024-05-06T24:00:00"}, {"last_unloading_at", "2024-05-06T07:08:09+0300"},
            {"total_distance", 1e3}, {"total_duration", nullptr}, {"created_at", "0001-01-01T00:00:00Z"},
            {"updated_at", "9999-12-31T23:59:59.999999Z"}}},
        {"a repeated column counts once, the last", Json::object()},
        {"nothing at all", Json::object()},
    };
    // Each row is read in two ways that must agree: parsed to JSON, decrypted and built by
    // fromListRow, and read by TripListAnswer from the bytes. The first way is the measure, so a
    // case needs no expected values of its own.
    for (const Case& c : cases) {
        // As the server writes it, and with every character outside ASCII escaped.
        for (const bool ascii : {false, true}) {
        // A fallback name can end up in the row, so each row is compared without one and with one.
        for (const std::optional<QString>& fallback : {std::optional<QString>(), std::optional(u"Own Company"_qs)}) {
            std::string text = c.row.dump(-1, ' ', ascii);
            // A JSON object in memory holds a key once, so the repeated columns have to be written
            // as text. The parser keeps the last of them, status completed and number 7, and the
            // direct reading has to do the same.
            if (std::string_view(c.name).starts_with("a repeated"))
                text = R"({"id":"e","status":"draft","status":"completed","trip_number":null,"trip_number":"7"})";
            const TripTableRow parsed =
                TripTableRow::fromListRow(fallback, decryptTripRowNow(key.fields, parseJson(QByteArray::fromStdString(text))));
            const TripListAnswer answer(QByteArray::fromStdString(text));
            ASSERT_EQ(answer.size(), 1) << c.name;
            // Comparing the printed rows checks all the listed fields at once, and a failure shows
            // both rows in full.
            EXPECT_EQ(rowText(answer.rows(key.fields, fallback).value(0)), rowText(parsed)) << c.name;
            // The same in an array among other values, and a text column as stored.
            const TripListAnswer listed(QByteArray::fromStdString("[1, " + text + R"(, "x", null, [{}]])"));
            // Only the object directly in the array is a row. The number, the text and the null
            // are passed over, and so is the object inside the nested array.
            ASSERT_EQ(listed.size(), 1) << c.name;
            EXPECT_EQ(rowText(listed.rows(key.fields, fallback).value(0)), rowText(parsed)) << c.name;
            // A single column is read without building the row. An empty id in the parsed row
            // corresponds to no text here, as in the case with no columns at all.
            EXPECT_EQ(listed.text(0, "id"), parsed.id.isEmpty() ? std::nullopt : std::optional(parsed.id)) << c.name;
        }
        }
    }
    // Decrypted indeed (the customer is the row's first party unless it is forwarded).
    const TripTableRow first = TripListAnswer(QByteArray::fromStdString(cases[0].row.dump())).rows(key.fields, std::nullopt).value(0);
    // Two readings that went wrong in the same way would still agree above, so a few decrypted
    // values are also checked against fixed texts.
    EXPECT_EQ(first.supplierName, u"Balkan Cargo"_qs);
    EXPECT_EQ(first.truckPlate, u"CB 1234 AB"_qs);
    // The row has a supplier price of 1200.0, but is_forwarder is false and the carrier price
    // stays 0.
    EXPECT_EQ(first.carrierPrice, 0.0);
    EXPECT_EQ(first.loadingDateSort, u"2026-12-01T08:00:00.000"_qs);
    key.service.clear();
    // Without a key nothing is decrypted, on either path.
    const std::string stored = cases[0].row.dump();
    // The expected side leaves out decryptTripRowNow, so the envelopes have to stay in the row as
    // they are stored.
    EXPECT_EQ(rowText(TripListAnswer(QByteArray::fromStdString(stored)).rows(key.fields, std::nullopt).value(0)),
        rowText(TripTableRow::fromListRow(std::nullopt, parseJson(QByteArray::fromStdString(stored)))));
}

TEST(TripListAnswerTest, AnswerShapesAndRefusals)
{
    // An empty body, a null and an empty array are answers without rows, not errors. A single
    // object outside an array counts as one row.
    EXPECT_EQ(TripListAnswer(QByteArray()).size(), 0);
    EXPECT_EQ(TripListAnswer(" null ").size(), 0);
    EXPECT_EQ(TripListAnswer("[]").size(), 0);
    EXPECT_EQ(TripListAnswer(R"( {"id":"a"} )").size(), 1);
    const TripListAnswer three(R"([{"id":"a"},{"id":"b\u00e9","sort_key":"k"},{"id":1}])");
    EXPECT_EQ(three.size(), 3);
    EXPECT_EQ(three.text(1, "id"), u"bé"_qs);
    EXPECT_EQ(three.text(1, "sort_key"), u"k"_qs);
    // The id of the third row is a number and gives no text. An index past the last row gives none
    // either, instead of failing.
    EXPECT_FALSE(three.text(2, "id"));
    EXPECT_FALSE(three.text(3, "id"));
    // The last argument limits how many rows are built: two of the three.
    EXPECT_EQ(three.rows(HeldKey().fields, std::nullopt, 2).size(), 2);
    // A lone number or text is valid JSON but holds no rows, and gives a FormatError. Broken JSON
    // gives a BackendException further down, so a caller can tell the two apart.
    EXPECT_THROW(TripListAnswer("5"), FormatError);
    EXPECT_THROW(TripListAnswer(R"("text")"), FormatError);
    // What the JSON parser refuses is refused here too.
    for (const char* body : {"[", "[1,]", R"([{"id":"a"}] x)", R"([{"id":"a",}])", R"([{"id" "a"}])", "[01]", "[1.]", "[-]",
             "[tru]", "[\"\\x\"]", "[\"\\ud800\"]", "[\"\\udc00\"]", "[\"\\u12g4\"]", "[\"a\tb\"]", "[\"\xff\"]",
             "[\"\xc3\"]", "[\"\xed\xa0\x80\"]", "[\"\xe0\x80\x80\"]", " "}) {
        // Each body is first shown to be refused by the parser itself, which keeps the list
        // honest: a body the parser accepted would fail here and not count against the reader.
        EXPECT_THROW(parseJson(QByteArray(body)), Json::parse_error) << body;
        EXPECT_THROW(TripListAnswer(QByteArray(body)), BackendException) << body;
    }
    // The other side of the rule: number forms, each short escape and characters of several bytes
    // must pass. A reader stricter than the parser would turn good answers into errors.
    for (const char* body : {"[1e5, -0.5e-3, 0, true, false, null, \"\\/\\b\\f\\n\\r\\t\\\"\\\\\"]", "[\"é😀\"]"}) {
        EXPECT_NO_THROW(parseJson(QByteArray(body))) << body;
        EXPECT_NO_THROW(TripListAnswer(QByteArray(body))) << body;
    }
}

// Chunks of two rows kept (three read) joined into one list, and the reads that a change between
// them spoils.
TEST(TripListAnswerTest, ChunksJoinOnlyWhereTheListDidNotMove)
{
    // Builds an answer whose rows have nothing but an id, as the joining of chunks is decided by
    // ids and the number of rows.
    const auto chunk = [](std::initializer_list<const char*> ids) {
        QStringList rows;
        for (const char* id : ids)
            rows.append(u"{\"id\":\""_qs + QString::fromLatin1(id) + u"\"}"_qs);
        return TripListAnswer((u'[' + rows.join(u',') + u']').toUtf8());
    };
    const struct Case {
        const char* name;
        TripListAnswer answer;
        // The id of the extra row read at the end of the chunk before, which this chunk has to
        // start with. The first chunk has none.
        std::optional<QString> previousExtra;
        // How many rows are still due when this chunk is the last one by the count; empty while
        // more chunks follow.
        std::optional<qsizetype> lastRowsLeft;
        bool joins;
    } cases[] = {
        {"the first chunk", chunk({"a", "b", "c"}), std::nullopt, std::nullopt, true},
        {"the next, starting with the extra row", chunk({"c", "d", "e"}), u"c"_qs, std::nullopt, true},
        {"a row added before it: it starts one row early", chunk({"b", "c", "d"}), u"c"_qs, std::nullopt, false},
        {"a row deleted before it: one row late", chunk({"d", "e", "f"}), u"c"_qs, std::nullopt, false},
        {"a chunk short of its extra row before the end", chunk({"c", "d"}), u"c"_qs, std::nullopt, false},
        {"the last, as counted", chunk({"e", "f"}), u"e"_qs, 2, true},
        {"the last, shorter: rows deleted after it", chunk({"e"}), u"e"_qs, 2, true},
        {"the last, longer: rows added after the count", chunk({"e", "f", "g"}), u"e"_qs, 2, false},
        {"the only chunk", chunk({"a"}), std::nullopt, 1, true},
    };
    // The 2 is the number of rows kept from a chunk. Before the end a chunk needs 2 + 1 rows, so
    // c, d does not join. At the end with 2 rows due, e, f and even e alone join, while e, f, g
    // has a row more than was counted and does not.
    for (const Case& c : cases)
        EXPECT_EQ(c.answer.continuesChunks(c.previousExtra, 2, c.lastRowsLeft), c.joins) << c.name;
}

TEST(TripListAnswerTest, DatesAsTheRecordsWriteThem)
{
    for (const char* text : {"2026-12-01T07:55:01.654321+00:00", "2026-12-01T07:55:01Z", "2026-12-01 07:55:01", "2026-12-01T07:55:01.5",
             "2026-12-01T07:55:01.1234567891", "2026-12-01T07:55:01.12345678912", "2026-12-01T07:55:01-05:30", "2026-12-01T07:55:01+0530",
             "2026-12-01T07:55:01+05", "2026-12-01T07:55", "2026-12-01", "2024-02-29T00:00:00", "2023-02-29T00:00:00",
             "2026-12-01T24:00:00", "2026-12-01T23:60:00", "2026-12-01T23:59:60", "0000-01-01T00:00:00", "0001-01-01T00:00:00Z",
             "2026-12-01T07:55:01z", "2026-12-01T07:55:01Zx", " 2026-12-01T07:55:01", "2026-13-01T00:00:00", "2026-1-01T00:00:00",
             "2026-12-01X07:55:01", "٢٠٢٦-12-01T07:55:01", "2026-12-01T07:55:01.٥", "nonsense"}) {
        const QString value = QString::fromUtf8(text);
        // The list's own date reader is held to Instant::parseIso for odd and broken texts as much
        // as for good ones. Where one gives no value the other must give none, so a row's dates do
        // not depend on which of them read it.
        EXPECT_EQ(parseListInstant(value), Instant::parseIso(value)) << text;
    }
    // A missing column and an empty text are both no date.
    EXPECT_FALSE(parseListInstant(std::nullopt));
    EXPECT_FALSE(parseListInstant(QString()));

    // One context serves all the dates below, as it would the rows of a list, so a day it
    // formatted earlier must not show up for a later one.
    TripListRowContext context(std::nullopt);
    // The values sit at the edges: the epoch, one microsecond before it, and a day and a
    // microsecond before it, where division of negative numbers can land on the wrong day. The
    // large ones lie on both sides of the end of the year 9999 and of the start of the year 1,
    // where the length or sign of the written year changes.
    for (const Instant at : {Instant::fromUtcMicros(0), Instant::fromLocalMicros(1'700'000'000'123'456), Instant::fromUtcMicros(1'700'000'000'123'000),
             Instant::fromLocalMicros(-1), Instant::fromUtcMicros(-86'400'000'001), Instant::fromLocalMicros(253'402'300'799'999'999),
             Instant::fromUtcMicros(253'402'300'800'000'000), Instant::fromLocalMicros(-62'135'596'800'000'000),
             Instant::fromUtcMicros(-62'135'596'800'000'001), *Instant::parseIso(u"2026-03-29T03:30:00"_qs)}) {
        // The sort text has to be the very text the records write, since these dates are ordered
        // by comparing texts.
        EXPECT_EQ(listSortText(at), recordIsoDateTime(at)) << at.microsSinceEpoch();
        // The context writes the day in the default locale, so the expected text is made with a
        // default QLocale and not with a fixed language.
        EXPECT_EQ(context.dayMonth(at), QLocale().toString(at.toDateTime(), u"dd MMM"_qs)) << at.microsSinceEpoch();
    }

    // A screen writes the day of the stored date in its own language; a row without one keeps "-".
    const QLocale bulgarian(QLocale::Bulgarian, QLocale::Bulgaria);
    // The first value is the last microsecond of 2026 in UTC, where a day taken in another zone or
    // rounded up would fall into the next year.
    for (const Instant at : {Instant::fromUtcMicros(1'798'761'599'999'999), Instant::fromLocalMicros(1'700'000'000'123'456),
             *Instant::parseIso(u"2026-03-29T03:30:00"_qs)}) {
        TripTableRow row;
        // Only the loading date is given. The row must keep enough of it to write the day again in
        // another language, and the delivery date has nothing to write.
        setListRowDates(row, context, at, std::nullopt);
        EXPECT_EQ(row.dayMonthIn(u"loadingDate"_qs, bulgarian), bulgarian.toString(at.toDateTime(), u"dd MMM"_qs)) << at.microsSinceEpoch();
        EXPECT_EQ(row.dayMonthIn(u"deliveryDate"_qs, bulgarian), u"-"_qs);
    }
}

} // namespace
} // namespace quorvane
