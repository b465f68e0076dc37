// Every read of work orders the repository offers, each with what bounds it: the requests it sends
// are recorded and classed by their filters. A read of the company's whole history would come out
// as "whole company"; those kept (the invoice matching's three reference columns, the totals' price
// cells and the ids "Select all" takes, each in pages) are named here with their reasons. Every
// sort and filter of the work-order table without a search text is a page of the list procedure.

#include "core/backend/BackendHttpChain.h"
#include "extraction/api/WorkOrderReferences.h"
#include "work_orders/tests/TripsRepositoryFixture.h"

#include <QSet>
#include <QUrlQuery>

#include <functional>

namespace quorvane {
namespace {

using testing::TripsRepositoryTest;
using testing::filledValues;
using testing::runTask;

// Remembers every request that reads work orders: the relations over `trips` and the list and
// search procedures. Everything passes on unchanged.
class RecordedReads final : public BackendHttpClient {
public:
    explicit RecordedReads(std::shared_ptr<BackendHttpClient> next) : m_next(std::move(next)) {}
    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        const QString path = request.url.path();
        if (path.startsWith(u"/rest/v1/trips"_qs) || path.startsWith(u"/rest/v1/rpc/get_work_order"_qs))
            sent.append(request);
        auto forwarded = m_next->send(std::move(request));
        co_return co_await std::move(forwarded);
    }
    QList<BackendRequest> sent;

private:
    std::shared_ptr<BackendHttpClient> m_next;
};

// A lower bound on a time: an upper bound alone, or one from the epoch, leaves the whole history
// before it.
bool bindsFrom(const QString& condition)
{
    return (condition.startsWith(u"gte."_qs) || condition.startsWith(u"gt."_qs)) && !condition.contains(u"1970-01-01"_qs);
}

// What narrows one request: the ids, the number, a span of days, the active statuses, a plate, a
// page of at most 100 rows, a count, the server's search, else the company's whole list.
QString boundOf(const BackendRequest& request)
{
    const QString path = request.url.path();
    if (path.startsWith(u"/rest/v1/rpc/"_qs)) {
        const QString procedure = path.mid(13);
        if (procedure.contains(u"search"_qs))
            return u"server search"_qs;
        if (procedure == u"get_work_order_list_filter_options"_qs)
            return u"distinct texts"_qs;
        if (procedure == u"get_work_order_filter_options_of_ids"_qs)
            return u"distinct texts of ids"_qs;
        if (procedure == u"get_work_order_sort_token_sources"_qs)
            return u"one a distinct token"_qs;
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        if (body.is_object() && body.contains("p_ids"))
            return u"ids"_qs;
        const qint64 limit = body.is_object() && body.contains("p_limit") && body["p_limit"].is_number_integer()
                                 ? body["p_limit"].get<qint64>()
                                 : 0;
        if (limit > 0 && limit <= 100)
            return u"page"_qs;
        // Every match, a bounded page a call: of the ids alone, or of the price and distance cells.
        const QString select = QUrlQuery(request.url).queryItemValue(u"select"_qs, QUrl::FullyDecoded);
        // The ids' pages, side by side after the rows that end them, or one after the other.
        if ((limit > 0 || body.contains("p_chunk_size")) &&
            (select == u"id"_qs || select == u"id,sort_key"_qs || select == u"id,sort_key,total_count"_qs))
            return u"whole company, ids in pages"_qs;
        if (limit > 0 && select.startsWith(u"total_distance,pricing_configuration,client_price,supplier_price,is_forwarder,"_qs))
            return u"whole company, price cells in pages"_qs;
        return u"whole company"_qs;
    }
    const QUrlQuery query(request.url);
    QSet<QString> bounds;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == u"id"_qs && (value.startsWith(u"in."_qs) || value.startsWith(u"eq."_qs)))
            bounds.insert(u"ids"_qs);
        else if (key == u"trip_number"_qs)
            bounds.insert(u"number"_qs);
        else if (key.endsWith(u"_day"_qs) || (key == u"created_at"_qs && bindsFrom(value)))
            bounds.insert(u"days"_qs);
        else if (key == u"status"_qs && value.startsWith(u"in."_qs) && value.contains(u"active"_qs))
            bounds.insert(u"active"_qs);
        else if (key.contains(u"plate"_qs))
            bounds.insert(u"plate"_qs);
    }
    if (bounds.isEmpty()) {
        const QString limit = query.queryItemValue(u"limit"_qs);
        if (request.method == "HEAD" || request.header("Prefer").contains("count"))
            return u"count"_qs;
        if (!limit.isEmpty() && limit.toLongLong() <= 100)
            return u"page"_qs;
        return u"whole company"_qs;
    }
    QStringList sorted(bounds.begin(), bounds.end());
    sorted.sort();
    return sorted.join(u'+');
}

TEST_F(TripsRepositoryTest, EveryReadOfWorkOrdersIsBounded)
{
    const Trip first = runTask(repository->createTripWithNumber(filledValues(), u"B-1"_qs));
    runTask(repository->createTripWithNumber(filledValues(), u"B-2"_qs));
    auto recorded = std::make_shared<RecordedReads>(buildBackendHttpClient(nullptr, testing::systemClock()));
    const std::unique_ptr<BackendClient> own = testing::newBackendClient(recorded);
    signIn(*own, companyId);

    const Instant now = Instant::nowUtc();
    const Instant monthAgo = now.addSecs(-30 * 86400);
    const QDate today = now.toDateTime().date();
    WorkOrderListQuery firstPage = initialWorkOrderListQuery();
    WorkOrderListQuery searched = initialWorkOrderListQuery();
    searched.search.searchQuery = u"acme"_qs;
    WorkOrderListQuery byStatus = initialWorkOrderListQuery();
    byStatus.table.columnFilters.append({u"status"_qs, {u"active"_qs}});
    WorkOrderListQuery byCells = initialWorkOrderListQuery();
    byCells.table.columnFilters.append({u"status"_qs, {u"active"_qs, u"completed"_qs}});
    byCells.table.columnFilters.append({u"tripNumber"_qs, {u"B-1"_qs}});
    byCells.table.columnFilters.append({u"progress"_qs, {u"0/2"_qs}});
    byCells.table.columnFilters.append({u"distance"_qs, {u"-"_qs}});
    byCells.table.columnFilters.append({u"route"_qs, {u"Sofia → Varna"_qs}});
    WorkOrderListQuery searchedByCustomer = searched;
    searchedByCustomer.table.columnFilters.append({u"customer"_qs, {u"Acme Logistics"_qs}});
    WorkOrderListQuery byCustomer = initialWorkOrderListQuery();
    byCustomer.table.columnFilters.append({u"customer"_qs, {u"Acme Logistics"_qs}});
    WorkOrderListQuery sortedByCustomer = initialWorkOrderListQuery();
    sortedByCustomer.table.sortColumn = u"customer"_qs;
    WorkOrderListQuery byRevenue = initialWorkOrderListQuery();
    byRevenue.search.sortOption = TripSortOption::highestRevenue;
    WorkOrderListQuery byPriority = initialWorkOrderListQuery();
    byPriority.search.sortOption = TripSortOption::statusPriority;
    WorkOrderListQuery loadingWithTimes = initialWorkOrderListQuery();
    loadingWithTimes.table.columnFilters.append({u"loadingDate"_qs, {u"range:2026-01-01T00:00:00.000Z:2026-12-31T23:59:59Z"_qs}});
    WorkOrderSearchFilters lastMonth;
    lastMonth.dateFrom = monthAgo;
    lastMonth.dateTo = now;
    WorkOrderListQuery completedOnly = initialWorkOrderListQuery();
    completedOnly.search.showOnlyCompleted = true;

    struct Read {
        const char* name;
        QString bound;
        std::function<void(TripsRepository&)> call;
    };
    const QList<Read> reads{
        {"first stop within days", u"days"_qs,
            [&](TripsRepository& r) { runTask(r.fetchTripsFirstStopWithin(now, monthAgo, today.addDays(-30), today)); }},
        // Changed at any time (the invoice editor's and the reports' reads): the days alone bound it.
        {"first stop within days, any change", u"days"_qs, [&](TripsRepository& r) {
             runTask(r.fetchTripsFirstStopWithin(now, Instant::fromUtcMicros(0), today.addDays(-30), today, {}, {}, true));
         }},
        {"dispatch board's window", u"days"_qs, [&](TripsRepository& r) { runTask(r.fetchDispatchWindow(companyId, monthAgo, now)); }},
        {"finance order status", u"days"_qs, [&](TripsRepository& r) { runTask(r.fetchFinanceOrderStatusTrips(std::nullopt, monthAgo, now)); }},
        {"table search by dates", u"days"_qs, [&](TripsRepository& r) { runTask(r.fetchTripsForSearch(companyId, lastMonth)); }},
        {"one by id", u"ids"_qs, [&](TripsRepository& r) { runTask(r.fetchTrip(first.id, true)); }},
        {"by ids", u"ids"_qs, [&](TripsRepository& r) { runTask(r.fetchTripsByIds({first.id})); }},
        {"finance rows by ids", u"ids"_qs, [&](TripsRepository& r) { runTask(r.fetchFinanceTripsByIds({first.id})); }},
        {"by number", u"number"_qs, [&](TripsRepository& r) { runTask(r.fetchTripsByTripNumber(u"B-1"_qs)); }},
        {"invoice picker", u"number"_qs, [&](TripsRepository& r) { runTask(r.searchWorkOrdersByNumber(u"B-"_qs)); }},
        {"invoice picker, blank", u"page"_qs, [&](TripsRepository& r) { runTask(r.searchWorkOrdersByNumber(u" "_qs)); }},
        {"first page", u"page"_qs, [&](TripsRepository& r) { runTask(r.fetchFirstTripPage()); }},
        {"table page", u"page"_qs, [&](TripsRepository& r) { runTask(r.fetchTripPage(TripTablePageRequest{})); }},
        {"count", u"count"_qs, [&](TripsRepository& r) { runTask(r.countTrips()); }},
        {"active ones", u"active"_qs, [&](TripsRepository& r) { runTask(r.activeTrips()); }},
        {"active ones with a truck", u"active"_qs, [&](TripsRepository& r) { runTask(r.fetchActiveTripsWithTruck()); }},
        {"active one of a plate", u"active+plate"_qs, [&](TripsRepository& r) { runTask(r.activeTripForPlates({u"CB 1234 AB"_qs})); }},
        {"work-order table, first page", u"page"_qs, [&](TripsRepository& r) { runTask(r.fetchWorkOrderListPage(firstPage)); }},
        {"work-order table, one status", u"page"_qs, [&](TripsRepository& r) { runTask(r.fetchWorkOrderListPage(byStatus)); }},
        {"work-order table, statuses, number, progress, distance and route", u"page"_qs,
            [&](TripsRepository& r) { runTask(r.fetchWorkOrderListPage(byCells)); }},
        {"work-order table, searched", u"ids, server search"_qs, [&](TripsRepository& r) { runTask(r.fetchWorkOrderListPage(searched)); }},
        {"work-order table, searched, customer filter", u"server search"_qs,
            [&](TripsRepository& r) { runTask(r.fetchWorkOrderListPage(searchedByCustomer)); }},
        // Kept: the invoice matching's id, number and order number of every work order, in
        // keyset pages of 1000.
        {"invoice references", u"whole company"_qs, [&](TripsRepository& r) { runTask(r.loadTripReferences()); }},
        // The customer is an envelope: the list procedure compares the tokens of its cell texts.
        {"work-order table, customer filter", u"page"_qs,
            [&](TripsRepository& r) { runTask(r.fetchWorkOrderListPage(byCustomer)); }},
        // Sorted by an envelope's cell: the order of its distinct tokens, worked out here of one
        // work order a token, goes with the page.
        {"work-order table, sorted by customer", u"one a distinct token, page"_qs,
            [&](TripsRepository& r) { runTask(r.fetchWorkOrderListPage(sortedByCustomer)); }},
        {"work-order table, highest revenue first", u"one a distinct token, page"_qs,
            [&](TripsRepository& r) { runTask(r.fetchWorkOrderListPage(byRevenue)); }},
        {"work-order table, status priority", u"page"_qs,
            [&](TripsRepository& r) { runTask(r.fetchWorkOrderListPage(byPriority)); }},
        {"work-order table, loading range kept with times", u"page"_qs,
            [&](TripsRepository& r) { runTask(r.fetchWorkOrderListPage(loadingWithTimes)); }},
        // The values offered in the table's column filters: each column's distinct texts.
        {"work-order table, column filter values", u"distinct texts"_qs,
            [&](TripsRepository& r) { runTask(r.fetchColumnFilterOptions(firstPage)); }},
        // With a search text: those of the search's matches, by their ids.
        {"work-order table, column filter values of a search", u"distinct texts of ids, server search"_qs,
            [&](TripsRepository& r) { runTask(r.fetchColumnFilterOptions(searched)); }},
        {"work-order table, column filter values, completed only", u"distinct texts"_qs,
            [&](TripsRepository& r) { runTask(r.fetchColumnFilterOptions(completedOnly)); }},
        // Kept: the totals bar sums the whole filtered list, and the prices are envelopes only this
        // side can open: where the pages end (the id and key of each one's last row), then six
        // cells of every matching work order, 500 rows a call, the pages side by side.
        {"work-order table, totals", u"whole company, ids in pages, whole company, price cells in pages"_qs,
            [&](TripsRepository& r) { runTask(r.fetchWorkOrderListTotals(firstPage)); }},
        // Kept: "Select all" selects every match, so it needs each one's id and nothing else of
        // them, 5,000 a call, each page after the last row read.
        {"work-order table, every matching id", u"whole company, ids in pages"_qs,
            [&](TripsRepository& r) { runTask(r.fetchMatchingTripIds(firstPage)); }},
        {"work-order table, every matching id sorted by customer", u"one a distinct token, whole company, ids in pages"_qs,
            [&](TripsRepository& r) { runTask(r.fetchMatchingTripIds(sortedByCustomer)); }},
        {"work-order table, every matching id of a search", u"server search"_qs,
            [&](TripsRepository& r) { runTask(r.fetchMatchingTripIds(searched)); }},
        {"table page from trips", u"page"_qs, [&](TripsRepository& r) { runTask(r.fetchTripPageFromTable(0, 50, u"created_at"_qs, false)); }},
        {"recent work orders", u"page"_qs, [&](TripsRepository& r) { runTask(r.fetchRecentWorkOrders()); }},
        {"first stop within days, in pages", u"days"_qs, [&](TripsRepository& r) {
             runTask(r.fetchTripPagesFirstStopWithin(now, monthAgo, monthAgo.toDateTime().date(), now.toDateTime().date(), {},
                 [](QList<Trip> trips) {
                     QList<PeriodWorkOrder> kept;
                     for (const Trip& trip : trips)
                         kept.append(PeriodWorkOrder{.id = trip.id});
                     return kept;
                 }));
         }},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(read.name);
        TripsRepository fresh(*own, encryption.fields, testing::systemClock());
        recorded->sent.clear();
        read.call(fresh);
        ASSERT_FALSE(recorded->sent.isEmpty()) << "no read of work orders was sent";
        QStringList bounds;
        QStringList urls;
        for (const BackendRequest& request : std::as_const(recorded->sent)) {
            if (!bounds.contains(boundOf(request)))
                bounds.append(boundOf(request));
            urls.append(request.url.toString());
        }
        bounds.sort();
        EXPECT_EQ(bounds.join(u", "_qs), read.bound) << urls.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace quorvane
