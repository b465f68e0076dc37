/*
 * Loads what the fleet health view shows for one company: its trucks, their due maintenance, the
 * documents in their reminder window and the trucks with a stored GPS link. Each loader first
 * requires that the key is the signed-in user's company, then watches its sources and keeps the
 * rows that belong to it. The refresh marks the sources and these results as stale, reads all four
 * again and waits for them, so that one failed read does not stop the others.
 */
#include "fleet/api/FleetHealthData.h"

#include "fleet/api/FleetDashboardReaders.h"
#include "fleet/api/FleetGpsLinks.h"
#include "fleet/costs/FleetCostReads.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetVehicleRows.h"

#include "core/runtime/AwaitEvery.h"
#include "core/runtime/Clock.h"
#include "core/util/SofiaTime.h"
#include "domain/common/DomainRevisions.h"
#include "domain/fleet/FleetLiveLists.h"

#include <QDebug>

#include <stdexcept>

namespace quorvane {

namespace {

// A row that names no company counts as the asked company's own. Only a different company shuts it
// out.
bool ofCompany(const std::optional<QString>& vehicleCompany, const QString& company)
{
    return vehicleCompany.value_or(company) == company;
}

QCoro::Task<QList<Truck>> loadTrucks(Ref ref, const QString& key)
{
    // The key is a reference, so the loader keeps its own copy of the company for the filter that
    // runs after the wait.
    const QString company = requireCompanyProfile(ref, key);
    QCoro::Task<QList<Truck>> reading = watchFuture(ref, fleetTrucksStreamProvider);
    QList<Truck> own;
    for (const Truck& vehicle : co_await std::move(reading))
        if (ofCompany(vehicle.companyId, company))
            own.append(vehicle);
    co_return own;
}

QCoro::Task<QList<ServiceDueSummary>> loadMaintenance(Ref ref, const QString& key)
{
    const QString company = requireCompanyProfile(ref, key);
    // The value is not used. Watching the vehicle rows ties this list to them, so a change there
    // loads it again.
    ref.watch(fleetVehicleRowsProvider);
    // The trucks come from the provider that already filters by company, so a due row needs no
    // company check of its own and is kept when its truck is among them.
    QCoro::Task<QList<Truck>> vehiclesRead = watchFuture(ref, fleetHealthTrucksProvider(company));
    QCoro::Task<QList<ServiceDueSummary>> rowsRead = watchFuture(ref, fleetMaintenanceRowsProvider);
    auto reading = awaitEvery(std::move(vehiclesRead), std::move(rowsRead));
    const auto [vehicles, due] = co_await std::move(reading);
    QSet<QString> ids;
    for (const Truck& vehicle : vehicles)
        ids.insert(vehicle.id);
    QList<ServiceDueSummary> rows;
    for (const ServiceDueSummary& row : due)
        if (ids.contains(row.truck.id))
            rows.append(row);
    co_return rows;
}

QCoro::Task<QList<TruckDocument>> loadDocuments(Ref ref, const QString& key)
{
    const QString company = requireCompanyProfile(ref, key);
    // The clock is read once for both the query's day and the window test, so the two cannot
    // disagree when midnight passes during the wait.
    const Instant now = ref.clock().now();
    // Only the documents whose window has begun by Sofia's today, the day the health view counts from.
    QCoro::Task<QList<TruckDocument>> reading = watchTruckDocumentsInReminderWindow(ref, sofiaCalendarDay(now));
    QList<TruckDocument> expiring;
    for (const TruckDocument& document : co_await std::move(reading))
        if (ofCompany(document.companyId, company) && isWithinReminderWindow(document, now))
            expiring.append(document);
    co_return expiring;
}

QCoro::Task<std::optional<QSet<QString>>> loadGpsLinks(Ref ref, const QString& key)
{
    const QString company = requireCompanyProfile(ref, key);
    // No value here differs from an empty set, which means that the links were looked at and no
    // truck of the company has a stored one.
    if (!ref.watch(fleetGpsLinksPoint))
        co_return std::nullopt;
    QSet<QString> linked;
    // A link from any source other than the persisted one does not count as linked.
    for (const FleetVehicleRow& row : ref.watch(fleetVehicleRowsProvider))
        if (row.linkSource == FleetGpsLinkSource::persisted && ofCompany(row.truck.companyId, company))
            linked.insert(row.truck.id);
    co_return linked;
}

void logRefreshFailure(const char* source, const std::exception& error)
{
    qDebug().noquote() << QStringLiteral("Fleet health refresh failed: ") + QString::fromUtf8(source) + QStringLiteral(": ")
            + QString::fromUtf8(error.what());
}

// Waits for one of the refresh's reads: false once the account has ended (nothing is logged
// then); a read that failed otherwise is logged under its source and the refresh goes on.
template <typename T>
QCoro::Task<bool> awaitRefreshed(QCoro::Task<T> read, const char* source)
{
    // std::logic_error derives from std::exception, so its handler has to come first. The other
    // way round, an ended account would be logged as a failed read. The value read is dropped, as
    // only the end of the read matters here.
    try {
        co_await std::move(read);
    } catch (const std::logic_error&) {
        co_return false;
    } catch (const std::exception& error) {
        logRefreshFailure(source, error);
    }
    co_return true;
}

} // namespace

const FutureProviderFamily<QList<Truck>, QString> fleetHealthTrucksProvider{"fleetHealthTrucks", ProviderScope::account,
    loadTrucks};
const FutureProviderFamily<QList<ServiceDueSummary>, QString> fleetHealthMaintenanceProvider{"fleetHealthMaintenance",
    ProviderScope::account, loadMaintenance};
const FutureProviderFamily<QList<TruckDocument>, QString> fleetHealthDocumentsProvider{"fleetHealthDocuments",
    ProviderScope::account, loadDocuments};
const FutureProviderFamily<std::optional<QSet<QString>>, QString> fleetHealthGpsLinksProvider{"fleetHealthGpsLinks",
    ProviderScope::account, loadGpsLinks};

QCoro::Task<void> refreshFleetHealth(ProviderContainer& account, QString companyId)
{
    // Everything is marked stale before the first read below, the truck stream ahead of the
    // company lists drawn from it. A read started earlier could be answered with the old result.
    bumpRevision(account, fleetOperationsRevisionProvider);
    account.invalidate(fleetTrucksStreamProvider);
    account.invalidate(fleetHealthTrucksProvider(companyId));
    bumpRevision(account, maintenanceRevisionProvider);
    account.invalidate(fleetHealthMaintenanceProvider(companyId));
    account.invalidate(fleetHealthDocumentsProvider(companyId));
    account.invalidate(fleetHealthGpsLinksProvider(companyId));
    // All four start together and are awaited together, also once the account has ended, so that
    // none is left running; each failure is logged and the others are still awaited.
    QCoro::Task<QList<Truck>> vehicles = readFuture(account, fleetHealthTrucksProvider(companyId));
    QCoro::Task<QList<ServiceDueSummary>> maintenance = readFuture(account, fleetHealthMaintenanceProvider(companyId));
    QCoro::Task<QList<TruckDocument>> documents = readFuture(account, fleetHealthDocumentsProvider(companyId));
    QCoro::Task<std::optional<QSet<QString>>> links = readFuture(account, fleetHealthGpsLinksProvider(companyId));
    // Each read has its own wrapper, so a standard exception ends there and does not cut short the
    // wait for the others. The returned flags are not looked at.
    auto waiting = awaitEvery(awaitRefreshed(std::move(vehicles), "vehicles"),
        awaitRefreshed(std::move(maintenance), "maintenance"), awaitRefreshed(std::move(documents), "documents"),
        awaitRefreshed(std::move(links), "GPS links"));
    co_await std::move(waiting);
}

} // namespace quorvane
