#pragma once

// The PTV Developer routing client: the routing/v1/routes request, its cache with shared requests
// in flight, and the HTTP exchange with three attempts on 429, a 30 s limit per attempt and the
// typed errors of PTV's answers. The key travels only in the ApiKey header.

#include "core/backend/ServiceClient.h"
#include "core/backend/SharedFlight.h"
#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RouteWaypoint.h"
#include "routing/api/RoutingErrors.h"
#include "routing/api/PtvMapMatching.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendHttpClient;
class Clock;

// "<lat>,<lng>" (shortest form, an integral value as 42.0) and ";radius=<m>" for a circle.
QString ptvWaypointText(const RouteWaypoint& waypoint);
// 24 settings joined by "|": the vehicle part of every PTV cache key.
QString vehicleProfileFingerprint(const TruckVehicleProfile& profile);
// UTC milliseconds integer-divided by 300000.
qint64 startTimeBucket(const Instant& instant);

using PtvLocations = std::variant<QString /* route id */, QList<RouteWaypoint>, QList<LatLng>>;
// The query of a routing/v1/routes request, parameters in the documented order, after
// "routing/v1/routes?" (a route id is percent-encoded).
QString buildPtvRoutesQuery(const QString& results, const Instant& start, const TruckVehicleProfile& profile,
    const PtvLocations& locations);
QString ptvRouteCacheKey(const QString& operation, const QString& results, const Instant& start,
    const TruckVehicleProfile& profile, const std::variant<QString, QList<LatLng>>& locations);

// The error of one refused answer: a PtvWaypointMatchException for unmatched waypoints of a
// routing/v1/routes request (`waypointCount` its waypoints), else none.
// The key of a verified primary route: the JSON text of ["verified-work-order-primary-v5",
// [[lat, lng, radius|null], ...], vehicle fingerprint, start bucket].
QString ptvPrimaryRouteKey(const QList<RouteWaypoint>& waypoints, const TruckVehicleProfile& profile, const Instant& departure);

std::optional<PtvWaypointMatchException> ptvWaypointError(int status, const QString& path, int waypointCount,
    const QByteArray& body);
PtvRateLimitException ptvRateLimitError(const QByteArray& body);

class PtvRoutingClient {
public:
    static constexpr std::chrono::milliseconds kAttemptTimeout{30000};
    static constexpr std::chrono::microseconds kCacheAge{119999999};
    static constexpr int kCacheCapacity = 64;
    static inline const QString kLegResults = QStringLiteral("POLYLINE,TOLL_COSTS,TOLL_SECTIONS,VIOLATION_EVENTS,WAYPOINT_EVENTS");

    PtvRoutingClient(std::shared_ptr<BackendHttpClient> http, Clock& clock, QUrl host, QString apiKey);
    ~PtvRoutingClient();

    // One exchange: up to three attempts when PTV answers 429 (1 s, then 2 s apart), 30 s each.
    QCoro::Task<BackendResponse> request(QString label, QByteArray method, QList<int> accepted, QString pathAndQuery,
        QByteArray body = {}, PtvRequestBudget* budget = nullptr);
    QCoro::Task<RouteResult> getJson(QString label, QString pathAndQuery, PtvRequestBudget* budget = nullptr);
    // getJson within `limit`, else TimeoutError "PTV API request timed out" (the request runs on
    // to its end unobserved).
    QCoro::Task<RouteResult> getJsonWithin(QString label, QString pathAndQuery, std::chrono::milliseconds limit);

    // Candidate lists as they improve; each call carries a list of its own.
    using RoutesProgress = std::function<void(const QList<RouteResult>&)>;
    static inline const QString kVerifiedResults = QStringLiteral("ROUTE_ID,POLYLINE,VIOLATION_EVENTS,WAYPOINT_EVENTS");

    // The primary route first, then up to two alternatives PTV offers between two plain stops
    // (fetched by id, one or two at a time); with `needAlternatives` false exactly one route,
    // through the cache of verified primary routes. A primary with restrictions gets a fresh
    // calculation beside the alternatives, which replaces them when they are all restricted too.
    // FormatError below two waypoints, RoutePointLimitException above 25.
    QCoro::Task<QList<RouteResult>> calculateRoutes(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
        std::optional<Instant> departure = std::nullopt, bool needAlternatives = true, RoutesProgress onRoutes = {});
    // A fully built request fetched as the primary truck route and passed through the truck
    // constraint recovery (with its callbacks).
    QCoro::Task<RouteResult> calculatePrimaryTruckRoute(QString address, TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
        std::function<void()> onRecovery = {}, std::function<bool()> isCurrent = {});

    // Second looks at a truck route (PtvRouteVerification.cpp). None fails its caller: on any
    // failure the route given comes back and one "PTVService" line is logged.
    static constexpr std::chrono::milliseconds kRecoveryCorridorLimit{4000};
    static constexpr std::chrono::milliseconds kRecoveryVerifyLimit{6000};
    // A route restricted away from its stops: a permitted corridor is asked for (at average
    // traffic, reversed unless the request used realistic traffic) and the request repeated through
    // via points along it; the verified answer replaces the route only when it is clean and reaches
    // both ends. `onRecovery` hears that the search started; `isCurrent` can stop it between requests.
    QCoro::Task<RouteResult> recoverTruckConstraints(RouteResult route, QString address, TruckVehicleProfile profile,
        QList<RouteWaypoint> waypoints, std::function<void()> onRecovery = {}, std::function<bool()> isCurrent = {});
    // Between two plain stops for a fastest, toll-allowing truck: the loop check, then (when it
    // kept the route) the detour check.
    QCoro::Task<RouteResult> applyDetourChecks(RouteResult route, QString address, TruckVehicleProfile profile,
        std::optional<QString> resultsOverride = std::nullopt);
    // A long loop is cut by a 100 m shaping point at its end; the answer must save 5 km and 5 %.
    QCoro::Task<RouteResult> verifyRouteLoop(RouteResult route, std::optional<QString> resultsOverride, QString address,
        TruckVehicleProfile profile);
    // A truck route far longer than the straight line and than a car's route is tried through the
    // car's corridor; the answer must save 10 % of the distance and 5 % of the time.
    QCoro::Task<RouteResult> checkTruckDetour(RouteResult route, QString results, Instant departure, TruckVehicleProfile profile,
        QList<LatLng> positions);
    // The primary route; between two plain stops at least 200 km apart, for a truck that must
    // avoid countries, raced against a route guided through a discovered road corridor (after
    // 3 s unless a corridor of the last two minutes fits), whichever ends first.
    QCoro::Task<RouteResult> verifiedPrimaryRoute(QString address, TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
        Instant departure);
    static constexpr std::chrono::milliseconds kCorridorDelay{3000};
    static constexpr std::chrono::milliseconds kCorridorDiscoveryLimit{6000};
    static constexpr int kCorridorCapacity = 8;
    int corridorCount() const { return int(m_corridors.size()); }
    // The state of one race (PtvRoutingClient.cpp).
    struct CorridorRace;

    // One leg departing at `departure` (now without one): the traffic and the time-dependent
    // restrictions of that moment, cached per departure bucket.
    QCoro::Task<RouteResult> calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to, std::optional<Instant> departure = std::nullopt);
    QCoro::Task<RouteResult> calculateRouteForWaypoints(TruckVehicleProfile profile, QList<LatLng> waypoints);
    // A request made (not one served from the cache) is added to `budget` when one is given.
    QCoro::Task<RouteResult> calculateTollForRouteId(QString routeId, Instant departure, TruckVehicleProfile profile,
        PtvRequestBudget* budget = nullptr);
    QCoro::Task<RouteResult> calculateTollForWaypoints(Instant departure, TruckVehicleProfile profile, QList<LatLng> waypoints,
        PtvRequestBudget* budget = nullptr);
    // The track snapped to PTV's roads, cut into paths with their route ids: created, then polled
    // up to 10 times 500 ms apart. AppError below two positions, on PTV's "FAILED" and when no
    // final answer came; the exchange's errors unchanged.
    static constexpr int kMatchPolls = 10;
    static constexpr std::chrono::milliseconds kMatchPollInterval{500};
    QCoro::Task<MatchedTrack> matchTrackDetailed(QList<TrackPosition> positions, PtvRequestBudget* budget = nullptr);
    // The matched road line alone.
    QCoro::Task<QList<LatLng>> matchTrack(QList<TrackPosition> positions, PtvRequestBudget* budget = nullptr);
    // The route with its PTV toll price (unchanged when it has one or has no route id).
    QCoro::Task<RouteResult> estimateTolls(RouteResult route, Instant departure, TruckVehicleProfile profile);

    // Served from the cache within 120 s; equal keys in flight share one request; failures are not
    // kept.
    QCoro::Task<RouteResult> cachedRoute(QString key, std::function<QCoro::Task<RouteResult>()> request);

    int requestCount() const { return m_requestCount; }
    int billableCount() const { return m_billableCount; }
    int cachedEntries() const { return int(m_cache.size()); }
    // The cached result under `key` while it is fresh.
    std::optional<RouteResult> cachedResult(const QString& key) const;
    // Replaces the pause between attempts (tests); default: a timer on the clock.
    void setSleep(std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep) { m_sleep = std::move(sleep); }

private:
    struct Cached {
        RouteResult result;
        Instant storedAt;
        qint64 order = 0;
    };
    struct Flight {
        SharedFlight<RouteResult> flight;
    };

    QCoro::Task<RouteResult> calculateRoute(QString operation, TruckVehicleProfile profile, QList<LatLng> points,
        std::optional<Instant> departure = std::nullopt);
    QCoro::Task<QList<RouteResult>> alternativeRoutes(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints, Instant departure,
        RoutesProgress onRoutes);
    struct Corridor {
        Instant expires;
        LatLng start;
        QString key;
        QList<LatLng> points;
        LatLng end;
    };
    QCoro::Task<void> countryCorridorRoute(std::shared_ptr<CorridorRace> race, std::optional<Corridor> cached, TruckVehicleProfile profile,
        QList<RouteWaypoint> waypoints, Instant departure, QString key);
    QCoro::Task<std::optional<RouteResult>> freshPrimaryVerification(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
        Instant departure);
    void store(const QString& key, const RouteResult& result, Instant now);
    void forget(const QString& key);
    // OwnerGoneError once the client whose flag `alive` is went: the client ends with the account's
    // routing client, and a step after a wait touches it only while it lives.
    static void requireAlive(const std::shared_ptr<bool>& alive);
    QCoro::Task<RouteResult> runAndStore(QString key, Instant now, std::function<QCoro::Task<RouteResult>()> request,
        std::weak_ptr<Flight> flight);

    Clock& m_clock;
    QString m_apiKey;
    ServiceClient m_service;
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> m_sleep;
    int m_requestCount = 0;
    int m_billableCount = 0;
    qint64 m_insertions = 0;
    std::map<QString, Cached> m_cache;
    std::map<QString, std::shared_ptr<Flight>> m_inFlight;
    // Oldest first.
    QList<Corridor> m_corridors;
    // Cleared first when the client goes: runs that end during its destruction touch nothing of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Owns the work no one awaits: the losing branch of a corridor race, the fill of the verified
    // routes' cache.
    AsyncGuard m_unawaited;
};

} // namespace quorvane
