#include "fleet/logic/FleetVisibleList.h"

#include "fleet/logic/FleetListQuery.h"
#include "fleet/logic/FleetProviders.h"

namespace quorvane {

void FleetListInputs::take(ProviderContainer& account)
{
    const AsyncValue<FleetOperationsSnapshot>& operations = account.read(fleetOperationsSnapshotProvider);
    if (const FleetOperationsSnapshot* loaded = operations.valueOrNull())
        snapshot = std::make_shared<const FleetOperationsSnapshot>(*loaded);
    else if (operations.hasError())
        snapshot.reset();
    const AsyncValue<QList<ServiceDueSummary>>& rows = account.read(fleetMaintenanceRowsProvider);
    if (const QList<ServiceDueSummary>* loaded = rows.valueOrNull())
        maintenanceRows = std::make_shared<const QList<ServiceDueSummary>>(*loaded);
    else if (rows.hasError())
        maintenanceRows.reset();
}

FleetListContext FleetListInputs::context() const
{
    return buildFleetListContext(snapshot.get(), maintenanceRows.get());
}

QList<Truck> visibleFleetVehicles(ProviderContainer& account, const FleetListInputs& inputs)
{
    const QList<Truck>* vehicles = account.read(fleetTrucksStreamProvider).valueOrNull();
    if (!vehicles)
        return {};
    return filterAndSortFleetVehicles(account.read(fleetFiltersProvider).filters(),
        searchFleetVehicles(*vehicles, account.read(fleetSearchQueryProvider)), inputs.context());
}

} // namespace quorvane
