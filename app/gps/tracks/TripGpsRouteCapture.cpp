#include "gps/tracks/TripGpsRouteCapture.h"

#include "core/auth/AuthProviders.h"
#include "core/runtime/OwnerGone.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "gps/geofences/TripArrivalSync.h"
#include "gps/tracks/TripGpsTrackStore.h"
#include "partners/api/GpsLoadingVisitService.h"
#include "routing/api/TripActualTrack.h"
#include "work_orders/api/OwnWorkOrderWrites.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

namespace quorvane {

QCoro::Task<void> captureTripGpsRoute(ProviderContainer& account, Trip trip, std::optional<Instant> queryEnd,
    std::optional<Instant> queryStart)
{
    // The account (and its stores with it) may end while the track is read or kept: each step after a
    // wait goes on only while it lives.
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    const Instant now = account.clock().now();
    const Instant start = actualsInstant(queryStart ? *queryStart : actualsWindowStart(trip));
    const Instant end = actualsInstant(queryEnd ? *queryEnd : actualsWindowEnd(trip, now));
    if (!(start < end))
        co_return;
    auto loading = loadTripActualTrackPairs(account, trip, end, start);
    const QList<QList<double>> pairs = co_await std::move(loading);
    if (pairs.size() < 2)
        co_return;
    if (!alive)
        throw OwnerGoneError();
    // The snapshot keeps the route with the inputs it belongs to; a store of another kind keeps none.
    if (auto* stored = dynamic_cast<BackendTripGpsTracks*>(&account.read(tripGpsHistoryStoreProvider))) {
        auto fetchingLinks = account.read(gpsFleetLinkRepositoryProvider).fetchTruckProviderLinks();
        const QList<GpsTruckProviderLink> all = co_await std::move(fetchingLinks);
        if (!alive)
            throw OwnerGoneError();
        QList<GpsTruckProviderLink> truckLinks;
        const QString truck = trip.truckId ? trip.truckId->trimmed() : QString();
        for (const GpsTruckProviderLink& link : all) {
            if (!truck.isEmpty() && link.truckId == truck)
                truckLinks.append(link);
        }
        auto storing = stored->storeRoute(now, tripGpsInputFingerprint(trip, truckLinks), pairs, end, start, trip.id);
        co_await std::move(storing);
        if (!alive)
            throw OwnerGoneError();
    }
    auto saving = writeOwnDerivedColumns(account.read(tripsRepositoryProvider),
        [&](TripsRepository& trips) { return trips.saveActualRoutePolyline(pairs, trip.id); });
    co_await std::move(saving);
}

QCoro::Task<void> refreshTripGpsSnapshotFingerprint(ProviderContainer& account, Trip loaded)
{
    auto* stored = dynamic_cast<BackendTripGpsTracks*>(&account.read(tripGpsHistoryStoreProvider));
    if (!stored)
        co_return;
    GpsFleetLinkRepository* links = &account.read(gpsFleetLinkRepositoryProvider);
    // Asked after the snapshot's read: only while the account (and its links) still lives.
    auto upgrading = stored->upgradeLegacyFingerprint(std::move(loaded), [links, alive = account.lifetimeTicket()] {
        if (!alive)
            throw OwnerGoneError();
        return links->fetchTruckProviderLinks();
    });
    co_await std::move(upgrading);
}

QCoro::Task<Trip> AccountTripRouteArrivals::syncTripArrivalsFromGps(Trip trip)
{
    TripArrivalSyncService arrivals(m_account.read(backendClientProvider), m_account.read(tripsRepositoryProvider),
        m_account.read(gpsAccountRegistryProvider), m_account.clock());
    arrivals.followOwner(m_account.lifetimeTicket());
    try {
        auto syncing = arrivals.syncTripArrivalsFromGps(std::move(trip));
        co_return co_await std::move(syncing);
    } catch (const LinksLeftOnError& error) {
        // Written; only the completed stops' geofence links stayed on.
        co_return error.stored();
    }
}

} // namespace quorvane
