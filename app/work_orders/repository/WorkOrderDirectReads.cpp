// The reads that go to `trips` every time, past the repository's caches: the table's first page,
// count and pages, the table search's reads on a backend without the list procedures, and the
// active work orders by truck.

#include "work_orders/repository/WorkOrderDirectReads.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "work_orders/repository/TripsRepositoryInternal.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/OwnerGone.h"
#include "extraction/api/WorkOrderReferences.h"
#include "core/util/PlateNumbers.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/TripTableQueries.h"

#include <QLoggingCategory>

#include <algorithm>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(lcActiveTrips, "quorvane.workorders.active")

// Built beforehand: GCC 12 cannot keep an initializer list alive across co_await.
const QList<RestValue> kActiveStatuses{u"active"_qs, u"in_progress"_qs};

// A text column of a reference row; none when absent, null or not a text.
} // namespace

WorkOrderDirectReads::WorkOrderDirectReads(TripsRepositoryShared& shared, BackendClient& client, FieldEncryption& encryption)
    : m_shared(shared)
    , m_client(client)
    , m_encryption(encryption)
{
}

// Asks for one row more than the page holds: if it comes, there is a next page, and the row is
// dropped before decoding. A table with exactly kFirstTripPageSize rows therefore reports no
// further page, without a separate count.
QCoro::Task<FirstTripPage> WorkOrderDirectReads::fetchFirstTripPage()
{
    // Both references are taken before the first wait, so what follows the wait does not reach
    // them through this object. The other reads here do the same.
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    const QString companyId = co_await m_shared.readyCompanyId();
    const Json rows = co_await client.from(u"trips"_qs)
                          .select(u"*"_qs)
                          .eq(u"company_id"_qs, companyId)
                          .order(u"created_at"_qs, RestOrder::desc())
                          .order(u"id"_qs, RestOrder::desc())
                          .limit(kFirstTripPageSize + 1)
                          .execute();
    FirstTripPage page;
    Json kept = rows;
    if (kept.is_array() && qsizetype(kept.size()) > kFirstTripPageSize) {
        page.hasMore = true;
        kept.erase(kept.begin() + kFirstTripPageSize, kept.end());
    }
    page.trips = decryptAndParseTrips(encryption, kept);
    // The cursor names the last row kept, not the extra one, so the next page can begin with the
    // row dropped here. The id goes with the time because several work orders can share one
    // created_at. Without a next page the cursor is left unset.
    if (page.hasMore && !page.trips.isEmpty()) {
        page.cursorCreatedAt = page.trips.last().createdAt;
        page.cursorId = page.trips.last().id;
    }
    co_return page;
}

QCoro::Task<qint64> WorkOrderDirectReads::countTrips()
{
    BackendClient& client = m_client;
    const QString companyId = co_await m_shared.readyCompanyId();
    co_return co_await client.from(u"trips"_qs).select(u"id"_qs).eq(u"company_id"_qs, companyId).count().countRows();
}

// The columns the work-order list shows, for its table search.
const QString kSearchColumns = u"id,trip_number,customer_id,customer_name,is_forwarder,supplier_id,supplier_name,"
                               "supplier_order_number,contractor_name,truck_id,truck_plate_number,trailer_plate_number,"
                               "driver_id,driver_name,activities,pricing_configuration,status,total_distance,"
                               "total_duration,additional_comments,payment_term_days,client_payment_term_days,"
                               "supplier_payment_term_days,client_price,supplier_price,forwarder_profit,pdf_url,tags,"
                               "created_at,updated_at"_qs;
// Both the step and the end test of fetchTripsForSearch: a shorter page counts as the last one, so
// the backend has to be able to return this many rows in one answer.
constexpr qint64 kSearchPage = 500;

// Matches the number exactly, as given and untrimmed, and returns every row the answer holds,
// newest first. Only the columns of kSearchColumns are read, so the other fields of these trips
// are not filled from the table.
QCoro::Task<QList<Trip>> WorkOrderDirectReads::fetchTripsByTripNumber(QString tripNumber)
{
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    const QString companyId = co_await m_shared.readyCompanyId();
    RestQuery query = client.from(kTrips).select(kSearchColumns);
    query.eq(u"company_id"_qs, companyId).eq(u"trip_number"_qs, tripNumber).order(u"created_at"_qs, RestOrder::desc().nullsLast());
    const Json rows = co_await query.execute();
    co_return decryptAndParseTrips(encryption, rows);
}

// Reads id and numbers of all the company's work orders, page after page by id. Nothing is
// decrypted here, and the company comes from currentCompanyId rather than readyCompanyId. An
// answer that is not an array ends the read with the references gathered so far.
QCoro::Task<QList<TripReference>> WorkOrderDirectReads::loadTripReferences()
{
    BackendClient& client = m_client;
    const QString companyId = co_await m_shared.currentCompanyId();
    QList<TripReference> references;
    std::optional<QString> after;
    for (;;) {
        RestQuery query = client.from(kTrips).select(u"id,trip_number,supplier_order_number"_qs);
        query.eq(u"company_id"_qs, companyId);
        if (after)
            query.gt(u"id"_qs, *after);
        query.order(u"id"_qs, RestOrder::asc()).limit(kTripReferencePageSize);
        const Json rows = co_await query.execute();
        if (!rows.is_array())
            break;
        for (const Json& row : rows) {
            TripReference reference;
            reference.id = JsonReader(row).text("id").value_or(QString());
            reference.tripNumber = JsonReader(row).text("trip_number").value_or(QString());
            // Left optional, unlike the two fields above, so that a missing supplier number stays
            // distinct from an empty one.
            reference.supplierOrderNumber = JsonReader(row).text("supplier_order_number");
            references.append(std::move(reference));
        }
        if (qint64(rows.size()) < kTripReferencePageSize || references.isEmpty())
            break;
        // The next page starts after this id instead of at an offset, so rows added or removed
        // during the read do not shift the pages still to come.
        after = references.last().id;
    }
    co_return references;
}

// Finds at most ten work orders whose number contains the text, newest first. Blank text gives the
// ten most recent ones instead, so a search field has something to show before anything is typed.
QCoro::Task<QList<Trip>> WorkOrderDirectReads::searchWorkOrdersByNumber(QString text)
{
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return co_await fetchRecentWorkOrders();
    const QString companyId = co_await m_shared.readyCompanyId();
    // The company filter narrows the read; the server's row-level security is what keeps other
    // companies' rows out.
    RestQuery query = client.from(kTrips).select(u"*"_qs);
    // The match ignores case and may lie anywhere in the number: " 12 " is trimmed to "12" and
    // finds "A-120". The typed text passes through likeLiteral first; the two outer percent signs
    // are added after it, so that they work as wildcards.
    query.eq(u"company_id"_qs, companyId)
        .ilike(u"trip_number"_qs, u'%' + likeLiteral(trimmed) + u'%')
        .order(u"created_at"_qs, RestOrder::desc().nullsLast())
        .limit(10);
    const Json rows = co_await query.execute();
    co_return decryptAndParseTrips(encryption, rows);
}

QCoro::Task<QList<Trip>> WorkOrderDirectReads::fetchRecentWorkOrders()
{
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    const QString companyId = co_await m_shared.readyCompanyId();
    RestQuery query = client.from(kTrips).select(u"*"_qs);
    query.eq(u"company_id"_qs, companyId).order(u"created_at"_qs, RestOrder::desc().nullsLast()).limit(10);
    const Json rows = co_await query.execute();
    co_return decryptAndParseTrips(encryption, rows);
}

// The caller gives the company, so only the encryption is waited for. An empty `statuses` means no
// status filter, not an empty result. The raw rows of all pages are collected first and decoded in
// one go at the end.
QCoro::Task<QList<Trip>> WorkOrderDirectReads::fetchTripsForSearch(QString companyId, WorkOrderSearchFilters filters,
                                                              QStringList statuses)
{
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    co_await m_shared.ensureEncryptionReady();
    QList<RestValue> admitted;
    for (const QString& status : statuses)
        admitted.append(status);
    Json all = Json::array();
    // With 1200 matching rows the offsets 0, 500 and 1000 bring 500, 500 and 200 rows, and the
    // short third page ends the loop. With exactly 1000 rows the third read comes back empty and
    // ends it.
    for (qint64 offset = 0;; offset += kSearchPage) {
        RestQuery query = client.from(kTrips).select(kSearchColumns);
        query.eq(u"company_id"_qs, companyId);
        // The range is half open: a work order created at dateFrom is included, one created at
        // dateTo is not, so adjoining ranges do not share a row.
        if (filters.dateFrom)
            query.gte(u"created_at"_qs, *filters.dateFrom);
        if (filters.dateTo)
            query.lt(u"created_at"_qs, *filters.dateTo);
        if (!admitted.isEmpty())
            query.in(u"status"_qs, admitted);
        // Added beside the status list, not in place of it: a row has to meet both, so a list
        // without "completed" leaves nothing.
        if (filters.showOnlyCompleted)
            query.eq(u"status"_qs, u"completed"_qs);
        // The id settles the order of rows with the same created_at. Without it their order could
        // differ between two requests, and an offset page could repeat one row and miss another.
        query.order(u"created_at"_qs, RestOrder::desc().nullsLast())
            .order(u"id"_qs, RestOrder::desc().nullsLast())
            .offset(offset)
            .limit(kSearchPage);
        const Json rows = co_await query.execute();
        if (!rows.is_array())
            break;
        for (const Json& row : rows)
            all.push_back(row);
        if (qint64(rows.size()) < kSearchPage)
            break;
    }
    co_return decryptAndParseTrips(encryption, all);
}

// Reads a narrow set of columns, so these trips carry little beyond truck, activities and status.
// They come ordered by id, which is unique and keeps the offset pages steady, and not by date.
QCoro::Task<QList<Trip>> WorkOrderDirectReads::fetchActiveTripsWithTruck()
{
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    const QString companyId = co_await m_shared.readyCompanyId();
    QList<Trip> all;
    // The step, the limit and the end test below share the value 500 and have to change together;
    // a step larger than the limit would skip rows.
    for (qint64 offset = 0;; offset += 500) {
        const Json rows = co_await client.from(u"trips"_qs)
                              .select(u"id,trip_number,truck_id,truck_plate_number,activities,status,created_at,updated_at"_qs)
                              .eq(u"company_id"_qs, companyId)
                              .in(u"status"_qs, kActiveStatuses)
                              .notNull(u"truck_id"_qs)
                              .order(u"id"_qs, RestOrder::desc().nullsLast())
                              .offset(offset)
                              .limit(500)
                              .execute();
        all.append(decryptAndParseTrips(encryption, rows));
        if (!rows.is_array() || rows.size() < 500)
            break;
    }
    co_return all;
}

// Sets neither `after` nor `total`, so fetchTripPage reads this page by its plain offset.
QCoro::Task<QList<Trip>> WorkOrderDirectReads::fetchTripPageFromTable(qint64 offset, qint64 limit, QString column, bool ascending)
{
    TripTablePageRequest request;
    request.offset = offset;
    request.limit = limit;
    request.column = column;
    request.ascending = ascending;
    co_return co_await fetchTripPage(request);
}

// Reads one page in one of three ways: after a known row, from the far end of a known total, or by
// plain offset. The rows come back in the asked direction whichever way was taken.
QCoro::Task<QList<Trip>> WorkOrderDirectReads::fetchTripPage(TripTablePageRequest request)
{
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    const QString companyId = co_await m_shared.readyCompanyId();
    // A cursor counts only on a column that is never null, as a comparison with null would leave
    // rows out. For other columns the page falls back to its offset.
    const bool keyset = request.after && isNonNullSortColumn(request.column);
    // A page in the back half of a known total is read from the far end: the database skips the
    // rows after it rather than every row before it.
    const bool fromFarEnd = !keyset && request.total && request.limit > 0 && request.offset > *request.total / 2;
    qint64 offset = request.offset;
    qint64 limit = request.limit;
    bool ascending = request.ascending;
    if (fromFarEnd) {
        // With a total of 1000, offset 900 and limit 50, the end is 950, so 50 rows are read at
        // offset 50 in the opposite direction. At offset 980 the end is capped at 1000, giving 20
        // rows at offset 0. An offset at or past the total gives an empty page without a query.
        // The total has to match the table, since a difference moves the page by as many rows.
        const qint64 end = std::min(request.offset + request.limit, *request.total);
        if (end <= request.offset)
            co_return QList<Trip>();
        offset = *request.total - end;
        limit = end - request.offset;
        ascending = !ascending;
    }
    // Built after the direction may have been turned. The far-end read relies on the two
    // directions being exact opposites, the place of nulls included.
    const RestOrder order = tripTableOrder(request.column, ascending);
    RestQuery query = client.from(u"trips"_qs).select(u"*"_qs).eq(u"company_id"_qs, companyId);
    if (keyset) {
        readAfterRow(query, request.column, request.after->first, request.after->second, ascending);
        // The condition on the cursor row already skips the earlier rows; keeping the offset would
        // skip them twice.
        offset = 0;
    }
    query.order(request.column, order).order(u"id"_qs, order).offset(offset).limit(limit);
    const Json rows = co_await query.execute();
    QList<Trip> trips = decryptAndParseTrips(encryption, rows);
    // Puts the rows read from the far end back into the asked order.
    if (fromFarEnd)
        std::reverse(trips.begin(), trips.end());
    co_return trips;
}

// Gives the sort value and id of a page's last row, from which a next page can be read. Times are
// written in UTC. A column not named here has no cursor, and its pages have to be asked for by
// offset.
std::optional<std::pair<QString, QString>> tripTablePageCursor(const Trip& last, const QString& column)
{
    if (column == u"created_at"_qs)
        return std::pair(last.createdAt.toUtc().toIsoUtc(), last.id);
    if (column == u"updated_at"_qs)
        return std::pair(last.updatedAt.toUtc().toIsoUtc(), last.id);
    if (column == u"trip_number"_qs)
        return std::pair(last.tripNumber, last.id);
    return std::nullopt;
}

// Tries the candidates in the order given and returns the newest active work order of the first
// plate that has one, even if a later plate has a newer one. Candidates without a key and repeated
// keys are dropped, and if none is left nothing is read.
QCoro::Task<std::optional<Trip>> WorkOrderDirectReads::activeTripForPlates(QList<QString> plateCandidates)
{
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    // The stored plate is an envelope: the plain plate key beside it is what can be compared.
    QList<QString> keys;
    for (const QString& candidate : plateCandidates) {
        if (const auto key = normalizePlateKey(candidate); key && !keys.contains(*key))
            keys.append(*key);
    }
    if (keys.isEmpty())
        co_return std::nullopt;
    const QString companyId = co_await m_shared.readyCompanyId();
    // Compares with the column TruckPlateKeyBackfill fills through the same normalizePlateKey, so
    // a trip whose key is still null is not found here.
    for (const QString& key : keys) {
        const Json rows = co_await client.from(u"trips"_qs)
                              .select(u"*"_qs)
                              .eq(u"company_id"_qs, companyId)
                              .eq(u"truck_plate_dashboard_key"_qs, key)
                              .in(u"status"_qs, kActiveStatuses)
                              .order(u"created_at"_qs, RestOrder::desc())
                              .limit(1)
                              .execute();
        const QList<Trip> trips = decryptAndParseTrips(encryption, rows);
        if (!trips.isEmpty())
            co_return trips.first();
    }
    co_return std::nullopt;
}

QCoro::Task<QList<Trip>> WorkOrderDirectReads::activeTrips()
{
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    // Taken before the first wait, because the callback below uses this object's members and must
    // not run once the repository has gone.
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    const QString companyId = co_await m_shared.readyCompanyId();
    const Json rows = co_await client.from(u"trips"_qs)
                          .select(u"*"_qs)
                          .eq(u"company_id"_qs, companyId)
                          .in(u"status"_qs, kActiveStatuses)
                          .order(u"created_at"_qs, RestOrder::desc())
                          .execute();
    // The rows that do not read are remembered in the repository.
    if (!alive)
        throw OwnerGoneError();
    // One row that does not read (a stop without its time, say) must not hide the others.
    co_return decryptAndParseReadableTrips(encryption, rows, [this](const Json& row, const std::exception& error) {
        const auto id = row.find("id");
        const QString key = id != row.end() && id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString();
        // Each unreadable work order is logged once in this object's life, however often the list
        // is read. Rows without a text id share the empty key, so only the first of them is
        // logged.
        if (m_unreadableActiveTrips.contains(key))
            return;
        m_unreadableActiveTrips.insert(key);
        qCWarning(lcActiveTrips).noquote() << u"active work order %1 left out, its record does not read:"_qs.arg(key) << error.what();
    });
}

} // namespace quorvane
