#pragma once

// The typical loading time at a place, measured from GPS: the company's work orders with a
// matching loading stop, their stored tracks, and for those whose stored track shows no visit the
// track fetched from the GPS providers (and stored for next time). Results are kept 900 s per
// place. The GPS link, account and track stores are small interfaces here: until the GPS
// features provide them there are no links, no signed-in accounts and no stored points, and the
// answer is "no completed visits yet".

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "domain/gps/GpsTruckProviderLink.h"
#include "partners/api/LoadingVisitStatistics.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The GPS area's backend repository of these links implements it (the other areas read links).
class GpsFleetLinkRepository {
public:
    virtual ~GpsFleetLinkRepository() = default;
    // All links of the company, newest first.
    virtual QCoro::Task<QList<GpsTruckProviderLink>> fetchTruckProviderLinks() = 0;
    // Registry account id -> id of the company's stored login it stands for (the id a link names),
    // for each of `enabledAccounts` that stands for one. Links that name the registry's own ids
    // (no stored logins apart) map each account onto itself.
    virtual QCoro::Task<QHash<QString, QString>> storedLoginIdsOf(QList<GpsAccount> enabledAccounts);
};

// A driven route kept with a work order's snapshot, and the window it was read for.
struct TripGpsStoredRoute {
    QList<QList<double>> polyline;
    std::optional<Instant> windowStart;
    std::optional<Instant> windowEnd;
};

// The stored GPS points of work orders (`trip_gps_history`).
class TripGpsHistoryStore {
public:
    virtual ~TripGpsHistoryStore() = default;
    // The points of these work orders by work-order id, each list by time.
    virtual QCoro::Task<QHash<QString, QList<GpsHistoryPoint>>> readPoints(QList<QString> tripIds) = 0;
    // Stores a provider's points of a work order (a point already stored for that device and time
    // is replaced).
    virtual QCoro::Task<void> storePoints(QString tripId, QString deviceId, QList<GpsHistoryPoint> points) = 0;
    // The driven route kept with the work order's snapshot while the snapshot belongs to these
    // inputs (`fingerprint`); none without one.
    virtual QCoro::Task<std::optional<TripGpsStoredRoute>> readSnapshotRoute(QString tripId, QString fingerprint);
    // Keeps a route with the work order's snapshot for these inputs and its window; a store
    // without snapshots keeps none.
    virtual QCoro::Task<void> storeRoute(Instant capturedAt, QString fingerprint, QList<QList<double>> polyline,
        Instant windowEnd, Instant windowStart, QString tripId);
};

// The company's work orders that can have a loading stop at `address` planned by `now`, as the
// statistics read them: a source may hand more (the statistics apply their own rule), never the
// company's whole history.
using LoadingVisitTripSource = std::function<QCoro::Task<QList<Trip>>(QString address, Instant now)>;

// --- the driver's pieces ---
TripWithTrack pairTripWithTrack(const Trip& trip, const QHash<QString, QList<GpsHistoryPoint>>& pointsByTrip);
// Per truck id, its links: active ones first, then the most recently updated (else created) first.
QHash<QString, QList<GpsTruckProviderLink>> groupTruckProviderLinks(QList<GpsTruckProviderLink> links);
// One of the links of the work order's truck belongs to an account without a signed-in client.
bool needsRememberedSignIn(const Trip& trip, const QHash<QString, QList<GpsTruckProviderLink>>& links,
    const GpsAccountRegistry& accounts);
// The latest planned time among the work order's loading stops that match the address and are
// planned at or before `now`; none when there is no such stop.
std::optional<Instant> latestMatchingLoadingTime(const Trip& trip, const QString& address, const Instant& now);
// The span of track the provider is asked for: from the earliest (planned time - 12 h) to the
// latest of min(planned + 24 h, next stop's planned time + 6 h, now) over the matching loading
// stops. None when there are none or the span is empty.
std::optional<std::pair<Instant, Instant>> providerTrackWindow(const Trip& trip, const QString& address, const Instant& now);

class GpsLoadingVisitService {
public:
    static constexpr int kMostWorkOrders = 50;
    static constexpr int kMostProviderFetches = 12;
    static constexpr int kMostFetchWorkers = 3;
    static constexpr int kStoredReadChunk = 100;
    static constexpr int kStoreBatch = 500;

    GpsLoadingVisitService(LoadingVisitTripSource trips, GpsFleetLinkRepository& links, GpsAccountRegistry& accounts,
        TripGpsHistoryStore& tracks, Clock& clock);
    ~GpsLoadingVisitService();
    GpsLoadingVisitService(const GpsLoadingVisitService&) = delete;
    GpsLoadingVisitService& operator=(const GpsLoadingVisitService&) = delete;

    // Fails only when the work orders cannot be read; GPS failures leave the tracks as they are.
    QCoro::Task<LoadingVisitStatistics> statisticsFor(QString address, std::optional<double> lat, std::optional<double> lng);

private:
    struct Cached {
        Instant computedAt;
        LoadingVisitStatistics statistics;
    };
    QCoro::Task<void> fetchProviderTrack(TripWithTrack& candidate, QString address,
        const QHash<QString, QList<GpsTruckProviderLink>>& links, AsyncGuard::Ticket ticket);

    LoadingVisitTripSource m_trips;
    GpsFleetLinkRepository& m_links;
    GpsAccountRegistry& m_accounts;
    TripGpsHistoryStore& m_tracks;
    Clock& m_clock;
    QHash<QString, Cached> m_cache;
    AsyncGuard m_guard;
};

// The stores until the GPS features provide them: nothing linked, signed in or stored.
class NoGpsFleetLinks final : public GpsFleetLinkRepository {
public:
    QCoro::Task<QList<GpsTruckProviderLink>> fetchTruckProviderLinks() override;
};
class NoTripGpsHistory final : public TripGpsHistoryStore {
public:
    QCoro::Task<QHash<QString, QList<GpsHistoryPoint>>> readPoints(QList<QString>) override;
    QCoro::Task<void> storePoints(QString, QString, QList<GpsHistoryPoint>) override;
};

extern const Provider<GpsFleetLinkRepository> gpsFleetLinkRepositoryProvider;
extern const Provider<TripGpsHistoryStore> tripGpsHistoryStoreProvider;
// The work-order repository provides the list at start-up (its own library sits above this one);
// without it there are no work orders to measure.
extern const Provider<LoadingVisitTripSource> loadingVisitTripsProvider;

extern const Provider<GpsLoadingVisitService> gpsLoadingVisitServiceProvider;

struct LoadingVisitQuery {
    QString address;
    std::optional<double> lat;
    std::optional<double> lng;
    friend bool operator==(const LoadingVisitQuery&, const LoadingVisitQuery&) = default;
};
size_t qHash(const LoadingVisitQuery& query, size_t seed = 0);

QCoro::Task<LoadingVisitStatistics> loadLoadingVisitStatistics(Ref ref, LoadingVisitQuery query);
extern const FutureProviderFamily<LoadingVisitStatistics, LoadingVisitQuery> loadingVisitStatisticsProvider;

} // namespace quorvane
