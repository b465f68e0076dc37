// The reads over windows of time kept in a window cache of their own: the dispatch board's window
// and the finance order-status window.

#include "work_orders/repository/WorkOrderWindowReads.h"
#include "work_orders/repository/TripsRepositoryShared.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/OwnerGone.h"
#include "core/backend/RowsInIdOrder.h"
#include "core/encryption/AccountScope.h"
#include "core/runtime/AppErrors.h"
#include "core/util/SofiaTime.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/repository/FinanceOrderPrices.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripsRepositoryInternal.h"
#include "work_orders/repository/TripTableQueries.h"

#include <algorithm>
#include <functional>

namespace quorvane {

namespace {

const QString kFullColumns = u"id,trip_number,customer_id,customer_name,truck_id,truck_plate_number,vehicle_identity_id,"
                             "is_forwarder,activities,pricing_configuration,status,total_distance,total_duration,"
                             "arrival_geofence_settings,actual_distance,actual_distance_captured_at,"
                             "actual_distance_source,created_at,updated_at,estimated_completion,client_price,"
                             "supplier_price,fuel_cost"_qs;
const QString kBaseColumns = u"id,trip_number,customer_id,customer_name,truck_id,truck_plate_number,vehicle_identity_id,"
                             "is_forwarder,activities,pricing_configuration,status,total_distance,total_duration,"
                             "created_at,updated_at,estimated_completion,client_price,supplier_price,fuel_cost"_qs;

const QString kFinanceOrderColumns = u"id,truck_id,status,is_forwarder,pricing_configuration,client_price,supplier_price,"
                                     "created_at,updated_at,trip_number,truck_plate_number,activities"_qs;

// The fleet's cost analysis reads its work orders through this window too: their prices and saved
// fuel come with them, or every order's value and fuel estimate would read as unknown.
const QString kDispatchColumns = u"id,trip_number,status,customer_name,supplier_name,is_forwarder,truck_id,"
                                 "truck_plate_number,trailer_id,trailer_plate_number,driver_id,driver_name,driver_phone,"
                                 "activities,created_at,updated_at,estimated_completion,pricing_configuration,client_price,"
                                 "fuel_cost"_qs;

// A work order meets a dispatch window when its dispatch days do: it ends on or after the first
// day and starts before the last.
bool matchesDispatchWindow(const Trip& trip, const DateWindow& window)
{
    // The backend's view counts Sofia days; the bounds are local midnights carrying their days.
    const auto day = [](Instant at) { return at.toDateTime().date(); };
    return (!window.from || sofiaCalendarDay(tripEndDate(trip)) >= day(*window.from))
        && (!window.to || sofiaCalendarDay(tripStartDate(trip)) < day(*window.to));
}

// The relation counts the Sofia day of the first loading stop; the bounds carry their days.
bool matchesFinanceWindow(const Trip& trip, const DateWindow& window)
{
    const auto stop = std::find_if(trip.activities.cbegin(), trip.activities.cend(),
                                   [](const TripActivity& a) { return a.type == TripActivityType::loading; });
    if (stop == trip.activities.cend())
        return false;
    const QDate day = sofiaCalendarDay(stop->dateTime);
    const auto boundDay = [](Instant at) { return at.toDateTime().date(); };
    return (!window.from || day >= boundDay(*window.from)) && (!window.to || day < boundDay(*window.to));
}

// The window through `cache`, emptied first when the reader's scope changed. The cache loads again
// after a wait when the load it joined was older than its last reset, so each load first checks
// that the repository still lives.
QCoro::Task<QList<Trip>> windowThroughCache(WindowedListCache<Trip>& cache, QString& cacheScope, QString scope,
    AsyncGuard::Ticket alive, DateWindow window, WindowedListCache<Trip>::Loader load)
{
    TripsRepositoryShared::emptyOnScopeChange(cache, cacheScope, scope);
    const WindowedListCache<Trip>::Loader loader = [alive, load](DateWindow w) {
        if (!alive)
            throw OwnerGoneError();
        return load(w);
    };
    const QList<Trip> trips = co_await cache.get(window, loader);
    co_return trips;
}

} // namespace

WorkOrderWindowReads::WorkOrderWindowReads(TripsRepositoryShared& shared, BackendClient& client, FieldEncryption& encryption,
    Clock& clock)
    : m_shared(shared)
    , m_client(client)
    , m_encryption(encryption)
    , m_dispatchCache(clock, matchesDispatchWindow, std::chrono::seconds(60))
    , m_financeCache(clock, matchesFinanceWindow, std::chrono::seconds(60))
{
}

void WorkOrderWindowReads::forgetDispatchWindows()
{
    m_dispatchCache.invalidate();
    m_financeCache.invalidate();
}

QString WorkOrderWindowReads::windowReadColumns() const
{
    return m_actualDistanceColumns ? kFullColumns : kBaseColumns;
}

QCoro::Task<QList<Trip>> WorkOrderWindowReads::fetchDispatchWindow(QString companyId, Instant start, Instant end)
{
    if (!(start < end))
        co_return {};
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    co_await m_shared.ensureEncryptionReady();
    if (!alive)
        throw OwnerGoneError();
    const std::optional<QString> user = signedInUserId(m_client);
    if (!user || companyId.isEmpty())
        throw StateError(u"An authenticated company is required for dispatch"_qs);
    const QString scope = *user + u':' + companyId;
    auto reading = windowThroughCache(m_dispatchCache, m_dispatchScope, scope, alive, DateWindow{start, end},
        [this, companyId](DateWindow window) { return loadDispatchWindowRows(companyId, window); });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> WorkOrderWindowReads::loadDispatchWindowRows(QString companyId, DateWindow window)
{
    const QString from = window.from->toDateTime().date().toString(Qt::ISODate);
    const QString to = window.to->toDateTime().date().toString(Qt::ISODate);
    // Each page's query is made from the client itself: the repository may end between pages.
    BackendClient* client = &m_client;
    const FieldEncryption& encryption = m_encryption;
    QCoro::Task<Json> read = readRowsInIdOrder(
        [client, companyId, from, to] {
            RestQuery query = client->from(u"trips_dispatch"_qs)
                                  .select(kDispatchColumns)
                                  .eq(u"company_id"_qs, companyId)
                                  .gte(u"dispatch_end_day"_qs, from)
                                  .lt(u"dispatch_start_day"_qs, to);
            return query;
        },
        250, u"Dispatch pagination did not advance."_qs);
    const Json rows = co_await read;
    co_return decryptAndParseTrips(encryption, rows);
}

QCoro::Task<QList<Trip>> WorkOrderWindowReads::fetchFinanceOrderStatusTrips(std::optional<QString> companyId, Instant from,
    Instant to)
{
    if (!(from < to))
        co_return {};
    const AsyncGuard::Ticket alive = m_shared.lifetime();
    co_await m_shared.ensureEncryptionReady();
    if (!alive)
        throw OwnerGoneError();
    // No co_await inside a conditional expression: GCC 12 miscompiles it.
    QString company;
    if (companyId && !companyId->isEmpty())
        company = *companyId;
    else
        company = co_await m_shared.currentCompanyId();
    if (!alive)
        throw OwnerGoneError();
    const std::optional<QString> user = signedInUserId(m_client);
    const QString scope = user.value_or(u"null"_qs) + u':' + company;
    auto reading = windowThroughCache(m_financeCache, m_financeWindowScope, scope, alive, DateWindow{from, to},
        [this, company](DateWindow window) { return loadFinanceOrderWindow(company, window); });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Trip>> WorkOrderWindowReads::loadFinanceOrderWindow(QString companyId, DateWindow window)
{
    // The days as the relation compares them: the bounds' own days (local midnights carry theirs).
    const QString from = window.from ? window.from->toDateTime().date().toString(Qt::ISODate) : QString();
    const QString to = window.to ? window.to->toDateTime().date().toString(Qt::ISODate) : QString();
    BackendClient* client = &m_client;
    const FieldEncryption& encryption = m_encryption;
    QCoro::Task<Json> read = readRowsInIdOrder(
        [client, companyId, from, to] {
            RestQuery query = client->from(u"trips_finance_order_status"_qs).select(kFinanceOrderColumns).eq(u"company_id"_qs, companyId);
            if (!from.isEmpty())
                query.gte(u"finance_loading_day"_qs, from);
            if (!to.isEmpty())
                query.lt(u"finance_loading_day"_qs, to);
            return query;
        },
        1000, u"Finance order pagination did not advance."_qs);
    Json rows = co_await read;
    decodeFinanceOrderPrices(encryption, rows);
    co_return decryptAndParseTrips(encryption, rows);
}

} // namespace quorvane
