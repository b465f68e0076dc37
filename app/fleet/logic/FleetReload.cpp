/*
 * Makes the account's live vehicle list read again and holds the caller until that read settles.
 * It subscribes first, then invalidates, then waits on the subscription for as long as the list
 * reports loading.
 */
#include "fleet/logic/FleetReload.h"

#include "core/runtime/SignalWait.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/ServiceDue.h"
#include "fleet/logic/FleetProviders.h"

namespace quorvane {

QCoro::Task<void> reloadFleetVehicles(ProviderContainer* account, QPointer<QObject> owner, bool maintenanceToo)
{
    if (!account)
        co_return;
    // Subscribed before the invalidation, so that the changes it causes reach this listener; the
    // loop below waits on its signal.
    const std::unique_ptr<ProviderSubscription> vehicles = account->listen(fleetTrucksStreamProvider);
    if (maintenanceToo)
        account->invalidate(fleetMaintenanceRowsProvider);
    account->invalidate(fleetTrucksStreamProvider);
    // One change need not end the loading, so the state is read again after each. The 30 s start
    // anew with every wait.
    while (owner && account->read(fleetTrucksStreamProvider).isLoading()) {
        auto next = nextSignal(vehicles.get(), &ProviderSubscription::changed, std::chrono::seconds(30));
        const bool changed = co_await std::move(next);
        if (!changed)
            break;
    }
}

} // namespace quorvane
