// The work-order table's pages against the real local backend: through the list procedure for the
// simple and the searched, filtered and sorted queries, cached per query; a failure without it.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/encryption/SearchTokenKey.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "core/util/SofiaTime.h"
#include "work_orders/api/WorkOrderSearchTokenBackfill.h"
#include "work_orders/records/TripSearchTokens.h"
#include "work_orders/repository/LoadingVisitTrips.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"

#include <QLoggingCategory>
#include <QUuid>

namespace quorvane {
namespace {

using testing::WorkOrderListPagesTest;
using testing::numbersOf;
using testing::runTask;
using testing::valuesFor;

// A table page asked for and the work orders (by number) and total it shows.
struct PageCase {
    const char* name;
    WorkOrderListQuery query;
    QStringList numbers;
    qint64 total;
};

void expectPages(TripsRepository& repository, const std::vector<PageCase>& cases)
{
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkOrderListPage page = runTask(repository.fetchWorkOrderListPage(c.query));
        EXPECT_EQ(numbersOf(page.rows), c.numbers);
        EXPECT_EQ(page.totalCount, c.total);
    }
}

// A forwarded work order of the carrier Rhodope Haulage, saved as the editor saves it.
void createForwarded(TripsRepository& repository, const char* customer, const char* loading, double supplierPrice,
    double clientPrice, std::optional<QString> trailer, const QString& number)
{
    TripSaveValues v = valuesFor(customer, loading, "CB 5555 EE");
    v.isForwarder = true;
    v.supplierName = u"Rhodope Haulage"_qs;
    v.supplierPrice = supplierPrice;
    v.clientPrice = clientPrice;
    v.trailerPlateNumber = std::move(trailer);
    runTask(repository.createTripWithNumber(v, number));
}

// The backend without the list procedure for one test.
struct HiddenListProcedure {
    explicit HiddenListProcedure(testing::AccountSeed& s) : seed(s) { set(true); }
    ~HiddenListProcedure() { set(false); }
    void set(bool hidden)
    {
        seed.hooks().service().post("/_standin/schema/hide", {{"function", "get_work_order_list_page_v3"}, {"hidden", hidden}});
    }
    testing::AccountSeed& seed;
};

// The GPS loading statistics of an address read the last year's work orders that load there by
// now, not the company's whole history.
TEST_F(WorkOrderListPagesTest, LoadingVisitsReadTheYearsWorkOrdersThatLoadAtTheAddress)
{
    runTask(repository->createTripWithNumber(valuesFor("Acme Logistics", "2025-06-01T08:00:00", "CB 1111 AA"), u"W-OLD"_qs));
    TripSaveValues elsewhere = valuesFor("Acme Logistics", "2026-12-21T08:00:00", "CB 1111 AA");
    elsewhere.stops[0].address = u"Plovdiv"_qs;
    runTask(repository->createTripWithNumber(elsewhere, u"W-PLOVDIV"_qs));
    // Read as of a day shortly after the fixture's December work orders, all made before it, so
    // that the year's window holds them whatever the real date is.
    const Instant now = *Instant::parseIso(u"2027-01-04T12:00:00Z");
    const auto madeBeforeNow = [&] {
        seed.exec(u"update public.trips set created_at = timestamptz '2027-01-01 09:00:00+00' where company_id = $1"_qs,
            nlohmann::json::array({companyId.toStdString()}));
        repository->invalidateAll();
    };
    const QDateTime later = sofiaWallDateTime(now).addDays(1);
    runTask(repository->createTripWithNumber(
        valuesFor("Acme Logistics", later.toString(Qt::ISODate).left(19).toLatin1().constData(), "CB 1111 AA"), u"W-LATER"_qs));
    madeBeforeNow();
    QStringList found = numbersOf(runTask(readLoadingVisitWorkOrders(*repository, u"Sofia"_qs, now)));
    found.sort();
    EXPECT_EQ(found, (QStringList{u"W-1"_qs, u"W-2"_qs, u"W-3"_qs, u"W-4"_qs}));

    // More work orders load there than the statistics measure: only the newest of them are handed
    // on (read whole), newest first, equal times in the order of their ids; the rest stay marks.
    seed.exec(u"insert into public.trips (id, company_id, trip_number, status, activities) "
              "select gen_random_uuid(), $1, 'V-' || lpad(g::text, 2, '0'), 'completed', jsonb_build_array(jsonb_build_object("
              "'type', 'loading', 'address', 'Sofia, Bulgaria', 'timeType', 'fixed', 'dateTime', "
              "to_char(timestamp '2026-11-01' + (g / 2) * interval '1 day', 'YYYY-MM-DD\"T\"HH24:MI:SS'))) "
              "from generate_series(1, 70) g"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    madeBeforeNow();
    // The rule over every work order of the year read whole.
    const QList<Trip> year = runTask(repository->fetchTripsFirstStopWithin(now.addSecs(2 * 86400), Instant::fromUtcMicros(0),
        sofiaCalendarDay(now).addDays(-kLoadingVisitLookBackDays - 2), sofiaCalendarDay(now).addDays(2)));
    QList<std::pair<qint64, QString>> matching;
    for (const Trip& trip : year) {
        if (const std::optional<Instant> at = latestMatchingLoadingTime(trip, u"Sofia"_qs, now))
            matching.append({at->toUtc().microsSinceEpoch(), trip.tripNumber});
    }
    ASSERT_EQ(matching.size(), 74);
    std::stable_sort(matching.begin(), matching.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList newest;
    for (qsizetype i = 0; i < GpsLoadingVisitService::kMostWorkOrders; ++i)
        newest.append(matching[i].second);
    EXPECT_EQ(numbersOf(runTask(readLoadingVisitWorkOrders(*repository, u"Sofia"_qs, now))), newest);
}

// Without the list procedure the table's page and totals fail: no read of the company's rows
// stands in. With it, pages are kept per query until the caches are
// cleared, and another company's table is its own.
TEST_F(WorkOrderListPagesTest, TablePagesWithoutTheListProcedureFailAndAreKeptPerQueryWithIt)
{
    const WorkOrderListQuery first = query(TripSortOption::newestFirst, 0, 3);
    WorkOrderListQuery searched = query(TripSortOption::newestFirst);
    searched.search.searchQuery = u" acme "_qs;
    {
        HiddenListProcedure hidden(seed);
        TripsRepository without(*client, encryption.fields, clock);
        EXPECT_THROW(runTask(without.fetchWorkOrderListPage(first)), StateError);
        EXPECT_THROW(runTask(without.fetchWorkOrderListTotals(first)), StateError);
    }

    EXPECT_EQ(numbersOf(runTask(repository->fetchWorkOrderListPage(first)).rows), (QStringList{u"W-4"_qs, u"W-3"_qs, u"W-2"_qs}));
    insertBehindTheBack("X-1");
    EXPECT_EQ(runTask(repository->fetchWorkOrderListPage(first)).totalCount, 4);
    repository->clearPageCaches();
    EXPECT_EQ(runTask(repository->fetchWorkOrderListPage(first)).totalCount, 5);

    auto otherClient = testing::newBackendClient();
    signIn(*otherClient, seed.createCompany(u"Other Transport"_qs));
    TripsRepository other(*otherClient, encryption.fields, clock);
    EXPECT_EQ(runTask(other.fetchWorkOrderListPage(first)).totalCount, 0);
    EXPECT_EQ(runTask(other.fetchWorkOrderListPage(searched)).totalCount, 0);
}

// Table pages through the list procedure: sorted by the stops' dates, created time and number,
// filtered by truck, loading days, completion and invoices, from either end of the total; a
// search over the procedure's every-row read; another company sees nothing.
TEST_F(WorkOrderListPagesTest, TablePagesThroughTheListProcedure)
{
    std::vector<PageCase> cases;
    cases.push_back({"the default sort: first loading, newest first", initialWorkOrderListQuery(),
        {u"W-1"_qs, u"W-2"_qs, u"W-3"_qs, u"W-4"_qs}, 4});
    cases.push_back({"first loading, oldest first, last page from the far end",
        query(TripSortOption::issueDateOldestFirst, 3, 2), {u"W-1"_qs}, 4});
    cases.push_back({"last unloading, newest first, second page", query(TripSortOption::dueDateNewestFirst, 1, 2),
        {u"W-2"_qs, u"W-3"_qs}, 4});
    cases.push_back({"newest first", query(TripSortOption::newestFirst, 0, 3), {u"W-4"_qs, u"W-3"_qs, u"W-2"_qs}, 4});
    cases.push_back({"by number, descending, far end", query(TripSortOption::tripNumberDesc, 2, 2), {u"W-2"_qs, u"W-1"_qs}, 4});
    WorkOrderListQuery truck = query(TripSortOption::newestFirst);
    truck.table.columnFilters.append({u"truck"_qs, {u"cb-1111-aa"_qs}});
    cases.push_back({"truck filter by plate key", truck, {u"W-4"_qs, u"W-1"_qs}, 2});
    // A text that is no plate has no key: the truck's cells are compared by their tokens then.
    WorkOrderListQuery noPlate = query(TripSortOption::newestFirst);
    noPlate.table.columnFilters.append({u"truck"_qs, {u"--"_qs, u"CB 1111 AA"_qs}});
    cases.push_back({"truck filter with a text that is no plate", noPlate, {u"W-4"_qs, u"W-1"_qs}, 2});
    noPlate.table.columnFilters = {{u"truck"_qs, {u"--"_qs}}};
    cases.push_back({"truck filter with only a text that is no plate", noPlate, {}, 0});
    WorkOrderListQuery loading = query(TripSortOption::newestFirst);
    loading.table.columnFilters.append({u"loadingDate"_qs, {u"range:2026-12-18:2026-12-19"_qs}});
    cases.push_back({"loading days, both ends included", loading, {u"W-3"_qs, u"W-2"_qs}, 2});
    WorkOrderListQuery openEnd = query(TripSortOption::newestFirst);
    openEnd.table.columnFilters.append({u"deliveryDate"_qs, {u"range::2026-12-18"_qs}});
    cases.push_back({"delivery days up to a day", openEnd, {u"W-4"_qs, u"W-3"_qs}, 2});
    // Beside a sort by the same stop, the range is read from that sort's index.
    WorkOrderListQuery openEndByDelivery = openEnd;
    openEndByDelivery.search.sortOption = TripSortOption::dueDateNewestFirst;
    cases.push_back({"delivery days up to a day, by delivery", openEndByDelivery, {u"W-3"_qs, u"W-4"_qs}, 2});
    WorkOrderListQuery loadingByLoading = loading;
    loadingByLoading.search.sortOption = TripSortOption::issueDateOldestFirst;
    cases.push_back({"loading days, by loading", loadingByLoading, {u"W-3"_qs, u"W-2"_qs}, 2});
    WorkOrderListQuery completed = query(TripSortOption::newestFirst);
    completed.search.showOnlyCompleted = true;
    cases.push_back({"completed only", completed, {u"W-2"_qs}, 1});
    WorkOrderListQuery active = query(TripSortOption::newestFirst, 1, 2);
    active.table.columnFilters.append({u"status"_qs, {u"active"_qs}});
    cases.push_back({"one status, second page", active, {u"W-3"_qs, u"W-1"_qs}, 3});
    WorkOrderListQuery either = query(TripSortOption::newestFirst);
    either.table.columnFilters.append({u"status"_qs, {u"active"_qs, u"completed"_qs}});
    cases.push_back({"two statuses", either, {u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs}, 4});
    WorkOrderListQuery invoiced = query(TripSortOption::newestFirst);
    invoiced.search.invoiceFilter = TripInvoiceFilter::invoiced;
    cases.push_back({"invoiced (no invoices yet)", invoiced, {}, 0});
    WorkOrderListQuery uninvoiced = query(TripSortOption::oldestFirst, 0, 1);
    uninvoiced.search.invoiceFilter = TripInvoiceFilter::uninvoiced;
    cases.push_back({"uninvoiced", uninvoiced, {u"W-1"_qs}, 4});
    WorkOrderListQuery searched = initialWorkOrderListQuery();
    searched.search.searchQuery = u"varna acme"_qs;
    cases.push_back({"no match", searched, {}, 0});
    searched.search.searchQuery = u" acme "_qs;
    cases.push_back({"searched over every row", searched, {u"W-1"_qs, u"W-3"_qs}, 2});
    WorkOrderListQuery stops = query(TripSortOption::newestFirst);
    stops.search.searchQuery = u"unloading"_qs;
    cases.push_back({"searched in the stops", stops, {u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs}, 4});
    // A search with the table's filters or sort: the backend's matches, filtered and sorted here.
    WorkOrderListQuery numbered = searched;
    numbered.table.columnFilters.append({u"tripNumber"_qs, {u"W-3"_qs, u"W-4"_qs}});
    cases.push_back({"searched, a column filter", numbered, {u"W-3"_qs}, 1});
    WorkOrderListQuery headerSorted = searched;
    headerSorted.table.sortColumn = u"tripNumber"_qs;
    headerSorted.table.sortAscending = false;
    cases.push_back({"searched, sorted by a header", headerSorted, {u"W-3"_qs, u"W-1"_qs}, 2});
    WorkOrderListQuery stopsFiltered = stops;
    stopsFiltered.table.columnFilters.append({u"status"_qs, {u"completed"_qs, u"cancelled"_qs}});
    cases.push_back({"searched in the stops, a column filter", stopsFiltered, {u"W-2"_qs}, 1});
    expectPages(*repository, cases);
    const WorkOrderListPage first = runTask(repository->fetchWorkOrderListPage(initialWorkOrderListQuery()));
    ASSERT_EQ(first.rows.size(), 4);
    EXPECT_EQ(first.rows[0].supplierName, u"Acme Logistics"_qs) << "decrypted";
    EXPECT_EQ(first.rows[0].truckPlate, u"CB 1111 AA"_qs);
    EXPECT_EQ(first.rows[0].route, u"Sofia → Varna"_qs);
    const std::optional<Trip> stored = runTask(repository->fetchTrip(first.rows[0].id, true));
    ASSERT_TRUE(stored);
    const TripTableRow fromTrip = TripTableRow::fromTrip(std::nullopt, *stored);
    EXPECT_EQ(first.rows[0].loadingDateSort, fromTrip.loadingDateSort);
    EXPECT_EQ(first.rows[0].deliveryDateText, fromTrip.deliveryDateText);
    EXPECT_EQ(first.rows[0].stopSearchText, fromTrip.stopSearchText);
    EXPECT_EQ(first.rows[0].totalStops, 2);

    // The procedure refuses a sort it cannot do rather than guessing one.
    Json args = {{"p_company_id", companyId.toStdString()}, {"p_sort_column", "client_price"}};
    EXPECT_THROW(runTask(client->rpc(u"get_work_order_list_page_v3"_qs, args).execute()), BackendException);
    EXPECT_THROW(runTask(client->rpc(u"get_work_order_list_ids"_qs, args).execute()), BackendException);

    // Another company's work orders are neither listed nor counted, also when named.
    auto otherClient = testing::newBackendClient();
    signIn(*otherClient, seed.createCompany(u"Other Transport"_qs));
    TripsRepository other(*otherClient, encryption.fields, clock);
    EXPECT_EQ(runTask(other.fetchWorkOrderListPage(initialWorkOrderListQuery())).totalCount, 0);
    EXPECT_EQ(runTask(other.fetchWorkOrderListPage(searched)).totalCount, 0);
    args = {{"p_company_id", companyId.toStdString()}};
    EXPECT_EQ(runTask(otherClient->rpc(u"get_work_order_list_page_v3"_qs, args).execute()).dump(), "[]");
    // Nor are their ids, read by the stop times' index alone or through the list procedure.
    for (const Json& ids : {Json{{"p_company_id", companyId.toStdString()}, {"p_sort_column", "loading_date"}, {"p_chunk_size", 2}},
             Json{{"p_company_id", companyId.toStdString()}, {"p_sort_column", "delivery_date"}, {"p_limit", 0}},
             Json{{"p_company_id", companyId.toStdString()}, {"p_sort_column", "created_at"}, {"p_limit", 0}}}) {
        EXPECT_EQ(runTask(otherClient->rpc(u"get_work_order_list_ids"_qs, ids).execute()).dump(), "[]") << ids.dump();
        EXPECT_EQ(runTask(client->rpc(u"get_work_order_list_ids"_qs, ids).execute()).size(), ids.contains("p_chunk_size") ? 2u : 4u)
            << ids.dump();
    }
}

// The table's filters on plain columns are answered by the list procedure, paged and counted
// there, each row kept exactly when the table would show the filtered text in its cell; the
// options of those filters are the distinct cell texts, read a bounded number at a time.
TEST_F(WorkOrderListPagesTest, PlainColumnFiltersArePagedByTheListProcedureAsTheCellsRead)
{
    const auto update = [&](const char* sql, const char* number) {
        seed.exec(QString::fromLatin1(sql), nlohmann::json::array({companyId.toStdString(), number}));
    };
    update("update public.trips set total_distance = 412499 where company_id = $1 and trip_number = $2", "W-1");
    update("update public.trips set total_distance = 412500 where company_id = $1 and trip_number = $2", "W-3");
    update("update public.trips set total_distance = null where company_id = $1 and trip_number = $2", "W-4");
    update("update public.trips set total_distance = 0 where company_id = $1 and trip_number = $2", "W-2");
    update("update public.trips set activities = jsonb_set(activities, '{1,address}', '\"Burgas\"') "
           "where company_id = $1 and trip_number = $2", "W-4");
    update("update public.trips set activities = jsonb_set(activities, '{0,isCompleted}', 'true') "
           "where company_id = $1 and trip_number = $2", "W-2");
    update("update public.trips set status = 'cancelled' where company_id = $1 and trip_number = $2", "W-3");
    repository->invalidateAll();

    struct FilterCase {
        const char* name;
        QString column;
        QSet<QString> values;
        QStringList numbers;
    };
    const std::vector<FilterCase> cases{
        {"two statuses", u"status"_qs, {u"completed"_qs, u"cancelled"_qs}, {u"W-3"_qs, u"W-2"_qs}},
        {"three statuses", u"status"_qs, {u"completed"_qs, u"cancelled"_qs, u"active"_qs},
            {u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs}},
        {"numbers", u"tripNumber"_qs, {u"W-1"_qs, u"W-4"_qs, u"W-9"_qs}, {u"W-4"_qs, u"W-1"_qs}},
        {"progress", u"progress"_qs, {u"1/2"_qs}, {u"W-2"_qs}},
        {"progress, none done", u"progress"_qs, {u"0/2"_qs}, {u"W-4"_qs, u"W-3"_qs, u"W-1"_qs}},
        {"distance rounded to km", u"distance"_qs, {u"412 km"_qs}, {u"W-1"_qs}},
        {"distance, half a km up", u"distance"_qs, {u"413 km"_qs}, {u"W-3"_qs}},
        {"no distance", u"distance"_qs, {u"-"_qs}, {u"W-4"_qs, u"W-2"_qs}},
        {"route", u"route"_qs, {u"Sofia → Burgas"_qs}, {u"W-4"_qs}},
        {"no such route", u"route"_qs, {u"Sofia"_qs}, {}},
    };
    const WorkOrderListPage all = runTask(repository->fetchWorkOrderListPage(query(TripSortOption::newestFirst, 0, 0)));
    ASSERT_EQ(all.rows.size(), 4);
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        WorkOrderListQuery filtered = query(TripSortOption::newestFirst);
        filtered.table.columnFilters.append({c.column, c.values});
        ASSERT_TRUE(filtered.canUseServerPaging());
        const WorkOrderListPage page = runTask(repository->fetchWorkOrderListPage(filtered));
        EXPECT_EQ(numbersOf(page.rows), c.numbers);
        EXPECT_EQ(page.totalCount, c.numbers.size());
        // The same rows the table's own evaluation of its cells keeps.
        QStringList evaluated;
        for (const qsizetype position : evaluateWorkOrderRowPositions(all.rows, filtered))
            evaluated.append(all.rows[position].tripNumber);
        EXPECT_EQ(evaluated, c.numbers);
        // A second page of one row, counted over all of them.
        if (c.numbers.size() > 1) {
            filtered.pagination = ListPagination{1, 1};
            const WorkOrderListPage second = runTask(repository->fetchWorkOrderListPage(filtered));
            EXPECT_EQ(numbersOf(second.rows), QStringList{c.numbers[1]});
            EXPECT_EQ(second.totalCount, c.numbers.size());
        }
    }
    // Two filters at once, with the totals summed on the server too.
    WorkOrderListQuery both = query(TripSortOption::newestFirst);
    both.table.columnFilters.append({u"route"_qs, {u"Sofia → Varna"_qs}});
    both.table.columnFilters.append({u"progress"_qs, {u"0/2"_qs}});
    EXPECT_EQ(numbersOf(runTask(repository->fetchWorkOrderListPage(both)).rows), (QStringList{u"W-3"_qs, u"W-1"_qs}));
    EXPECT_EQ(runTask(repository->fetchWorkOrderListTotals(both)).count, 2);
}

// The table's filters on the parties, the trailer and the prices, whose cells are stored encrypted
// or worked out of encrypted columns, are paged on the server by the tokens each save stores, and
// keep exactly the rows the table's own evaluation of its cells keeps. A work order written
// without them is left out of those filters (the page is the server's over the work orders that
// have them, and the options theirs) until the fill-in stored its.
TEST_F(WorkOrderListPagesTest, EncryptedCellFiltersArePagedByTheirTokensAsTheCellsRead)
{
    repository->setCompanyName(u"Lists Transport"_qs);
    createForwarded(*repository, "Acme Logistics", "2026-12-16T08:00:00", 1200, 900, u"CB 7777 TT"_qs, u"W-5"_qs);
    createForwarded(*repository, "Balkan Cargo", "2026-12-15T08:00:00", 800, 650, std::nullopt, u"W-6"_qs);
    repository->invalidateAll();
    const WorkOrderListPage all = runTask(repository->fetchWorkOrderListPage(query(TripSortOption::newestFirst, 0, 0)));
    ASSERT_EQ(all.rows.size(), 6);
    const auto cellIn = [](const WorkOrderListPage& rows, const QString& number, const QString& column) {
        for (const TripTableRow& row : rows.rows) {
            if (row.tripNumber == number)
                return row.cellText(column).value_or(QString());
        }
        return QString();
    };
    const auto cellOf = [&](const QString& number, const QString& column) { return cellIn(all, number, column); };
    ASSERT_NE(cellOf(u"W-5"_qs, u"price"_qs), u"-"_qs);
    ASSERT_NE(cellOf(u"W-5"_qs, u"price"_qs), cellOf(u"W-6"_qs, u"price"_qs));

    struct FilterCase {
        const char* name;
        QString column;
        QSet<QString> values;
        QStringList numbers;
    };
    const QStringList own{u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs};
    const std::vector<FilterCase> cases{
        {"customer, the company's own name", u"customer"_qs, {u"Lists Transport"_qs}, own},
        {"customer of a forwarded order", u"customer"_qs, {u"Acme Logistics"_qs}, {u"W-5"_qs}},
        {"customer, both", u"customer"_qs, {u"Acme Logistics"_qs, u"Lists Transport"_qs},
            {u"W-5"_qs, u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs}},
        {"supplier, the carrier", u"supplier"_qs, {u"Rhodope Haulage"_qs}, {u"W-6"_qs, u"W-5"_qs}},
        {"supplier, an own order's customer", u"supplier"_qs, {u"Acme Logistics"_qs}, {u"W-3"_qs, u"W-1"_qs}},
        {"supplier, a part of a name", u"supplier"_qs, {u"Acme"_qs}, {}},
        {"trailer", u"trailer"_qs, {u"CB 7777 TT"_qs}, {u"W-5"_qs}},
        {"no trailer", u"trailer"_qs, {u"-"_qs}, {u"W-6"_qs, u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs}},
        {"price", u"price"_qs, {cellOf(u"W-6"_qs, u"price"_qs)}, {u"W-6"_qs}},
        {"no price", u"price"_qs, {u"-"_qs}, own},
        {"carrier price", u"carrierPrice"_qs, {cellOf(u"W-5"_qs, u"carrierPrice"_qs)}, {u"W-5"_qs}},
    };
    const auto expectFiltered = [&](const FilterCase& c, const WorkOrderListPage& every) {
        WorkOrderListQuery filtered = query(TripSortOption::newestFirst);
        filtered.table.columnFilters.append({c.column, c.values});
        ASSERT_TRUE(filtered.canUseServerPaging());
        const WorkOrderListPage page = runTask(repository->fetchWorkOrderListPage(filtered));
        EXPECT_EQ(page.totalCount, c.numbers.size());
        QStringList evaluated;
        for (const qsizetype position : evaluateWorkOrderRowPositions(every.rows, filtered))
            evaluated.append(every.rows[position].tripNumber);
        EXPECT_EQ(numbersOf(page.rows), evaluated);
        EXPECT_EQ(runTask(repository->fetchWorkOrderListTotals(filtered)).count, c.numbers.size());
        if (c.numbers.size() > 1) {
            filtered.pagination = ListPagination{1, 1};
            EXPECT_EQ(numbersOf(runTask(repository->fetchWorkOrderListPage(filtered)).rows), QStringList{evaluated[1]});
        }
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        WorkOrderListQuery filtered = query(TripSortOption::newestFirst);
        filtered.table.columnFilters.append({c.column, c.values});
        EXPECT_EQ(numbersOf(runTask(repository->fetchWorkOrderListPage(filtered)).rows), c.numbers);
        expectFiltered(c, all);
    }

    // The procedure itself answers by the tokens: the same rows straight from it.
    const std::optional<QByteArray> tokenKey = companySearchTokenKey(encryption.service, companyId);
    ASSERT_TRUE(tokenKey);
    SearchTokenHasher hasher(*tokenKey);
    const auto procedureNumbers = [&](const QString& column, const QSet<QString>& values) {
        WorkOrderTableFilters table;
        table.columnFilters.append({column, values});
        Json args = cellFilterTokenArguments(table, repository->companyName(), hasher);
        args["p_company_id"] = companyId.toStdString();
        args["p_sort_column"] = "created_at";
        args["p_with_stops"] = false;
        QStringList numbers;
        for (const Json& row : runTask(client->rpc(u"get_work_order_list_page_v3"_qs, args).execute()))
            numbers.append(QString::fromStdString(row.value("trip_number", std::string())));
        return numbers;
    };
    EXPECT_EQ(procedureNumbers(u"supplier"_qs, {u"Rhodope Haulage"_qs}), (QStringList{u"W-6"_qs, u"W-5"_qs}));
    EXPECT_EQ(procedureNumbers(u"customer"_qs, {u"Lists Transport"_qs}), own);

    // The options of the column filters are the backend's distinct texts, the same the rows show.
    const auto optionsOf = [&](bool completedOnly) {
        WorkOrderListQuery q = query(TripSortOption::newestFirst);
        q.search.showOnlyCompleted = completedOnly;
        return runTask(repository->fetchColumnFilterOptions(q));
    };
    const auto optionsOfRows = [](const WorkOrderListPage& every, bool completedOnly) {
        QList<TripTableRow> rows;
        for (const TripTableRow& row : every.rows) {
            if (!completedOnly || row.status == u"completed"_qs)
                rows.append(row);
        }
        return columnFilterOptions(rows);
    };
    EXPECT_EQ(optionsOf(false), optionsOfRows(all, false));
    EXPECT_EQ(optionsOf(true), optionsOfRows(all, true));
    Json optionArgs = {{"p_company_id", companyId.toStdString()}};
    const Json served = runTask(client->rpc(u"get_work_order_list_filter_options"_qs, optionArgs).execute());
    int sources = 0;
    for (const Json& row : served)
        sources += row.value("source", Json()).is_object() ? 1 : 0;
    // One work order a distinct token: customers 3 (the company's own name, Acme, Balkan),
    // suppliers 4, trucks 4, trailers 2, prices 3, carrier prices 3.
    EXPECT_EQ(sources, 19);
    // With a search text, the options are those of the search's matches, read by their ids.
    WorkOrderListQuery searched = query(TripSortOption::newestFirst, 0, 0);
    searched.search.searchQuery = u"Balkan"_qs;
    const WorkOrderListPage matched = runTask(repository->fetchWorkOrderListPage(searched));
    ASSERT_FALSE(matched.rows.isEmpty());
    ASSERT_LT(matched.rows.size(), all.rows.size());
    EXPECT_EQ(runTask(repository->fetchColumnFilterOptions(searched)), columnFilterOptions(matched.rows));
    Json matchedIds = Json::array();
    QStringList matchedNumbers;
    for (const TripTableRow& row : matched.rows) {
        matchedIds.push_back(row.id.toStdString());
        matchedNumbers.append(row.tripNumber);
    }
    const Json ofIds = runTask(client->rpc(u"get_work_order_filter_options_of_ids"_qs,
        Json{{"p_company_id", companyId.toStdString()}, {"p_ids", matchedIds}}).execute());
    QStringList servedNumbers;
    for (const Json& row : ofIds)
        if (row.value("column_id", std::string()) == "tripNumber")
            servedNumbers.append(QString::fromStdString(row.value("value", std::string())));
    matchedNumbers.sort();
    EXPECT_EQ(servedNumbers, matchedNumbers);
    // A call takes a bounded number of ids.
    Json tooMany = Json::array();
    for (int i = 0; i < 5001; ++i)
        tooMany.push_back(matched.rows.front().id.toStdString());
    EXPECT_THROW(runTask(client->rpc(u"get_work_order_filter_options_of_ids"_qs,
                     Json{{"p_company_id", companyId.toStdString()}, {"p_ids", tooMany}}).execute()),
        BackendException);

    // A price written behind the repository's back drops that row's tokens: the procedure refuses
    // the filter asked plainly; the table's page is its answer over the work orders that have their
    // tokens until the fill-in comes to the others (the table shows how far it came).
    seed.exec(u"update public.trips set supplier_price = null where company_id = $1 and trip_number = 'W-6'"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    insertBehindTheBack("X-1");
    repository->invalidateAll();
    EXPECT_THROW(procedureNumbers(u"supplier"_qs, {u"Rhodope Haulage"_qs}), BackendException);
    const WorkOrderListPage changed = runTask(repository->fetchWorkOrderListPage(query(TripSortOption::newestFirst, 0, 0)));
    ASSERT_EQ(changed.rows.size(), 7);
    ASSERT_EQ(cellIn(changed, u"W-6"_qs, u"price"_qs), u"-"_qs);
    for (const FilterCase& c : std::vector<FilterCase>{{"no price, over the filled work orders", u"price"_qs, {u"-"_qs}, own},
             {"supplier, over the filled work orders", u"supplier"_qs, {u"Rhodope Haulage"_qs}, {u"W-5"_qs}}}) {
        SCOPED_TRACE(c.name);
        WorkOrderListQuery filtered = query(TripSortOption::newestFirst);
        filtered.table.columnFilters.append({c.column, c.values});
        const WorkOrderListPage page = runTask(repository->fetchWorkOrderListPage(filtered));
        EXPECT_EQ(numbersOf(page.rows), c.numbers);
        EXPECT_EQ(page.totalCount, c.numbers.size());
    }
    // Sorted by a cell kept as tokens, the work orders without tokens come last.
    WorkOrderListQuery byPriceWhileFilling = query(TripSortOption::highestRevenue);
    const QStringList filling = numbersOf(runTask(repository->fetchWorkOrderListPage(byPriceWhileFilling)).rows);
    ASSERT_EQ(filling.size(), 7);
    EXPECT_EQ(QSet<QString>(filling.end() - 2, filling.end()), (QSet<QString>{u"W-6"_qs, u"X-1"_qs}));
    const std::vector<FilterCase> afterChange{
        {"the old price of the changed order", u"price"_qs, {cellOf(u"W-6"_qs, u"price"_qs)}, {}},
        {"no price, now the changed and the new order too", u"price"_qs, {u"-"_qs},
            {u"X-1"_qs, u"W-6"_qs, u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs}},
        {"no trailer, the new order too", u"trailer"_qs, {u"-"_qs},
            {u"X-1"_qs, u"W-6"_qs, u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs}},
    };
    // So are the options: the plain columns' texts of every work order, the cells kept as tokens
    // those of the work orders that have them.
    {
        QList<TripTableRow> filled;
        for (const TripTableRow& row : changed.rows) {
            if (row.tripNumber != u"W-6"_qs && row.tripNumber != u"X-1"_qs)
                filled.append(row);
        }
        auto expected = optionsOfRows(changed, false);
        const auto ofFilled = columnFilterOptions(filled);
        for (auto& [column, values] : expected) {
            if (!isListProcedureTokenFilter(column) && column != u"truck"_qs)
                continue;
            for (const auto& [filledColumn, filledValues] : ofFilled) {
                if (filledColumn == column)
                    values = filledValues;
            }
        }
        EXPECT_EQ(optionsOf(false), expected);
        EXPECT_NE(expected, optionsOfRows(changed, false)) << "the case shows the difference";
    }

    // The fill-in stores the missing tokens; the procedure answers again.
    // Each pass reports how far it came, counted against the work orders it found without tokens.
    static QStringList progress;
    progress.clear();
    QLoggingCategory::setFilterRules(u"quorvane.workorders.tokens.info=true"_qs);
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (QByteArrayView(context.category) == "quorvane.workorders.tokens")
            progress.append(text);
    });
    WorkOrderSearchTokenBackfill backfill(*client, encryption.fields, *repository);
    EXPECT_EQ(runTask(backfill.run(companyId)), 3); // X-1's search tokens, its and W-6's cell tokens
    qInstallMessageHandler(previous);
    const QString of = u"work orders of "_qs + companyId + u": "_qs;
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.front(), of + u"search tokens 0 of 1 filled in"_qs);
    EXPECT_TRUE(progress.contains(of + u"search tokens 1 of 1 filled in"_qs)) << progress.join(u'\n').toStdString();
    EXPECT_TRUE(progress.contains(of + u"table cell tokens 0 of 2 filled in"_qs)) << progress.join(u'\n').toStdString();
    EXPECT_EQ(progress.back(), of + u"table cell tokens 2 of 2 filled in"_qs);
    EXPECT_EQ(procedureNumbers(u"trailer"_qs, {u"-"_qs}),
        (QStringList{u"X-1"_qs, u"W-6"_qs, u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs}));
    repository->invalidateAll();
    for (const FilterCase& c : afterChange) {
        SCOPED_TRACE(c.name);
        expectFiltered(c, changed);
    }
    EXPECT_EQ(optionsOf(false), optionsOfRows(changed, false));
}

// Every sort the table offers, by each header and the sort options, is answered by the list
// procedure in the table's own order (equal values in either order): the cells kept encrypted by
// an order of their tokens worked out of one work order a token. "Select all" gives the same ids
// in the same order, read side by side.
TEST_F(WorkOrderListPagesTest, EverySortTheTableOffersIsPagedByTheListProcedure)
{
    repository->setCompanyName(u"Lists Transport"_qs);
    createForwarded(*repository, "Zagora Freight", "2026-12-16T08:00:00", 1200, 900, u"CB 7777 TT"_qs, u"W-5"_qs);
    createForwarded(*repository, "balkan Cargo", "2026-12-15T08:00:00", 800, 1650, u"A 1 B"_qs, u"W-6"_qs);
    createForwarded(*repository, "Acme Logistics", "2026-12-14T08:00:00", 400, 650, std::nullopt, u"W-7"_qs);
    repository->invalidateAll();
    const WorkOrderListPage all = runTask(repository->fetchWorkOrderListPage(query(TripSortOption::newestFirst, 0, 0)));
    ASSERT_EQ(all.rows.size(), 7);
    // Two rows in the same place of an order: their sort values equal.
    const auto samePlace = [](TripTableRow a, TripTableRow b, const WorkOrderListQuery& order) {
        b.createdAt = a.createdAt;
        b.id = a.id;
        return compareTripTableRows(a, b, order) == 0;
    };
    std::vector<WorkOrderListQuery> sorts;
    for (const QString& column : kWorkOrderTableColumns) {
        for (const bool ascending : {true, false}) {
            WorkOrderListQuery q = query(TripSortOption::newestFirst);
            q.table.sortColumn = column;
            q.table.sortAscending = ascending;
            sorts.push_back(q);
        }
    }
    for (const TripSortOption option : {TripSortOption::highestRevenue, TripSortOption::lowestRevenue,
             TripSortOption::statusPriority, TripSortOption::longestDuration, TripSortOption::modifiedOldestFirst})
        sorts.push_back(query(option));
    for (const WorkOrderListQuery& sorted : sorts) {
        SCOPED_TRACE(sorted.table.sortColumn.toStdString() + (sorted.table.sortAscending ? " ascending " : " descending ") +
                     enumName(sorted.search.sortOption).toStdString());
        ASSERT_TRUE(sorted.canUseServerPaging());
        const WorkOrderListPage page = runTask(repository->fetchWorkOrderListPage(sorted));
        ASSERT_EQ(page.rows.size(), 7);
        EXPECT_EQ(page.totalCount, 7);
        const std::vector<qsizetype> expected = evaluateWorkOrderRowPositions(all.rows, sorted);
        for (qsizetype i = 0; i < page.rows.size(); ++i)
            EXPECT_TRUE(samePlace(page.rows[i], all.rows[expected[size_t(i)]], sorted))
                << "place " << i << ": " << page.rows[i].tripNumber.toStdString() << " where the table has "
                << all.rows[expected[size_t(i)]].tripNumber.toStdString();
        // A later page continues the same order, and "Select all" reads it too.
        WorkOrderListQuery later = sorted;
        later.pagination = ListPagination{3, 2};
        EXPECT_EQ(numbersOf(runTask(repository->fetchWorkOrderListPage(later)).rows), numbersOf(page.rows.mid(3, 2)));
        QList<QString> ids;
        for (const TripTableRow& row : page.rows)
            ids.append(row.id);
        EXPECT_EQ(runTask(repository->fetchMatchingTripIds(sorted)), ids);
    }
    // A filter beside a sort by tokens.
    WorkOrderListQuery carried = query(TripSortOption::newestFirst);
    carried.table.sortColumn = u"customer"_qs;
    carried.table.columnFilters.append({u"supplier"_qs, {u"Rhodope Haulage"_qs}});
    EXPECT_EQ(numbersOf(runTask(repository->fetchWorkOrderListPage(carried)).rows), (QStringList{u"W-7"_qs, u"W-6"_qs, u"W-5"_qs}));

    // The order's sources answer only the company's member.
    auto otherClient = testing::newBackendClient();
    signIn(*otherClient, seed.createCompany(u"Other Transport"_qs));
    Json args = {{"p_company_id", companyId.toStdString()}, {"p_column", "customer"}};
    EXPECT_THROW(runTask(otherClient->rpc(u"get_work_order_sort_token_sources"_qs, args).execute()), BackendException);
    // Four distinct customers: the company's own name (a null token) and the three others.
    EXPECT_EQ(runTask(client->rpc(u"get_work_order_sort_token_sources"_qs, args).execute()).size(), 4u);
}

// The options of a narrowed table (completed only, a period of creation, invoiced or not) are
// the backend's, read in one pass over the narrowed work orders, and the same the narrowed rows
// show; the procedure answers only its own company's member.
TEST_F(WorkOrderListPagesTest, NarrowedFilterOptionsAreThoseOfTheNarrowedRows)
{
    repository->setCompanyName(u"Lists Transport"_qs);
    TripSaveValues forwarded = valuesFor("Balkan Cargo", "2026-12-11T08:00:00", "CB 5555 EE");
    forwarded.isForwarder = true;
    forwarded.supplierName = u"Rhodope Haulage"_qs;
    forwarded.supplierPrice = 800;
    forwarded.clientPrice = 650;
    forwarded.trailerPlateNumber = u"CB 7777 TT"_qs;
    runTask(repository->createTripWithNumber(forwarded, u"W-5"_qs));
    const auto set = [&](const char* assignment, const char* number) {
        seed.exec(u"update public.trips set "_qs + QString::fromLatin1(assignment) +
                u" where company_id = $1 and trip_number = $2"_qs,
            nlohmann::json::array({companyId.toStdString(), number}));
    };
    set("created_at = '2026-11-01T10:00:00Z'", "W-1");
    set("created_at = '2026-11-10T10:00:00Z'", "W-2");
    set("status = 'completed', created_at = '2026-11-30T12:00:00Z'", "W-3");
    set("created_at = '2026-12-05T10:00:00Z'", "W-4");
    set("status = 'completed', created_at = '2026-12-10T10:00:00Z'", "W-5");
    // A live invoice names W-3 and W-5; a cancelled one names W-4, which stays uninvoiced.
    for (const auto& [number, status] : {std::pair{"W-3", "sent"}, std::pair{"W-5", "sent"}, std::pair{"W-4", "cancelled"}}) {
        seed.exec(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, status, trip_ids) "
                  "select company_id, 'I-' || trip_number, current_date, current_date, 'x', $3, array[id::text] "
                  "from public.trips where company_id = $1 and trip_number = $2"_qs,
            nlohmann::json::array({companyId.toStdString(), number, status}));
    }
    repository->invalidateAll();
    const WorkOrderListPage all = runTask(repository->fetchWorkOrderListPage(query(TripSortOption::newestFirst, 0, 0)));
    ASSERT_EQ(all.rows.size(), 5);

    struct NarrowCase {
        const char* name;
        bool completedOnly;
        const char* from;
        const char* to;
        TripInvoiceFilter invoices;
        QStringList numbers;
    };
    const std::vector<NarrowCase> cases{
        {"completed only", true, nullptr, nullptr, TripInvoiceFilter::all, {u"W-2"_qs, u"W-3"_qs, u"W-5"_qs}},
        {"a period, its last day whole", false, "2026-11-05T00:00:00Z", "2026-11-30T00:00:00Z", TripInvoiceFilter::all,
            {u"W-2"_qs, u"W-3"_qs}},
        {"from a day on", false, "2026-12-01T00:00:00Z", nullptr, TripInvoiceFilter::all, {u"W-4"_qs, u"W-5"_qs}},
        {"invoiced", false, nullptr, nullptr, TripInvoiceFilter::invoiced, {u"W-3"_qs, u"W-5"_qs}},
        {"uninvoiced, a cancelled invoice's order too", false, nullptr, nullptr, TripInvoiceFilter::uninvoiced,
            {u"W-1"_qs, u"W-2"_qs, u"W-4"_qs}},
        {"completed, uninvoiced, up to a day", true, nullptr, "2026-11-30T00:00:00Z", TripInvoiceFilter::uninvoiced,
            {u"W-2"_qs}},
        {"nothing left", true, "2026-12-01T00:00:00Z", nullptr, TripInvoiceFilter::uninvoiced, {}},
    };
    const auto narrowed = [](const NarrowCase& c) {
        WorkOrderListQuery q = query(TripSortOption::newestFirst, 0, 0);
        q.search.showOnlyCompleted = c.completedOnly;
        if (c.from)
            q.search.dateFrom = Instant::parseIso(QString::fromLatin1(c.from));
        if (c.to)
            q.search.dateTo = Instant::parseIso(QString::fromLatin1(c.to));
        q.search.invoiceFilter = c.invoices;
        return q;
    };
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkOrderListQuery q = narrowed(c);
        // The table shows the narrowed rows; their options are what the filters offer.
        QStringList shown = numbersOf(runTask(repository->fetchWorkOrderListPage(q)).rows);
        shown.sort();
        ASSERT_EQ(shown, c.numbers);
        QList<TripTableRow> rows;
        for (const TripTableRow& row : all.rows) {
            if (c.numbers.contains(row.tripNumber))
                rows.append(row);
        }
        repository->invalidateAll();
        EXPECT_EQ(runTask(repository->fetchColumnFilterOptions(q)), columnFilterOptions(rows));
        // Straight from the procedure: the backend narrowed the rows itself.
        Json args = {{"p_company_id", companyId.toStdString()}, {"p_show_only_completed", c.completedOnly},
            {"p_created_from", c.from ? Json(std::string(c.from, 10)) : Json()},
            {"p_created_to", c.to ? Json(std::string(c.to, 10)) : Json()},
            {"p_invoice_filter", enumName(c.invoices).toStdString()}};
        QStringList served;
        for (const Json& row : runTask(client->rpc(u"get_work_order_list_filter_options"_qs, args).execute())) {
            if (row.value("column_id", std::string()) == "tripNumber")
                served.append(QString::fromStdString(row.value("value", std::string())));
        }
        EXPECT_EQ(served, c.numbers);
    }
    // Another company's id is refused, narrowed or not.
    for (const bool completedOnly : {true, false}) {
        SCOPED_TRACE(completedOnly ? "narrowed" : "whole table");
        const Json args = {{"p_company_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
            {"p_show_only_completed", completedOnly}};
        EXPECT_THROW(runTask(client->rpc(u"get_work_order_list_filter_options"_qs, args).execute()), BackendException);
    }
}

} // namespace
} // namespace quorvane
