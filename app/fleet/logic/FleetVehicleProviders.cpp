// What the fleet knows of the vehicles of the live list: the fleet operations (their repository,
// revision, realtime changes and snapshot) and one row per vehicle. The other providers of
// FleetProviders.h are defined in FleetProviders.cpp and FleetMaintenanceAndDocumentProviders.cpp.

#include "fleet/logic/FleetProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "domain/common/DomainRevisions.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetChangeFeed.h"
#include "fleet/logic/FleetOperations.h"
#include "fleet/logic/FleetOperationsRepository.h"
#include "fleet/logic/FleetVehicleRows.h"
#include "fleet/logic/LoadedFleetVehicles.h"

namespace quorvane {

// Opens the company's change feed and publishes its count as this provider's value, starting from
// 0. Without a company no feed is opened and the value stays 0. The company and the client are
// both watched, so a change of either starts over with a new feed.
qint64 startFleetChanges(Ref& ref)
{
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    BackendClient& client = ref.watch(backendClientProvider);
    if (!company || company->isEmpty())
        return 0;
    ProviderContainer& container = ref.container();
    // The feed's callback runs after this function has returned, so it keeps its own copy of the
    // Ref and not the reference parameter.
    Ref self = ref;
    auto feed = std::make_shared<FleetChangeFeed>(client.realtime(), ref.clock(), *company,
        FleetChangeCallbacks{[&container] {
                                 bumpRevision(container, maintenanceRevisionProvider);
                                 bumpTripsRevision(container);
                             },
            [self](qint64 count) mutable {
                // A count arriving after this run has been replaced is dropped, or it would
                // overwrite the value of the newer run.
                if (self.isCurrent())
                    self.setSelf(count);
            }});
    // Once the function returns, this handler holds the shared pointer that keeps the feed alive.
    // Without it the local pointer would be the last one and the feed would end at once.
    ref.onDispose([feed]() mutable { feed.reset(); });
    return 0;
}

// Takes the Ref by value because a coroutine may outlive its caller's reference. All inputs are
// watched before the first suspension. A missing company raises an error, so watchers can tell it
// from a fleet with no vehicles.
QCoro::Task<FleetOperationsSnapshot> loadFleetOperationsSnapshotOfFleet(Ref ref)
{
    // These two values are not used; watching them makes a local write or a remote change load the
    // snapshot again.
    ref.watch(fleetOperationsRevisionProvider);
    ref.watch(fleetChangesProvider);
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    FleetOperationsRepository& repository = ref.watch(fleetOperationsRepositoryProvider);
    const QList<Truck> vehicles = fleet_providers_detail::loadedVehicles(ref);
    if (!company || company->isEmpty())
        throw StateError(QStringLiteral("Company profile is not ready"));
    QStringList ids;
    // A vehicle without a company id counts as the company's own, because value_or fills in the
    // current company.
    for (const Truck& vehicle : vehicles) {
        // Only the company's own vehicles are asked for.
        if (vehicle.companyId.value_or(*company) == *company)
            ids.append(vehicle.id);
    }
    auto task = repository.loadSnapshot(ids);
    co_return co_await std::move(task);
}

// The number itself carries no meaning beyond having changed: bumping it reruns the providers that
// watch it.
const Provider<qint64> fleetOperationsRevisionProvider{"fleetOperationsRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

const Provider<FleetOperationsRepository> fleetOperationsRepositoryProvider{"fleetOperationsRepository",
    ProviderScope::account, [](Ref& ref) {
        // The callback holds the container by reference, so the container must outlive the
        // repository. It bumps the operations revision, which this provider does not watch, so the
        // repository is not rebuilt by its own changes.
        ProviderContainer& container = ref.container();
        return std::make_unique<FleetOperationsRepository>(ref.watch(backendClientProvider), [&container] {
            bumpRevision(container, fleetOperationsRevisionProvider);
            bumpRevision(container, maintenanceRevisionProvider);
            bumpTripsRevision(container);
            // A completed repair moves the truck's odometer forward.
            reloadSharedTrucks(container);
        });
    }};

const FutureProviderFamily<QList<MaintenanceRecord>, QString> truckBookedRepairExpensesProvider{
    "truckBookedRepairExpenses", ProviderScope::account, [](Ref ref, const QString& truckId) {
        // Makes the expenses load again for each watched truck when the operations revision is
        // bumped, as the repository's callback does.
        ref.watch(fleetOperationsRevisionProvider);
        return ref.watch(fleetOperationsRepositoryProvider).fetchBookedRepairExpenses(truckId);
    }};

const Provider<qint64> fleetChangesProvider{"fleetChanges", ProviderScope::account, startFleetChanges};

const FutureProvider<FleetOperationsSnapshot> fleetOperationsSnapshotProvider{"fleetOperationsSnapshot",
    ProviderScope::account, loadFleetOperationsSnapshotOfFleet};

const Provider<QList<FleetVehicleRow>> fleetVehicleRowsProvider{"fleetVehicleRows", ProviderScope::account,
    [](Ref& ref) {
        const QList<Truck> vehicles = fleet_providers_detail::loadedVehicles(ref);
        const std::shared_ptr<FleetGpsLinks> links = ref.watch(fleetGpsLinksPoint);
        // Without GPS links the vehicles still get their rows, only unlinked, so the table does
        // not depend on GPS being set up.
        if (!links)
            return unlinkedFleetVehicleRows(vehicles);
        return linkedFleetVehicleRows(vehicles, links->linksOfTrucks(ref, vehicles));
    }};

const ProviderFamily<std::optional<FleetVehicleRow>, QString> fleetVehicleRowProvider{"fleetVehicleRow",
    ProviderScope::account, [](Ref& ref, const QString& truckId) -> std::optional<FleetVehicleRow> {
        // Searches the shared list, so a single vehicle's row agrees with the table's. The result
        // is empty for a truck that is not in the loaded list.
        for (const FleetVehicleRow& row : ref.watch(fleetVehicleRowsProvider)) {
            if (row.truck.id == truckId)
                return row;
        }
        return std::nullopt;
    }};

} // namespace quorvane
