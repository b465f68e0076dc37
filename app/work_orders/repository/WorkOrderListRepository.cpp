// The work-order table's pages, kept per query (at most 32, for 300 s each) and loaded once for
// equal queries: from the backend's list procedures where the query is theirs
// (WorkOrderListProcedures.cpp), and from the cached base list filtered and sorted here where it
// is not. The options of the table's column filters are worked
// out from the pages of a search.

#include "work_orders/repository/WorkOrderListRepository.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/WorkerThread.h"
#include "core/util/TimedMap.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"
#include "work_orders/repository/TripsRepositoryInternal.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace quorvane {

namespace {

constexpr std::size_t kMaxPages = 32;
// The column filters' options: the backend's procedure, and at most this many texts a column.
const QString kFilterOptionsProcedure = u"get_work_order_list_filter_options"_qs;
constexpr int kFilterOptionsPerColumn = 1000;
const QString kFilterOptionsOfIdsProcedure = u"get_work_order_filter_options_of_ids"_qs;
// The backend takes at most 5,000 ids a call.
constexpr qsizetype kFilterOptionsIdsPerCall = 5000;
// "Select all" reads the ids of the matches through the newest list procedure, this many a call.
const QString kMatchingIdsProcedure = u"get_work_order_list_page_v3"_qs;
constexpr int kMatchingIdsPage = 5000;

} // namespace

void addSearchPartArguments(Json& args, const WorkOrderSearchFilters& search)
{
    args["p_show_only_completed"] = search.showOnlyCompleted;
    const auto day = [](const std::optional<Instant>& at) {
        return at ? Json(recordIsoDateTime(*at).left(10).toStdString()) : Json();
    };
    args["p_created_from"] = day(search.dateFrom);
    args["p_created_to"] = day(search.dateTo);
    args["p_invoice_filter"] = enumName(search.invoiceFilter).toStdString();
}

bool isCellTokensUnavailable(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CellTokensUnavailable&) {
        return true;
    } catch (const BackendException& error) {
        return error.code() == u"55000"_qs && error.hint() == u"work-order-cell-tokens-missing"_qs;
    } catch (...) {
        return false;
    }
}

WorkOrderListRepository::WorkOrderListRepository(TripsRepositoryShared& shared, BackendClient& client, FieldEncryption& encryption,
    Clock& clock)
    : m_shared(shared), m_client(client), m_clock(clock), m_encryption(encryption),
      m_columnValues(clock, std::chrono::seconds(600), 16), m_listTotals(clock, std::chrono::seconds(300), 32)
{
}

QCoro::Task<WorkOrderListPage> WorkOrderListRepository::fetchWorkOrderListPage(WorkOrderListQuery query)
{
    const QString key = query.jsonText();
    for (;;) {
        pruneTimedMap(m_pages, [](const PageEntry& e) { return e.fetchedAt; }, kMaxPages, kListPageTimeToLive, m_clock.now());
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
        pruneTimedMap(m_pages, [](const PageEntry& e) { return e.fetchedAt; }, kMaxPages, kListPageTimeToLive, m_clock.now());
    }
    co_return page;
}

QCoro::Task<WorkOrderListPage> WorkOrderListRepository::loadWorkOrderListPage(WorkOrderListQuery query)
{
    co_await m_shared.ensureEncryptionReady();
    if (!query.canUseServerPaging()) {
        if (canSearchOnServer(query)) {
            QCoro::Task<std::optional<WorkOrderListPage>> searching = searchListPageOnServer(query);
            std::optional<WorkOrderListPage> searched = co_await std::move(searching);
            if (searched)
                co_return std::move(*searched);
        }
        co_return co_await buildClientSideListPage(query);
    }
    for (const QString& procedure : workOrderListProcedures(query)) {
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
        // The cells compared by tokens are evaluated here until every work order has its tokens
        // (or while the company's key is not held).
        if (isCellTokensUnavailable(failure))
            co_return co_await buildClientSideListPage(query);
        const auto error = asBackendError(failure);
        if (!error || !isMissingProcedureError(*error, procedure))
            std::rethrow_exception(failure);
        // A procedure does not appear during the repository's life: the next loads skip it.
        m_missingListProcedures.insert(procedure);
    }
    // A backend without the list procedures cannot page the table: the load fails rather than
    // reading the company's every work order from `trips`.
    throw StateError(u"The server has no work-order list procedure for this query"_qs);
}

QCoro::Task<WorkOrderListPage> WorkOrderListRepository::buildClientSideListPage(WorkOrderListQuery query)
{
    // The base list without the table's filters and sort, cached under its own key: every sort,
    // filter and page of the same search part is answered from it. With a search text the
    // backend's search can take, the base is the search's matches (each keystroke a search of its
    // own); without one, every row of the search part.
    WorkOrderListQuery base;
    base.search = query.search;
    base.search.sortOption = TripSortOption::newestFirst;
    base.pagination = ListPagination{0, 0};
    const bool searched = !base.search.searchQuery.trimmed().isEmpty() && canSearchOnServer(base);
    if (!searched)
        base.search.searchQuery.clear();
    const WorkOrderListPage all = co_await fetchWorkOrderListPage(base);
    // The matches are not searched again here: the backend's search also looks at what the
    // table's rows do not hold (the stops).
    WorkOrderListQuery evaluated = query;
    if (searched)
        evaluated.search.searchQuery.clear();
    // Only the page's rows are copied out of the base list.
    const std::vector<qsizetype> kept = evaluateWorkOrderRowPositions(all.rows, evaluated);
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

QCoro::Task<QList<std::pair<QString, QStringList>>> WorkOrderListRepository::fetchColumnFilterOptions(WorkOrderListQuery query)
{
    const WorkOrderListQuery wanted = query.withoutTableAndPaging();
    // The search part and the option columns (sorted): the same key for every table filter,
    // sort and page of one search.
    const Json columns = Json::array({"carrierPrice", "customer", "distance", "price", "progress", "route", "status",
        "supplier", "trailer", "tripNumber", "truck"});
    const QString key = QString::fromUtf8(dumpJson(Json::array({wanted.toJson(), columns})));
    // Callers of one search part share one load; a load that ends after a reset answers them only.
    const TtlKeyedCache<QString, ColumnOptions>::Loader load = [this, wanted]() -> QCoro::Task<ColumnOptions> {
        // The backend gives each column's distinct texts (with a search text, those of the
        // search's matches); where it cannot, every row of the search part (the list page's own
        // read, cached and shared with it).
        QCoro::Task<std::optional<ColumnOptions>> reading = readColumnFilterOptionsOnServer(wanted);
        std::optional<ColumnOptions> read = co_await std::move(reading);
        if (read)
            co_return std::move(*read);
        const WorkOrderListPage all = co_await fetchWorkOrderListPage(wanted);
        co_return columnFilterOptions(all.rows);
    };
    auto options = m_columnValues.get(key, load);
    co_return co_await std::move(options);
}

QCoro::Task<std::optional<Json>> WorkOrderListRepository::callFilterOptions(QString procedure, Json args)
{
    if (m_missingListProcedures.contains(procedure))
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        const RestQuery calling = m_client.rpc(procedure, std::move(args));
        QCoro::Task<Json> reading = calling.execute();
        Json answer = co_await std::move(reading);
        co_return listRpcRows(std::move(answer));
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowUnlessUnanswerable(failure, procedure);
    co_return std::nullopt;
}

void WorkOrderListRepository::rethrowUnlessUnanswerable(const std::exception_ptr& failure, const QString& procedure)
{
    if (isCellTokensUnavailable(failure))
        return;
    const auto error = asBackendError(failure);
    if (!error || !isMissingProcedureError(*error, procedure))
        std::rethrow_exception(failure);
    m_missingListProcedures.insert(procedure);
}

QCoro::Task<std::optional<WorkOrderListRepository::ColumnOptions>> WorkOrderListRepository::readColumnFilterOptionsOnServer(
    WorkOrderListQuery query)
{
    co_await m_shared.ensureEncryptionReady();
    const QString companyId = co_await m_shared.currentCompanyId();
    Json rows = Json::array();
    if (query.search.searchQuery.trimmed().isEmpty()) {
        Json args = Json::object();
        args["p_company_id"] = companyId.toStdString();
        addSearchPartArguments(args, query.search);
        args["p_limit"] = kFilterOptionsPerColumn;
        QCoro::Task<std::optional<Json>> reading = callFilterOptions(kFilterOptionsProcedure, std::move(args));
        std::optional<Json> read = co_await std::move(reading);
        if (!read)
            co_return std::nullopt;
        rows = std::move(*read);
    } else {
        // With a search text: the options of the search's matches, by their ids a bounded number
        // at a time, when the backend evaluates the search.
        const WorkOrderListQuery every = query.unpaged();
        if (m_missingListProcedures.contains(kFilterOptionsOfIdsProcedure) || !canSearchOnServer(every))
            co_return std::nullopt;
        QCoro::Task<std::optional<SearchMatches>> searching = searchMatchesOnServer(every, false);
        const std::optional<SearchMatches> matches = co_await std::move(searching);
        if (!matches)
            co_return std::nullopt;
        for (qsizetype from = 0; from < matches->ids.size(); from += kFilterOptionsIdsPerCall) {
            Json ids = Json::array();
            for (qsizetype i = from; i < std::min(matches->ids.size(), from + kFilterOptionsIdsPerCall); ++i)
                ids.push_back(matches->ids[i].toStdString());
            Json args = Json::object();
            args["p_company_id"] = companyId.toStdString();
            args["p_ids"] = std::move(ids);
            args["p_limit"] = kFilterOptionsPerColumn;
            QCoro::Task<std::optional<Json>> reading = callFilterOptions(kFilterOptionsOfIdsProcedure, std::move(args));
            std::optional<Json> read = co_await std::move(reading);
            if (!read)
                co_return std::nullopt;
            for (Json& row : *read)
                rows.push_back(std::move(row));
        }
    }
    // Plain texts as they come; for the columns kept as tokens, the cell of one work order of each
    // token, worked out of its decrypted columns as the table's rows are: a few hundred rows to
    // decrypt, in slices side by side off this thread.
    QHash<QString, QSet<QString>> cells;
    std::vector<std::pair<QString, Json>> sources;
    for (Json& row : rows) {
        if (!row.is_object())
            continue;
        QString column = QString::fromStdString(row.value("column_id", std::string()));
        const Json value = row.value("value", Json());
        if (value.is_string()) {
            cells[column].insert(QString::fromStdString(value.get<std::string>()));
            continue;
        }
        Json source = row.value("source", Json());
        if (source.is_object())
            sources.emplace_back(std::move(column), std::move(source));
    }
    using SliceCells = std::vector<std::pair<QString, QString>>;
    constexpr std::size_t kSlices = 4;
    const std::size_t perSlice = (sources.size() + kSlices - 1) / kSlices;
    const FieldEncryption& encryption = m_encryption;
    std::vector<QCoro::Task<SliceCells>> decoding;
    for (std::size_t from = 0; from < sources.size(); from += perSlice) {
        std::vector<std::pair<QString, Json>> slice(std::make_move_iterator(sources.begin() + qsizetype(from)),
            std::make_move_iterator(sources.begin() + qsizetype(std::min(sources.size(), from + perSlice))));
        decoding.push_back(onWorkerThread(m_shared.decoders(), &m_shared,
            [&encryption, companyName = m_shared.companyName(), slice = std::move(slice)] {
                SliceCells made;
                for (const auto& [column, source] : slice) {
                    const TripTableRow cellRow = TripTableRow::fromListRow(companyName, decryptTripRowNow(encryption, source));
                    if (std::optional<QString> cell = cellRow.cellText(column))
                        made.emplace_back(column, std::move(*cell));
                }
                return made;
            }));
    }
    // Every slice is awaited, also after one failed: they read this object's members.
    std::exception_ptr decodeFailure;
    for (QCoro::Task<SliceCells>& slice : decoding) {
        try {
            for (auto& [column, cell] : co_await std::move(slice))
                cells[column].insert(std::move(cell));
        } catch (...) {
            if (!decodeFailure)
                decodeFailure = std::current_exception();
        }
    }
    if (decodeFailure)
        std::rethrow_exception(decodeFailure);
    co_return columnFilterOptions(cells);
}

QCoro::Task<QList<QString>> WorkOrderListRepository::fetchMatchingTripIds(WorkOrderListQuery query)
{
    co_await m_shared.ensureEncryptionReady();
    // A search the backend evaluates gives the ids of its matches in the table's order without
    // their rows (the matches kept from its pages at once).
    const WorkOrderListQuery every = query.unpaged();
    std::optional<SearchMatches> matches;
    if (canSearchOnServer(every)) {
        // Tried again on a passing failure, as a page of the table is.
        const std::function<QCoro::Task<std::optional<SearchMatches>>()> search = [this, every]() {
            return searchMatchesOnServer(every, false);
        };
        QCoro::Task<std::optional<SearchMatches>> searching = retryTransientBackendCall<std::optional<SearchMatches>>(m_clock, search);
        matches = co_await std::move(searching);
    }
    if (matches)
        co_return matches->ids;
    // A query the newest list procedure pages: the ids alone, a bounded page at a time, each after
    // the last row read.
    if (every.canUseServerPaging() && !m_missingListProcedures.contains(kMatchingIdsProcedure)) {
        QCoro::Task<std::optional<QList<QString>>> paging = readMatchingIdsInPages(every);
        std::optional<QList<QString>> ids = co_await std::move(paging);
        if (ids)
            co_return std::move(*ids);
    }
    QCoro::Task<WorkOrderListPage> read = fetchWorkOrderListPage(every);
    const WorkOrderListPage page = co_await read;
    QList<QString> ids;
    ids.reserve(page.rows.size());
    for (const TripTableRow& row : page.rows)
        ids.append(row.id);
    co_return ids;
}

QCoro::Task<std::optional<QList<QString>>> WorkOrderListRepository::readMatchingIdsInPages(WorkOrderListQuery query)
{
    query.pagination = ListPagination{0, kMatchingIdsPage};
    QList<QString> ids;
    std::optional<ListChunkCursor> after;
    for (;;) {
        std::exception_ptr failure;
        Json rows;
        try {
            QCoro::Task<Json> calling = callWorkOrderListRpc(query, kMatchingIdsProcedure, u"id,sort_key"_qs, after);
            rows = co_await std::move(calling);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            rethrowUnlessUnanswerable(failure, kMatchingIdsProcedure);
            co_return std::nullopt;
        }
        for (const Json& row : rows) {
            if (row.is_object() && row.contains("id") && row["id"].is_string())
                ids.append(QString::fromStdString(row["id"].get<std::string>()));
        }
        if (rows.size() < std::size_t(kMatchingIdsPage))
            co_return ids;
        const Json& last = rows.back();
        const Json key = last.is_object() ? last.value("sort_key", Json()) : Json();
        const Json id = last.is_object() ? last.value("id", Json()) : Json();
        // A row without a sort key (none in a sort the procedure pages) leaves it to the rows' read.
        if (!key.is_string() || !id.is_string())
            co_return std::nullopt;
        after = ListChunkCursor{QString::fromStdString(key.get<std::string>()), QString::fromStdString(id.get<std::string>())};
    }
}

void WorkOrderListRepository::clearPages()
{
    m_pages.clear();
    m_searchMatches.clear();
    ++m_pageGeneration;
    m_listTotals.invalidate();
}

void WorkOrderListRepository::clearColumnValues()
{
    m_columnValues.invalidate();
}

} // namespace quorvane
