#pragma once

// The work-order table's reads: its pages (through the list procedures and the search
// procedures), their totals, every matching id and the options of its column filters, with the
// caches they are kept in. TripsRepository owns one and answers
// these reads through it; it gives the company, the encryption and the reads by id ranges.

#include "core/backend/SharedFlight.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/util/InsertionOrderedMap.h"
#include "core/util/TtlKeyedCache.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/api/TripsRepositoryTypes.h"
#include "work_orders/api/WorkOrderListQuery.h"
#include "work_orders/api/WorkOrderTotals.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <exception>
#include <memory>
#include <stdexcept>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepositoryShared;

class BackendClient;
class Clock;
class FieldEncryption;

// The table's filters on cells compared by tokens cannot be sent: the company's key is not held.
struct CellTokensUnavailable : std::runtime_error {
    CellTokensUnavailable() : std::runtime_error("The cell tokens of the work orders cannot be made") {}
};
// That, or a procedure's answer that some of the company's work orders have no cell tokens yet.
bool isCellTokensUnavailable(const std::exception_ptr& failure);

// The search part's arguments of the backend's procedures without the text: completed only, the
// created days (UTC, both ends included) and the invoice filter.
void addSearchPartArguments(Json& args, const WorkOrderSearchFilters& search);

class WorkOrderListRepository {
public:
    WorkOrderListRepository(TripsRepositoryShared& shared, BackendClient& client, FieldEncryption& encryption, Clock& clock);

    // What TripsRepository's functions of the same names say.
    QCoro::Task<WorkOrderListPage> fetchWorkOrderListPage(WorkOrderListQuery query);
    QCoro::Task<WorkOrderListTotals> fetchWorkOrderListTotals(WorkOrderListQuery query);
    QCoro::Task<QList<QString>> fetchMatchingTripIds(WorkOrderListQuery query);
    QCoro::Task<QList<std::pair<QString, QStringList>>> fetchColumnFilterOptions(WorkOrderListQuery query);

    // The pages, the searches' matches and the totals; loads that started before answer their
    // callers only.
    void clearPages();
    void clearColumnValues();

private:
    QCoro::Task<WorkOrderListPage> loadWorkOrderListPage(WorkOrderListQuery query);
    QCoro::Task<WorkOrderListPage> readListPageRpc(WorkOrderListQuery query, QString procedure);
    // A list procedure's arguments with the tokens of the table's filters on token cells
    // (CellTokensUnavailable without the company's key).
    Json listArguments(const QString& companyId, const WorkOrderListQuery& query, const QString& procedure,
        const QString& afterSortKey = {}, const QString& afterId = {}, bool chunk = false) const;
    void addCellFilterTokens(Json& args, const QString& companyId, const WorkOrderListQuery& query,
        const QString& procedure) const;
    // Where a chunk of an every-row read starts: after the row with this sort key and id (the
    // first chunk has no id); no count is asked for.
    struct ListChunkCursor {
        QString sortKey;
        QString id;
    };
    QCoro::Task<Json> callWorkOrderListRpc(WorkOrderListQuery query, QString procedure,
        std::optional<ListChunkCursor> after = std::nullopt);
    QCoro::Task<WorkOrderListPage> readAllListRowsAfterCursor(WorkOrderListQuery query, QString procedure);
    // One page of a list procedure holding only `columns` (a comma-separated list), after the
    // cursor's row when there is one.
    QCoro::Task<Json> callWorkOrderListRpc(WorkOrderListQuery query, QString procedure, QString columns,
        std::optional<ListChunkCursor> after);
    // The ids of every match in the table's order, in pages; none where the procedure cannot
    // answer (missing, or cells compared by tokens not ready).
    QCoro::Task<std::optional<QList<QString>>> readMatchingIdsInPages(WorkOrderListQuery query);
    // Returns when the procedure cannot answer (cells compared by tokens not ready, or the
    // procedure missing, which is noted); rethrows every other failure.
    void rethrowUnlessUnanswerable(const std::exception_ptr& failure, const QString& procedure);
    // Returns when the failure says the procedure is missing, which is noted (a procedure does not
    // appear during the repository's life: the next loads skip it); rethrows every other failure.
    void rethrowUnlessMissing(const std::exception_ptr& failure, const QString& procedure);
    QCoro::Task<WorkOrderListTotals> loadWorkOrderListTotals(WorkOrderListQuery query);
    QCoro::Task<WorkOrderListTotals> sumTotalsThroughRpc(WorkOrderListQuery query, QString procedure);
    // Every row at once: several chunks in flight, read at offsets; empty when the list changed
    // during the read (then the keyset read above serves).
    QCoro::Task<std::optional<WorkOrderListPage>> readAllListRowsInParallel(WorkOrderListQuery query, QString procedure);
    // The body of a list procedure's answer, unparsed.
    QCoro::Task<QByteArray> sendListRpc(QString procedure, Json arguments);
    // A chunk of an every-row read, scanned and its first `keep` rows made on a worker thread.
    struct DecodedListChunk;
    QCoro::Task<DecodedListChunk> readListChunkOffThread(QString procedure, Json arguments, qsizetype keep);
    // A search text with the table's column filters or header sort: the matches of the server's
    // search, filtered and sorted here.
    QCoro::Task<WorkOrderListPage> filterSearchMatches(WorkOrderListQuery query);
    // The order of a sort by a cell kept as tokens: each distinct token of the column with its
    // rank (equal texts share one), and the rank of the company's own name (customer only).
    struct SortTokenOrder {
        Json tokens = Json::array();
        Json ranks = Json::array();
        std::optional<qint64> nullRank;
    };
    // Reads the order the query's sort needs (none for a sort the backend orders itself), worked
    // out of one work order a token, and keeps it for the list procedure's arguments.
    QCoro::Task<void> ensureSortTokenOrder(WorkOrderListQuery query);
    QCoro::Task<SortTokenOrder> readSortTokenOrder(QString column);
    // The ids of every match after the first chunk's bounds: the chunks side by side, each after
    // the row that ends the one before it; none when the list changed during the read.
    QCoro::Task<std::optional<QList<QString>>> readMatchingIdsSideBySide(WorkOrderListQuery query);
    // Every match's `columns` (id among them) through `procedure` (one that takes the keyset list
    // procedure's arguments) in chunks of `chunk` rows: first where the chunks
    // end, then the chunks a few at a time, each after the row that ends the one before it, handed
    // to `take` in order. False when the list changed during the read (a chunk that does not end at
    // its bound).
    using ListChunkTaker = std::function<QCoro::Task<void>(Json rows)>;
    QCoro::Task<bool> readListChunksSideBySide(
        WorkOrderListQuery query, QString procedure, QString columns, int chunk, ListChunkTaker take);
    using ColumnOptions = QList<std::pair<QString, QStringList>>;
    // The options of the column filters from the backend's distinct texts of the search part
    // (with a search text, of the matches of a search the backend evaluates); none where the
    // backend cannot give them.
    QCoro::Task<std::optional<ColumnOptions>> readColumnFilterOptionsOnServer(WorkOrderListQuery query);
    // One call of an options procedure: its rows; none on the backend's refusal (cell tokens
    // missing) or where it lacks the procedure.
    QCoro::Task<std::optional<Json>> callFilterOptions(QString procedure, Json args);
    // A search the backend's search procedures can take: a search text, the order of the search
    // part, no column filter or header sort.
    bool canSearchOnServer(const WorkOrderListQuery& query) const;
    // The matches of a search in its order: their ids, and, when `wholeRows` is asked for and the
    // backend answers the search with whole rows, their table rows one for one (`withRows`).
    struct SearchMatches {
        QStringList ids;
        QList<TripTableRow> rows;
        bool withRows = false;
    };
    // None on a backend without the procedure.
    QCoro::Task<std::optional<SearchMatches>> searchMatchesOnServer(WorkOrderListQuery query, bool wholeRows);
    QCoro::Task<std::optional<WorkOrderListPage>> searchListPageOnServer(WorkOrderListQuery query);
    // Reads `count` answers of `procedure`, `limit` at a time, handing each to `take` in order;
    // false after noting a backend without the procedure (any other failure is rethrown).
    QCoro::Task<bool> readInOrderUnlessMissing(QString procedure, qsizetype count, size_t limit,
        std::function<QCoro::Task<QList<TripTableRow>>(qsizetype)> send, std::function<void(QList<TripTableRow>)> take);
    // The matching candidates of one range of ids, decoded and searched on a worker thread.
    QCoro::Task<QList<TripTableRow>> readCandidateRange(QString procedure, Json arguments, QString trimmedQuery);

    TripsRepositoryShared& m_shared;
    BackendClient& m_client;
    Clock& m_clock;
    FieldEncryption& m_encryption;
    TtlKeyedCache<QString, ColumnOptions> m_columnValues;
    TtlKeyedCache<QString, WorkOrderListTotals> m_listTotals;
    TtlKeyedCache<QString, SortTokenOrder> m_sortTokenOrders;
    // The orders read last, by the backend's sort column: what the list procedure is sent.
    QHash<QString, SortTokenOrder> m_sortOrdersInUse;
    // List pages by the query's JSON text.
    struct PageEntry {
        WorkOrderListPage page;
        Instant fetchedAt;
    };
    struct PageFlight {
        int generation = 0;
        SharedFlight<WorkOrderListPage> run;
    };
    InsertionOrderedMap<QString, PageEntry> m_pages;
    QHash<QString, std::shared_ptr<PageFlight>> m_pageFlights;
    int m_pageGeneration = 0;
    // The matches of a search, by its query without the page, for its other pages.
    struct SearchEntry {
        QStringList ids;
        Instant fetchedAt;
    };
    InsertionOrderedMap<QString, SearchEntry> m_searchMatches;
    // List procedures the backend answered as missing: not asked again by this repository.
    QSet<QString> m_missingListProcedures;
};

} // namespace quorvane
