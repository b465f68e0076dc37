// The reads over windows of time, each kept in a window cache: the company's work orders created
// before or changed since given instants (from the dashboard relation, in sixteen id ranges read
// side by side), and the dispatch board's window.

#include "work_orders/api/TripsRepository.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RowsInIdOrder.h"
#include "core/encryption/AccountScope.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/FinanceOrderPrices.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripsRepositoryInternal.h"
#include "work_orders/repository/TripTableQueries.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace quorvane {

namespace {

// Asked for while m_actualDistanceColumns holds. It names four columns that kBaseColumns lacks:
// the three of the actual distance and arrival_geofence_settings.
const QString kFullColumns = u"id,trip_number,customer_id,customer_name,truck_id,truck_plate_number,vehicle_identity_id,"
                             "is_forwarder,activities,pricing_configuration,status,total_distance,total_duration,"
                             "arrival_geofence_settings,actual_distance,actual_distance_captured_at,"
                             "actual_distance_source,created_at,updated_at,estimated_completion,client_price,"
                             "supplier_price,fuel_cost"_qs;
// The fallback once the backend has answered that the actual-distance columns are missing. Work
// orders read with it come without their arrival geofence settings too, so a column added to one
// of the two lists usually belongs in the other as well.
const QString kBaseColumns = u"id,trip_number,customer_id,customer_name,truck_id,truck_plate_number,vehicle_identity_id,"
                             "is_forwarder,activities,pricing_configuration,status,total_distance,total_duration,"
                             "created_at,updated_at,estimated_completion,client_price,supplier_price,fuel_cost"_qs;

const QString kFinanceOrderColumns = u"id,truck_id,status,is_forwarder,pricing_configuration,client_price,supplier_price,"
                                     "created_at,updated_at,trip_number,truck_plate_number,activities"_qs;

const QString kDispatchColumns = u"id,trip_number,status,customer_name,supplier_name,is_forwarder,truck_id,"
                                 "truck_plate_number,trailer_id,trailer_plate_number,driver_id,driver_name,driver_phone,"
                                 "activities,created_at,updated_at,estimated_completion"_qs;

} // namespace

// Joins the parts in the order given, moving each work order rather than copying it. No parts give
// an empty list.
QList<Trip> concatenatedTrips(std::vector<QList<Trip>> parts)
{
    // A single part is handed on whole, without touching its rows.
    if (parts.size() == 1)
        return std::move(parts.front());
    qsizetype total = 0;
    for (const QList<Trip>& part : parts)
        total += part.size();
    QList<Trip> out;
    out.reserve(total);
    for (QList<Trip>& part : parts) {
        for (Trip& trip : part)
            out.append(std::move(trip));
        // Each part's storage goes as soon as it is moved from.
        part = QList<Trip>();
    }
    return out;
}

// The answer changes when a read clears m_actualDistanceColumns, so a retry loop has to ask again
// on each attempt; fetchTripsFirstStopWithin does so inside its loop.
QString TripsRepository::windowReadColumns() const
{
    return m_actualDistanceColumns ? kFullColumns : kBaseColumns;
}

// A row must be created before the window's end and also be created, changed or due at or after
// its start; a bound that is not set adds no condition. For a window from 1 March to 1 April, a
// work order created on 10 January and changed on 5 March is selected, while one created on 2
// April is not, whatever its due date.
RestQuery TripsRepository::buildWorkOrderWindowQuery(const QString& companyId, const QString& columns, const DateWindow& window) const
{
    RestQuery query = m_client.from(m_dashboardRelation);
    query.select(columns).eq(u"company_id"_qs, companyId);
    if (window.to)
        query.lt(u"created_at"_qs, *window.to);
    if (window.from)
        query.anyOf({RestCondition::gte(u"created_at"_qs, *window.from), RestCondition::gte(u"updated_at"_qs, *window.from),
            RestCondition::gte(u"estimated_completion"_qs, *window.from)});
    return query;
}

QCoro::Task<QList<Trip>> TripsRepository::readRowsByIdKeyset(QString companyId, QString columns, DateWindow window)
{
    // Pages shrink from 250 rows to 25 once selectTripsWithColumnFallback has turned the reads
    // from the dashboard relation to the trips table.
    const int pageSize = m_dashboardRelation == u"trips_dashboard"_qs ? 250 : 25;
    QCoro::Task<QList<Trip>> reading = readQueryInIdRanges(
        [this, companyId, columns, window] { return buildWorkOrderWindowQuery(companyId, columns, window); }, pageSize,
        {}, u"Dashboard pagination did not advance"_qs);
    co_return co_await std::move(reading);
}

// `base` must build a fresh query at each call, since every page of every range adds its own id
// bounds, order and limit to one. An empty `wanted` means the read is never given up; `stalled` is
// the text of the error thrown when paging stops advancing.
QCoro::Task<QList<Trip>> TripsRepository::readQueryInIdRanges(std::function<RestQuery()> base, int pageSize,
    std::function<bool()> wanted, QString stalled)
{
    QList<Trip> all;
    // The references point into this coroutine's frame, which stays until `reading` has been
    // awaited. readQueryIdRange takes its arguments by value, so each range works on its own
    // copies.
    const std::function<QCoro::Task<QList<Trip>>(std::optional<QString>, std::optional<QString>)> read =
        [&](std::optional<QString> from, std::optional<QString> to) {
            return readQueryIdRange(base, pageSize, std::move(from), std::move(to), wanted, stalled);
        };
    QCoro::Task<void> reading =
        readIdRangesInOrder<QList<Trip>>(kIdRanges, kIdRangesInFlight, read, [&all](QList<Trip> range) { all.append(std::move(range)); });
    co_await std::move(reading);
    co_return all;
}

// Reads the ids from `from` up to but not including `to`, page by page, each page starting after
// the last id of the one before; a missing bound leaves that side open. With pages of 250, a range
// of 600 rows takes three reads (250, 250, 100), and one of 500 rows also takes three, the last of
// them empty.
QCoro::Task<QList<Trip>> TripsRepository::readQueryIdRange(std::function<RestQuery()> base, int pageSize,
    std::optional<QString> from, std::optional<QString> to, std::function<bool()> wanted, QString stalled)
{
    QList<Trip> all;
    std::optional<QString> after;
    for (;;) {
        // Asked before each page, so a page already under way is still finished. It throws rather
        // than returning what has been read, so that a partial list is not taken for the whole
        // range.
        if (wanted && !wanted())
            throw StateError(u"The work-order read is no longer wanted"_qs);
        RestQuery query = base();
        // From the second page on, the last id seen replaces the lower bound; the comparison is
        // strict so that this row is not read twice.
        if (after)
            query.gt(u"id"_qs, *after);
        else if (from)
            query.gte(u"id"_qs, *from);
        if (to)
            query.lt(u"id"_qs, *to);
        // The order by id is what makes the last row of a page a valid starting point for the
        // next.
        query.order(u"id"_qs).limit(pageSize);
        QCoro::Task<QList<Trip>> reading = readTripsOffThread(std::move(query));
        QList<Trip> page = co_await std::move(reading);
        if (page.isEmpty())
            break;
        const QString last = page.constLast().id;
        // Without this check, an answer that does not move past the last id would have the same
        // page asked for endlessly and its rows appended each time.
        if (after && last <= *after)
            throw StateError(stalled);
        // Taken before the page is moved into `all`, after which its size can no longer be relied
        // on.
        const bool full = page.size() >= pageSize;
        all.append(std::move(page));
        if (!full)
            break;
        after = last;
    }
    co_return all;
}

QCoro::Task<QList<Trip>> TripsRepository::readTripsOffThread(RestQuery query)
{
    QCoro::Task<QByteArray> sending = query.executeBody();
    QByteArray body = co_await std::move(sending);
    QCoro::Task<QList<Trip>> decoding = decodeTripsOffThread(std::move(body));
    QList<Trip> trips = co_await std::move(decoding);
    co_return trips;
}

QCoro::Task<QList<Trip>> TripsRepository::decodeTripsOffThread(QByteArray body)
{
    // A large answer is decoded in parts side by side: a read of one page after another, or the
    // last chunk of a read by id, would otherwise wait on a single thread.
    constexpr qsizetype kBytesAPart = 64 * 1024;
    // One part for each full 64 KiB, at least one and at most four: 50 KiB gives 1, 200 KiB gives
    // 3 and 1 MiB gives 4.
    const int parts = int(std::clamp<qsizetype>(body.size() / kBytesAPart, 1, 4));
    const QList<QByteArray> slices = parts > 1 ? splitTripAnswer(body, parts) : QList<QByteArray>{body};
    const FieldEncryption& encryption = m_encryption;
    std::deque<QCoro::Task<QList<Trip>>> decoding;
    // All parts are started before the first is awaited. Each closure holds its own slice but only
    // a reference to the encryption, which therefore has to outlive the decoding.
    for (const QByteArray& slice : slices)
        decoding.push_back(onWorkerThread(m_decoders, this, [&encryption, slice] { return decodeTripAnswer(encryption, slice); }));
    QCoro::Task<QList<Trip>> joined = joinTripsInOrder(std::move(decoding));
    QList<Trip> trips = co_await std::move(joined);
    co_return trips;
}

// Parts may finish in any order, but they are awaited and joined in the order they were queued. If
// one fails, its exception leaves from here and no partial list is returned.
QCoro::Task<QList<Trip>> joinTripsInOrder(std::deque<QCoro::Task<QList<Trip>>> parts)
{
    std::vector<QList<Trip>> taken;
    taken.reserve(parts.size());
    while (!parts.empty()) {
        QCoro::Task<QList<Trip>> next = std::move(parts.front());
        parts.pop_front();
        QList<Trip> part = co_await std::move(next);
        taken.push_back(std::move(part));
    }
    co_return concatenatedTrips(std::move(taken));
}

// Tries again with a simpler read when the backend lacks something. Each fallback changes the very
// state its condition tests, so it is not taken twice: a read may go from the dashboard relation
// to the trips table, then from the full to the base columns, and a third failure is thrown on.
// The choice stays in the members, so later reads start from it.
QCoro::Task<QList<Trip>> TripsRepository::selectTripsWithColumnFallback(QString companyId, DateWindow window)
{
    for (;;) {
        std::exception_ptr failure;
        QList<Trip> trips;
        try {
            const QString columns = m_actualDistanceColumns ? kFullColumns : kBaseColumns;
            trips = co_await readRowsByIdKeyset(companyId, columns, window);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return trips;
        const auto error = asBackendError(failure);
        if (error && m_dashboardRelation == u"trips_dashboard"_qs && isMissingRelationError(*error, u"trips_dashboard"_qs)) {
            m_dashboardRelation = u"trips"_qs;
            continue;
        }
        if (error && m_actualDistanceColumns && isMissingActualDistanceColumnError(*error)) {
            m_actualDistanceColumns = false;
            continue;
        }
        std::rethrow_exception(failure);
    }
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTrips(Instant createdBefore, Instant changedSince, bool forceRefresh)
{
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    if (forceRefresh)
        clearWindowCaches();
    const QString scope = scopeText(companyId);
    // Nothing is awaited between this check and the call to the cache, so no other read on this
    // thread can change the scope in between.
    if (scope != m_windowScope) {
        m_windowCache.invalidate();
        m_windowScope = scope;
    }
    // Named: GCC 12 destroys a non-trivial temporary of an awaited expression twice.
    const WindowedListCache<Trip>::Loader loader = [this, companyId](DateWindow window) { return selectTripsWithColumnFallback(companyId, window); };
    // The bounds swap places here: the window starts at changedSince and ends at createdBefore, as
    // buildWorkOrderWindowQuery reads them.
    const DateWindow window{changedSince, createdBefore};
    const QList<Trip> trips = co_await m_windowCache.get(window, loader);
    co_return trips;
}

// An empty or reversed window gives no rows and asks nothing of the backend. The company comes
// from the caller, but a signed-in user is still required, because the cached rows are kept per
// user and company.
QCoro::Task<QList<Trip>> TripsRepository::fetchDispatchWindow(QString companyId, Instant start, Instant end)
{
    if (!(start < end))
        co_return {};
    co_await ensureEncryptionReady();
    const std::optional<QString> user = signedInUserId(m_client);
    if (!user || companyId.isEmpty())
        throw StateError(u"An authenticated company is required for dispatch"_qs);
    const QString scope = *user + u':' + companyId;
    if (scope != m_dispatchScope) {
        m_dispatchCache.invalidate();
        m_dispatchScope = scope;
    }
    const WindowedListCache<Trip>::Loader loader = [this, companyId](DateWindow window) {
        return loadDispatchWindowRows(companyId, window);
    };
    const DateWindow window{start, end};
    const QList<Trip> trips = co_await m_dispatchCache.get(window, loader);
    co_return trips;
}

// Selects the work orders whose days overlap the window, not just those starting in it. For 3 to
// 10 March, one running from 1 to 3 March is included and one starting on 10 March is not. Both
// bounds must be set, as they are dereferenced unchecked.
QCoro::Task<QList<Trip>> TripsRepository::loadDispatchWindowRows(QString companyId, DateWindow window)
{
    const QString from = window.from->toDateTime().date().toString(Qt::ISODate);
    const QString to = window.to->toDateTime().date().toString(Qt::ISODate);
    QCoro::Task<Json> read = readRowsInIdOrder(
        [this, companyId, from, to] {
            RestQuery query = m_client.from(u"trips_dispatch"_qs)
                                  .select(kDispatchColumns)
                                  .eq(u"company_id"_qs, companyId)
                                  .gte(u"dispatch_end_day"_qs, from)
                                  .lt(u"dispatch_start_day"_qs, to);
            return query;
        },
        250, u"Dispatch pagination did not advance."_qs);
    const Json rows = co_await read;
    co_return decryptAndParseTrips(m_encryption, rows);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchFinanceOrderStatusTrips(std::optional<QString> companyId, Instant from,
                                                                       Instant to)
{
    if (!(from < to))
        co_return {};
    co_await ensureEncryptionReady();
    // No co_await inside a conditional expression: GCC 12 miscompiles it.
    QString company;
    // A missing or empty company means the signed-in user's own.
    if (companyId && !companyId->isEmpty())
        company = *companyId;
    else
        company = co_await currentCompanyId();
    const std::optional<QString> user = signedInUserId(m_client);
    // Unlike fetchDispatchWindow, this does not throw without a signed-in user; the scope then
    // carries the word null in the user's place.
    const QString scope = user.value_or(u"null"_qs) + u':' + company;
    if (scope != m_financeWindowScope) {
        m_financeCache.invalidate();
        m_financeWindowScope = scope;
    }
    const WindowedListCache<Trip>::Loader loader = [this, company](DateWindow window) {
        return loadFinanceOrderWindow(company, window);
    };
    const DateWindow window{from, to};
    const QList<Trip> trips = co_await m_financeCache.get(window, loader);
    co_return trips;
}

QCoro::Task<QList<Trip>> TripsRepository::loadFinanceOrderWindow(QString companyId, DateWindow window)
{
    // The days as the relation compares them: the bounds' own days (local midnights carry theirs).
    const QString from = window.from ? window.from->toDateTime().date().toString(Qt::ISODate) : QString();
    const QString to = window.to ? window.to->toDateTime().date().toString(Qt::ISODate) : QString();
    QCoro::Task<Json> read = readRowsInIdOrder(
        [this, companyId, from, to] {
            RestQuery query = m_client.from(u"trips_finance_order_status"_qs).select(kFinanceOrderColumns).eq(u"company_id"_qs, companyId);
            // An unset bound became an empty string above and leaves its side open. The end day
            // itself is excluded: with an end of 1 April, 31 March is the last loading day read.
            if (!from.isEmpty())
                query.gte(u"finance_loading_day"_qs, from);
            if (!to.isEmpty())
                query.lt(u"finance_loading_day"_qs, to);
            return query;
        },
        1000, u"Finance order pagination did not advance."_qs);
    Json rows = co_await read;
    // Works on the rows in place, so it has to come before they are parsed into work orders.
    decodeFinanceOrderPrices(m_encryption, rows);
    co_return decryptAndParseTrips(m_encryption, rows);
}

} // namespace quorvane
