/*
 * Wires the link repository, the lists read through it and the services that change them into
 * account-scoped providers. Each list provider watches a revision counter; raising the counter
 * makes the list load again, and the account id map, the resolver and the truck labels that watch
 * it follow. The services receive callbacks that raise these counters. At the end of the chain,
 * stored links, live vehicles and fleet trucks are merged into one entry per truck.
 */
#include "gps/links/GpsLinkProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/links/GpsVehicleSync.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"

namespace quorvane {

// The remover is installed only on a ScopedGpsAccountRegistry; for any other kind the cast gives
// null and the registry is returned as made.
std::shared_ptr<GpsAccountRegistry> makeGpsAccountRegistryWithBackendLogins(Ref& ref)
{
    std::shared_ptr<GpsAccountRegistry> made = makeGpsAccountRegistry(ref);
    if (auto* registry = dynamic_cast<ScopedGpsAccountRegistry*>(made.get())) {
        // Watching ties the registry to the repository: a new repository brings a new registry, so
        // the pointer captured below does not stay in use after its target is replaced.
        auto* repository = &ref.watch(backendGpsFleetLinkRepositoryProvider);
        registry->setBackendLoginRemover([repository](GpsAccount account) -> QCoro::Task<void> {
            auto deleting = deleteProviderGeofenceAccount(*repository, std::move(account));
            co_await std::move(deleting);
        });
    }
    return made;
}


namespace {

// The numbers themselves mean nothing; only a change matters, as it makes the watching list
// provider run again.
const Provider<qint64> truckProviderLinksRevisionProvider{"truckProviderLinksRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};
const Provider<qint64> geofenceAccountsRevisionProvider{"geofenceAccountsRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

} // namespace

const Provider<BackendGpsFleetLinkRepository> backendGpsFleetLinkRepositoryProvider{"backendGpsFleetLinkRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<BackendGpsFleetLinkRepository>(ref.watch(backendClientProvider)); }};

// Ref is taken by value here, unlike in the plain providers, so that it lives in the coroutine's
// frame across the wait.
const FutureProvider<QList<GpsTruckProviderLink>> truckProviderLinksProvider{"truckProviderLinks", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<GpsTruckProviderLink>> {
        // The value is dropped on purpose: the watch alone makes refreshTruckProviderLinks trigger
        // a new read.
        ref.watch(truckProviderLinksRevisionProvider);
        BackendGpsFleetLinkRepository& repository = ref.watch(backendGpsFleetLinkRepositoryProvider);
        auto fetching = repository.fetchTruckProviderLinks();
        co_return co_await std::move(fetching);
    }};

const FutureProvider<QList<GeofenceAccount>> geofenceAccountsProvider{"geofenceAccounts", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<GeofenceAccount>> {
        // Same arrangement as for the links, with its own counter, so either list can be reloaded
        // without the other.
        ref.watch(geofenceAccountsRevisionProvider);
        BackendGpsFleetLinkRepository& repository = ref.watch(backendGpsFleetLinkRepositoryProvider);
        auto fetching = repository.fetchGeofenceAccounts();
        co_return co_await std::move(fetching);
    }};

const Provider<GpsVehicleSyncService> gpsVehicleSyncServiceProvider{"gpsVehicleSyncService", ProviderScope::account,
    [](Ref& ref) {
        // The callbacks below run after this builder has returned, so they hold the account's
        // container and not the builder's ref. The registry is looked up at each call and is
        // therefore the current one.
        ProviderContainer* account = &ref.container();
        // Not watched: the service, and a run of it under way, stand while the registry is made anew.
        return std::make_unique<GpsVehicleSyncService>(ref.watch(backendClientProvider),
            ref.watch(backendGpsFleetLinkRepositoryProvider),
            [account]() -> GpsAccountRegistry& { return account->read(gpsAccountRegistryProvider); },
            [account] {
                // Reloading the logins also updates the account id map and the resolver, which
                // watch them.
                refreshGeofenceAccounts(*account);
                // A linked truck without an identity gets its vehicle's.
                reloadSharedTrucks(*account);
            });
    }};

void refreshTruckProviderLinks(ProviderContainer& account)
{
    // Always one more than the current value, for example 0 to 1, so the provider sees a real
    // change.
    account.set(truckProviderLinksRevisionProvider, account.read(truckProviderLinksRevisionProvider) + 1);
}

void refreshGeofenceAccounts(ProviderContainer& account)
{
    account.set(geofenceAccountsRevisionProvider, account.read(geofenceAccountsRevisionProvider) + 1);
}

// Both counters are raised before either wait, so each wait covers a read started after the
// refresh and not an earlier result. The task ends once both lists have been read.
QCoro::Task<void> reloadGpsFleetLinks(ProviderContainer& account)
{
    refreshGeofenceAccounts(account);
    refreshTruckProviderLinks(account);
    auto logins = readFuture(account, geofenceAccountsProvider);
    co_await std::move(logins);
    auto links = readFuture(account, truckProviderLinksProvider);
    co_await std::move(links);
}

const Provider<QHash<QString, QString>> gpsBackendAccountIdsProvider{"gpsBackendAccountIds", ProviderScope::account,
    [](Ref& ref) {
        const GpsLiveState& live = ref.watch(gpsLiveStateProvider);
        // Returning before the logins are watched means that, without enabled accounts, this
        // provider does not cause them to be loaded.
        if (live.enabledAccounts.isEmpty())
            return QHash<QString, QString>();
        return mapGpsAccountsToBackendAccounts(loadedListOrEmpty(ref.watch(geofenceAccountsProvider)), live.enabledAccounts);
    }};

const Provider<FleetGpsLinkResolver> fleetGpsLinkResolverProvider{"fleetGpsLinkResolver", ProviderScope::account,
    [](Ref& ref) {
        // The id map and the aliases come from the same list of logins, so a login refresh renews
        // both together.
        return FleetGpsLinkResolver(ref.watch(gpsBackendAccountIdsProvider),
            gpsLoginAliases(loadedListOrEmpty(ref.watch(geofenceAccountsProvider))));
    }};

const Provider<GpsTruckLinkService> gpsTruckLinkServiceProvider{"gpsTruckLinkService", ProviderScope::account, [](Ref& ref) {
    ProviderContainer* account = &ref.container();
    // The registry is watched here, unlike in the sync service, so this service is made anew along
    // with it.
    return std::make_unique<GpsTruckLinkService>(ref.watch(backendGpsFleetLinkRepositoryProvider),
        ref.watch(gpsAccountRegistryProvider), [account] {
            refreshGeofenceAccounts(*account);
            refreshTruckProviderLinks(*account);
        });
}};

// A truck gets an entry if it has an active link, a matched live vehicle or both, and none
// otherwise. A stored link decides the source even when a vehicle is matched as well; a vehicle
// without a link counts as autoMatched. With a link but no live vehicle, gpsVehicle stays unset
// and the labels come from the link.
QHash<QString, FleetTruckGpsLink> fleetTruckGpsLinks(const FleetGpsLinkResolver& resolver, const QList<GpsVehicle>& vehicles,
    const QList<GpsTruckProviderLink>& links, const QList<Truck>& trucks)
{
    QHash<QString, const GpsTruckProviderLink*> activeLinkOfTruck;
    for (const GpsTruckProviderLink& link : links) {
        // The first active link of a truck wins. With the list as the repository orders it, that
        // is the newest one.
        if (link.isActive && !link.truckId.isEmpty() && !activeLinkOfTruck.contains(link.truckId))
            activeLinkOfTruck.insert(link.truckId, &link);
    }
    const QHash<QString, const GpsVehicle*> matched = resolver.matchedVehicles(vehicles, links, trucks);
    QHash<QString, FleetTruckGpsLink> result;
    result.reserve(matched.size() + activeLinkOfTruck.size());
    for (const Truck& truck : trucks) {
        // value() gives null for a truck without an active link.
        const GpsTruckProviderLink* link = activeLinkOfTruck.value(truck.id);
        const auto vehicle = matched.constFind(truck.id);
        if (!link && vehicle == matched.constEnd())
            continue;
        FleetTruckGpsLink entry;
        entry.linkSource = link ? FleetGpsLinkSource::persisted : FleetGpsLinkSource::autoMatched;
        // The live vehicle's labels take precedence. In the other branch link cannot be null,
        // because trucks with neither were skipped above.
        if (vehicle != matched.constEnd()) {
            entry.gpsVehicle = **vehicle;
            entry.providerLabel = gpsProviderDisplayName((*vehicle)->provider);
            entry.accountLabel = (*vehicle)->accountLabel.value_or(QString());
        } else if (link->provider) {
            entry.providerLabel = gpsProviderDisplayName(*link->provider);
        }
        // This also covers a matched vehicle that carries no account label of its own.
        if (entry.accountLabel.isEmpty() && link)
            entry.accountLabel = link->accountLabel.value_or(QString());
        result.insert(truck.id, std::move(entry));
    }
    return result;
}

QHash<QString, FleetTruckGpsLink> GpsFleetTruckLinks::linksOfTrucks(Ref& ref, const QList<Truck>& trucks) const
{
    // Live state, links and resolver are all watched through the caller's ref, so whatever the
    // caller computes is renewed when any of them changes.
    const GpsLiveState& live = ref.watch(gpsLiveStateProvider);
    const QList<GpsTruckProviderLink>& links = loadedListOrEmpty(ref.watch(truckProviderLinksProvider));
    return fleetTruckGpsLinks(ref.watch(fleetGpsLinkResolverProvider), live.vehicles, links, trucks);
}

} // namespace quorvane
