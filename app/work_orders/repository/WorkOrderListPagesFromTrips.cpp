// The work-order table's pages read from `trips` itself, on a backend without the list procedures:
// a plain page counted on the server and read from either end, or every row after the last one
// read; with a search, invoice filter or column filter, the candidates filtered, sorted and paged
// here.

#include "work_orders/repository/WorkOrderListRepository.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "work_orders/repository/TripsRepositoryInternal.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RowsInIdOrder.h"
#include "core/runtime/AppErrors.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"

#include <algorithm>
#include <functional>

namespace quorvane {

namespace {

// The list columns of a direct read, with the driver, comments and tags the table's search looks
// at (the client-side search runs over these rows).
const QString kListColumns = u"id,trip_number,customer_name,supplier_name,contractor_name,is_forwarder,"
                             "supplier_order_number,truck_plate_number,trailer_plate_number,driver_id,driver_name,"
                             "status,activities,total_distance,total_duration,pricing_configuration,client_price,"
                             "supplier_price,forwarder_profit,pdf_url,additional_comments,tags,created_at,updated_at"_qs;

// The table order of a direct read for the query's sort option, or none when the table cannot
// sort that way (loading and delivery dates live in the stops; revenue is not a column, and
// client_price is an envelope).
std::optional<std::pair<QString, bool>> tableSortOf(const WorkOrderListQuery& query)
{
    if (!query.table.sortColumn.isEmpty())
        return std::nullopt;
    switch (query.search.sortOption) {
    case TripSortOption::newestFirst: return std::pair(u"created_at"_qs, false);
    case TripSortOption::oldestFirst: return std::pair(u"created_at"_qs, true);
    case TripSortOption::modifiedNewestFirst: return std::pair(u"updated_at"_qs, false);
    case TripSortOption::modifiedOldestFirst: return std::pair(u"updated_at"_qs, true);
    case TripSortOption::longestDistance: return std::pair(u"total_distance"_qs, false);
    case TripSortOption::shortestDistance: return std::pair(u"total_distance"_qs, true);
    case TripSortOption::longestDuration: return std::pair(u"total_duration"_qs, false);
    case TripSortOption::shortestDuration: return std::pair(u"total_duration"_qs, true);
    case TripSortOption::tripNumberAsc: return std::pair(u"trip_number"_qs, true);
    case TripSortOption::tripNumberDesc: return std::pair(u"trip_number"_qs, false);
    default: return std::nullopt;
    }
}

// The created-date bounds and completed-only of the search part, on a read of `trips`.
void applySearchBounds(RestQuery& query, const WorkOrderListQuery& list)
{
    if (list.search.dateFrom)
        query.gte(u"created_at"_qs, *list.search.dateFrom);
    if (list.search.dateTo)
        query.lt(u"created_at"_qs, *list.search.dateTo);
    if (list.search.showOnlyCompleted)
        query.eq(u"status"_qs, u"completed"_qs);
}

WorkOrderListPage slice(QList<TripTableRow> kept, const ListPagination& pagination)
{
    WorkOrderListPage page;
    page.totalCount = kept.size();
    const qsizetype start = std::clamp<qsizetype>(pagination.offset, 0, kept.size());
    const qsizetype end = pagination.limit > 0 ? std::clamp<qsizetype>(start + pagination.limit, start, kept.size()) : kept.size();
    if (start == 0 && end == kept.size())
        page.rows = std::move(kept);
    else
        page.rows = kept.mid(start, end - start);
    return page;
}

} // namespace

QCoro::Task<WorkOrderListPage> WorkOrderListRepository::readListPageFromTrips(WorkOrderListQuery query)
{
    const QString companyId = co_await m_shared.currentCompanyId();
    const std::optional<std::pair<QString, bool>> sort = tableSortOf(query);
    const bool simple = query.search.searchQuery.trimmed().isEmpty() && query.search.invoiceFilter == TripInvoiceFilter::all &&
                        query.table.columnFilters.isEmpty() && sort;
    if (!simple) {
        QList<Trip> candidates;
        const QString text = query.search.searchQuery.trimmed();
        if (looksLikeWorkOrderNumber(text)) {
            const Json rows =
                co_await m_client.from(u"trips"_qs).select(u"*"_qs).eq(u"company_id"_qs, companyId).eq(u"trip_number"_qs, text).execute();
            candidates = decryptAndParseTrips(m_encryption, rows);
        }
        if (candidates.isEmpty())
            candidates = co_await fetchTripsForListFilter(companyId, query);
        std::optional<QSet<QString>> invoiced;
        if (query.search.invoiceFilter != TripInvoiceFilter::all)
            invoiced = co_await m_shared.loadInvoicedTripIds(companyId);
        const QList<Trip> kept = filterTripsForQuery(m_shared.companyName(), candidates, query, invoiced);
        QList<TripTableRow> rows;
        rows.reserve(kept.size());
        for (const Trip& trip : kept)
            rows.append(TripTableRow::fromTrip(m_shared.companyName(), trip));
        std::stable_sort(rows.begin(), rows.end(),
            [&](const TripTableRow& a, const TripTableRow& b) { return compareTripTableRows(a, b, query) < 0; });
        co_return slice(std::move(rows), query.pagination);
    }

    // The same filters counted on the server: one exact count rather than every matching id.
    RestQuery counting = m_client.from(u"trips"_qs).select(u"id"_qs).eq(u"company_id"_qs, companyId);
    applySearchBounds(counting, query);
    const qint64 total = co_await counting.count().countRows();
    WorkOrderListPage page;
    page.totalCount = total;
    const qint64 start = std::clamp<qint64>(query.pagination.offset, 0, total);
    const qint64 end = query.pagination.limit > 0 ? std::clamp<qint64>(start + query.pagination.limit, start, total) : total;
    if (start >= end)
        co_return page;
    const auto& [column, ascending] = *sort;
    if (query.pagination.limit > 0) {
        // A page in the back half is read from the far end: the database skips the rows after it
        // rather than every row before it.
        const bool fromFarEnd = start > total / 2;
        RestQuery read = m_client.from(u"trips"_qs).select(kListColumns).eq(u"company_id"_qs, companyId);
        applySearchBounds(read, query);
        const bool order = fromFarEnd ? !ascending : ascending;
        read.order(column, tripTableOrder(column, order)).order(u"id"_qs, order ? RestOrder::asc() : RestOrder::desc());
        read.offset(fromFarEnd ? total - end : start).limit(end - start);
        const Json rows = co_await read.execute();
        page.rows = rowsOf(m_encryption, m_shared.companyName(), rows);
        if (fromFarEnd)
            std::reverse(page.rows.begin(), page.rows.end());
        co_return page;
    }
    // Every row, in chunks after the last row read: each chunk is an index range, however deep.
    const bool keyset = isNonNullSortColumn(column);
    std::optional<std::pair<QString, QString>> after;
    while (page.rows.size() < total) {
        RestQuery read = m_client.from(u"trips"_qs).select(kListColumns).eq(u"company_id"_qs, companyId);
        applySearchBounds(read, query);
        if (keyset && after) {
            readAfterRow(read, column, after->first, after->second, ascending);
        } else if (!keyset) {
            read.offset(page.rows.size());
        }
        read.order(column, tripTableOrder(column, ascending)).order(u"id"_qs, ascending ? RestOrder::asc() : RestOrder::desc()).limit(kListChunk);
        const Json rows = co_await read.execute();
        if (!rows.is_array() || rows.empty())
            throw StateError(u"Incomplete work-order list response"_qs);
        const Json& last = rows.back();
        if (keyset) {
            const QString value = QString::fromStdString(last.value(column.toStdString(), Json("")).is_string()
                                                             ? last[column.toStdString()].get<std::string>()
                                                             : std::string());
            after = std::pair(value, QString::fromStdString(last.value("id", std::string())));
        }
        page.rows.append(rowsOf(m_encryption, m_shared.companyName(), rows));
        if (rows.size() < size_t(kListChunk))
            break;
    }
    co_return page;
}

QCoro::Task<QList<Trip>> WorkOrderListRepository::fetchTripsForListFilter(QString companyId, WorkOrderListQuery query)
{
    // The rows within the search part's bounds, in ranges of ids read side by side and decoded
    // off the event loop; nothing of them is kept past this page's answer.
    const std::function<RestQuery()> base = [this, companyId, query] {
        RestQuery read = m_client.from(u"trips"_qs);
        read.select(u"*"_qs).eq(u"company_id"_qs, companyId);
        applySearchBounds(read, query);
        return read;
    };
    QCoro::Task<QList<Trip>> reading = m_shared.readQueryInIdRanges(base, kListChunk, {}, u"Trip pagination did not advance"_qs);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<QString>> WorkOrderListRepository::listMatchingTripIdsFromTable(WorkOrderListQuery query)
{
    const QString companyId = co_await m_shared.currentCompanyId();
    QList<QString> ids;
    for (qint64 offset = 0;; offset += kListChunk) {
        RestQuery read = m_client.from(u"trips"_qs).select(u"id"_qs).eq(u"company_id"_qs, companyId);
        applySearchBounds(read, query);
        const Json rows = co_await read.order(u"created_at"_qs, RestOrder::desc())
                              .order(u"id"_qs, RestOrder::desc())
                              .offset(offset)
                              .limit(kListChunk)
                              .execute();
        if (!rows.is_array())
            break;
        for (const Json& row : rows) {
            if (row.is_object() && row.contains("id") && row["id"].is_string())
                ids.append(QString::fromStdString(row["id"].get<std::string>()));
        }
        if (rows.size() < size_t(kListChunk))
            break;
    }
    co_return ids;
}

} // namespace quorvane
