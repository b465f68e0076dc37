#include "fleet/logic/FleetProviders.h"

#include "core/data/FleetRows.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "fleet/logic/FleetChangeFeed.h"

namespace quorvane {

namespace {

QList<Truck> loadedVehicles(Ref& ref)
{
    const AsyncValue<QList<Truck>>& state = ref.watch(fleetTrucksStreamProvider);
    const QList<Truck>* vehicles = state.valueOrNull();
    return vehicles ? *vehicles : QList<Truck>();
}

} // namespace

qint64 startFleetChanges(Ref& ref)
{
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    BackendClient& client = ref.watch(backendClientProvider);
    if (!company || company->isEmpty())
        return 0;
    ProviderContainer& container = ref.container();
    Ref self = ref;
    auto feed = std::make_shared<FleetChangeFeed>(client.realtime(), ref.clock(), *company,
        FleetChangeCallbacks{[&container] {
                                 bumpRevision(container, maintenanceRevisionProvider);
                                 bumpRevision(container, tripsRevisionProvider);
                             },
            [self](qint64 count) mutable {
                if (self.isCurrent())
                    self.setSelf(count);
            }});
    ref.onDispose([feed]() mutable { feed.reset(); });
    return 0;
}

QCoro::Task<FleetOperationsSnapshot> loadFleetOperationsSnapshotOfFleet(Ref ref)
{
    ref.watch(fleetOperationsRevisionProvider);
    ref.watch(fleetChangesProvider);
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    BackendClient& client = ref.watch(backendClientProvider);
    const QList<Truck> vehicles = loadedVehicles(ref);
    if (!company || company->isEmpty())
        throw StateError(QStringLiteral("Company profile is not ready"));
    QStringList ids;
    for (const Truck& vehicle : vehicles) {
        // Only the company's own vehicles are asked for.
        if (vehicle.companyId.value_or(*company) == *company)
            ids.append(vehicle.id);
    }
    co_return co_await loadFleetOperationsSnapshot(client, ids);
}

QCoro::Task<QList<FleetSavedView>> loadFleetSavedViews(Ref ref)
{
    const std::shared_ptr<FleetSavedViewsStore> store = ref.watch(fleetSavedViewsStoreProvider);
    if (!store)
        co_return QList<FleetSavedView>{};
    co_return co_await store->load();
}

QCoro::Task<QList<ServiceDueSummary>> loadFleetMaintenanceRows(Ref ref)
{
    ref.watch(maintenanceRevisionProvider);
    MaintenanceAlertService& service = ref.watch(maintenanceAlertServiceProvider);
    QList<Truck> trucks;
    for (const Truck& vehicle : loadedVehicles(ref)) {
        if (isTruck(vehicle))
            trucks.append(vehicle);
    }
    co_return co_await service.loadSummaries(trucks);
}

} // namespace quorvane
