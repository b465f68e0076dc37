#include "fleet/logic/FleetProviders.h"

#include "core/data/FleetRows.h"
#include "core/runtime/AppErrors.h"

namespace quorvane {

namespace {

QList<Truck> loadedVehicles(Ref& ref)
{
    const AsyncValue<QList<Truck>>& state = ref.watch(fleetTrucksStreamProvider);
    const QList<Truck>* vehicles = state.valueOrNull();
    return vehicles ? *vehicles : QList<Truck>();
}

} // namespace

QCoro::Task<FleetOperationsSnapshot> loadFleetOperationsSnapshotOfFleet(Ref ref)
{
    ref.watch(fleetOperationsRevisionProvider);
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    BackendClient& client = ref.watch(backendClientProvider);
    QStringList ids;
    for (const Truck& vehicle : loadedVehicles(ref))
        ids.append(vehicle.id);
    if (!company || company->isEmpty())
        throw StateError(QStringLiteral("Company profile is not ready"));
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
