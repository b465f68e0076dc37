// The work-order table's pages, kept per query (at most 32, for 300 s each) and loaded once for
// equal queries: from the backend's list procedures (WorkOrderListProcedures.cpp) for every
// filter and sort of the table, from its search procedures for a search text
// (WorkOrderListSearch.cpp); a search with column filters or a header sort filters and sorts the
// search's matches here. The options of the table's column filters are the backend's too.

#include "work_orders/repository/WorkOrderListRepository.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/Clock.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/WorkerThread.h"
#include "core/util/NumberText.h"
#include "core/util/TimedMap.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"
#include "work_orders/repository/TripsRepositoryInternal.h"

#include <algorithm>
#include <deque>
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
// "Select all" reads the ids of the matches, this many a call, through the procedure that answers
// the list's ids alone (by the index only where it can) for the list procedure's arguments.
const QString kMatchingIdsProcedure = u"get_work_order_list_ids"_qs;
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
      m_columnValues(clock, std::chrono::seconds(600), 16), m_listTotals(clock, std::chrono::seconds(300), 32),
      m_sortTokenOrders(clock, kListPageTimeToLive, 8)
{
}

QCoro::Task<WorkOrderListPage> WorkOrderListRepository::fetchWorkOrderListPage(WorkOrderListQuery query)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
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
        if (!alive)
            throw OwnerGoneError();
    }

    auto flight = std::make_shared<PageFlight>();
    flight->generation = m_pageGeneration;
    m_pageFlights.insert(key, flight);
    // Tried again after a pause: only while the repository lives.
    const std::function<QCoro::Task<WorkOrderListPage>()> load = [this, query, alive]() {
        if (!alive)
            throw OwnerGoneError();
        return loadWorkOrderListPage(query);
    };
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
    if (!alive)
        throw OwnerGoneError();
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
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    co_await m_shared.ensureEncryptionReady();
    if (!alive)
        throw OwnerGoneError();
    if (!query.canUseServerPaging()) {
        if (canSearchOnServer(query)) {
            QCoro::Task<std::optional<WorkOrderListPage>> searching = searchListPageOnServer(query);
            std::optional<WorkOrderListPage> searched = co_await std::move(searching);
            if (searched)
                co_return std::move(*searched);
            if (!alive)
                throw OwnerGoneError();
        }
        co_return co_await filterSearchMatches(query);
    }
    co_await ensureSortTokenOrder(query);
    for (const QString& procedure : workOrderListProcedures(query)) {
        if (!alive)
            throw OwnerGoneError();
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
        if (!alive)
            throw OwnerGoneError();
        rethrowUnlessMissing(failure, procedure);
    }
    // A backend without the list procedures cannot page the table: the load fails rather than
    // reading the company's every work order from `trips`.
    throw StateError(u"The server has no work-order list procedure for this query"_qs);
}

QCoro::Task<WorkOrderListPage> WorkOrderListRepository::filterSearchMatches(WorkOrderListQuery query)
{
    // The search's matches without the table's filters and sort, cached under their own key:
    // every sort, filter and page of the same search is answered from them (each keystroke is a
    // search of its own). A query with no search text is the list procedures' own.
    WorkOrderListQuery base;
    base.search = query.search;
    base.search.sortOption = TripSortOption::newestFirst;
    base.pagination = ListPagination{0, 0};
    if (base.search.searchQuery.trimmed().isEmpty() || !canSearchOnServer(base))
        throw StateError(u"The server cannot search the work orders for this query"_qs);
    const WorkOrderListPage all = co_await fetchWorkOrderListPage(base);
    // The matches are not searched again here: the backend's search also looks at what the
    // table's rows do not hold (the stops).
    WorkOrderListQuery evaluated = query;
    evaluated.search.searchQuery.clear();
    // Only the page's rows are copied out of the matches.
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
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const WorkOrderListQuery wanted = query.withoutTableAndPaging();
    // The search part and the option columns (sorted): the same key for every table filter,
    // sort and page of one search.
    const Json columns = Json::array({"carrierPrice", "customer", "distance", "price", "progress", "route", "status",
        "supplier", "trailer", "tripNumber", "truck"});
    const QString key = QString::fromUtf8(dumpJson(Json::array({records::toJson(wanted), columns})));
    // Callers of one search part share one load; a load that ends after a reset answers them only.
    const TtlKeyedCache<QString, ColumnOptions>::Loader load = [this, wanted, alive]() -> QCoro::Task<ColumnOptions> {
        // The backend gives each column's distinct texts (with a search text, those of the
        // search's matches); where it cannot give those of a search's matches, they are the
        // cells of the matches its search answers (the list page's own read, cached and shared
        // with it).
        QCoro::Task<std::optional<ColumnOptions>> reading = readColumnFilterOptionsOnServer(wanted);
        std::optional<ColumnOptions> read = co_await std::move(reading);
        if (read)
            co_return std::move(*read);
        if (wanted.search.searchQuery.trimmed().isEmpty())
            throw StateError(u"The server has no options procedure for the work-order table's filters"_qs);
        if (!alive)
            throw OwnerGoneError();
        const WorkOrderListPage matches = co_await fetchWorkOrderListPage(wanted);
        co_return columnFilterOptions(matches.rows);
    };
    auto options = m_columnValues.get(key, load);
    co_return co_await std::move(options);
}

QCoro::Task<std::optional<Json>> WorkOrderListRepository::callFilterOptions(QString procedure, Json args)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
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
    if (!alive)
        throw OwnerGoneError();
    rethrowUnlessUnanswerable(failure, procedure);
    co_return std::nullopt;
}

void WorkOrderListRepository::rethrowUnlessUnanswerable(const std::exception_ptr& failure, const QString& procedure)
{
    if (isCellTokensUnavailable(failure))
        return;
    rethrowUnlessMissing(failure, procedure);
}

void WorkOrderListRepository::rethrowUnlessMissing(const std::exception_ptr& failure, const QString& procedure)
{
    const auto error = asBackendError(failure);
    if (!error || !isMissingProcedureError(*error, procedure))
        std::rethrow_exception(failure);
    m_missingListProcedures.insert(procedure);
}

QCoro::Task<std::optional<WorkOrderListRepository::ColumnOptions>> WorkOrderListRepository::readColumnFilterOptionsOnServer(
    WorkOrderListQuery query)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const QString companyId = co_await m_shared.readyCompanyId();
    if (!alive)
        throw OwnerGoneError();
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
            if (!alive)
                throw OwnerGoneError();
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
    if (!alive)
        throw OwnerGoneError();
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
    QCoro::Task<std::vector<SliceCells>> awaiting = awaitEvery(std::move(decoding));
    std::vector<SliceCells> decoded = co_await std::move(awaiting);
    for (SliceCells& slice : decoded) {
        for (auto& [column, cell] : slice)
            cells[column].insert(std::move(cell));
    }
    co_return columnFilterOptions(cells);
}

QCoro::Task<QList<QString>> WorkOrderListRepository::fetchMatchingTripIds(WorkOrderListQuery query)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    co_await m_shared.ensureEncryptionReady();
    if (!alive)
        throw OwnerGoneError();
    // A search the backend evaluates gives the ids of its matches in the table's order without
    // their rows (the matches kept from its pages at once).
    const WorkOrderListQuery every = query.unpaged();
    std::optional<SearchMatches> matches;
    if (canSearchOnServer(every)) {
        // Tried again on a passing failure, as a page of the table is.
        const std::function<QCoro::Task<std::optional<SearchMatches>>()> search = [this, every, alive]() {
            if (!alive)
                throw OwnerGoneError();
            return searchMatchesOnServer(every, false);
        };
        QCoro::Task<std::optional<SearchMatches>> searching = retryTransientBackendCall<std::optional<SearchMatches>>(m_clock, search);
        matches = co_await std::move(searching);
    }
    if (matches)
        co_return matches->ids;
    if (!alive)
        throw OwnerGoneError();
    // A query the newest list procedure pages: the ids alone, a bounded page at a time, each after
    // the last row read.
    if (every.canUseServerPaging() && !m_missingListProcedures.contains(kMatchingIdsProcedure)) {
        co_await ensureSortTokenOrder(every);
        if (!alive)
            throw OwnerGoneError();
        QCoro::Task<std::optional<QList<QString>>> paging = readMatchingIdsInPages(every);
        std::optional<QList<QString>> ids = co_await std::move(paging);
        if (ids)
            co_return std::move(*ids);
        if (!alive)
            throw OwnerGoneError();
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
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    query.pagination = ListPagination{0, kMatchingIdsPage};
    {
        std::exception_ptr failure;
        std::optional<QList<QString>> read;
        try {
            QCoro::Task<std::optional<QList<QString>>> reading = readMatchingIdsSideBySide(query);
            read = co_await std::move(reading);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            throw OwnerGoneError();
        if (failure) {
            rethrowUnlessUnanswerable(failure, kMatchingIdsProcedure);
            co_return std::nullopt;
        }
        if (read)
            co_return read;
    }
    // The list changed during the read: one page after the other, each after the last row read.
    QList<QString> ids;
    std::optional<ListChunkCursor> after;
    for (;;) {
        std::exception_ptr failure;
        Json rows;
        if (!alive)
            throw OwnerGoneError();
        try {
            QCoro::Task<Json> calling = callWorkOrderListRpc(query, kMatchingIdsProcedure, u"id,sort_key"_qs, after);
            rows = co_await std::move(calling);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            throw OwnerGoneError();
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

QCoro::Task<std::optional<QList<QString>>> WorkOrderListRepository::readMatchingIdsSideBySide(WorkOrderListQuery query)
{
    QList<QString> ids;
    bool wellFormed = true;
    QCoro::Task<bool> reading = readListChunksSideBySide(std::move(query), kMatchingIdsProcedure, u"id"_qs, kMatchingIdsPage, [&ids, &wellFormed](Json rows) -> QCoro::Task<void> {
        for (const Json& row : rows) {
            if (!row.is_object() || !row.contains("id") || !row["id"].is_string()) {
                wellFormed = false;
                co_return;
            }
            ids.append(QString::fromStdString(row["id"].get<std::string>()));
        }
    });
    const bool whole = co_await std::move(reading);
    if (!whole || !wellFormed)
        co_return std::nullopt;
    co_return ids;
}

QCoro::Task<bool> WorkOrderListRepository::readListChunksSideBySide(
    WorkOrderListQuery query, QString procedure, QString columns, int chunk, ListChunkTaker take)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    // First where the pages end (the count beside them), then the pages, a few at a time, each
    // after the row that ends the one before it: an index range however deep it lies. Each page
    // must end at the row its bound names; a row saved or deleted between the reads shows there.
    const QString companyId = co_await m_shared.currentCompanyId();
    if (!alive)
        throw OwnerGoneError();
    query.pagination = ListPagination{0, chunk};
    Json boundsArguments = listArguments(companyId, query, procedure);
    boundsArguments["p_chunk_size"] = chunk;
    const RestQuery asking = m_client.rpc(procedure, std::move(boundsArguments)).select(u"id,sort_key,total_count"_qs);
    QCoro::Task<Json> boundsReading = asking.execute();
    const Json bounds = listRpcRows(co_await std::move(boundsReading));
    const qint64 total = bounds.empty() || !bounds[0].is_object() ? 0 : parseLooseInt(bounds[0].value("total_count", Json()));
    const qint64 pages = (total + chunk - 1) / chunk;
    const auto boundOf = [&](qint64 k, const char* column) {
        if (k < 0 || k >= qint64(bounds.size()) || !bounds[size_t(k)].is_object())
            return QString();
        return JsonReader(bounds[size_t(k)]).textOr(column);
    };
    for (qint64 k = 0; k < pages; ++k) {
        if (boundOf(k, "id").isEmpty() || (k + 1 < pages && boundOf(k, "sort_key").isEmpty()))
            co_return false;
    }
    constexpr qint64 kPagesInFlight = 8;
    std::deque<QCoro::Task<Json>> inFlight;
    qint64 sent = 0;
    const auto sendNext = [&] {
        // The first page from the start, none counted.
        ListChunkCursor after;
        if (sent > 0)
            after = ListChunkCursor{boundOf(sent - 1, "sort_key"), boundOf(sent - 1, "id")};
        inFlight.push_back(callWorkOrderListRpc(query, procedure, columns, after));
        ++sent;
    };
    for (qint64 k = 0; k < pages; ++k) {
        // The next pages go out only while the repository lives.
        if (!alive)
            throw OwnerGoneError();
        while (sent < pages && qint64(inFlight.size()) < kPagesInFlight)
            sendNext();
        QCoro::Task<Json> arriving = std::move(inFlight.front());
        inFlight.pop_front();
        Json rows = co_await std::move(arriving);
        const bool last = k + 1 == pages;
        if ((!last && rows.size() != std::size_t(chunk)) || rows.empty())
            co_return false;
        const Json& end = rows.back();
        const Json endId = end.is_object() ? end.value("id", Json()) : Json();
        if (!endId.is_string() || QString::fromStdString(endId.get<std::string>()) != boundOf(k, "id"))
            co_return false;
        QCoro::Task<void> taking = take(std::move(rows));
        co_await std::move(taking);
        if (!alive)
            throw OwnerGoneError();
    }
    co_return true;
}

void WorkOrderListRepository::clearPages()
{
    m_pages.clear();
    m_searchMatches.clear();
    ++m_pageGeneration;
    m_listTotals.invalidate();
    // A saved work order may show a text no order holds yet.
    m_sortTokenOrders.invalidate();
}

void WorkOrderListRepository::clearColumnValues()
{
    m_columnValues.invalidate();
}

} // namespace quorvane
