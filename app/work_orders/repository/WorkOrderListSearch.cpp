// The work-order table's search, evaluated where the rows are stored: the database applies the
// list's filters and the search over the fields it stores in plain text, and answers each row
// that passes the filters compactly (its id, the values its order needs, and, where no plain
// field matched, the envelopes of the encrypted fields). The envelopes are decrypted and searched
// here on worker threads, the matches sorted with the table's own order, and only the page's rows
// are read whole. A large page (every match, for one) is read with the search instead: the backend
// answers each candidate as its whole table row, and the rows that match are the page. The
// matches of a search are kept for its next pages. A backend without the procedures gets the
// search over the whole base list instead (WorkOrderListRepository.cpp).

#include "work_orders/repository/WorkOrderListRepository.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/encryption/SearchTokenKey.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/WorkerThread.h"
#include "core/util/TimedMap.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/records/TripListAnswer.h"
#include "work_orders/records/TripSearchTokens.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"
#include "work_orders/repository/TripsRepositoryInternal.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

const QString kCandidatesProcedure = u"get_work_order_search_candidates"_qs;
// The same candidates less the rows whose search tokens show they cannot match.
const QString kTokenCandidatesProcedure = u"get_work_order_search_candidates_v2"_qs;
// The same answer again, found through indexes of the tokens and of the plain fields rather than
// by a look at every row.
const QString kIndexedCandidatesProcedure = u"get_work_order_search_candidates_v3"_qs;
// The candidates of v3 again, each as its whole table row.
const QString kSearchRowsProcedure = u"get_work_order_search_rows"_qs;
const QString kRowsProcedure = u"get_work_order_list_rows"_qs;
// The candidates are read in this many ranges of ids, so many at a time: small ranges keep every
// worker of the backend busy until the last answer (at 100,000 work orders, 64 ranges 16 at a time
// answered in 60 % of the time 16 ranges 8 at a time took).
constexpr int kCandidateRanges = 64;
constexpr size_t kRangesInFlight = 16;
// Through the indexes each range pays a fixed part (its index scans and plans, about a third of a
// sixteenth's time) and then only for the rows that may match: fewer, larger ranges, all at once
// (at 100,000 work orders 8 ranges answered in 90 % of the time 16 took).
constexpr int kIndexedCandidateRanges = 8;
// Whole rows take longer to write and to decode than compact candidates, and the fixed part of a
// range is small beside them: more ranges (still 16 at a time) keep the backend's workers and the
// decoder threads busy to the end. At 100,000 work orders, every match of "balkan" (16,667 rows)
// took 350, 304 and 259 ms in 8, 16 and 32 ranges with 4 server workers, 244, 211 and 188 ms with
// 16; 64 ranges took longer again.
constexpr int kSearchRowsRanges = 32;
// From this many rows a page is read with the search as whole rows. At 100,000 work orders and a
// sixth of them matching, a page of 50 costs a little less as compact candidates and a read of its
// rows by id (230 against 255 ms), a page of 1,000 about the same either way (260-350 ms), and
// every match as whole rows about half what it costs in two steps (210-260 against 450-650 ms).
// A limit of 0 is every match.
constexpr int kWholeRowsFromLimit = 1000;
// The page's rows are read by id, this many to a request, a few requests at a time.
constexpr qsizetype kRowsPerRequest = 1000;
constexpr size_t kRowRequestsInFlight = 8;
constexpr std::size_t kMaxSearches = 16;
constexpr std::chrono::seconds kSearchTimeToLive{300};

// The values beside the creation time and id that the order of `sort` compares.
const char* orderValuesOf(TripSortOption sort)
{
    switch (sort) {
    case TripSortOption::newestFirst:
    case TripSortOption::oldestFirst: return "created";
    case TripSortOption::modifiedNewestFirst:
    case TripSortOption::modifiedOldestFirst: return "updated";
    case TripSortOption::issueDateNewestFirst:
    case TripSortOption::issueDateOldestFirst: return "loading";
    case TripSortOption::dueDateNewestFirst:
    case TripSortOption::dueDateOldestFirst: return "delivery";
    case TripSortOption::highestRevenue:
    case TripSortOption::lowestRevenue: return "revenue";
    case TripSortOption::longestDistance:
    case TripSortOption::shortestDistance: return "distance";
    case TripSortOption::longestDuration:
    case TripSortOption::shortestDuration: return "duration";
    case TripSortOption::tripNumberAsc:
    case TripSortOption::tripNumberDesc: return "number";
    case TripSortOption::statusPriority: return "status";
    }
    return "created";
}

// Keeps up to `limit` of `count` requests out (`send(k)` starts request k) and hands each answer
// to `take` in the order the requests were sent. A failure leaves the requests still out to end
// on their own.
QCoro::Task<void> takeInOrder(qsizetype count, size_t limit,
    std::function<QCoro::Task<QList<TripTableRow>>(qsizetype)> send, std::function<void(QList<TripTableRow>)> take)
{
    std::deque<QCoro::Task<QList<TripTableRow>>> inFlight;
    qsizetype sent = 0;
    while (sent < count || !inFlight.empty()) {
        while (sent < count && inFlight.size() < limit)
            inFlight.push_back(send(sent++));
        QCoro::Task<QList<TripTableRow>> next = std::move(inFlight.front());
        inFlight.pop_front();
        QList<TripTableRow> rows = co_await std::move(next);
        take(std::move(rows));
    }
}

// The candidates of one part of the answer that match: those the database matched, and those
// whose encrypted fields hold the text.
QList<TripTableRow> matchingCandidates(const FieldEncryption& encryption, const std::optional<QString>& fallbackName,
    const QByteArray& part, const QString& trimmedQuery)
{
    const TripListAnswer answer(part);
    QList<TripTableRow> rows = answer.rows(encryption, fallbackName);
    const std::vector<bool> encrypted = rowsMatchingSearchInEncryptedFields(rows, trimmedQuery);
    QList<TripTableRow> out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (encrypted[size_t(i)] || answer.isTrue(i, "search_match"))
            out.append(std::move(rows[i]));
    }
    return out;
}

// The rows sorted range by range, in the order of all of them sorted at once: the table's
// comparison orders every two rows (ties go by creation time, then id), so merging the sorted
// ranges gives exactly what one sort of their rows would. The rows are moved out of `ranges`.
QList<TripTableRow> mergedRanges(std::vector<QList<TripTableRow>>& ranges, const WorkOrderListQuery& order)
{
    using Head = std::pair<size_t, qsizetype>; // a range and its next row
    const auto later = [&](const Head& a, const Head& b) {
        return compareTripTableRows(ranges[a.first][a.second], ranges[b.first][b.second], order) > 0;
    };
    std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
    qsizetype total = 0;
    for (size_t r = 0; r < ranges.size(); ++r) {
        total += ranges[r].size();
        if (!ranges[r].isEmpty())
            heads.push({r, 0});
    }
    QList<TripTableRow> merged;
    merged.reserve(total);
    while (!heads.empty()) {
        Head next = heads.top();
        heads.pop();
        // Taken once it is no head: no comparison reads it again.
        merged.append(std::move(ranges[next.first][next.second]));
        if (++next.second < ranges[next.first].size())
            heads.push(next);
    }
    return merged;
}

} // namespace

bool WorkOrderListRepository::canSearchOnServer(const WorkOrderListQuery& query) const
{
    if (m_missingListProcedures.contains(kCandidatesProcedure) || m_missingListProcedures.contains(kRowsProcedure))
        return false;
    if (query.search.searchQuery.trimmed().isEmpty() || !query.table.sortColumn.isEmpty())
        return false;
    return std::all_of(query.table.columnFilters.begin(), query.table.columnFilters.end(),
        [](const auto& filter) { return filter.second.isEmpty(); });
}

QCoro::Task<bool> WorkOrderListRepository::readInOrderUnlessMissing(QString procedure, qsizetype count, size_t limit,
    std::function<QCoro::Task<QList<TripTableRow>>(qsizetype)> send, std::function<void(QList<TripTableRow>)> take)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> reading = takeInOrder(count, limit, std::move(send), std::move(take));
        co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    if (!alive)
        throw OwnerGoneError();
    // The requests still out end on their own: they touch nothing here once dropped.
    rethrowUnlessMissing(failure, procedure);
    co_return false;
}

QCoro::Task<std::optional<WorkOrderListRepository::SearchMatches>> WorkOrderListRepository::searchMatchesOnServer(WorkOrderListQuery query,
    bool wholeRows)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const QString key = query.unpaged().jsonText();
    pruneTimedMap(m_searchMatches, [](const SearchEntry& e) { return e.fetchedAt; }, kMaxSearches, kSearchTimeToLive,
        m_clock.now());
    if (const auto it = m_searchMatches.find(key); it != m_searchMatches.end())
        co_return SearchMatches{it->second.ids, {}, false};
    const int generation = m_pageGeneration;
    const QString companyId = co_await m_shared.currentCompanyId();
    if (!alive)
        throw OwnerGoneError();
    const QString trimmed = query.search.searchQuery.trimmed();
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    args["p_lowered_query"] = trimmed.toLower().toStdString();
    addSearchPartArguments(args, query.search);
    args["p_order_values"] = orderValuesOf(query.search.sortOption);
    // With the company key held, the backend is also sent the query's search tokens, and leaves
    // out the rows that cannot match: through its indexes where it has them, else row by row; a
    // backend without either procedure gets the plain one. Whole rows are asked of the procedure
    // that answers them (it takes the same arguments) only where the tokens of both forms narrow
    // the candidates: for a text too short for them every row of the company is one, and its whole
    // rows cost about three times the compact candidates and a read of the matches by id.
    const std::optional<QString> nameOfTokens = m_shared.companyName();
    std::optional<SearchQueryTokens> tokens;
    if (const std::optional<QByteArray> key = companySearchTokenKey(m_encryption.service(), companyId)) {
        SearchTokenHasher hasher(*key);
        tokens = searchQueryTokens(trimmed, m_shared.companyName(), hasher);
    }
    const bool whole = wholeRows && tokens && tokens->text && tokens->plate &&
                       !m_missingListProcedures.contains(kSearchRowsProcedure);
    const bool indexed = !m_missingListProcedures.contains(kIndexedCandidatesProcedure);
    const bool withTokens = whole || indexed || !m_missingListProcedures.contains(kTokenCandidatesProcedure);
    if (withTokens && tokens) {
        args["p_text_tokens"] = tokens->text ? searchTokensJson(*tokens->text) : Json();
        args["p_plate_tokens"] = tokens->plate ? searchTokensJson(*tokens->plate) : Json();
    }
    const QString procedure = whole     ? kSearchRowsProcedure
                              : indexed ? kIndexedCandidatesProcedure
                              : withTokens ? kTokenCandidatesProcedure
                                           : kCandidatesProcedure;
    const int ranges = whole ? kSearchRowsRanges : indexed ? kIndexedCandidateRanges : kCandidateRanges;
    // The candidates in ranges of ids (random, so evenly spread), several at a time: the backend
    // reads them side by side, and each answer is decoded on a worker thread as it arrives.
    const std::function<QCoro::Task<QList<TripTableRow>>(qsizetype)> sendRange = [&](qsizetype k) {
        // A range goes out as an earlier one arrives: none once the repository has gone.
        if (!alive)
            throw OwnerGoneError();
        Json range = args;
        range["p_id_from"] = k == 0 ? Json() : Json(idShareLowerBound(int(k), ranges).toStdString());
        range["p_id_to"] = k + 1 == ranges ? Json() : Json(idShareLowerBound(int(k) + 1, ranges).toStdString());
        return readCandidateRange(procedure, std::move(range), trimmed);
    };
    // Each range's matches are put in the table's order of this search as they arrive, while the
    // later ranges are still on their way; the sorted ranges are merged at the end.
    WorkOrderListQuery order;
    order.search.sortOption = query.search.sortOption;
    std::vector<QList<TripTableRow>> sortedRanges;
    const std::function<void(QList<TripTableRow>)> take = [&](QList<TripTableRow> rows) {
        QList<TripTableRow> sorted;
        sorted.reserve(rows.size());
        for (const qsizetype position : evaluateWorkOrderRowPositions(rows, order))
            sorted.append(std::move(rows[position]));
        sortedRanges.push_back(std::move(sorted));
    };
    QCoro::Task<bool> reading = readInOrderUnlessMissing(procedure, ranges, kRangesInFlight, sendRange, take);
    const bool answered = co_await std::move(reading);
    if (!alive)
        throw OwnerGoneError();
    if (!answered) {
        if (!withTokens)
            co_return std::nullopt;
        // Noted as missing: the search asks again, of the next procedure.
        QCoro::Task<std::optional<SearchMatches>> again = searchMatchesOnServer(std::move(query), wholeRows);
        co_return co_await std::move(again);
    }
    // The backend may leave out fields the tokens show cannot hold the text, which the company's
    // name then stands in for as a missing party: a name changed meanwhile needs the search again.
    if (m_shared.companyName() != nameOfTokens) {
        QCoro::Task<std::optional<SearchMatches>> again = searchMatchesOnServer(std::move(query), wholeRows);
        co_return co_await std::move(again);
    }
    SearchMatches matches;
    matches.rows = mergedRanges(sortedRanges, order);
    matches.ids.reserve(matches.rows.size());
    for (const TripTableRow& row : std::as_const(matches.rows))
        matches.ids.append(row.id);
    // Compact candidates are no rows of the table.
    matches.withRows = whole;
    if (!whole)
        matches.rows.clear();
    // Kept only when no write cleared the caches meanwhile.
    if (generation == m_pageGeneration)
        m_searchMatches.insertOrAssign(key, SearchEntry{matches.ids, m_clock.now()});
    co_return matches;
}

QCoro::Task<QList<TripTableRow>> WorkOrderListRepository::readCandidateRange(QString procedure, Json arguments, QString trimmedQuery)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    QCoro::Task<QByteArray> sending = sendListRpc(std::move(procedure), std::move(arguments));
    QByteArray body = co_await std::move(sending);
    if (!alive)
        throw OwnerGoneError();
    const FieldEncryption& encryption = m_encryption;
    QCoro::Task<QList<TripTableRow>> decoding = onWorkerThread(m_shared.decoders(), &m_shared,
        [&encryption, fallbackName = m_shared.companyName(), body = std::move(body), trimmedQuery] {
            return matchingCandidates(encryption, fallbackName, body, trimmedQuery);
        });
    QList<TripTableRow> rows = co_await std::move(decoding);
    co_return rows;
}

QCoro::Task<std::optional<WorkOrderListPage>> WorkOrderListRepository::searchListPageOnServer(WorkOrderListQuery query)
{
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const bool wholeRows = query.pagination.limit <= 0 || query.pagination.limit >= kWholeRowsFromLimit;
    QCoro::Task<std::optional<SearchMatches>> searching = searchMatchesOnServer(query, wholeRows);
    std::optional<SearchMatches> matches = co_await std::move(searching);
    if (!matches)
        co_return std::nullopt;
    const QStringList& ids = matches->ids;
    WorkOrderListPage page;
    page.totalCount = ids.size();
    const qsizetype start = std::clamp<qsizetype>(query.pagination.offset, 0, page.totalCount);
    const qsizetype end = query.pagination.limit > 0 ? std::clamp<qsizetype>(start + query.pagination.limit, start, page.totalCount)
                                                     : page.totalCount;
    if (end == start)
        co_return page;
    // Read with the search: the page is its part of the matches.
    if (matches->withRows) {
        page.rows = start == 0 && end == page.totalCount ? std::move(matches->rows) : matches->rows.mid(start, end - start);
        co_return page;
    }
    if (!alive)
        throw OwnerGoneError();
    const QString companyId = co_await m_shared.currentCompanyId();
    if (!alive)
        throw OwnerGoneError();
    const FieldEncryption& encryption = m_encryption;
    const std::function<QCoro::Task<QList<TripTableRow>>(qsizetype)> sendChunk = [&](qsizetype k) {
        // A chunk goes out as an earlier one arrives: none once the repository has gone.
        if (!alive)
            throw OwnerGoneError();
        Json chunk = Json::array();
        for (qsizetype i = start + k * kRowsPerRequest; i < std::min(end, start + (k + 1) * kRowsPerRequest); ++i)
            chunk.push_back(ids[i].toStdString());
        Json args = Json::object();
        args["p_company_id"] = companyId.toStdString();
        args["p_ids"] = std::move(chunk);
        return [](WorkOrderListRepository* self, AsyncGuard::Ticket lives, const FieldEncryption& decrypt,
                   Json arguments) -> QCoro::Task<QList<TripTableRow>> {
            QCoro::Task<QByteArray> sending = self->sendListRpc(kRowsProcedure, std::move(arguments));
            QByteArray answer = co_await std::move(sending);
            if (!lives)
                throw OwnerGoneError();
            QCoro::Task<QList<TripTableRow>> rows = onWorkerThread(self->m_shared.decoders(), &self->m_shared,
                [&decrypt, fallbackName = self->m_shared.companyName(), answer = std::move(answer)] {
                    return TripListAnswer(answer).rows(decrypt, fallbackName);
                });
            co_return co_await std::move(rows);
        }(this, alive, encryption, std::move(args));
    };
    QHash<QString, TripTableRow> byId;
    byId.reserve(end - start);
    const std::function<void(QList<TripTableRow>)> take = [&](QList<TripTableRow> rows) {
        for (const TripTableRow& row : rows)
            byId.insert(row.id, row);
    };
    const qsizetype chunks = (end - start + kRowsPerRequest - 1) / kRowsPerRequest;
    QCoro::Task<bool> reading = readInOrderUnlessMissing(kRowsProcedure, chunks, kRowRequestsInFlight, sendChunk, take);
    if (!co_await std::move(reading))
        co_return std::nullopt;
    // A match deleted since the search is left out of its page.
    page.rows.reserve(end - start);
    for (qsizetype i = start; i < end; ++i) {
        const auto it = byId.constFind(ids[i]);
        if (it != byId.constEnd())
            page.rows.append(*it);
    }
    co_return page;
}

} // namespace quorvane
