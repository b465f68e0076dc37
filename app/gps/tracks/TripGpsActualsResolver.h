#pragma once

// The actual driven distance of work orders from their trucks' GPS odometers. A work order's
// result is reused from its snapshot while the snapshot belongs to the work order's inputs and has
// not expired, else taken from the distance stored on the work order when that is still trusted,
// else measured: over the window from the arrival at the first loading stop to the arrival at the
// last stop (found in the provider's track when not confirmed yet), the odometer at its end minus
// the odometer at its start, with the fuel used over it. A completed work order gets the distance
// and the probe's track written back. At most four work orders are measured at once.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "gps/tracks/TripGpsLookup.h"
#include "gps/tracks/TripGpsTrackStore.h"
#include "work_orders/api/TripActualDistanceResult.h"
#include "work_orders/api/TripGpsActualsSeams.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripArrivalSyncService;
class TripsRepository;

inline constexpr int kMostActualsResolutions = 4;

// The key of a work order's result in the memory cache: the work order, when it was last
// changed, its stored distance and when that was taken, its truck and that truck's links.
QString tripActualsCacheKey(const Trip& trip, const QList<GpsTruckProviderLink>& links);

// The results computed or taken from the stored distance in the last five minutes, by
// tripActualsCacheKey, one for the account: a list read again shortly after (another period, the
// hourly read) takes them without asking the providers or the snapshots' expiry. Entries past
// their five minutes are swept once the cache has doubled since the last sweep.
class TripActualsMemoryCache {
public:
    static constexpr std::int64_t kKeepSeconds = 300;

    std::optional<TripActualDistanceResult> find(const QString& key, const Instant& now) const;
    void put(const QString& key, TripActualDistanceResult result, const Instant& now);

private:
    struct Entry {
        TripActualDistanceResult result;
        Instant expires;
    };
    QHash<QString, Entry> m_entries;
    qsizetype m_sweepAt = 256;
};
extern const Provider<TripActualsMemoryCache> tripActualsMemoryCacheProvider;

class TripGpsActualsResolver {
public:
    // Everything given belongs to the account whose lifetime `account` follows: once it ended, the
    // resolution stops at its next step without touching any of it (and ends with OwnerGoneError).
    // Without a cache the memory cache is neither read nor written. With the arrival service, a work
    // order whose planned stops still wait for their GPS arrivals has them confirmed first, and is
    // measured as that wrote it.
    TripGpsActualsResolver(BackendTripGpsTracks& store, GpsFleetLinkRepository& links, GpsAccountRegistry& accounts,
        TripsRepository& trips, Clock& clock, AsyncGuard::Ticket account, TripActualsMemoryCache* cache = nullptr,
        TripArrivalSyncService* arrivals = nullptr, bool lookBack = true);

    // The result of each work order by id; a work order whose resolution failed has missingGpsData.
    // Each result is told to `progress` as it finishes; once it says stop, no further work order is
    // started and nothing more is told, and the answer holds the results told so far.
    QCoro::Task<QHash<QString, TripActualDistanceResult>> resolveTrips(QList<Trip> trips, TripActualsProgress progress = {});

    // The stored snapshot's result when it may be shown as it is.
    static std::optional<TripActualDistanceResult> resultFromSnapshot(const QString& fingerprint, const Instant& now,
        const std::optional<TripGpsSnapshot>& snapshot, const Trip& trip);

private:
    QCoro::Task<TripActualDistanceResult> resolveTrip(Trip trip, QList<GpsTruckProviderLink> links,
        std::optional<TripGpsSnapshot> snapshot);
    QCoro::Task<TripActualDistanceResult> computeActualDistance(Trip trip, QList<GpsTruckProviderLink> links);
    // The work order with its GPS arrivals confirmed when some planned stop waits for them; as it
    // was when the sync fails.
    QCoro::Task<Trip> withArrivalsSynced(Trip trip);
    struct ProbeWindow {
        Instant start;
        Instant end;
        GpsLookupCandidate candidate;
        QList<GpsHistoryPoint> points;
    };
    QCoro::Task<std::optional<ProbeWindow>> probeStopWindow(QList<GpsLookupCandidate> candidates, Instant end,
        Instant start, Trip trip);
    // The provider's answers for a candidate, a period longer than a RangeGPS account answers
    // asked again in 32-day pieces. The odometer's other failures reach the caller; the period
    // telemetry's and the fuel's give none.
    QCoro::Task<std::optional<GpsOdometerSummary>> fetchOdometerSummary(GpsLookupCandidate candidate, Instant end, Instant start);
    QCoro::Task<std::optional<GpsPeriodTelemetry>> fetchPeriodTelemetry(GpsLookupCandidate candidate, Instant end, Instant start);
    QCoro::Task<std::optional<GpsFuelSummary>> fetchFuelSummary(std::optional<double> metres, GpsLookupCandidate candidate,
        Instant end, Instant start);
    // The first candidate's believable fuel summary of the period.
    QCoro::Task<std::optional<GpsFuelSummary>> fuelSummaryForDistance(std::optional<double> metres,
        QList<GpsLookupCandidate> candidates, Instant end, Instant start);
    GpsProviderClient* signedInClient(const GpsLookupCandidate& candidate) const;
    QCoro::Task<void> storeProbeRoute(QList<GpsTruckProviderLink> links, Trip trip, ProbeWindow probe);
    QCoro::Task<void> storeResultSnapshot(QString fingerprint, Instant now, TripActualDistanceResult result, Trip trip);
    // The accounts to ask for the links, those with a signed-in client only.
    QList<GpsLookupCandidate> candidatesOf(const QList<GpsTruckProviderLink>& links) const;
    // Unwinds the resolution of a work order once the account ended (past the handlers that
    // contain a provider's or a store's failure).
    void stopIfAccountEnded() const;

    BackendTripGpsTracks& m_store;
    GpsFleetLinkRepository& m_links;
    GpsAccountRegistry& m_accounts;
    TripsRepository& m_trips;
    Clock& m_clock;
    AsyncGuard::Ticket m_account;
    TripActualsMemoryCache* m_cache;
    TripArrivalSyncService* m_arrivals;
    // A window longer than 62 days is answered without a provider.
    bool m_lookBack;
};

// The GPS module's source of the work orders' results, over the account's resolver.
QCoro::Task<QHash<QString, TripActualDistanceResult>> watchTripGpsActuals(ProviderContainer& account, QList<QString> tripIds);
// The same with other options (look-back, memory cache).
QCoro::Task<QHash<QString, TripActualDistanceResult>> watchTripGpsActualsWith(ProviderContainer& account, QList<QString> tripIds,
    TripActualsOptions options);
// The same, telling each result as it finishes.
QCoro::Task<QHash<QString, TripActualDistanceResult>> streamTripGpsActuals(ProviderContainer& account, QList<QString> tripIds,
    TripActualsProgress progress);

} // namespace quorvane

// The result as a snapshot's payload, and back.
QUORVANE_RECORD_JSON_EXTERN(quorvane::TripActualDistanceResult)
