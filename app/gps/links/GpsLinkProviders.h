#pragma once

// The account container's providers of the company's stored GPS logins and truck links, the
// resolver over them, and the fleet's view of its trucks' GPS vehicles.

#include "core/runtime/FutureProvider.h"
#include "fleet/api/FleetGpsLinks.h"
#include "gps/links/FleetGpsLinkResolver.h"
#include "gps/links/GpsFleetLinkRepository.h"
#include "gps/links/GpsTruckLinkService.h"

#include <QHash>
#include <QList>

namespace quorvane {

class GpsVehicleSyncService;

class ProviderContainer;

// A loaded list, or an empty one while it loads or after it failed.
template<typename T>
const QList<T>& loadedListOrEmpty(const AsyncValue<QList<T>>& value)
{
    static const QList<T> empty;
    const QList<T>* loaded = value.valueOrNull();
    return loaded ? *loaded : empty;
}

extern const Provider<BackendGpsFleetLinkRepository> backendGpsFleetLinkRepositoryProvider;
// The GPS area's registry whose "Forget saved account" deletes a Eurowag account's backend login.
std::shared_ptr<GpsAccountRegistry> makeGpsAccountRegistryWithBackendLogins(Ref& ref);
// The company's links (newest first) and stored logins; a refresh (below) reads them again.
extern const FutureProvider<QList<GpsTruckProviderLink>> truckProviderLinksProvider;
extern const FutureProvider<QList<GeofenceAccount>> geofenceAccountsProvider;
// Reads the links, or the logins, again.
void refreshTruckProviderLinks(ProviderContainer& account);
void refreshGeofenceAccounts(ProviderContainer& account);
// Reads both again and ends once both are read (or their read failed).
QCoro::Task<void> reloadGpsFleetLinks(ProviderContainer& account);

// Local GPS account id -> stored login id, from the live picture's enabled accounts and the
// loaded logins (empty while they load or failed).
extern const Provider<QHash<QString, QString>> gpsBackendAccountIdsProvider;
extern const Provider<FleetGpsLinkResolver> fleetGpsLinkResolverProvider;

// The account's one hand-over of live vehicles to the canonical vehicle records; a run reads the
// logins again.
extern const Provider<GpsVehicleSyncService> gpsVehicleSyncServiceProvider;

// The one link service of the account; its runs read the logins and links again.
extern const Provider<GpsTruckLinkService> gpsTruckLinkServiceProvider;

// Truck id -> the GPS link of each truck among `trucks` over these lists: linked trucks
// (persisted) with their live vehicle when it is live, plate-matched trucks (autoMatched).
QHash<QString, FleetTruckGpsLink> fleetTruckGpsLinks(const FleetGpsLinkResolver& resolver, const QList<GpsVehicle>& vehicles,
    const QList<GpsTruckProviderLink>& links, const QList<Truck>& trucks);

// The GPS area's implementation of the fleet's meeting point.
class GpsFleetTruckLinks final : public FleetGpsLinks {
public:
    QHash<QString, FleetTruckGpsLink> linksOfTrucks(Ref& ref, const QList<Truck>& trucks) const override;
};

} // namespace quorvane
