#pragma once

// The "hybrid" routing setting: PTV and TomTom are asked at the same time for the same truck,
// stops and departure, and only routes of a group in which both providers start and end at the
// same places are offered. A provider that is only unavailable (rate limit, time-out, HTTP
// 401/403/429/5xx) leaves the other's routes, marked with the missing provider, unless a stop
// demands both; a restriction at the first or last stop ends the comparison at once. A truck that
// must avoid countries is planned by PTV alone, and TomTom may then offer a route guided along it.

#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RouteWaypoint.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;

class HybridRoutingClient {
public:
    // Candidate lists while a calculation runs; each call carries a list of its own.
    using RoutesProgress = std::function<void(const QList<RouteResult>&)>;
    // Each provider's routes for the stops (PTV and TomTom in production); the progress callback
    // is empty when nobody follows the calculation.
    using ProviderRoutes = std::function<QCoro::Task<QList<RouteResult>>(TruckVehicleProfile, QList<RouteWaypoint>,
        std::optional<Instant>, bool, RoutesProgress)>;
    // TomTom's route guided through supporting points, its countries checked against the
    // profile's excluded ones.
    using GuidedRoutes = std::function<QCoro::Task<QList<RouteResult>>(TruckVehicleProfile, QList<RouteWaypoint>,
        std::optional<Instant>, QList<LatLng>)>;
    using TollEstimate = std::function<QCoro::Task<RouteResult>(RouteResult, Instant, TruckVehicleProfile)>;

    static constexpr int kCacheCapacity = 32;
    static constexpr std::chrono::milliseconds kCacheLifetime{120000};
    static constexpr std::chrono::milliseconds kGuidedLimit{6000};

    HybridRoutingClient(ProviderRoutes ptv, ProviderRoutes tomTom, Clock& clock, GuidedRoutes guidedTomTom = {},
        TollEstimate estimateTolls = {});
    ~HybridRoutingClient();

    // Best first (departing now without `departure`): at most 4 routes with alternatives, else 1.
    // With `onRoutes` a comparison cached within two minutes is shown first, then every
    // comparable state of both providers' answers, then the result. FormatError "Two route stops
    // are required."; StateError "hybrid_routing_unavailable"; EndpointAccessException.
    QCoro::Task<QList<RouteResult>> calculateRoutes(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
        std::optional<Instant> departure = std::nullopt, bool needAlternatives = true, RoutesProgress onRoutes = {});
    // The first route through the points, now, with its toll estimate.
    QCoro::Task<RouteResult> calculateRouteForWaypoints(TruckVehicleProfile profile, QList<LatLng> points);
    QCoro::Task<RouteResult> calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to, std::optional<Instant> departure,
        bool bothProviders);

    // PTV's routes around the excluded countries, then TomTom's guided along the best of them
    // when it starts and ends where PTV does. When TomTom cannot reach one of two stops where PTV
    // ends, both are asked again from PTV's road next to the stops; any other failure of the
    // comparison keeps PTV's routes.
    QCoro::Task<QList<RouteResult>> calculateRoutesAvoidingCountries(bool needAlternatives, RoutesProgress onRoutes,
        std::optional<Instant> departure, TruckVehicleProfile profile, QList<RouteWaypoint> waypoints);
    // TomTom guided along `reference` (a clean PTV route) through its own supporting points.
    QCoro::Task<QList<RouteResult>> constrainedTomTomComparison(RouteResult reference, Instant departure,
        TruckVehicleProfile profile, QList<RouteWaypoint> waypoints);

    int cachedEntries() const { return int(m_cache->size()); }

    struct CacheEntry {
        QString key;
        Instant expires;
        QList<RouteResult> routes;
    };

private:
    // The guided comparison within 6 s and the TomTom routes that share the reference's ends,
    // led by the reference; FormatError "No comparable country-safe TomTom route." without one.
    QCoro::Task<QList<RouteResult>> guidedComparison(RouteResult reference, QList<LatLng> line, Instant at, TruckVehicleProfile profile,
        QList<RouteWaypoint> waypoints);
    void dropExpired();
    void storeInCache(const QString& key, const QList<RouteResult>& routes);

    ProviderRoutes m_ptv;
    ProviderRoutes m_tomTom;
    Clock& m_clock;
    GuidedRoutes m_guidedTomTom;
    TollEstimate m_estimateTolls;
    // Oldest first.
    std::shared_ptr<std::vector<CacheEntry>> m_cache = std::make_shared<std::vector<CacheEntry>>();
    AsyncGuard m_lifetime;
};

// The cache key of a hybrid request: ["explicit-departure-v3", [[lat, lng, radius|null], ...],
// the profile's JSON, departure bucket of five minutes].
QString hybridRequestKey(const QList<RouteWaypoint>& waypoints, const TruckVehicleProfile& profile, const Instant& departure);

// A stop TomTom cannot reach, moved onto PTV's road: the road point nearest the reported point,
// then at least 120 m further along (towards the end for the origin, the start for the
// destination); the reported point itself when the road is more than 250 m away or a step of
// it is longer than 500 m.
LatLng moveEndpointOntoReference(const QList<LatLng>& geometry, LatLng reported, bool origin);

// An error that only says the provider cannot answer now.
bool isRoutingUnavailableError(std::exception_ptr error);

} // namespace quorvane
