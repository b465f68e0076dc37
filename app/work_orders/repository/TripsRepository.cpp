#include "work_orders/repository/TripsRepository.h"

#include "work_orders/repository/TripsByIds.h"

#include "core/auth/AccountContext.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/util/PlateNumbers.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/lists/TripTableRow.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripTableQueries.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <deque>

namespace quorvane {

namespace {

// GCC 12 cannot keep an initializer list alive across co_await: lists used in awaited
// expressions are built beforehand.
const QString kTrips = u"trips"_qs;
const QList<RestValue> kActiveStatuses{u"active"_qs, u"in_progress"_qs};

const QString kFullColumns = u"id,trip_number,customer_id,customer_name,truck_id,truck_plate_number,vehicle_identity_id,"
                             "is_forwarder,activities,pricing_configuration,status,total_distance,total_duration,"
                             "arrival_geofence_settings,actual_distance,actual_distance_captured_at,"
                             "actual_distance_source,created_at,updated_at,estimated_completion,client_price,"
                             "supplier_price,fuel_cost"_qs;
const QString kBaseColumns = u"id,trip_number,customer_id,customer_name,truck_id,truck_plate_number,vehicle_identity_id,"
                             "is_forwarder,activities,pricing_configuration,status,total_distance,total_duration,"
                             "created_at,updated_at,estimated_completion,client_price,supplier_price,fuel_cost"_qs;

// A work order belongs to a window when it was created before its upper bound and was created,
// changed or is due to complete at or after its lower bound.
bool matchesWorkOrderWindow(const Trip& trip, const DateWindow& window)
{
    if (window.to && !(trip.createdAt < *window.to))
        return false;
    if (!window.from)
        return true;
    return trip.createdAt >= *window.from || trip.updatedAt >= *window.from ||
           (trip.estimatedCompletion && *trip.estimatedCompletion >= *window.from);
}

// A work order meets a dispatch window when its dispatch days do: it ends on or after the first
// day and starts before the last.
bool matchesDispatchWindow(const Trip& trip, const DateWindow& window)
{
    const auto day = [](Instant at) { return at.toDateTime().date(); };
    return (!window.from || day(tripEndDate(trip)) >= day(*window.from)) && (!window.to || day(tripStartDate(trip)) < day(*window.to));
}

const QString kDispatchColumns = u"id,trip_number,status,customer_name,supplier_name,is_forwarder,truck_id,"
                                 "truck_plate_number,trailer_id,trailer_plate_number,driver_id,driver_name,driver_phone,"
                                 "activities,created_at,updated_at,estimated_completion"_qs;

QList<Trip> decode(const FieldEncryption& encryption, const Json& rows)
{
    return decryptAndParseTrips(encryption, rows);
}

// A backend without the predictive ETA column: the row is written once more without its settings.
QCoro::Task<Json> writeTripRowWithoutMissingEta(Json row, std::function<QCoro::Task<Json>(Json)> write)
{
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> first = write(row);
        co_return co_await std::move(first);
    } catch (...) {
        failure = std::current_exception();
    }
    const auto error = asBackendError(failure);
    if (!error || !isMissingPredictiveEtaColumnError(*error, row))
        std::rethrow_exception(failure);
    row.erase("predictive_eta_settings");
    QCoro::Task<Json> again = write(std::move(row));
    co_return co_await std::move(again);
}

} // namespace

TripsRepository::TripsRepository(BackendClient& client, FieldEncryption& encryption, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_clock(clock)
    , m_encryption(encryption)
    , m_loader(client, encryption.service())
    // The whole company's list (the dashboard snapshot, the table's searches) is the read most
    // often repeated: it is kept up to 300,000 work orders rather than loaded again each time.
    , m_windowCache(clock, matchesWorkOrderWindow, std::chrono::seconds(300), 300000)
    , m_byId(clock)
    , m_finance(clock)
    , m_dispatchCache(clock, matchesDispatchWindow, std::chrono::seconds(60))
    , m_columnValues(clock, std::chrono::seconds(600), 16)
{
}

TripsRepository::~TripsRepository()
{
    if (m_feed)
        m_client.realtime().removeChannel(m_feed);
}

QCoro::Task<void> TripsRepository::ensureEncryptionReady()
{
    // Arguments of awaited calls are named throughout: GCC 12 destroys a temporary that an
    // awaited call takes by value twice.
    const QString failure = QString::fromLatin1(kTripEncryptionNotReady);
    co_await quorvane::ensureEncryptionReady(m_loader, failure);
}

QCoro::Task<QString> TripsRepository::currentCompanyId()
{
    const QString user = requireCurrentUserId(m_client);
    const Instant now = m_clock.now();
    // Returned as a copy: QCoro 0.8 moves from a non-const lvalue given to co_return, which would
    // empty the remembered id.
    if (m_companyId && m_companyUser == user && now.microsSinceEpoch() - m_companyFetchedAt.microsSinceEpoch() <= 60'000'000)
        co_return QString(*m_companyId);
    const std::optional<QString> company = co_await resolveCurrentCompanyId(m_client);
    if (!company || company->isEmpty())
        throw StateError(u"User is not assigned to a company"_qs);
    m_companyId = company;
    m_companyUser = user;
    m_companyFetchedAt = now;
    co_return *company;
}

QString TripsRepository::scopeText(const QString& companyId) const
{
    return requireCurrentUserId(m_client) + u':' + companyId;
}

// --- reads ---------------------------------------------------------------------------------------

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
    // The ids are cut into ranges by their first hex digit, read side by side: the backend reads
    // and sends the next pages of some while the ones that arrived are decoded here. Any ids will
    // do (each range is read to its end, however many it holds); random ones spread evenly.
    std::deque<QCoro::Task<QList<Trip>>> inFlight;
    int started = 0;
    const auto startNext = [&] {
        const std::optional<QString> from = started == 0 ? std::nullopt : std::optional(idRangeBound(started));
        const std::optional<QString> to = started + 1 == kIdRanges ? std::nullopt : std::optional(idRangeBound(started + 1));
        inFlight.push_back(readIdRange(companyId, columns, window, from, to));
        ++started;
    };
    QList<Trip> all;
    std::exception_ptr failure;
    while (started < kIdRanges || !inFlight.empty()) {
        while (started < kIdRanges && int(inFlight.size()) < kIdRangesInFlight && !failure)
            startNext();
        if (inFlight.empty())
            break;
        QCoro::Task<QList<Trip>> arriving = std::move(inFlight.front());
        inFlight.pop_front();
        try {
            QList<Trip> range = co_await std::move(arriving);
            if (!failure)
                all.append(std::move(range));
        } catch (...) {
            // The ranges still being read end first: they belong to this repository.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return all;
}

QString TripsRepository::idRangeBound(int range)
{
    return QString::number(range * 16 / kIdRanges, 16) + u"0000000-0000-0000-0000-000000000000"_qs;
}

QCoro::Task<QList<Trip>> TripsRepository::readIdRange(QString companyId, QString columns, DateWindow window,
    std::optional<QString> from, std::optional<QString> to)
{
    const int pageSize = m_dashboardRelation == u"trips_dashboard"_qs ? 250 : 25;
    const auto pageAfter = [&](const std::optional<QString>& after) {
        RestQuery query = buildWorkOrderWindowQuery(companyId, columns, window);
        if (after)
            query.gt(u"id"_qs, *after);
        else if (from)
            query.gte(u"id"_qs, *from);
        if (to)
            query.lt(u"id"_qs, *to);
        return query.order(u"id"_qs).limit(pageSize).execute();
    };
    QList<Trip> all;
    std::optional<QString> after;
    QCoro::Task<Json> pending = pageAfter(after);
    for (;;) {
        Json page = co_await std::move(pending);
        if (!page.is_array() || page.empty())
            break;
        const QString last = QString::fromStdString(page.back().value("id", std::string()));
        if (after && last == *after)
            throw StateError(u"Dashboard pagination did not advance"_qs);
        const qsizetype read = qsizetype(page.size());
        // The next page is asked for before this one is decoded: the backend reads it meanwhile.
        // Should decoding fail, that request ends on its own: it touches nothing here.
        std::optional<QCoro::Task<Json>> next;
        if (read >= pageSize) {
            after = last;
            next.emplace(pageAfter(after));
        }
        // Each page is decoded as it comes and its rows let go: the whole company's rows are
        // never held as JSON beside the work orders made of them.
        all.append(decryptAndParseTrips(m_encryption, std::move(page)));
        if (!next)
            break;
        pending = std::move(*next);
    }
    co_return all;
}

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

QCoro::Task<QList<Trip>> TripsRepository::fetchTrips(bool forceRefresh, std::optional<Instant> createdBefore,
    std::optional<Instant> changedSince)
{
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    if (forceRefresh)
        clearWindowCaches();
    const QString scope = scopeText(companyId);
    if (scope != m_windowScope) {
        m_windowCache.invalidate();
        m_windowScope = scope;
    }
    // Named: GCC 12 destroys a non-trivial temporary of an awaited expression twice.
    const WindowedListCache<Trip>::Loader loader = [this, companyId](DateWindow window) { return selectTripsWithColumnFallback(companyId, window); };
    const DateWindow window{changedSince, createdBefore};
    const QList<Trip> trips = co_await m_windowCache.get(window, loader);
    co_return trips;
}

QCoro::Task<QList<Trip>> TripsRepository::fetchAllTrips(bool forceRefresh)
{
    if (forceRefresh)
        invalidateAll();
    for (;;) {
        if (m_allTrips && m_clock.now().microsSinceEpoch() - m_allTripsFetchedAt.microsSinceEpoch() <= 60'000'000)
            co_return QList<Trip>(*m_allTrips);
        if (!m_allTripsFlight)
            break;
        const std::shared_ptr<AllTripsFlight> joined = m_allTripsFlight;
        const std::function<QCoro::Task<QList<Trip>>()> finished = []() -> QCoro::Task<QList<Trip>> {
            throw std::logic_error("joined a finished all-trips read");
        };
        if (joined->generation == m_allTripsGeneration) {
            const QList<Trip> shared = co_await joined->run.join(finished);
            co_return shared;
        }
        // Started before the caches were cleared: waited for, its answer not used.
        try {
            co_await joined->run.join(finished);
        } catch (...) {
        }
    }
    auto flight = std::make_shared<AllTripsFlight>();
    flight->generation = m_allTripsGeneration;
    m_allTripsFlight = flight;
    const int generation = flight->generation;
    const std::function<QCoro::Task<QList<Trip>>()> start = [this, generation]() { return readAllTripsKeyset(generation); };
    QList<Trip> trips;
    std::exception_ptr failure;
    try {
        trips = co_await flight->run.join(start);
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_allTripsFlight == flight)
        m_allTripsFlight.reset();
    if (failure)
        std::rethrow_exception(failure);
    co_return trips;
}

QCoro::Task<QList<Trip>> TripsRepository::readAllTripsKeyset(int generation)
{
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    // 250 rows a page as the dashboard view reads: at 25 a company of 100,000 work orders would
    // take 4,000 requests.
    constexpr int kPage = 250;
    QList<Trip> all;
    std::optional<QString> after;
    for (;;) {
        RestQuery query = m_client.from(kTrips).select(u"*"_qs).eq(u"company_id"_qs, companyId);
        if (after)
            query.gt(u"id"_qs, *after);
        Json page = co_await query.order(u"id"_qs).limit(kPage).execute();
        if (!page.is_array() || page.empty())
            break;
        const QString last = QString::fromStdString(page.back().value("id", std::string()));
        if (after && last == *after)
            throw StateError(u"Trip pagination did not advance"_qs);
        all.append(decryptAndParseTrips(m_encryption, std::move(page)));
        after = last;
    }
    std::sort(all.begin(), all.end(), [](const Trip& a, const Trip& b) {
        if (a.createdAt != b.createdAt)
            return b.createdAt < a.createdAt;
        return b.id < a.id;
    });
    if (generation == m_allTripsGeneration)
        replaceCachedTrips(all);
    co_return all;
}

void TripsRepository::upsertCachedTrip(const Trip& trip)
{
    if (!m_allTrips)
        return;
    QList<Trip> copy = *m_allTrips;
    const auto it = std::find_if(copy.begin(), copy.end(), [&](const Trip& t) { return t.id == trip.id; });
    if (it != copy.end())
        *it = trip;
    else
        copy.prepend(trip);
    std::stable_sort(copy.begin(), copy.end(), [](const Trip& a, const Trip& b) { return b.createdAt < a.createdAt; });
    replaceCachedTrips(std::move(copy));
}

void TripsRepository::replaceCachedTrips(QList<Trip> trips)
{
    m_allTrips = std::move(trips);
    m_allTripsFetchedAt = m_clock.now();
}

QCoro::Task<std::optional<Trip>> TripsRepository::fetchTrip(QString id, bool forceRefresh)
{
    std::optional<Trip> found;
    if (id.isEmpty())
        co_return found;
    QList<Trip> trips;
    QString companyId;
    Json rows;
    // Values awaited into variables of the function's own scope: GCC 12 loses a variable of a
    // nested block that is initialised from co_await.
    if (forceRefresh) {
        co_await ensureEncryptionReady();
        companyId = co_await currentCompanyId();
        rows = co_await m_client.from(u"trips"_qs).select(u"*"_qs).eq(u"company_id"_qs, companyId).eq(u"id"_qs, id).limit(1).execute();
        trips = decode(m_encryption, rows);
    } else {
        QList<QString> one;
        one.append(id);
        trips = co_await fetchTripsByIds(one);
    }
    if (!trips.isEmpty())
        found = trips.first();
    co_return found;
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripsByIds(QList<QString> ids)
{
    const QList<QString> wanted = distinctTripIds(ids);
    if (wanted.isEmpty())
        co_return {};
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    const QString scope = scopeText(companyId);
    if (scope != m_byIdScope) {
        m_byId.invalidate();
        m_byIdScope = scope;
    }
    const TtlLookupCache<QString, Trip>::Loader loader = [this, companyId](QList<QString> missing) {
        return loadTripsByIds(companyId, std::move(missing), false);
    };
    const QHash<QString, Trip> found = co_await m_byId.getMany(wanted, loader);
    QList<Trip> out;
    for (const QString& id : wanted) {
        if (const auto it = found.constFind(id); it != found.constEnd())
            out.append(*it);
    }
    co_return out;
}

QCoro::Task<QList<Trip>> TripsRepository::fetchFinanceTripsByIds(QList<QString> ids)
{
    if (ids.isEmpty())
        co_return {};
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    const QString scope = scopeText(companyId);
    if (scope != m_financeScope) {
        m_finance.invalidate();
        m_financeScope = scope;
    }
    const TtlLookupCache<QString, Trip>::Loader loader = [this, companyId](QList<QString> missing) {
        return loadTripsByIds(companyId, std::move(missing), true);
    };
    const QList<QString> wanted = distinctTripIds(ids);
    const QHash<QString, Trip> found = co_await m_finance.getMany(wanted, loader);
    co_return orderTripsByIds(ids, found.values());
}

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

QCoro::Task<QList<Trip>> TripsRepository::loadDispatchWindowRows(QString companyId, DateWindow window)
{
    constexpr int kPage = 250;
    const QString from = window.from->toDateTime().date().toString(Qt::ISODate);
    const QString to = window.to->toDateTime().date().toString(Qt::ISODate);
    Json rows = Json::array();
    std::optional<QString> after;
    for (;;) {
        RestQuery query = m_client.from(u"trips_dispatch"_qs)
                              .select(kDispatchColumns)
                              .eq(u"company_id"_qs, companyId)
                              .gte(u"dispatch_end_day"_qs, from)
                              .lt(u"dispatch_start_day"_qs, to);
        if (after)
            query.gt(u"id"_qs, *after);
        const Json page = co_await query.order(u"id"_qs).limit(kPage).execute();
        if (!page.is_array())
            break;
        for (const Json& row : page)
            rows.push_back(row);
        if (page.size() < size_t(kPage))
            break;
        after = QString::fromStdString(page.back().value("id", std::string()));
    }
    co_return decode(m_encryption, rows);
}

QCoro::Task<QHash<QString, Trip>> TripsRepository::loadTripsByIds(QString companyId, QList<QString> ids, bool finance)
{
    const QList<Trip> trips = co_await fetchTripsByIdsUncached(std::move(ids), std::move(companyId), finance);
    QHash<QString, Trip> out;
    for (const Trip& trip : trips)
        out.insert(trip.id, trip);
    co_return out;
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripsByIdsUncached(QList<QString> ids, QString companyId, bool finance)
{
    constexpr qsizetype kChunksAtOnce = 4;
    const QList<QList<QString>> chunks = chunkTripIds(ids);
    Json rows = Json::array();
    for (qsizetype start = 0; start < chunks.size(); start += kChunksAtOnce) {
        // Started together, taken in order: each query copies what it sends before it waits.
        std::deque<QCoro::Task<Json>> inFlight;
        for (qsizetype i = start; i < std::min(start + kChunksAtOnce, chunks.size()); ++i) {
            const RestQuery query = selectTripsByIds(m_client, companyId, chunks.at(i), finance);
            inFlight.push_back(query.execute());
        }
        while (!inFlight.empty()) {
            QCoro::Task<Json> arriving = std::move(inFlight.front());
            inFlight.pop_front();
            Json page = co_await std::move(arriving);
            if (page.is_array()) {
                for (Json& row : page)
                    rows.push_back(std::move(row));
            }
        }
    }
    co_return orderTripsByIds(ids, decode(m_encryption, rows));
}

QCoro::Task<FirstTripPage> TripsRepository::fetchFirstTripPage()
{
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    const Json rows = co_await m_client.from(u"trips"_qs)
                          .select(u"*"_qs)
                          .eq(u"company_id"_qs, companyId)
                          .order(u"created_at"_qs, RestOrder::desc())
                          .order(u"id"_qs, RestOrder::desc())
                          .limit(kFirstPageSize + 1)
                          .execute();
    FirstTripPage page;
    Json kept = rows;
    if (kept.is_array() && qsizetype(kept.size()) > kFirstPageSize) {
        page.hasMore = true;
        kept.erase(kept.begin() + kFirstPageSize, kept.end());
    }
    page.trips = decode(m_encryption, kept);
    if (page.hasMore && !page.trips.isEmpty()) {
        page.cursorCreatedAt = page.trips.last().createdAt;
        page.cursorId = page.trips.last().id;
    }
    co_return page;
}

QCoro::Task<qint64> TripsRepository::countTrips()
{
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    co_return co_await m_client.from(u"trips"_qs).select(u"id"_qs).eq(u"company_id"_qs, companyId).count().countRows();
}

// The columns the work-order list shows, for its table search.
const QString kSearchColumns = u"id,trip_number,customer_id,customer_name,is_forwarder,supplier_id,supplier_name,"
                               "supplier_order_number,contractor_name,truck_id,truck_plate_number,trailer_plate_number,"
                               "driver_id,driver_name,activities,pricing_configuration,status,total_distance,"
                               "total_duration,additional_comments,payment_term_days,client_payment_term_days,"
                               "supplier_payment_term_days,client_price,supplier_price,forwarder_profit,pdf_url,tags,"
                               "created_at,updated_at"_qs;
constexpr qint64 kSearchPage = 500;

QCoro::Task<QList<Trip>> TripsRepository::fetchTripsByTripNumber(QString tripNumber)
{
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    RestQuery query = m_client.from(kTrips).select(kSearchColumns);
    query.eq(u"company_id"_qs, companyId).eq(u"trip_number"_qs, tripNumber).order(u"created_at"_qs, RestOrder::desc().nullsLast());
    const Json rows = co_await query.execute();
    co_return decode(m_encryption, rows);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripsForSearch(QString companyId, WorkOrderSearchFilters filters,
                                                              QStringList statuses)
{
    co_await ensureEncryptionReady();
    QList<RestValue> admitted;
    for (const QString& status : statuses)
        admitted.append(status);
    Json all = Json::array();
    for (qint64 offset = 0;; offset += kSearchPage) {
        RestQuery query = m_client.from(kTrips).select(kSearchColumns);
        query.eq(u"company_id"_qs, companyId);
        if (filters.dateFrom)
            query.gte(u"created_at"_qs, *filters.dateFrom);
        if (filters.dateTo)
            query.lt(u"created_at"_qs, *filters.dateTo);
        if (!admitted.isEmpty())
            query.in(u"status"_qs, admitted);
        if (filters.showOnlyCompleted)
            query.eq(u"status"_qs, u"completed"_qs);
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
    co_return decode(m_encryption, all);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchActiveTripsWithTruck()
{
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    QList<Trip> all;
    for (qint64 offset = 0;; offset += 500) {
        const Json rows = co_await m_client.from(u"trips"_qs)
                              .select(u"id,trip_number,truck_id,truck_plate_number,activities,status,created_at,updated_at"_qs)
                              .eq(u"company_id"_qs, companyId)
                              .in(u"status"_qs, kActiveStatuses)
                              .notNull(u"truck_id"_qs)
                              .order(u"id"_qs, RestOrder::desc().nullsLast())
                              .offset(offset)
                              .limit(500)
                              .execute();
        all.append(decode(m_encryption, rows));
        if (!rows.is_array() || rows.size() < 500)
            break;
    }
    co_return all;
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripPageFromTable(qint64 offset, qint64 limit, QString column, bool ascending)
{
    TripTablePageRequest request;
    request.offset = offset;
    request.limit = limit;
    request.column = column;
    request.ascending = ascending;
    co_return co_await fetchTripPage(request);
}

QCoro::Task<QList<Trip>> TripsRepository::fetchTripPage(TripTablePageRequest request)
{
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    const bool keyset = request.after && isNonNullSortColumn(request.column);
    // A page in the back half of a known total is read from the far end: the database skips the
    // rows after it rather than every row before it.
    const bool fromFarEnd = !keyset && request.total && request.limit > 0 && request.offset > *request.total / 2;
    qint64 offset = request.offset;
    qint64 limit = request.limit;
    bool ascending = request.ascending;
    if (fromFarEnd) {
        const qint64 end = std::min(request.offset + request.limit, *request.total);
        if (end <= request.offset)
            co_return QList<Trip>();
        offset = *request.total - end;
        limit = end - request.offset;
        ascending = !ascending;
    }
    const RestOrder order = tripTableOrder(request.column, ascending);
    RestQuery query = m_client.from(u"trips"_qs).select(u"*"_qs).eq(u"company_id"_qs, companyId);
    if (keyset) {
        readAfterRow(query, request.column, request.after->first, request.after->second, ascending);
        offset = 0;
    }
    query.order(request.column, order).order(u"id"_qs, order).offset(offset).limit(limit);
    const Json rows = co_await query.execute();
    QList<Trip> trips = decode(m_encryption, rows);
    if (fromFarEnd)
        std::reverse(trips.begin(), trips.end());
    co_return trips;
}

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

QCoro::Task<std::optional<Trip>> TripsRepository::activeTripForPlates(QList<QString> plateCandidates)
{
    // The stored plate is an envelope: the plain plate key beside it is what can be compared.
    QList<QString> keys;
    for (const QString& candidate : plateCandidates) {
        if (const auto key = normalizePlateKey(candidate); key && !keys.contains(*key))
            keys.append(*key);
    }
    if (keys.isEmpty())
        co_return std::nullopt;
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    for (const QString& key : keys) {
        const Json rows = co_await m_client.from(u"trips"_qs)
                              .select(u"*"_qs)
                              .eq(u"company_id"_qs, companyId)
                              .eq(u"truck_plate_dashboard_key"_qs, key)
                              .in(u"status"_qs, kActiveStatuses)
                              .order(u"created_at"_qs, RestOrder::desc())
                              .limit(1)
                              .execute();
        const QList<Trip> trips = decode(m_encryption, rows);
        if (!trips.isEmpty())
            co_return trips.first();
    }
    co_return std::nullopt;
}

// --- writes --------------------------------------------------------------------------------------

QCoro::Task<QString> TripsRepository::resolveTruck(std::optional<QString> truckId, std::optional<QString> typedPlate)
{
    std::optional<QString> plate = typedPlate;
    if (truckId && !truckId->isEmpty()) {
        const Json row = co_await m_client.from(u"trucks"_qs).select(u"plate_number"_qs).eq(u"id"_qs, *truckId).maybeSingle().execute();
        if (row.is_object()) {
            const auto it = row.find("plate_number");
            plate = it != row.end() && it->is_string() ? std::optional(QString::fromStdString(it->get<std::string>())) : std::nullopt;
        }
    }
    if (!plate)
        throw std::runtime_error("Either truck ID or plate number is required");
    co_return *plate;
}

QCoro::Task<Json> TripsRepository::encryptRow(Json row)
{
    const EncryptedFieldSchema& schema = tripEncryptedFieldSchema();
    const EncryptedColumns columns = schema.topLevelFields();
    const NestedEncryptedColumns nested = schema.nestedColumns();
    const Json encrypted = co_await m_encryption.encryptRecordFields(std::move(row), columns, nested, &m_client);
    co_return encrypted;
}

QCoro::Task<std::optional<Json>> TripsRepository::confirmTripRowExists(QString id)
{
    for (int attempt = 0;; ++attempt) {
        std::exception_ptr failure;
        Json row;
        try {
            row = co_await m_client.from(u"trips"_qs).select(u"*"_qs).eq(u"id"_qs, id).maybeSingle().execute();
        } catch (...) {
            failure = std::current_exception();
        }
        std::optional<Json> found;
        if (!failure) {
            if (row.is_object())
                found = row;
            co_return found;
        }
        if (attempt > 0 || !isRetryableBackendError(failure))
            std::rethrow_exception(failure);
        co_await m_clock.sleep(std::chrono::milliseconds(500));
    }
}

QCoro::Task<Json> TripsRepository::insertRowOnce(Json row)
{
    const QString id = QString::fromStdString(row["id"].get<std::string>());
    bool earlierMayHaveLanded = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::exception_ptr failure;
        bool retryable = false;
        try {
            co_return co_await m_client.from(u"trips"_qs).insert(row).select(u"*"_qs).single().execute();
        } catch (...) {
            failure = std::current_exception();
        }
        retryable = isRetryableBackendError(failure);
        if (!retryable) {
            // A clash after a lost answer may be our own row.
            bool clash = false;
            try {
                std::rethrow_exception(failure);
            } catch (const BackendException& e) {
                clash = e.code() == u"23505"_qs || e.code() == u"409"_qs;
                // The id is chosen here at random: a clash on it is an earlier send of this very
                // row that landed, also when the client chain repeated the request on its own.
                if (clash && e.message().contains(u"trips_pkey"_qs))
                    earlierMayHaveLanded = true;
            } catch (...) {
            }
            if (!(clash && earlierMayHaveLanded))
                std::rethrow_exception(failure);
        }
        earlierMayHaveLanded = true;
        co_await m_clock.sleep(std::chrono::milliseconds(500 * (attempt + 1)));
        if (const auto stored = co_await confirmTripRowExists(id)) {
            if (rowMatchesWrite(*stored, row))
                co_return *stored;
            throw RevisionConflictError();
        }
        if (!retryable || attempt == 2)
            std::rethrow_exception(failure);
    }
    throw RevisionConflictError(); // not reached
}

QCoro::Task<Json> TripsRepository::insertTripRow(Json row)
{
    if (!row.contains("id") || row["id"].is_null())
        row["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const std::function<QCoro::Task<Json>(Json)> insert = [this](Json written) { return insertRowOnce(std::move(written)); };
    co_return co_await writeTripRowWithoutMissingEta(std::move(row), insert);
}

QCoro::Task<Json> TripsRepository::updateTripRow(QString id, Json row, std::optional<Instant> expectedUpdatedAt)
{
    const std::function<QCoro::Task<Json>(Json)> update = [this, id, expectedUpdatedAt](Json written) {
        return updateRowWithRevision(m_client, m_clock, id, kTrips, std::move(written), RowFilters(), expectedUpdatedAt);
    };
    co_return co_await writeTripRowWithoutMissingEta(std::move(row), update);
}

QCoro::Task<Trip> TripsRepository::createTrip(TripSaveValues values, std::optional<QString> number)
{
    co_await ensureEncryptionReady();
    const QString plate = co_await resolveTruck(values.truckId, values.typedTruckPlate);
    const RouteTotals totals = sumRouteTotals(values.stops);
    Json activities = Json::array();
    for (const TripActivity& stop : tripActivitiesForSave(values.stops))
        activities.push_back(tripActivityToJson(stop));
    Json payload = buildTripRowPayload(values, activities, number, plate, totals);
    const Json row = co_await encryptRow(std::move(payload));
    const Json stored = co_await insertTripRow(row);
    const Trip trip = tripFromRow(co_await decryptTripRow(m_encryption, stored));
    clearAllCaches();
    upsertCachedTrip(trip);
    m_afterSave(trip);
    co_return trip;
}

QCoro::Task<Trip> TripsRepository::createTripWithUniqueNumber(TripSaveValues values)
{
    // The server draws the number under a lock, so drawn numbers never clash with each other; a
    // number typed by someone at the same moment still can, and then the next one is drawn.
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        Trip trip;
        try {
            const std::optional<QString> drawnByServer;
            trip = co_await createTrip(values, drawnByServer);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return trip;
        const auto error = asBackendError(failure);
        if (!error || !isTripNumberConflict(*error))
            std::rethrow_exception(failure);
        if (attempt == 3)
            throw std::runtime_error("Failed to generate unique work order number after 3 attempts. Please try again.");
        co_await m_clock.sleep(std::chrono::milliseconds(50 * attempt));
    }
}

QCoro::Task<Trip> TripsRepository::createTripWithNumber(TripSaveValues values, QString number)
{
    std::exception_ptr failure;
    Trip trip;
    try {
        const std::optional<QString> typed = number;
        trip = co_await createTrip(std::move(values), typed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return trip;
    if (const auto error = asBackendError(failure); error && isTripNumberConflict(*error))
        throw DuplicateTripNumberError(number);
    std::rethrow_exception(failure);
}

QCoro::Task<Trip> TripsRepository::updateTrip(TripSaveValues values, QString id, QString number,
    std::optional<Instant> expectedUpdatedAt, bool writeSupplierContractorId, bool alwaysWriteCustomerId)
{
    std::exception_ptr failure;
    Trip trip;
    try {
        co_await ensureEncryptionReady();
        const QString plate = co_await resolveTruck(values.truckId, values.typedTruckPlate);
        const RouteTotals totals = sumRouteTotals(values.stops);
        Json activities = Json::array();
        for (const TripActivity& stop : tripActivitiesForSave(values.stops))
            activities.push_back(tripActivityToJson(stop));
        Json payload = buildTripUpdatePayload(values, activities, number, plate, totals, m_clock.now(),
            writeSupplierContractorId, alwaysWriteCustomerId);
        const Json row = co_await encryptRow(std::move(payload));
        const Json stored = co_await updateTripRow(id, row, expectedUpdatedAt);
        trip = tripFromRow(co_await decryptTripRow(m_encryption, stored));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (const auto error = asBackendError(failure); error && isTripNumberConflict(*error))
            throw DuplicateTripNumberError(number);
        std::rethrow_exception(failure);
    }
    clearAllCaches();
    upsertCachedTrip(trip);
    m_afterSave(trip);
    co_return trip;
}

QCoro::Task<Trip> TripsRepository::updateTripPdfUrl(QString id, QString url)
{
    co_await ensureEncryptionReady();
    const QString companyId = co_await currentCompanyId();
    Json row = Json::object();
    row["pdf_url"] = url.toStdString();
    const Json stored = co_await m_client.from(kTrips).update(row).eq(u"id"_qs, id).eq(u"company_id"_qs, companyId).select(u"*"_qs).single().execute();
    const Trip trip = tripFromRow(co_await decryptTripRow(m_encryption, stored));
    clearAllCaches();
    upsertCachedTrip(trip);
    co_return trip;
}

QCoro::Task<Trip> TripsRepository::setStopCompletion(QString id, std::optional<int> stopIndex, bool completed)
{
    co_await ensureEncryptionReady();
    // Another write to the work order between the read and the write (a driver's arrival, a
    // colleague) is met by reading again: up to four attempts, 500 ms longer apart each time.
    constexpr int kAttempts = 4;
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        Trip trip;
        try {
            const Json current = co_await m_client.from(u"trips"_qs).select(u"*"_qs).eq(u"id"_qs, id).single().execute();
            Json activities = current.value("activities", Json::array());
            if (!activities.is_array())
                activities = Json::array();
            if (stopIndex && (*stopIndex < 0 || *stopIndex >= qsizetype(activities.size()) || !activities[size_t(*stopIndex)].is_object()))
                throw StateError(u"This activity no longer exists. Please reload the work order."_qs);
            const Json stamp = completed ? Json(m_clock.now().toUtc().toIsoUtc().toStdString()) : Json();
            int done = 0;
            int stops = 0;
            for (qsizetype i = 0; i < qsizetype(activities.size()); ++i) {
                Json& stop = activities[size_t(i)];
                if (!stop.is_object())
                    continue;
                ++stops;
                if (!stopIndex || *stopIndex == i) {
                    stop["isCompleted"] = completed;
                    stop["completed_at"] = stamp;
                }
                if (stop.value("isCompleted", false))
                    ++done;
            }
            Json row = {{"activities", activities}, {"status", tripStatusForCompletedStops(done, stops, stopIndex, completed).toStdString()}};
            const Instant revision = Instant::parseIso(QString::fromStdString(current.value("updated_at", std::string())))
                                         .value_or(Instant());
            const RowFilters noFilters;
            const Json stored = co_await updateRowWithRevision(m_client, m_clock, id, kTrips, row, noFilters, revision);
            trip = tripFromRow(co_await decryptTripRow(m_encryption, stored));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            invalidateAll();
            co_return trip;
        }
        bool conflict = false;
        try {
            std::rethrow_exception(failure);
        } catch (const RevisionConflictError&) {
            conflict = true;
        } catch (...) {
        }
        if (!conflict && !isRetryableBackendError(failure))
            std::rethrow_exception(failure);
        if (attempt == kAttempts) {
            if (conflict)
                throw StateError(u"The activities changed. Please reload the work order."_qs);
            std::rethrow_exception(failure);
        }
        co_await m_clock.sleep(std::chrono::milliseconds(500 * attempt));
    }
}

QString tripStatusForCompletedStops(int completedStops, int stops, std::optional<int> stopIndex, bool completed)
{
    // Without a stop index every stop took the same flag.
    if (!stopIndex)
        return completed && stops > 0 ? u"completed"_qs : u"active"_qs;
    if (stops > 0 && completedStops == stops)
        return u"completed"_qs;
    return completedStops > 0 ? u"in_progress"_qs : u"active"_qs;
}

QCoro::Task<bool> TripsRepository::deleteTrip(QString id)
{
    const QString companyId = co_await currentCompanyId();
    // Made apart from the wait: GCC 12 destroys a by-value argument of an awaited call twice.
    QCoro::Task<void> release = m_beforeDelete(id);
    co_await release;
    const Json removed = co_await m_client.from(u"trips"_qs).remove().eq(u"id"_qs, id).eq(u"company_id"_qs, companyId).select(u"id"_qs).execute();
    // A row the policies kept (or a trigger put back) must not look deleted.
    const Json still = co_await m_client.from(u"trips"_qs).select(u"id"_qs).eq(u"id"_qs, id).maybeSingle().execute();
    if (still.is_object())
        throw StateError(u"Failed to delete trip: Record still exists"_qs);
    clearAllCaches();
    if (m_allTrips)
        m_allTrips->removeIf([&](const Trip& t) { return t.id == id; });
    co_return removed.is_array() && !removed.empty();
}

QCoro::Task<Trip> TripsRepository::completeWorkOrderWithoutProcedure(QString id)
{
    const Trip completed = co_await setStopCompletion(id, std::nullopt, true);
    releaseStopGeofences(completed.activities, id);
    co_return completed;
}

void TripsRepository::releaseStopGeofences(const QList<TripActivity>& stops, const QString& id)
{
    startOwnedTask(this, u"releaseStopGeofences"_qs, [release = m_releaseStopGeofences, id, stops] { return release(id, stops); });
}

void TripsRepository::releaseStopGeofencesForRows(const Json& rows)
{
    for (const Json& row : rows) {
        if (!row.is_object() || !row.contains("id") || !row["id"].is_string())
            continue;
        QList<TripActivity> stops;
        const Json activities = row.value("activities", Json::array());
        if (activities.is_array()) {
            for (const Json& stop : activities) {
                if (stop.is_object())
                    stops.append(tripActivityFromJson(stop));
            }
        }
        releaseStopGeofences(stops, QString::fromStdString(row["id"].get<std::string>()));
    }
}

QCoro::Task<void> TripsRepository::completeInvoicedWorkOrders(QList<QString> ids)
{
    const QList<QList<QString>> batches = chunkTripIds(ids);
    if (batches.isEmpty())
        co_return;
    const QString companyId = co_await currentCompanyId();
    for (const QList<QString>& batch : batches) {
        Json tripIds = Json::array();
        for (const QString& id : batch)
            tripIds.push_back(id.toStdString());
        Json answer;
        std::exception_ptr failure;
        try {
            Json arguments = Json::object();
            arguments["p_company_id"] = companyId.toStdString();
            arguments["p_trip_ids"] = tripIds;
            answer = co_await m_client.rpc(u"complete_invoice_work_orders"_qs, arguments).execute();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const auto error = asBackendError(failure);
            const bool missing = error && (error->code() == u"PGRST202"_qs || error->code() == u"42883"_qs) &&
                                 error->message().contains(u"complete_invoice_work_orders"_qs);
            if (!missing)
                std::rethrow_exception(failure);

            for (const QString& id : batch)
                co_await completeWorkOrderWithoutProcedure(id);
            continue;
        }
        if (!answer.is_array())
            throw FormatError(u"complete_invoice_work_orders did not answer with a list"_qs);
        if (!answer.empty())
            invalidateAll();
        releaseStopGeofencesForRows(answer);
    }
}

// --- caches and realtime -------------------------------------------------------------------------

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

void TripsRepository::clearColumnValuesCache()
{
    m_columnValues.invalidate();
}

void TripsRepository::clearDispatchWindowCache()
{
    m_dispatchCache.invalidate();
}

void TripsRepository::clearWindowCaches()
{
    m_windowCache.invalidate();
}

void TripsRepository::clearAllCaches()
{
    clearDispatchWindowCache();
    clearWindowCaches();
    ++m_allTripsGeneration;
    clearPageCaches();
    clearColumnValuesCache();
}

void TripsRepository::invalidateAll()
{
    m_allTrips.reset();
    clearAllCaches();
}

void TripsRepository::invalidateTrip(const QString&)
{
    m_byId.invalidate();
}

void TripsRepository::openWorkOrderListInvalidationFeed()
{
    if (m_feed)
        return;
    RealtimeChannel* channel = m_client.realtime().channel(u"work-order-list-cache-invalidation"_qs);
    channel->onPostgresChanges(u"*"_qs, u"trips"_qs, [self = QPointer(this)](const Json&) {
        if (!self)
            return;
        self->clearAllCaches();
        emit self->workOrdersChanged();
    });
    channel->subscribe([self = QPointer(this)](RealtimeSubscribeStatus status, const QString&) {
        if (self && status == RealtimeSubscribeStatus::subscribed) {
            self->m_feedReady = true;
            emit self->invalidationFeedReady();
        }
    });
    m_feed = channel;
}

} // namespace quorvane
