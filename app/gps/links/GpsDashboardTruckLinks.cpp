/*
 * Turns the vehicles chosen on the map into linked fleet trucks and gives back the
 * vehicle-to-truck map. prepareTruckLinksForSelection drives the rest: it finds or makes a truck
 * for each live key without one, then hands the pairs to the link service in one run. Both the
 * plate search and the final map read the shared trucks notifier, so a new truck has to reach it
 * first.
 */
#include "gps/links/GpsDashboardTruckLinks.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/ProviderContainer.h"
#include "core/util/PlateNumbers.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/FleetRows.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/links/FleetGpsLinkResolver.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/planner/GpsTruckImport.h"

#include <cmath>

namespace quorvane {

// The account may end (a sign-out) while a step waits: each step throws OwnerGoneError then,
// before it touches the account or what it read of it again.

QCoro::Task<QString> GpsDashboardTruckLinks::resolveFleetTruckForGpsVehicle(GpsVehicle vehicle)
{
    ProviderContainer* account = &m_account;
    const AsyncGuard::Ticket alive = account->lifetimeTicket();
    TrucksNotifier* notifier = &account->read(trucksNotifierProvider);
    // The search below reads the notifier's list; searching it before it is loaded would look like
    // a miss and make a second truck.
    auto loading = notifier->loadOnce();
    co_await std::move(loading);
    throwIfOwnerGone(alive);
    const QString plate = plateForGpsVehicle(vehicle);
    const QString normalised = normalizePlateNumber(plate);
    // A plate that normalises to nothing skips the search, as it would equal that of any truck
    // without a plate.
    if (!normalised.isEmpty())
        for (const Truck& truck : notifier->trucks())
            if (isTruck(truck) && normalizePlateNumber(truck.plateNumber) == normalised)
                co_return truck.id;
    std::optional<double> odometer;
    if (vehicle.odometerKm)
        odometer = std::round(*vehicle.odometerKm);
    auto creating = account->read(trucksRepositoryProvider)
                        .createTruck(gpsVehicleTruckValues(plate, detectTruckMake(vehicle), vehicle.model, odometer));
    const Truck created = co_await std::move(creating);
    throwIfOwnerGone(alive);
    // Waits for the reload before giving the id, so that another chosen vehicle of the same plate
    // finds this truck instead of making one more.
    auto reloading = reloadFleetTrucks();
    co_await std::move(reloading);
    co_return created.id;
}

QCoro::Task<void> GpsDashboardTruckLinks::reloadFleetTrucks()
{
    ProviderContainer* account = &m_account;
    const AsyncGuard::Ticket alive = account->lifetimeTicket();
    auto fetching = account->read(trucksRepositoryProvider).fetchTrucks();
    QList<Truck> trucks = co_await std::move(fetching);
    throwIfOwnerGone(alive);
    TrucksNotifier& notifier = account->read(trucksNotifierProvider);
    // The second condition matters for an empty fleet: its list equals one not loaded yet, but
    // must still be set. The comparison comes before the move empties the local list.
    if (trucks != notifier.trucks() || !notifier.hasLoadedList())
        notifier.setTrucks(std::move(trucks));
    account->invalidate(fleetTrucksStreamProvider);
}

QCoro::Task<std::optional<QHash<QString, QString>>> GpsDashboardTruckLinks::ensureTruckProviderLinks(
    std::optional<GpsLinkLivePicture> live, QList<QPair<QString, QString>> entries, Language language)
{
    ProviderContainer* account = &m_account;
    const AsyncGuard::Ticket alive = account->lifetimeTicket();
    // The picture is copied into the run, not moved, because the map below needs it afterwards.
    auto linking = account->read(gpsTruckLinkServiceProvider).linkVehiclesToTrucks(live, std::move(entries), language);
    const GpsTruckLinkRun run = co_await std::move(linking);
    throwIfOwnerGone(alive);
    // None, not an empty map, tells the caller that this run linked nothing.
    if (run.linked == 0)
        co_return std::nullopt;
    // The map over what the run saved: the stored lists read again later.
    const FleetGpsLinkResolver resolver(mapGpsAccountsToBackendAccounts(run.logins, live->enabledAccounts), gpsLoginAliases(run.logins));
    co_return resolver.buildVehicleTruckMap(run.links, account->read(trucksNotifierProvider).trucks(), live->vehicles);
}

QCoro::Task<std::optional<QHash<QString, QString>>> GpsDashboardTruckLinks::prepareTruckLinksForSelection(
    std::optional<GpsLinkLivePicture> live, QList<QString> selectedKeys, QHash<QString, QString> vehicleTrucks, Language language)
{
    if (!live)
        throw StateError(kGpsDashboardNotReady.pick(language));
    const AsyncGuard::Ticket alive = m_account.lifetimeTicket();
    QHash<QString, GpsVehicle> byKey;
    // Of two live vehicles with the same key the later one stays.
    for (const GpsVehicle& vehicle : live->vehicles)
        byKey.insert(gpsVehicleKey(vehicle), vehicle);
    QList<QPair<QString, QString>> entries;
    for (const QString& key : std::as_const(selectedKeys)) {
        const auto vehicle = byKey.constFind(key);
        if (vehicle == byKey.constEnd())
            continue;
        // An empty truck id counts like a missing one.
        QString truckId = vehicleTrucks.value(key);
        if (truckId.isEmpty()) {
            // One vehicle at a time: the next search must see a truck made here.
            auto resolving = resolveFleetTruckForGpsVehicle(*vehicle);
            truckId = co_await std::move(resolving);
            throwIfOwnerGone(alive);
        }
        entries.append({key, truckId});
    }
    auto linking = ensureTruckProviderLinks(std::move(live), std::move(entries), language);
    co_return co_await std::move(linking);
}

} // namespace quorvane
