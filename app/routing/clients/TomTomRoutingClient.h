#pragma once

// The TomTom half of routing: one calculateRoute request per question (GET, or POST with
// supporting points), never repeated, its answer checked for truck access, and the answers kept
// for 120 s (at most 32). Routes that must avoid countries are calculated by the company's PTV
// client instead.

#include "core/backend/ServiceClient.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RouteWaypoint.h"
#include "routing/api/RoutingErrors.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendHttpClient;
class Clock;
class PtvRoutingClient;

class TomTomRoutingClient {
public:
    static constexpr std::chrono::milliseconds kGetTimeout{40000};
    static constexpr std::chrono::milliseconds kPostTimeout{6000};
    static constexpr std::chrono::milliseconds kCacheLifetime{120000};
    static constexpr int kCacheCapacity = 32;

    TomTomRoutingClient(std::shared_ptr<BackendHttpClient> http, Clock& clock, QUrl host, QString apiKey);

    // The routes TomTom offers between the waypoints (with alternatives when asked), each checked.
    // A departure in the past is sent as now (TomTom refuses it); the cache still keys on the
    // departure's 5-minute bucket. A profile that excludes countries is PTV's to route (with the
    // same arguments); without a PTV client it fails with RoutePlanningException
    // "country_avoidance_unavailable".
    QCoro::Task<QList<RouteResult>> calculateRoutes(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
        std::optional<Instant> departure = std::nullopt, bool needAlternatives = true, QList<LatLng> supportingPoints = {});
    // The first route between the points, now, without alternatives.
    QCoro::Task<RouteResult> calculateRouteForWaypoints(TruckVehicleProfile profile, QList<LatLng> waypoints);
    QCoro::Task<RouteResult> calculateLeg(TruckVehicleProfile profile, double startLat, double startLng, double endLat,
        double endLng);

    // The recorded track snapped to TomTom's roads for a truck: the matched line, a repeated point
    // once. Sent once, never cached; UnsupportedRouteRequestError outside 2..5000 positions.
    static constexpr int kMaxMatchPositions = 5000;
    QCoro::Task<QList<LatLng>> matchTrack(QList<TrackPosition> positions, PtvRequestBudget* budget = nullptr);

    // The PTV client that routes what TomTom cannot avoid.
    void setPtvClient(std::shared_ptr<PtvRoutingClient> ptv) { m_ptv = std::move(ptv); }

    int requestCount() const { return m_requestCount; }
    int cachedEntries() const { return int(m_cache.size()); }

private:
    struct CacheEntry {
        Instant expires;
        QList<RouteResult> routes;
        qint64 order = 0;
    };

    Clock& m_clock;
    std::shared_ptr<PtvRoutingClient> m_ptv;
    QString m_apiKey;
    ServiceClient m_service;
    int m_requestCount = 0;
    qint64 m_insertions = 0;
    std::map<QString, CacheEntry> m_cache;
};

} // namespace quorvane
