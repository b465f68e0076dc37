/*
 * Gives completed work orders their driven route in one sequential pass. It filters the work
 * orders, reads their snapshots and truck links in bulk, then derives a window and a fingerprint
 * for each and skips those whose route is already stored or was tried recently. For the rest it
 * loads the track and stores it through BackendTripGpsTracks. The account's attempt memory is
 * shared by its passes, and after each suspension the lifetime ticket is checked before the
 * account is used again.
 */
#include "gps/tracks/TripGpsTrackSync.h"

#include "domain/gps/GpsAccountRegistry.h"
#include "domain/gps/GpsProviderClient.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "gps/tracks/TripGpsLookup.h"
#include "gps/tracks/TripGpsTrackStore.h"
#include "partners/api/GpsLoadingVisitService.h"
#include "routing/api/TripActualTrack.h"

#include <iterator>

namespace quorvane {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kAttemptSeconds = 3600;
constexpr std::int64_t kLongestWindowSeconds = 62LL * 24 * 3600;

// Window and fingerprint are part of the key, so a corrected arrival or changed inputs allow a new
// try at once.
QString attemptKey(const Trip& trip, const std::pair<Instant, Instant>& window, const QString& fingerprint)
{
    return trip.id + u'|' + window.first.toIsoUtc() + u'|' + window.second.toIsoUtc() + u'|' + fingerprint;
}

bool anySignedInAccount(GpsAccountRegistry& accounts, const QList<GpsTruckProviderLink>& links)
{
    for (const GpsLookupCandidate& candidate : tripRouteLookupCandidates(links, accounts.enabledAccounts())) {
        const GpsProviderClient* client = accounts.clientForAccount(candidate.providerAccountId);
        if (client && client->isSignedIn())
            return true;
    }
    return false;
}

// The bounds must be equal, not just close: an arrival moved by one minute makes the route be
// taken again. A snapshot without bounds never equals a window.
bool routeAlreadyStored(const std::optional<TripGpsSnapshot>& snapshot, const QString& fingerprint,
    const std::pair<Instant, Instant>& window)
{
    if (!snapshot)
        return false;
    const bool hasRoute = snapshot->hasRoutePolyline || (snapshot->routePolyline && snapshot->routePolyline->size() >= 2);
    return hasRoute && snapshot->matchesFingerprint(fingerprint) && snapshot->routeWindowStartAt == window.first
        && snapshot->routeWindowEndAt == window.second;
}

} // namespace

// Each bound is filled on its own. With a confirmed loading arrival at 08:00, no last stop arrival
// and an available result queried from 07:30 to 17:00, the window is 08:00 to 17:00.
std::optional<std::pair<Instant, Instant>> tripTrackSyncWindow(const Trip& trip, const TripActualDistanceResult* result)
{
    std::optional<Instant> start = firstGpsConfirmedLoadingArrival(trip);
    std::optional<Instant> end = lastRouteStopArrival(trip);
    const bool fromResult = result && result->status == TripActualDistanceStatus::available && result->source
        && !result->source->isEmpty();
    if (fromResult) {
        if (!start)
            start = result->query_start_at;
        if (!end)
            end = result->query_end_at;
    }
    if (!start || !end)
        return std::nullopt;
    const Instant from = actualsInstant(*start).toUtc();
    const Instant to = actualsInstant(*end).toUtc();
    // Equal bounds are refused, while a window of exactly 62 days still passes.
    if (!(from < to) || to.microsSinceEpoch() - from.microsSinceEpoch() > kLongestWindowSeconds * kMicrosPerSecond)
        return std::nullopt;
    return std::pair(from, to);
}

const Provider<TripTrackSyncAttempts> tripTrackSyncAttemptsProvider{"tripTrackSyncAttempts", ProviderScope::account,
    [](Ref&) { return std::make_unique<TripTrackSyncAttempts>(); }};

QCoro::Task<void> syncCompletedTripTracks(ProviderContainer& account, QList<Trip> trips,
    QHash<QString, TripActualDistanceResult> results, std::function<void(const QString&, std::exception_ptr)> failed)
{
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    // Storing routes needs readSnapshots, which the store interface is not shown to offer, so with
    // another kind of store the pass does nothing.
    auto* store = dynamic_cast<BackendTripGpsTracks*>(&account.read(tripGpsHistoryStoreProvider));
    QList<Trip> completed;
    for (Trip& trip : trips) {
        if (isCompletedWorkOrder(trip) && trip.truckId && !trip.truckId->trimmed().isEmpty() && isOnOrAfterActualsCutover(trip))
            completed.append(std::move(trip));
    }
    if (!store || completed.isEmpty())
        co_return;
    QList<QString> ids;
    for (const Trip& trip : completed)
        ids.append(trip.id);
    auto readingSnapshots = store->readSnapshots(ids);
    const QHash<QString, TripGpsSnapshot> snapshots = co_await std::move(readingSnapshots);
    if (!alive)
        co_return;
    auto readingLinks = account.read(gpsFleetLinkRepositoryProvider).fetchTruckProviderLinks();
    QHash<QString, QList<GpsTruckProviderLink>> byTruck;
    for (const GpsTruckProviderLink& link : co_await std::move(readingLinks))
        byTruck[link.truckId].append(link);
    if (!alive)
        co_return;

    // One time serves the whole pass: for expiry, for new attempts and as the capture time. An
    // attempt made at 10:00 lasts until 11:00 and is erased by a pass that starts at 11:00 sharp.
    const Instant now = account.clock().now();
    {
        TripTrackSyncAttempts& attempts = account.read(tripTrackSyncAttemptsProvider);
        for (auto it = attempts.until.begin(); it != attempts.until.end();)
            it = now < it.value() ? std::next(it) : attempts.until.erase(it);
    }

    for (const Trip& trip : completed) {
        if (!alive)
            co_return;
        const QList<GpsTruckProviderLink> links = byTruck.value(*trip.truckId);
        if (links.isEmpty())
            continue;
        const auto result = results.constFind(trip.id);
        const std::optional<std::pair<Instant, Instant>> window =
            tripTrackSyncWindow(trip, result == results.cend() ? nullptr : &*result);
        if (!window)
            continue;
        const QString fingerprint = tripGpsInputFingerprint(trip, links);
        const std::optional<TripGpsSnapshot> snapshot =
            snapshots.contains(trip.id) ? std::optional(snapshots.value(trip.id)) : std::nullopt;
        if (routeAlreadyStored(snapshot, fingerprint, *window))
            continue;
        const QString key = attemptKey(trip, *window, fingerprint);
        // Read again at every work order: the memory is the account's, not this pass's.
        TripTrackSyncAttempts& attempts = account.read(tripTrackSyncAttemptsProvider);
        if (attempts.until.contains(key))
            continue;
        // Noted before the load suspends, so that an overlapping pass skips this work order. A
        // failed load keeps the note too and waits out the hour.
        attempts.until.insert(key, now.addSecs(kAttemptSeconds));
        try {
            auto loading = loadTripActualTrackPairs(account, trip, window->second, window->first);
            const QList<QList<double>> pairs = co_await std::move(loading);
            if (!alive)
                co_return;
            if (pairs.size() >= 2) {
                auto storing = store->storeRoute(now, fingerprint, pairs, window->second, window->first, trip.id);
                // Writes under the fingerprint used for the skip check above, so that the next
                // pass can recognise the route as stored.
                co_await std::move(storing);
            } else if (!anySignedInAccount(account.read(gpsAccountRegistryProvider), links)) {
                // Tried again once an account of the truck is signed in.
                account.read(tripTrackSyncAttemptsProvider).until.remove(key);
            }
        } catch (...) {
            // The account may have ended while the load or the write was suspended; its failure is
            // then not reported.
            if (!alive)
                co_return;
            if (failed)
                failed(trip.id, std::current_exception());
        }
    }
}

} // namespace quorvane
