#include "fleet/logic/FleetReload.h"

#include "fleet/logic/FleetProviders.h"

#include <qcoro/qcorosignal.h>

namespace quorvane {

QCoro::Task<void> reloadFleetVehicles(ProviderContainer* account, QPointer<QObject> owner, bool maintenanceToo)
{
    if (!account)
        co_return;
    const std::unique_ptr<ProviderSubscription> vehicles = account->listen(fleetTrucksStreamProvider);
    if (maintenanceToo)
        account->invalidate(fleetMaintenanceRowsProvider);
    account->invalidate(fleetTrucksStreamProvider);
    while (owner && account->read(fleetTrucksStreamProvider).isLoading()) {
        const auto changed = co_await qCoro(vehicles.get(), &ProviderSubscription::changed, std::chrono::seconds(30));
        if (!changed)
            break;
    }
}

} // namespace quorvane
