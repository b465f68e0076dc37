// The work-order table's pages: the backend's list procedures where the query is theirs, the
// cached base list filtered and sorted here where it is not, and `trips` itself on a backend
// without the procedures. The options of the table's column filters are worked out from the pages
// of a search.

#include "work_orders/repository/TripsRepository.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/util/NumberText.h"
#include "core/util/TimedMap.h"
#include "work_orders/lists/TripListAnswer.h"
#include "work_orders/lists/TripTableRow.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"

#include <deque>

namespace quorvane {

namespace {

constexpr int kListChunk = 500;
// A chunk read after a row costs the same wherever it lies, so fewer, larger ones.
constexpr int kKeysetChunk = 2000;
// Chunks asked for at once when every row is read: the backend reads them side by side.
constexpr qint64 kChunksInFlight = 4;
// The procedure version that reads a chunk after a row rather than at an offset.
const QString kKeysetListProcedure = u"get_work_order_list_page_v3"_qs;
constexpr std::size_t kMaxPages = 32;
constexpr std::chrono::seconds kPageTimeToLive{300};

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

// The rows are taken apart as they are turned into table rows.
QList<TripTableRow> rowsOf(const FieldEncryption& encryption, const std::optional<QString>& fallbackName, Json rows)
{
    QList<TripTableRow> out;
    if (!rows.is_array())
        return out;
    out.reserve(qsizetype(rows.size()));
    for (Json& row : rows) {
        if (row.is_object())
            out.append(TripTableRow::fromListRow(fallbackName, decryptTripRowNow(encryption, std::move(row))));
    }
    return out;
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

Json listRpcArguments(const QString& companyId, const WorkOrderListQuery& query, const QString& procedure,
    const QString& afterSortKey = {}, const QString& afterId = {}, bool chunk = false)
{
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    args["p_status_filter"] = "all";
    args["p_driver_id"] = nullptr;
    args["p_show_only_completed"] = query.search.showOnlyCompleted;
    const auto day = [](const std::optional<Instant>& at) {
        return at ? Json(recordIsoDateTime(*at).left(10).toStdString()) : Json();
    };
    args["p_created_from"] = day(query.search.dateFrom);
    args["p_created_to"] = day(query.search.dateTo);
    Json keys = Json::array();
    for (const QString& key : query.truckPlateKeys().value_or(QStringList()))
        keys.push_back(key.toStdString());
    args["p_truck_plate_keys"] = keys;
    args["p_truck_plate_query"] = nullptr;
    for (const auto& [column, from, to] : {std::tuple{u"loadingDate"_qs, "p_loading_from", "p_loading_to"},
             std::tuple{u"deliveryDate"_qs, "p_delivery_from", "p_delivery_to"}}) {
        const QSet<QString>* values = query.table.filterOf(column);
        const auto bounds = dateRangeFilterBounds(values ? *values : QSet<QString>());
        const auto text = [](const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); };
        args[from] = bounds ? text(bounds->first) : Json();
        args[to] = bounds ? text(bounds->second) : Json();
    }
    const std::optional<QString> sortColumn = query.backendSortColumn();
    args["p_sort_column"] = sortColumn ? Json(sortColumn->toStdString()) : Json();
    args["p_sort_ascending"] = query.backendSortAscending();
    args["p_offset"] = query.pagination.offset;
    args["p_limit"] = query.pagination.limit;
    if (procedure != u"get_work_order_list_page"_qs)
        args["p_invoice_filter"] = enumName(query.search.invoiceFilter).toStdString();
    // The rows become table rows, which need nothing of the stops but what the procedure works
    // out of them: the stops themselves stay on the server.
    if (procedure == kKeysetListProcedure)
        args["p_with_stops"] = false;
    if (chunk) {
        // The chunk after the last row read, without a count: the caller reads to the end.
        args["p_with_total"] = false;
        if (!afterId.isEmpty()) {
            args["p_after_sort_key"] = afterSortKey.toStdString();
            args["p_after_id"] = afterId.toStdString();
        }
    }
    return args;
}

} // namespace

QCoro::Task<WorkOrderListPage> TripsRepository::fetchWorkOrderListPage(WorkOrderListQuery query)
{
    const QString key = query.jsonText();
    for (;;) {
        pruneTimedMap(m_pages, [](const PageEntry& e) { return e.fetchedAt; }, kMaxPages, kPageTimeToLive, m_clock.now());
        // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return, which would empty
        // the cached page.
        if (const auto it = m_pages.find(key); it != m_pages.end())
            co_return WorkOrderListPage(it->second.page);
        const auto flying = m_pageFlights.constFind(key);
        if (flying == m_pageFlights.constEnd())
            break;
        const std::shared_ptr<PageFlight> joined = *flying;
        const std::function<QCoro::Task<WorkOrderListPage>()> finished = []() -> QCoro::Task<WorkOrderListPage> {
            throw std::logic_error("joined a finished list page load");
        };
        if (joined->generation == m_pageGeneration) {
            const WorkOrderListPage shared = co_await joined->run.join(finished);
            co_return shared;
        }
        // Started before the caches were cleared: its answer may be stale.
        try {
            co_await joined->run.join(finished);
        } catch (...) {
        }
    }

    auto flight = std::make_shared<PageFlight>();
    flight->generation = m_pageGeneration;
    m_pageFlights.insert(key, flight);
    const std::function<QCoro::Task<WorkOrderListPage>()> load = [this, query]() { return loadWorkOrderListPage(query); };
    const std::function<QCoro::Task<WorkOrderListPage>()> start = [this, load]() {
        return retryTransientBackendCall<WorkOrderListPage>(m_clock, load);
    };
    WorkOrderListPage page;
    std::exception_ptr failure;
    try {
        page = co_await flight->run.join(start);
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_pageFlights.value(key) == flight)
        m_pageFlights.remove(key);
    if (failure)
        std::rethrow_exception(failure);
    if (flight->generation == m_pageGeneration) {
        m_pages.insertOrAssign(key, PageEntry{page, m_clock.now()});
        pruneTimedMap(m_pages, [](const PageEntry& e) { return e.fetchedAt; }, kMaxPages, kPageTimeToLive, m_clock.now());
    }
    co_return page;
}

QCoro::Task<WorkOrderListPage> TripsRepository::loadWorkOrderListPage(WorkOrderListQuery query)
{
    co_await ensureEncryptionReady();
    if (!query.canUseServerPaging())
        co_return co_await buildClientSideListPage(query);
    QStringList procedures{u"get_work_order_list_page_v3"_qs, u"get_work_order_list_page_v2"_qs};
    // The first version knows no invoice filter.
    if (query.search.invoiceFilter == TripInvoiceFilter::all)
        procedures.append(u"get_work_order_list_page"_qs);
    for (const QString& procedure : procedures) {
        if (m_missingListProcedures.contains(procedure))
            continue;
        std::exception_ptr failure;
        WorkOrderListPage page;
        try {
            page = co_await readListPageRpc(query, procedure);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return page;
        const auto error = asBackendError(failure);
        if (!error || !isMissingProcedureError(*error, procedure))
            std::rethrow_exception(failure);
        // A procedure does not appear during the repository's life: the next loads skip it.
        m_missingListProcedures.insert(procedure);
    }
    co_return co_await readListPageFromTrips(query);
}

QCoro::Task<Json> TripsRepository::callWorkOrderListRpc(WorkOrderListQuery query, QString procedure,
    std::optional<ListChunkCursor> after)
{
    const QString companyId = co_await currentCompanyId();
    const Json args = after ? listRpcArguments(companyId, query, procedure, after->sortKey, after->id, true)
                            : listRpcArguments(companyId, query, procedure);
    const Json answer = co_await m_client.rpc(procedure, args).execute();
    if (answer.is_null())
        co_return Json::array();
    if (answer.is_object())
        co_return Json::array({answer});
    if (!answer.is_array())
        throw FormatError(u"Unexpected RPC response type: "_qs + QString::fromLatin1(answer.type_name()));
    co_return answer;
}

QCoro::Task<WorkOrderListPage> TripsRepository::readListPageRpc(WorkOrderListQuery query, QString procedure)
{
    if (query.pagination.limit > 0) {
        Json rows = co_await callWorkOrderListRpc(query, procedure);
        WorkOrderListPage page;
        if (rows.is_array() && !rows.empty() && rows[0].is_object())
            page.totalCount = parseLooseInt(rows[0].value("total_count", Json()));
        page.rows = rowsOf(m_encryption, m_companyName, std::move(rows));
        co_return page;
    }
    if (procedure == kKeysetListProcedure) {
        const std::optional<WorkOrderListPage> read = co_await readAllListRowsInParallel(query, procedure);
        if (read)
            co_return *read;
        co_return co_await readAllListRowsAfterCursor(query, procedure);
    }
    WorkOrderListPage all;
    for (;;) {
        WorkOrderListQuery chunk = query;
        chunk.pagination = ListPagination{int(all.rows.size()), kListChunk};
        const WorkOrderListPage page = co_await readListPageRpc(chunk, procedure);
        if (page.rows.isEmpty()) {
            if (all.rows.size() >= all.totalCount)
                break;
            throw StateError(u"Incomplete work-order list response"_qs);
        }
        all.totalCount = page.totalCount;
        all.rows.append(page.rows);
        if (all.rows.size() >= all.totalCount)
            break;
    }
    co_return all;
}

QCoro::Task<std::optional<WorkOrderListPage>> TripsRepository::readAllListRowsInParallel(WorkOrderListQuery query,
    QString procedure)
{
    // First where the chunks end (the count beside them), then the chunks, a few at a time, each
    // after the row that ends the one before it: an index range however deep it lies, read side by
    // side by the backend while the answers become rows here in order. Each chunk asks for one row
    // more than it keeps, which must be the next chunk's first: a row saved or deleted between two
    // reads moves the rows after it, and that shows there (the caller then reads after a cursor,
    // one chunk at a time, as it does on a backend that cannot tell where the chunks end).
    const QString companyId = co_await currentCompanyId();
    Json boundsArguments = listRpcArguments(companyId, query, procedure);
    boundsArguments["p_chunk_size"] = kKeysetChunk;
    QByteArray boundsBody;
    std::exception_ptr failure;
    try {
        boundsBody = co_await sendListRpc(procedure, std::move(boundsArguments));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const auto error = asBackendError(failure);
        if (error && isMissingProcedureError(*error, procedure))
            co_return std::nullopt;
        std::rethrow_exception(failure);
    }
    const Json bounds = parseJson(boundsBody);
    if (!bounds.is_array())
        co_return std::nullopt;
    const qint64 total = bounds.empty() || !bounds[0].is_object() ? 0 : parseLooseInt(bounds[0].value("total_count", Json()));
    const qint64 chunks = (total + kKeysetChunk - 1) / kKeysetChunk;
    // Where chunk k ends: text of the row's column, empty when the answer does not say.
    const auto boundOf = [&](qint64 k, const char* column) {
        if (k >= qint64(bounds.size()) || !bounds[size_t(k)].is_object())
            return QString();
        const Json value = bounds[size_t(k)].value(column, Json());
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    };
    for (qint64 k = 0; k + 1 < chunks; ++k) {
        if (boundOf(k, "id").isEmpty() || boundOf(k, "sort_key").isEmpty())
            co_return std::nullopt;
    }
    std::deque<QCoro::Task<QByteArray>> inFlight;
    qint64 sent = 0;
    const auto sendNext = [&] {
        WorkOrderListQuery chunk = query;
        chunk.pagination = ListPagination{0, kKeysetChunk + 1};
        QString afterKey;
        QString afterId;
        if (sent > 0) {
            afterKey = boundOf(sent - 1, "sort_key");
            afterId = boundOf(sent - 1, "id");
        }
        Json arguments = listRpcArguments(companyId, chunk, procedure, afterKey, afterId, true);
        inFlight.push_back(sendListRpc(procedure, std::move(arguments)));
        ++sent;
    };
    WorkOrderListPage all;
    all.rows.reserve(total);
    std::optional<QString> nextFirstId;
    for (qint64 k = 0; k < chunks; ++k) {
        while (sent < chunks && qint64(inFlight.size()) < kChunksInFlight)
            sendNext();
        QCoro::Task<QByteArray> arriving = std::move(inFlight.front());
        inFlight.pop_front();
        QByteArray body = co_await std::move(arriving);
        const TripListAnswer answer(std::move(body));
        // Fewer rows in the last chunk are rows deleted after the count; the order around them
        // is still checked at its first row.
        const bool last = k + 1 == chunks;
        if (!answer.continuesChunks(nextFirstId, kKeysetChunk, last ? std::optional(total - k * kKeysetChunk) : std::nullopt))
            co_return std::nullopt;
        nextFirstId = answer.text(kKeysetChunk, "id");
        all.rows.append(answer.rows(m_encryption, m_companyName, kKeysetChunk));
    }
    all.totalCount = all.rows.size();
    co_return all;
}

QCoro::Task<QByteArray> TripsRepository::sendListRpc(QString procedure, Json arguments)
{
    BackendRequest request = m_client.rpc(procedure, std::move(arguments)).buildRequest();
    BackendResponse response = co_await m_client.sendWithSession(std::move(request));
    if (response.statusCode < 200 || response.statusCode >= 300)
        throw BackendException::fromResponse(response.statusCode, response.reasonPhrase, response.body);
    co_return std::move(response.body);
}

QCoro::Task<WorkOrderListPage> TripsRepository::readAllListRowsAfterCursor(WorkOrderListQuery query, QString procedure)
{
    // Each chunk starts after the sort key and id of the last row read, so it is an index range
    // however deep it lies, and none is counted: the list ends with the first short chunk, and
    // its total is what was read (rows saved or deleted meanwhile are in it or not, never twice).
    // The answers are read from their bytes, and the next chunk is asked for as soon as this one's
    // last row is known: the backend reads it while this one becomes rows.
    const QString companyId = co_await currentCompanyId();
    WorkOrderListQuery chunk = query;
    chunk.pagination = ListPagination{0, kKeysetChunk};
    WorkOrderListPage all;
    QCoro::Task<QByteArray> pending = sendListRpc(procedure, listRpcArguments(companyId, chunk, procedure, {}, {}, true));
    for (;;) {
        QByteArray body = co_await std::move(pending);
        const TripListAnswer answer(std::move(body));
        std::optional<QCoro::Task<QByteArray>> next;
        if (answer.size() >= kKeysetChunk) {
            const std::optional<QString> key = answer.text(answer.size() - 1, "sort_key");
            const std::optional<QString> id = answer.text(answer.size() - 1, "id");
            if (!key || !id)
                throw FormatError(u"The work-order list answered without a row key"_qs);
            Json arguments = listRpcArguments(companyId, chunk, procedure, *key, *id, true);
            next.emplace(sendListRpc(procedure, std::move(arguments)));
        }
        // Should this fail, the next chunk's request ends on its own: it touches nothing here.
        all.rows.append(answer.rows(m_encryption, m_companyName));
        if (!next)
            break;
        pending = std::move(*next);
    }
    all.totalCount = all.rows.size();
    co_return all;
}

QCoro::Task<WorkOrderListPage> TripsRepository::buildClientSideListPage(WorkOrderListQuery query)
{
    // The unfiltered base list, cached under its own key: every keystroke, sort and page of the
    // same search part is answered from it.
    WorkOrderListQuery base;
    base.search = query.search;
    base.search.searchQuery.clear();
    base.search.sortOption = TripSortOption::newestFirst;
    base.pagination = ListPagination{0, 0};
    const WorkOrderListPage all = co_await fetchWorkOrderListPage(base);
    // Only the page's rows are copied out of the base list.
    const std::vector<qsizetype> kept = evaluateWorkOrderRowPositions(all.rows, query);
    WorkOrderListPage page;
    page.totalCount = qsizetype(kept.size());
    const qsizetype start = std::clamp<qsizetype>(query.pagination.offset, 0, page.totalCount);
    const qsizetype end = query.pagination.limit > 0 ? std::clamp<qsizetype>(start + query.pagination.limit, start, page.totalCount)
                                                     : page.totalCount;
    page.rows.reserve(end - start);
    for (qsizetype i = start; i < end; ++i)
        page.rows.append(all.rows[kept[size_t(i)]]);
    co_return page;
}

QCoro::Task<WorkOrderListPage> TripsRepository::readListPageFromTrips(WorkOrderListQuery query)
{
    const QString companyId = co_await currentCompanyId();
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
        if (query.search.invoiceFilter != TripInvoiceFilter::all) {
            Json invoices = Json::array();
            std::exception_ptr failure;
            try {
                invoices = co_await m_client.from(u"invoices"_qs)
                               .select(u"company_id,trip_ids,payment_type,status,invoice_line_items(trip_id)"_qs)
                               .eq(u"company_id"_qs, companyId)
                               .eq(u"payment_type"_qs, u"debit"_qs)
                               .execute();
            } catch (...) {
                failure = std::current_exception();
            }
            // A backend without invoices has invoiced nothing yet.
            if (failure) {
                const auto error = asBackendError(failure);
                if (!error || !isMissingRelationError(*error, u"invoices"_qs))
                    std::rethrow_exception(failure);
            }
            invoiced = collectInvoicedTripIds(companyId, invoices);
        }
        const QList<Trip> kept = filterTripsForQuery(m_companyName, candidates, query, invoiced);
        QList<TripTableRow> rows;
        rows.reserve(kept.size());
        for (const Trip& trip : kept)
            rows.append(TripTableRow::fromTrip(m_companyName, trip));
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
        page.rows = rowsOf(m_encryption, m_companyName, rows);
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
        page.rows.append(rowsOf(m_encryption, m_companyName, rows));
        if (rows.size() < size_t(kListChunk))
            break;
    }
    co_return page;
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripsForListFilter(QString companyId, WorkOrderListQuery query)
{
    // Without bounds the company's whole list is wanted: the all-trips list (60 s) answers it.
    if (!query.search.dateFrom && !query.search.dateTo && !query.search.showOnlyCompleted) {
        const QList<Trip> all = co_await fetchAllTrips();
        co_return all;
    }
    QList<Trip> out;
    std::optional<QString> after;
    for (;;) {
        RestQuery read = m_client.from(u"trips"_qs).select(u"*"_qs).eq(u"company_id"_qs, companyId);
        applySearchBounds(read, query);
        if (after)
            read.gt(u"id"_qs, *after);
        const Json rows = co_await read.order(u"id"_qs).limit(kListChunk).execute();
        if (!rows.is_array() || rows.empty())
            break;
        after = QString::fromStdString(rows.back().value("id", std::string()));
        out.append(decryptAndParseTrips(m_encryption, rows));
        if (rows.size() < size_t(kListChunk))
            break;
    }
    co_return out;
}

QCoro::Task<QList<QString>> TripsRepository::listMatchingTripIdsFromTable(WorkOrderListQuery query)
{
    const QString companyId = co_await currentCompanyId();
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

QCoro::Task<QList<std::pair<QString, QStringList>>> TripsRepository::fetchColumnFilterOptions(WorkOrderListQuery query)
{
    const WorkOrderListQuery wanted = query.withoutTableAndPaging();
    // The search part and the option columns (sorted): the same key for every table filter,
    // sort and page of one search.
    const Json columns = Json::array({"carrierPrice", "customer", "distance", "price", "progress", "route", "status",
        "supplier", "trailer", "tripNumber", "truck"});
    const QString key = QString::fromUtf8(dumpJson(Json::array({wanted.toJson(), columns})));
    // Callers of one search part share one load; a load that ends after a reset answers them only.
    const TtlKeyedCache<QString, ColumnOptions>::Loader load = [this, wanted]() -> QCoro::Task<ColumnOptions> {
        // Every row of the search part: the list page's own read, cached and shared with it.
        const WorkOrderListPage all = co_await fetchWorkOrderListPage(wanted);
        co_return columnFilterOptions(all.rows);
    };
    auto options = m_columnValues.get(key, load);
    co_return co_await std::move(options);
}

void TripsRepository::clearPageCaches()
{
    m_pages.clear();
    ++m_pageGeneration;
    m_byId.invalidate();
    m_finance.invalidate();
}

} // namespace quorvane
