// The reads through the work-order table's list procedures: one page, or every row in chunks, read
// side by side where the procedure tells where its chunks end and one after the other after the
// last row read where it does not; the answers become table rows straight from their bytes.

#include "work_orders/repository/WorkOrderListRepository.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "work_orders/repository/TripsRepositoryInternal.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/encryption/SearchTokenKey.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/WorkerThread.h"
#include "core/util/NumberText.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/records/TripListAnswer.h"
#include "work_orders/records/TripSearchTokens.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <tuple>
#include <vector>

namespace quorvane {

namespace {

// A chunk read after a row costs the same wherever it lies, so fewer, larger ones.
constexpr int kKeysetChunk = 2000;
// Chunks asked for at once when every row is read: the backend reads them side by side.
constexpr qint64 kChunksInFlight = 8;
// The procedure version that reads a chunk after a row rather than at an offset.
const QString kKeysetListProcedure = u"get_work_order_list_page_v3"_qs;
// The ids alone of what the keyset version answers, for its very arguments.
const QString kListIdsProcedure = u"get_work_order_list_ids"_qs;

bool takesKeysetArguments(const QString& procedure)
{
    return procedure == kKeysetListProcedure || procedure == kListIdsProcedure;
}
// One work order a distinct token of a cell kept as tokens, for the order of a sort by that cell;
// the backend answers at most this many tokens a column (tokens beyond come last in the sort).
const QString kSortTokenSourcesProcedure = u"get_work_order_sort_token_sources"_qs;
constexpr int kSortTokensPerColumn = 50000;

Json listRpcArguments(const QString& companyId, const WorkOrderListQuery& query, const QString& procedure,
    const QString& afterSortKey = {}, const QString& afterId = {}, bool chunk = false)
{
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    // One status goes as the status filter every version knows; two or more, and the other
    // columns compared with their cell texts, only to the version that has their parameters.
    const QSet<QString>* statuses = query.table.filterOf(u"status"_qs);
    // "all" is that filter's word for none; as a cell text it is no status, so it goes as a text.
    const bool statusTexts = statuses && (statuses->size() > 1 || statuses->contains(u"all"_qs));
    args["p_status_filter"] = statuses && !statusTexts && statuses->size() == 1 ? statuses->begin()->toStdString() : std::string("all");
    if (takesKeysetArguments(procedure)) {
        const auto cellTexts = [](const QSet<QString>& values) {
            QStringList sorted(values.begin(), values.end());
            sorted.sort();
            Json texts = Json::array();
            for (const QString& value : sorted)
                texts.push_back(value.toStdString());
            return texts;
        };
        if (statusTexts)
            args["p_statuses"] = cellTexts(*statuses);
        // While the cell tokens are filled in, the filters and sorts by them are answered over
        // the work orders that have them (the table shows how far the fill-in came).
        args["p_over_filled_tokens"] = true;
        for (const auto& [column, parameter] : {std::pair{u"tripNumber"_qs, "p_trip_numbers"},
                 std::pair{u"progress"_qs, "p_progress"}, std::pair{u"distance"_qs, "p_distances"},
                 std::pair{u"route"_qs, "p_routes"}}) {
            if (const QSet<QString>* values = query.table.filterOf(column); values && !values->isEmpty())
                args[parameter] = cellTexts(*values);
        }
    }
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
    if (takesKeysetArguments(procedure))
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

Json workOrderListRpcArguments(const QString& companyId, const WorkOrderListQuery& query, const QString& procedure)
{
    return listRpcArguments(companyId, query, procedure);
}

Json WorkOrderListRepository::listArguments(const QString& companyId, const WorkOrderListQuery& query,
    const QString& procedure, const QString& afterSortKey, const QString& afterId, bool chunk) const
{
    Json args = listRpcArguments(companyId, query, procedure, afterSortKey, afterId, chunk);
    addCellFilterTokens(args, companyId, query, procedure);
    return args;
}

void WorkOrderListRepository::addCellFilterTokens(Json& args, const QString& companyId, const WorkOrderListQuery& query,
    const QString& procedure) const
{
    if (!takesKeysetArguments(procedure))
        return;
    if (const std::optional<QString> sort = query.tokenSortColumn()) {
        const auto order = m_sortOrdersInUse.constFind(*sort);
        if (order == m_sortOrdersInUse.constEnd())
            throw StateError(u"The order of the work orders' cells was not read before the list"_qs);
        args["p_sort_tokens"] = order->tokens;
        args["p_sort_ranks"] = order->ranks;
        args["p_sort_null_rank"] = order->nullRank ? Json(*order->nullRank) : Json();
    }
    // A truck filter with a text that is no plate compares the cells' tokens rather than keys.
    const bool truckTokens = !query.truckPlateKeys();
    if (!query.hasTokenCellFilters() && !truckTokens)
        return;
    const std::optional<QByteArray> key = companySearchTokenKey(m_encryption.service(), companyId);
    if (!key)
        throw CellTokensUnavailable();
    SearchTokenHasher hasher(*key);
    const Json tokens = cellFilterTokenArguments(query.table, m_shared.companyName(), hasher);
    for (const auto& [name, value] : tokens.items())
        args[name] = value;
    if (truckTokens) {
        const QSet<QString>* trucks = query.table.filterOf(u"truck"_qs);
        QStringList sorted(trucks->begin(), trucks->end());
        sorted.sort();
        Json truck = Json::array();
        for (const QString& value : sorted)
            truck.push_back(cellValueToken(hasher, u"truck"_qs, value));
        args["p_truck_tokens"] = std::move(truck);
    }
}

QCoro::Task<void> WorkOrderListRepository::ensureSortTokenOrder(WorkOrderListQuery query)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const std::optional<QString> column = query.tokenSortColumn();
    if (!column)
        co_return;
    const QString companyId = co_await m_shared.currentCompanyId();
    if (!alive)
        throw OwnerGoneError();
    // The company's own name stands in the customer cell of its own work orders.
    const QString key = companyId + u'/' + *column + u'/' + m_shared.companyName().value_or(QString());
    const TtlKeyedCache<QString, SortTokenOrder>::Loader load = [this, column = *column]() {
        return readSortTokenOrder(column);
    };
    QCoro::Task<SortTokenOrder> reading = m_sortTokenOrders.get(key, load);
    SortTokenOrder order = co_await std::move(reading);
    if (!alive)
        throw OwnerGoneError();
    m_sortOrdersInUse.insert(*column, std::move(order));
}

QCoro::Task<WorkOrderListRepository::SortTokenOrder> WorkOrderListRepository::readSortTokenOrder(QString column)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const QString companyId = co_await m_shared.currentCompanyId();
    if (!alive)
        throw OwnerGoneError();
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    args["p_column"] = column.toStdString();
    args["p_limit"] = kSortTokensPerColumn;
    const RestQuery calling = m_client.rpc(kSortTokenSourcesProcedure, std::move(args));
    QCoro::Task<Json> answering = calling.execute();
    Json rows = listRpcRows(co_await std::move(answering));
    if (!alive)
        throw OwnerGoneError();
    // Each token's sort value, as the table's own order compares it (RowOrder): the lower-case
    // cell text, or the amount of a price. The work orders are decrypted in slices side by side
    // off this thread.
    struct Keyed {
        std::optional<qint64> token;
        QString text;
        double amount = 0;
    };
    const bool amounts = column == u"price"_qs || column == u"carrier_price"_qs;
    const QString cellColumn = column == u"carrier_price"_qs ? u"carrierPrice"_qs : column;
    std::vector<std::pair<std::optional<qint64>, Json>> sources;
    sources.reserve(rows.size());
    for (Json& row : rows) {
        if (!row.is_object() || !row.value("source", Json()).is_object())
            continue;
        const Json token = row.value("token", Json());
        sources.emplace_back(token.is_null() ? std::nullopt : std::optional<qint64>(parseLooseInt(token)), std::move(row["source"]));
    }
    constexpr std::size_t kSlices = 4;
    const std::size_t perSlice = std::max<std::size_t>(1, (sources.size() + kSlices - 1) / kSlices);
    const FieldEncryption& encryption = m_encryption;
    std::vector<QCoro::Task<std::vector<Keyed>>> decoding;
    for (std::size_t from = 0; from < sources.size(); from += perSlice) {
        std::vector<std::pair<std::optional<qint64>, Json>> slice(std::make_move_iterator(sources.begin() + qsizetype(from)),
            std::make_move_iterator(sources.begin() + qsizetype(std::min(sources.size(), from + perSlice))));
        decoding.push_back(onWorkerThread(m_shared.decoders(), &m_shared,
            [&encryption, companyName = m_shared.companyName(), slice = std::move(slice), amounts, cellColumn] {
                std::vector<Keyed> made;
                made.reserve(slice.size());
                for (const auto& [token, source] : slice) {
                    const TripTableRow row = TripTableRow::fromListRow(companyName, decryptTripRowNow(encryption, source));
                    Keyed keyed{token, {}, 0};
                    if (amounts)
                        keyed.amount = cellColumn == u"price"_qs ? row.revenue : row.carrierPrice;
                    else
                        keyed.text = row.sortText(cellColumn).value_or(QString()).toLower();
                    made.push_back(std::move(keyed));
                }
                return made;
            }));
    }
    // Every slice is awaited, also after one failed: they read this object's members.
    QCoro::Task<std::vector<std::vector<Keyed>>> awaiting = awaitEvery(std::move(decoding));
    std::vector<std::vector<Keyed>> decoded = co_await std::move(awaiting);
    std::vector<Keyed> keyed;
    for (std::vector<Keyed>& slice : decoded)
        keyed.insert(keyed.end(), std::make_move_iterator(slice.begin()), std::make_move_iterator(slice.end()));
    std::stable_sort(keyed.begin(), keyed.end(), [amounts](const Keyed& a, const Keyed& b) {
        return amounts ? a.amount < b.amount : a.text < b.text;
    });
    SortTokenOrder order;
    qint64 rank = 0;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        const bool same = i > 0 && (amounts ? keyed[i].amount == keyed[i - 1].amount : keyed[i].text == keyed[i - 1].text);
        if (!same)
            ++rank;
        if (!keyed[i].token) {
            order.nullRank = rank;
            continue;
        }
        order.tokens.push_back(*keyed[i].token);
        order.ranks.push_back(rank);
    }
    co_return order;
}

Json listRpcRows(Json answer)
{
    if (answer.is_null())
        return Json::array();
    if (answer.is_object())
        return Json::array({std::move(answer)});
    if (!answer.is_array())
        throw FormatError(u"Unexpected RPC response type: "_qs + QString::fromLatin1(answer.type_name()));
    return answer;
}

struct WorkOrderListRepository::DecodedListChunk {
    TripListAnswer answer;
    QList<TripTableRow> rows;
};

QCoro::Task<Json> WorkOrderListRepository::callWorkOrderListRpc(WorkOrderListQuery query, QString procedure,
    std::optional<ListChunkCursor> after)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const QString companyId = co_await m_shared.currentCompanyId();
    if (!alive)
        throw OwnerGoneError();
    const Json args = after ? listArguments(companyId, query, procedure, after->sortKey, after->id, true)
                            : listArguments(companyId, query, procedure);
    Json answer = co_await m_client.rpc(procedure, args).execute();
    co_return listRpcRows(std::move(answer));
}

QCoro::Task<WorkOrderListPage> WorkOrderListRepository::readListPageRpc(WorkOrderListQuery query, QString procedure)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    if (query.pagination.limit > 0) {
        Json rows = co_await callWorkOrderListRpc(query, procedure);
        if (!alive)
            throw OwnerGoneError();
        WorkOrderListPage page;
        if (rows.is_array() && !rows.empty() && rows[0].is_object())
            page.totalCount = parseLooseInt(rows[0].value("total_count", Json()));
        page.rows = rowsOf(m_encryption, m_shared.companyName(), std::move(rows));
        co_return page;
    }
    if (procedure == kKeysetListProcedure) {
        const std::optional<WorkOrderListPage> read = co_await readAllListRowsInParallel(query, procedure);
        if (read)
            co_return *read;
        if (!alive)
            throw OwnerGoneError();
        co_return co_await readAllListRowsAfterCursor(query, procedure);
    }
    WorkOrderListPage all;
    for (;;) {
        if (!alive)
            throw OwnerGoneError();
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

QCoro::Task<std::optional<WorkOrderListPage>> WorkOrderListRepository::readAllListRowsInParallel(WorkOrderListQuery query,
    QString procedure)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    // First where the chunks end (the count beside them), then the chunks, a few at a time, each
    // after the row that ends the one before it: an index range however deep it lies, read side by
    // side by the backend while the answers become rows here in order. Each chunk asks for one row
    // more than it keeps, which must be the next chunk's first: a row saved or deleted between two
    // reads moves the rows after it, and that shows there (the caller then reads after a cursor,
    // one chunk at a time, as it does on a backend that cannot tell where the chunks end).
    const QString companyId = co_await m_shared.currentCompanyId();
    if (!alive)
        throw OwnerGoneError();
    Json boundsArguments = listArguments(companyId, query, procedure);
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
        return JsonReader(bounds[size_t(k)]).textOr(column);
    };
    for (qint64 k = 0; k + 1 < chunks; ++k) {
        if (boundOf(k, "id").isEmpty() || boundOf(k, "sort_key").isEmpty())
            co_return std::nullopt;
    }
    // Each chunk is scanned and made rows on a worker thread as it arrives; the order of the
    // chunks is checked here as they are taken, in order.
    std::deque<QCoro::Task<DecodedListChunk>> inFlight;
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
        Json arguments = listArguments(companyId, chunk, procedure, afterKey, afterId, true);
        inFlight.push_back(readListChunkOffThread(procedure, std::move(arguments), kKeysetChunk));
        ++sent;
    };
    WorkOrderListPage all;
    all.rows.reserve(total);
    std::optional<QString> nextFirstId;
    for (qint64 k = 0; k < chunks; ++k) {
        // The next chunks go out only while the repository lives.
        if (!alive)
            throw OwnerGoneError();
        while (sent < chunks && qint64(inFlight.size()) < kChunksInFlight)
            sendNext();
        QCoro::Task<DecodedListChunk> arriving = std::move(inFlight.front());
        inFlight.pop_front();
        DecodedListChunk chunk = co_await std::move(arriving);
        // Fewer rows in the last chunk are rows deleted after the count; the order around them
        // is still checked at its first row.
        const bool last = k + 1 == chunks;
        if (!chunk.answer.continuesChunks(nextFirstId, kKeysetChunk, last ? std::optional(total - k * kKeysetChunk) : std::nullopt))
            co_return std::nullopt;
        nextFirstId = chunk.answer.text(kKeysetChunk, "id");
        all.rows.append(std::move(chunk.rows));
    }
    all.totalCount = all.rows.size();
    co_return all;
}

QCoro::Task<WorkOrderListRepository::DecodedListChunk> WorkOrderListRepository::readListChunkOffThread(QString procedure, Json arguments,
    qsizetype keep)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    QCoro::Task<QByteArray> sending = sendListRpc(std::move(procedure), std::move(arguments));
    QByteArray body = co_await std::move(sending);
    if (!alive)
        throw OwnerGoneError();
    const FieldEncryption& encryption = m_encryption;
    QCoro::Task<DecodedListChunk> decoding = onWorkerThread(m_shared.decoders(), &m_shared,
        [&encryption, fallbackName = m_shared.companyName(), keep, body = std::move(body)]() mutable {
            DecodedListChunk chunk{TripListAnswer(std::move(body)), {}};
            chunk.rows = chunk.answer.rows(encryption, fallbackName, keep);
            return chunk;
        });
    DecodedListChunk chunk = co_await std::move(decoding);
    co_return chunk;
}

QCoro::Task<QByteArray> WorkOrderListRepository::sendListRpc(QString procedure, Json arguments)
{
    const RestQuery call = m_client.rpc(procedure, std::move(arguments));
    QCoro::Task<QByteArray> sending = call.executeBody();
    QByteArray body = co_await std::move(sending);
    co_return body;
}

QCoro::Task<WorkOrderListPage> WorkOrderListRepository::readAllListRowsAfterCursor(WorkOrderListQuery query, QString procedure)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    // Each chunk starts after the sort key and id of the last row read, so it is an index range
    // however deep it lies, and none is counted: the list ends with the first short chunk, and
    // its total is what was read (rows saved or deleted meanwhile are in it or not, never twice).
    // The answers are read from their bytes, and the next chunk is asked for as soon as this one's
    // last row is known: the backend reads it while this one becomes rows.
    const QString companyId = co_await m_shared.currentCompanyId();
    if (!alive)
        throw OwnerGoneError();
    WorkOrderListQuery chunk = query;
    chunk.pagination = ListPagination{0, kKeysetChunk};
    WorkOrderListPage all;
    QCoro::Task<QByteArray> pending = sendListRpc(procedure, listArguments(companyId, chunk, procedure, {}, {}, true));
    for (;;) {
        QByteArray body = co_await std::move(pending);
        if (!alive)
            throw OwnerGoneError();
        const TripListAnswer answer(std::move(body));
        std::optional<QCoro::Task<QByteArray>> next;
        if (answer.size() >= kKeysetChunk) {
            const std::optional<QString> key = answer.text(answer.size() - 1, "sort_key");
            const std::optional<QString> id = answer.text(answer.size() - 1, "id");
            if (!key || !id)
                throw FormatError(u"The work-order list answered without a row key"_qs);
            Json arguments = listArguments(companyId, chunk, procedure, *key, *id, true);
            next.emplace(sendListRpc(procedure, std::move(arguments)));
        }
        // Should this fail, the next chunk's request ends on its own: it touches nothing here.
        all.rows.append(answer.rows(m_encryption, m_shared.companyName()));
        if (!next)
            break;
        pending = std::move(*next);
    }
    all.totalCount = all.rows.size();
    co_return all;
}

} // namespace quorvane
