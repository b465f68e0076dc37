/*
 * Finds the fleet truck of a live GPS vehicle by plate, makes one when none fits, and links the
 * two. The steps run strictly in turn: read the trucks, match, create on a miss, link, then
 * refresh the stored logins and links. The account's lifetime ticket is checked after each wait.
 */
#include "gps/links/GpsCreateAndLinkTruck.h"

#include "core/runtime/OwnerGone.h"
#include "core/runtime/ProviderContainer.h"
#include "core/util/PlateNumbers.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/planner/GpsTruckImport.h"

#include <cmath>

namespace quorvane {

QCoro::Task<LinkedFleetTruck> createAndLinkFleetTruck(ProviderContainer& account, GpsVehicle vehicle, Language language)
{
    // A fleet truck of the vehicle's plate is linked as it is; else a 40 t truck is made for it.
    // The account may end (a sign-out) while a step waits: OwnerGoneError then, before it is
    // touched again.
    ProviderContainer* scope = &account;
    // Taken before the first wait, so that an end of the account during any later step shows.
    const AsyncGuard::Ticket alive = scope->lifetimeTicket();
    TrucksRepository* trucks = &scope->read(trucksRepositoryProvider);
    const QString plate = plateForGpsVehicle(vehicle);
    auto fetching = trucks->fetchTrucks();
    const QList<Truck> existing = co_await std::move(fetching);
    throwIfOwnerGone(alive);
    std::optional<Truck> truck;
    bool created = false;
    // The first match wins; once a truck is set the other candidates are passed over.
    for (const Truck& candidate : existing)
        if (!truck && isTruck(candidate) && normalizePlateNumber(candidate.plateNumber) == normalizePlateNumber(plate))
            truck = candidate;
    if (!truck) {
        std::optional<double> odometer;
        // Whole kilometres: 120345.6 becomes 120346. An unknown reading stays unknown rather than
        // 0.
        if (vehicle.odometerKm)
            odometer = std::round(*vehicle.odometerKm);
        auto creating = trucks->createTruck(gpsVehicleTruckValues(plate, detectTruckMake(vehicle), vehicle.model, odometer));
        truck = co_await std::move(creating);
        throwIfOwnerGone(alive);
        created = true;
        scope->invalidate(fleetTrucksStreamProvider);
    }
    // Read after the waits above, so the link uses the accounts enabled now.
    const QList<GpsAccount> enabled = scope->read(gpsLiveStateProvider).enabledAccounts;
    auto linking = scope->read(gpsTruckLinkServiceProvider).linkGpsVehicleToTruck(enabled, truck->id, vehicle, language);
    co_await std::move(linking);
    throwIfOwnerGone(alive);
    // A link that fails throws before this, so neither list is refreshed for it.
    refreshGeofenceAccounts(*scope);
    refreshTruckProviderLinks(*scope);
    co_return LinkedFleetTruck{truck->plateNumber, created};
}

} // namespace quorvane
