/*
 * Loads the fleet dashboard's costs and usage for one company and period. The projection and the
 * usage loader start from the same base data entry, so trucks, fixed costs and maintenance are
 * read once for both. The projection then adds expense documents and work orders and hands
 * everything to a worker, while the usage attributes completed work orders to trucks and fetches
 * their distances. After a suspension a loader checks that it is still current before it touches
 * the account again.
 */
#include "fleet/api/FleetCostProviders.h"
#include "fleet/api/RecordedExpenses.h"

#include "fleet/costs/FleetCostReads.h"
#include "fleet/logic/FleetOperations.h"
#include "fleet/logic/FleetProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/models/CompanyRecords.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/Clock.h"
#include "core/util/ProviderHelpers.h"
#include "core/util/SofiaTime.h"
#include "domain/common/DomainRevisions.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "domain/home/HomeDashboardProviders.h"
#include "finance/api/FinanceFigures.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/NoteProviders.h"
#include "partners/api/GpsLoadingVisitService.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <QDebug>
#include <QSet>

#include <cmath>

namespace quorvane {

namespace {

// Longer id lists are split: 250 work orders take three calls, of 100, 100 and 50.
constexpr qsizetype kIdsPerCall = 100;
constexpr qint64 kRowsPerPage = 500;

// The company's trucks of the live list; trailers carry no costs of their own here.
QList<Truck> companyTrucks(const QList<Truck>& vehicles, const QString& company)
{
    // A vehicle without a company id passes as the company's own, because the comparison falls
    // back to the company itself.
    QList<Truck> trucks;
    for (const Truck& vehicle : vehicles)
        if (isTruck(vehicle) && vehicle.companyId.value_or(company) == company)
            trucks.append(vehicle);
    return trucks;
}

// A load goes on after its instance was disposed (its result is then dropped); what it reads of
// the account must not be touched once the account is gone.
void requireCurrent(const Ref& ref)
{
    if (!ref.isCurrent())
        throw StateError(QStringLiteral("The fleet costs were dropped while they loaded"));
}

// Days follow the Bulgarian calendar: 22:30 UTC on 31 March 2025 is already 01:30 on 1 April
// there, so the key is 2025-04-01.
QString dayKey(Instant at)
{
    return fleetCostDay(at).toString(Qt::ISODate);
}


// The company's trucks of the live list, then their costs and uninvoiced maintenance, which start
// once the trucks are known; all but the currency.
QCoro::Task<FleetCostBaseData> readTruckCostRows(Ref& ref, BackendClient& client, QString company, FleetCostPeriod period)
{
    QCoro::Task<QList<Truck>> vehiclesRead = watchFuture(ref, fleetTrucksStreamProvider);
    FleetCostBaseData base;
    base.trucks = companyTrucks(co_await std::move(vehiclesRead), company);
    requireCurrent(ref);
    QStringList ids;
    for (const Truck& truck : base.trucks)
        ids.append(truck.id);
    // Both reads are started before either is awaited, so their waiting times overlap instead of
    // adding up.
    QCoro::Task<QList<TruckCost>> costs = fetchTruckCosts(client, ids, period);
    QCoro::Task<QList<MaintenanceRecord>> records = fetchUninvoicedMaintenanceRecords(client, ids, period);
    auto reading = awaitEvery(std::move(costs), std::move(records));
    std::tie(base.truckCosts, base.maintenanceRecords) = co_await std::move(reading);
    co_return base;
}

// The triggers are watched before the first suspension, so a new storage scope or revision
// rebuilds the entry. The currency does not depend on the trucks and is read beside them;
// readTruckCostRows leaves it empty.
QCoro::Task<FleetCostBaseData> loadFleetCostBaseData(Ref ref, const FleetCostKey& key)
{
    keepAliveWithPeriodicRefresh(ref);
    ref.watch(storageScopeKeyProvider);
    ref.watch(tripsRevisionProvider);
    ref.watch(maintenanceRevisionProvider);
    const QString company = requireCompanyProfile(ref, key.companyId);
    BackendClient& client = ref.watch(backendClientProvider);
    QCoro::Task<QString> currencyRead = watchReportingCurrency(ref);
    QCoro::Task<FleetCostBaseData> rowsRead = readTruckCostRows(ref, client, company, key.period);
    auto reading = awaitEvery(std::move(rowsRead), std::move(currencyRead));
    auto [base, currency] = co_await std::move(reading);
    base.reportingCurrency = std::move(currency);
    requireCurrent(ref);
    co_return base;
}

// Works in stages, with a check between them that the load is still wanted; an exception in one
// stage fails the whole projection.
QCoro::Task<FleetCostAnalysis> loadFleetCostProjection(Ref ref, const FleetCostKey& key)
{
    // The value is not used here; watching it ties the projection to the repository that
    // refreshFleetCosts invalidates.
    ref.watch(financeAnalyticsRepositoryProvider);
    const QString company = requireCompanyProfile(ref, key.companyId);
    // A pointer, because the lambdas below capture it. It is borrowed from the account, so it may
    // be used only while the ref is current.
    TripsRepository* trips = &ref.watch(tripsRepositoryProvider);
    const QDate first = fleetCostDay(key.period.start);
    // The period's end is the midnight after its last day, so one day is taken off: a period of 1
    // to 31 March ends on 1 April at 00:00, and last is 31 March.
    const QDate last = fleetCostDay(key.period.end).addDays(-1);
    // This range ends at the midnight that opens the last day, not at the period's exclusive end.
    const DateTimeRange range{key.period.start, Instant::fromDateTime(last.startOfDay())};
    QCoro::Task<FleetCostBaseData> baseRead = watchFuture(ref, fleetCostBaseDataProvider(FleetCostKey{company, key.period}));
    QCoro::Task<QList<FinanceAnalyticsDocument>> documentsRead = watchFuture(ref, financeDocumentsForRangeProvider(range));
    auto reading = awaitEvery(std::move(baseRead), std::move(documentsRead));
    const auto [base, documents] = co_await std::move(reading);
    requireCurrent(ref);

    QList<FinanceAnalyticsDocument> kept;
    for (const FinanceAnalyticsDocument& document : documents)
        if (isRecordedExpenseDocument(document, first, last))
            kept.append(document);
    // The lookup is built from the kept documents, so this has to come before they are moved into
    // the allocation.
    QCoro::Task<ScopeTripLookup> lookupBuilt = buildTripLookup(nullptr, kept,
        [trips](QList<QString> ids) { return trips->fetchTripsByIds(std::move(ids)); },
        [trips](QString id) { return trips->fetchTrip(std::move(id)); });
    const ScopeTripLookup lookup = co_await std::move(lookupBuilt);
    requireCurrent(ref);
    // The allocation calls the lookup between its own suspensions, where this function cannot
    // check; the wrapper checks before each call, and its exception fails the allocation.
    const ScopeTripLookup guarded = [ref, lookup](QString id) -> QCoro::Task<std::optional<Trip>> {
        requireCurrent(ref);
        QCoro::Task<std::optional<Trip>> finding = lookup(std::move(id));
        co_return co_await std::move(finding);
    };

    FleetCostProjectionInput input;
    input.reportingCurrency = base.reportingCurrency;
    input.period = key.period;
    input.trucks = base.trucks;
    input.truckCosts = base.truckCosts;
    input.maintenanceRecords = base.maintenanceRecords;
    QCoro::Task<QList<RecordedExpenseLine>> allocating = allocateRecordedExpenses(base.reportingCurrency, guarded,
        std::move(kept), first, last, RecordedExpenseVehicles::of(base.trucks));
    input.recordedExpenses = co_await std::move(allocating);
    requireCurrent(ref);
    QCoro::Task<QList<Trip>> window = trips->fetchDispatchWindow(company, key.period.start, key.period.end);
    input.workOrders = co_await std::move(window);
    requireCurrent(ref);
    QCoro::Task<FleetCostAnalysis> projection = projectFleetCostsOnWorker(std::move(input));
    co_return co_await std::move(projection);
}

// Distances are requested only for work orders attributed to a truck, so the attribution must be
// finished first. A change in fleet operations or in the fleet rebuilds the usage.
QCoro::Task<FleetPeriodUsage> loadFleetPeriodUsage(Ref ref, const FleetCostKey& key)
{
    keepAliveWithPeriodicRefresh(ref);
    ref.watch(fleetOperationsRevisionProvider);
    ref.watch(fleetChangesProvider);
    const QString company = requireCompanyProfile(ref, key.companyId);
    BackendClient& client = ref.watch(backendClientProvider);
    TripGpsHistoryStore* stored = &ref.watch(tripGpsHistoryStoreProvider);
    // Taken once, before the reads, so that open downtimes run until the same instant however long
    // the loading takes.
    const Instant now = ref.clock().now();
    // The three start together and are awaited together.
    QCoro::Task<FleetCostBaseData> baseRead = watchFuture(ref, fleetCostBaseDataProvider(FleetCostKey{company, key.period}));
    QCoro::Task<QList<CompletedTripDistanceInput>> inputsRead = fetchCompletedTripDistanceInputs(client, key.period);
    QCoro::Task<QList<FleetDowntime>> downtimeRead = fetchFleetDowntime(client, company, key.period);
    auto reading = awaitEvery(std::move(baseRead), std::move(inputsRead), std::move(downtimeRead));
    const auto [base, inputs, downtime] = co_await std::move(reading);
    const QList<Truck> trucks = base.trucks;
    requireCurrent(ref);
    const QHash<QString, QString> attributed = attributeCompletedTrips(inputs, trucks);
    QCoro::Task<QHash<QString, std::optional<double>>> distancesRead =
        fetchTripOdometerDistances(client, stored, attributed.keys(), [ref] { requireCurrent(ref); });
    const QHash<QString, std::optional<double>> distances = co_await std::move(distancesRead);
    co_return buildFleetPeriodUsage(inputs, attributed, distances, downtime, trucks, key.period, now);
}

} // namespace

// Pages by id: each call asks for ids above the last one seen, so rows added or removed meanwhile
// do not shift the pages as an offset would. Rows come back whole, even where they reach beyond
// the period; buildFleetPeriodUsage counts the hours inside it.
QCoro::Task<QList<FleetDowntime>> fetchFleetDowntime(BackendClient& client, QString company, FleetCostPeriod period)
{
    QList<FleetDowntime> rows;
    std::optional<QString> after;
    for (;;) {
        // Selects downtimes that overlap the period. For March, one from 27 February to 2 March is
        // kept, while one that ended exactly at midnight on 1 March is not.
        RestQuery query = client.from(QStringLiteral("fleet_downtime"));
        query.select(QStringLiteral("*"))
            .eq(QStringLiteral("company_id"), RestValue(company))
            .lt(QStringLiteral("started_at"), RestValue(sofiaToUtc(period.end)))
            .anyOf({RestCondition::isNull(QStringLiteral("ended_at")),
                RestCondition::gt(QStringLiteral("ended_at"), RestValue(sofiaToUtc(period.start)))});
        if (after)
            query.gt(QStringLiteral("id"), RestValue(*after));
        // The ascending order makes the last row's id a valid cursor; without it rows would be
        // skipped.
        query.order(QStringLiteral("id")).limit(kRowsPerPage);
        const Json page = co_await query.execute();
        // An answer without rows ends the loop, not a short page: 620 rows take three calls, of
        // 500, 120 and none.
        if (!page.is_array() || page.empty())
            break;
        const QString last = QString::fromStdString(page.back().value("id", std::string()));
        // The same last id twice means the cursor stands still, and the loop would append the same
        // page for ever.
        if (after && last == *after)
            throw StateError(QStringLiteral("Downtime pagination did not advance"));
        rows.append(records::listFromJson<FleetDowntime>(page));
        after = last;
    }
    co_return rows;
}

// Pages by the last id as fetchFleetDowntime does, but through a procedure that is given days. The
// end stays exclusive: for March 2025 p_end is 2025-04-01.
QCoro::Task<QList<CompletedTripDistanceInput>> fetchCompletedTripDistanceInputs(BackendClient& client, FleetCostPeriod period)
{
    QList<CompletedTripDistanceInput> inputs;
    std::optional<QString> after;
    for (;;) {
        Json arguments{{"p_start", dayKey(period.start).toStdString()}, {"p_end", dayKey(period.end).toStdString()},
            {"p_after_id", nullptr}, {"p_limit", kRowsPerPage}};
        if (after)
            arguments["p_after_id"] = after->toStdString();
        const Json page = co_await client.rpc(QStringLiteral("fleet_completed_trip_distance_inputs"), arguments).execute();
        if (!page.is_array() || page.empty())
            break;
        const QString last = QString::fromStdString(page.back().value("id", std::string()));
        if (after && last == *after)
            throw StateError(QStringLiteral("Completed trip pagination did not advance"));
        for (const Json& row : page) {
            CompletedTripDistanceInput input;
            input.id = QString::fromStdString(row.value("id", std::string()));
            // A missing or null truck id stays none, so that attributeCompletedTrips can go by the
            // plate.
            if (row.contains("truck_id") && row["truck_id"].is_string())
                input.truckId = QString::fromStdString(row["truck_id"].get<std::string>());
            if (row.contains("truck_plate_number") && row["truck_plate_number"].is_string())
                input.truckPlateNumber = QString::fromStdString(row["truck_plate_number"].get<std::string>());
            inputs.append(std::move(input));
        }
        after = last;
    }
    co_return inputs;
}

// Watches the profile, so the calling provider is rebuilt when the signed-in user's company
// changes. The loaders call it before their first backend read, so a foreign key fails without
// one.
QString requireCompanyProfile(Ref& ref, const QString& key)
{
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    if (!company || company->isEmpty() || *company != key)
        throw StateError(QStringLiteral("Company profile is not ready"));
    return *company;
}

namespace {

// The distance from the stored track points of one work order, by their odometer.
std::optional<double> distanceFromPoints(const QList<GpsHistoryPoint>& points)
{
    // Points without an odometer are passed on too, since odometerDeltaFromSamples passes over
    // them; a work order without points gives an empty list and so no distance.
    QList<OdometerSample> samples;
    samples.reserve(points.size());
    for (const GpsHistoryPoint& point : points)
        samples.append({point.happens, point.cbKmmeter});
    return odometerDeltaFromSamples(std::move(samples));
}

} // namespace

// Asks for ready summaries first and reads stored track points only for a chunk whose call finds
// no such procedure. Each requested id gets an entry, none where there is no usable distance. The
// store may be null and the check may be empty.
QCoro::Task<QHash<QString, std::optional<double>>> fetchTripOdometerDistances(BackendClient& client,
    TripGpsHistoryStore* stored, QList<QString> tripIds, std::function<void()> stillCurrent)
{
    QHash<QString, std::optional<double>> distances;
    QList<QString> unique;
    QSet<QString> seen;
    for (const QString& id : tripIds)
        if (!seen.contains(id)) {
            seen.insert(id);
            unique.append(id);
        }
    for (qsizetype from = 0; from < unique.size(); from += kIdsPerCall) {
        const QList<QString> chunk = unique.mid(from, kIdsPerCall);
        Json ids = Json::array();
        for (const QString& id : chunk)
            ids.push_back(id.toStdString());
        // The flag carries the finding out of the handler, because C++ does not allow co_await
        // inside a catch block and the fallback has to wait for its reads.
        bool missingProcedure = false;
        try {
            Json arguments = Json::object();
            arguments["p_trip_ids"] = ids;
            RestQuery call = client.rpc(QStringLiteral("get_trip_odometer_summaries"), std::move(arguments));
            const Json rows = co_await call.execute();
            if (rows.is_array()) {
                for (const Json& row : rows) {
                    const QString id = QString::fromStdString(row.value("trip_id", std::string()));
                    std::optional<double> km;
                    if (row.contains("distance_km") && row["distance_km"].is_number()) {
                        const double value = row["distance_km"].get<double>();
                        // A negative or non-finite distance becomes none, not zero kilometres, so
                        // it is not taken for a valid distance.
                        if (std::isfinite(value) && value >= 0)
                            km = value;
                    }
                    distances.insert(id, km);
                }
            }
        } catch (const BackendException& error) {
            // PGRST202 is PostgREST's code for a function it cannot find. Other backend errors are
            // passed on, so they fail the load instead of passing for missing distances.
            if (error.code() != QStringLiteral("PGRST202"))
                throw;
            missingProcedure = true;
        }
        if (missingProcedure && stored) {
            // Four work orders per read make 25 reads for a full chunk of 100, with the check
            // before each, as the load may have been dropped during the previous one.
            for (qsizetype group = 0; group < chunk.size(); group += 4) {
                if (stillCurrent)
                    stillCurrent();
                const QList<QString> four = chunk.mid(group, 4);
                const QHash<QString, QList<GpsHistoryPoint>> points = co_await stored->readPoints(four);
                for (const QString& id : four)
                    distances.insert(id, distanceFromPoints(points.value(id)));
            }
        }
        for (const QString& id : chunk)
            if (!distances.contains(id))
                distances.insert(id, std::nullopt);
    }
    co_return distances;
}

// The end is hashed with another seed than the start; with the same one, equal start and end would
// cancel out under XOR and leave only the company id.
size_t qHash(const FleetCostKey& key, size_t seed)
{
    return ::qHash(key.companyId, seed) ^ ::qHash(key.period.start.toIsoUtc(), seed) ^ ::qHash(key.period.end.toIsoUtc(), seed + 1);
}

const FutureProviderFamily<FleetCostBaseData, FleetCostKey> fleetCostBaseDataProvider{"fleetCostBaseData",
    ProviderScope::account, loadFleetCostBaseData, Retention::keepFor(std::chrono::seconds(120))};

const FutureProviderFamily<FleetCostAnalysis, FleetCostKey> fleetCostProjectionProvider{"fleetCostProjection",
    ProviderScope::account, loadFleetCostProjection};

const FutureProviderFamily<FleetPeriodUsage, FleetCostKey> fleetPeriodUsageProvider{"fleetPeriodUsage",
    ProviderScope::account, loadFleetPeriodUsage, Retention::keepFor(std::chrono::seconds(120))};

// The sources are invalidated before the projection is read, or it could be built from old ones.
// The usage is invalidated too but not awaited, so it may still be loading when this ends.
QCoro::Task<void> refreshFleetCosts(ProviderContainer& account, FleetCostKey key)
{
    try {
        account.invalidate(financeAnalyticsRepositoryProvider);
        account.read(tripsRepositoryProvider).invalidateAll();
        invalidateFinanceViews(account);
        account.invalidate(fleetCostBaseDataProvider(key));
        account.invalidate(fleetCostProjectionProvider(key));
        account.invalidate(fleetPeriodUsageProvider(key));
        QCoro::Task<FleetCostAnalysis> again = readFuture(account, fleetCostProjectionProvider(key));
        co_await std::move(again);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Fleet cost refresh failed: ") + QString::fromUtf8(error.what());
    }
}

} // namespace quorvane
