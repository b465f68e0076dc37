/*
 * Turns the live truck list into what a fleet screen shows. A screen holds a FleetListInputs,
 * which followFleetListInputs fills and keeps current, and on each change callback it can
 * recompute the list with visibleFleetVehicles. Selection and card models are then derived from
 * that visible list and keep its order.
 */
#include "fleet/logic/FleetVisibleList.h"

#include "domain/fleet/FleetLiveLists.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/logic/FleetListQuery.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetVehicleRows.h"
#include "fleet/logic/TruckViewModels.h"

namespace quorvane {

void FleetListInputs::take(ProviderContainer& account)
{
    // There are three outcomes: a value replaces the held copy, an error without a value clears
    // it, and loading without a value leaves it alone, so the sort order does not jump during a
    // reload.
    const AsyncValue<FleetOperationsSnapshot>& operations = account.read(fleetOperationsSnapshotProvider);
    if (const FleetOperationsSnapshot* loaded = operations.valueOrNull())
        snapshot = std::make_shared<const FleetOperationsSnapshot>(*loaded);
    else if (operations.hasError())
        snapshot.reset();
    const AsyncValue<QList<ServiceDueSummary>>& rows = account.read(fleetMaintenanceOverviewProvider);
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
    // A list that is loading or failed gives no vehicles, the same result as an empty fleet.
    if (!vehicles)
        return {};
    return filterAndSortFleetVehicles(account.read(fleetFiltersProvider).filters(),
        searchFleetVehicles(*vehicles, account.read(fleetSearchQueryProvider)), inputs.context());
}

// The callbacks hold `account` and `inputs` by reference, so both must outlive the subscriptions.
// The first take does not call `changed`; the caller draws its initial state itself.
void followFleetListInputs(ProviderContainer& account, FleetListInputs& inputs, QObject* receiver, std::function<void()> changed,
    std::vector<std::unique_ptr<ProviderSubscription>>& subscriptions)
{
    subscriptions.push_back(account.listen(fleetTrucksStreamProvider, changed));
    const auto operationsChanged = [&account, &inputs, changed] {
        // The inputs are refreshed first, because `changed` may recompute the list from them.
        inputs.take(account);
        changed();
    };
    subscriptions.push_back(account.listen(fleetOperationsSnapshotProvider, operationsChanged));
    subscriptions.push_back(account.listen(fleetMaintenanceOverviewProvider, operationsChanged));
    inputs.take(account);
    subscriptions.push_back(account.listen(fleetSearchQueryProvider, changed));
    FleetFiltersController& filters = account.read(fleetFiltersProvider);
    // This subscription carries no callback: filter changes arrive through the controller's own
    // signal, connected below.
    subscriptions.push_back(account.listen(fleetFiltersProvider));
    QObject::connect(&filters, &FleetFiltersController::filtersChanged, receiver, changed);
}

// Walking the visible list drops selected ids that the search or filters hide. With A, B, C
// visible and C, A, X selected, the result is A, C.
QList<Truck> selectedFleetVehicles(const QList<Truck>& visible, const QSet<QString>& selected)
{
    QList<Truck> chosen;
    for (const Truck& truck : visible) {
        if (selected.contains(truck.id))
            chosen.append(truck);
    }
    return chosen;
}

QList<TruckViewModel> fleetViewModelsOf(ProviderContainer* account, const QList<Truck>& visible,
    const FleetListInputs& inputs)
{
    const QList<FleetVehicleRow> rows = account ? account->read(fleetVehicleRowsProvider) : unlinkedFleetVehicleRows(visible);
    // The index points into `rows`, so that local list has to stay in place until the last model
    // is built.
    const QHash<QString, const FleetVehicleRow*> byId = fleetVehicleRowsById(rows);
    QHash<QString, TruckViewModel> models;
    if (inputs.maintenanceRows)
        models = truckViewModelsByTruck(rows, *inputs.maintenanceRows);
    QList<TruckViewModel> result;
    result.reserve(visible.size());
    // A truck without a row yields a null row pointer. The null map tells missing maintenance rows
    // apart from rows that were loaded but hold nothing for this truck.
    for (const Truck& truck : visible)
        result.append(truckViewModelFor(inputs.maintenanceRows ? &models : nullptr, truck, byId.value(truck.id)));
    return result;
}

} // namespace quorvane
