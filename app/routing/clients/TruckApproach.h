#pragma once

// Keeping a truck leg honest: the route must start and end at its stops (near them for a
// city-level stop), and a stop the truck cannot reach directly is approached from nearby points.
// The verification and the candidate points are plain functions; TruckRouteCalculation runs the
// search for one leg over a routing call it is given, with the approach points that worked kept
// for the next calculations of the same stops.

#include "core/models/LatLng.h"
#include "core/runtime/Clock.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RouteWaypoint.h"

#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct VerifiedLegRoute {
    RouteResult route;
    QList<WaypointApproach> approaches;
};

// Within this of its stop a route end reaches the stop (15 km for a city-level stop).
double stopReachMetres(bool cityLevel);
bool isInvalidPoint(LatLng point);

// The route with the approach points of its two ends. FormatError "Truck access could not be
// verified." for a route without usable geometry or with a restriction; EndpointAccessException
// (no points, no violation) for an end beyond its stop's reach. A city-level end always gets a
// cityEstimate; another end a suggestedApproach beyond 100 m (5 m with `allowShortApproach`).
VerifiedLegRoute deriveWaypointApproaches(LatLng to, bool toCityLevel, const RouteResult& route, LatLng from,
    bool fromCityLevel, bool allowShortApproach = false);

// "lat,lng:lat,lng" with six decimals each.
QString approachCandidateKey(LatLng from, LatLng to);
// The sum over the approaches of the distance from the stop to its approach point.
double totalApproachOffset(const VerifiedLegRoute& leg);
// Adds a problem point to the hints of one end (newest first, at most 3, none beyond the reach).
void recordApproachHint(QList<LatLng>& hints, const std::optional<LatLng>& point, LatLng stop, bool cityLevel);

// A start and an end to try instead of the stops; `hinted` pairs come straight from problem points.
struct ApproachCandidate {
    LatLng from;
    LatLng to;
    bool hinted = false;
};

struct ApproachSearchState {
    LatLng origin;
    LatLng destination;
    bool originCityLevel = false;
    bool destinationCityLevel = false;
    QList<LatLng> originHints;
    QList<LatLng> destinationHints;
};

bool isCandidateWithinReach(const ApproachSearchState& state, LatLng from, LatLng to);
// The pairs to try next, in order.
QList<ApproachCandidate> truckApproachCandidates(const ApproachSearchState& state);

// The restriction of the routes at the first or last waypoint, when every route has one.
std::optional<EndpointAccessException> endpointAccessFromViolations(const QList<RouteResult>& routes, const QList<LatLng>& waypoints);

// Approach points that worked, per stop and per leg: 300 s, 32 entries each, the oldest first out.
class TruckApproachCaches {
public:
    static constexpr int kCapacity = 32;
    static constexpr std::int64_t kLifetimeSeconds = 300;

    void prune(Instant now);
    // Taken out: stored again when the leg succeeds.
    std::optional<std::pair<LatLng, LatLng>> takePair(const QString& key);
    std::optional<LatLng> takeEndpoint(const QString& key);
    void storePair(const QString& key, LatLng from, LatLng to, Instant now);
    void storeEndpoint(const QString& key, LatLng stop, LatLng approach, Instant now);
    int pairCount() const { return int(m_pairs.size()); }
    int endpointCount() const { return int(m_endpoints.size()); }
    // The approaches found under one routing setting say nothing under another: a new setting's
    // token empties both lists.
    void bindToSetting(const std::shared_ptr<const void>& token);

private:
    std::shared_ptr<const void> m_token;
    struct PairEntry {
        QString key;
        LatLng from, to;
        Instant storedAt;
    };
    struct EndpointEntry {
        QString key;
        LatLng approach;
        Instant storedAt;
    };
    QList<PairEntry> m_pairs;
    QList<EndpointEntry> m_endpoints;
};

// The restriction an error names at the first or last waypoint (a waypoint PTV could not place),
// else none.
std::optional<EndpointAccessException> endpointAccessFromError(const std::exception_ptr& error, const QList<LatLng>& waypoints);
// The same for a request of `waypointCount` waypoints from `start` to `end`.
std::optional<EndpointAccessException> endpointAccessFromError(const std::exception_ptr& error, LatLng start, LatLng end,
    int waypointCount = 2);

// The provider's routes between waypoints, without alternatives.
using TruckRoutesCall = std::function<QCoro::Task<QList<RouteResult>>(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
    std::optional<Instant> departure)>;
inline constexpr double kApproachProbeMetres = 15000;
inline constexpr std::chrono::milliseconds kApproachProbeLimit{4000};
// Where a truck gets closest to a stop it cannot fully reach: a 15 km probe leg towards the
// neighbouring stop, the restriction it reports at the stop, and the first route point at least
// 150 m beyond that point. None for stops within 15 km of each other, cars and vans, a probe that
// fails or takes more than 4 s, or a restriction that is not at the stop.
QCoro::Task<std::optional<LatLng>> discoverTruckApproach(TruckRoutesCall routes, Clock& clock, std::optional<Instant> departure,
    bool isOrigin, LatLng stop, LatLng other, TruckVehicleProfile profile);

// What a provider adds to the search beyond a routing call: its own approach point near a stop,
// and a token that stays the same object while the routing setting is unchanged.
struct TruckApproachProvider {
    std::function<QCoro::Task<std::optional<LatLng>>(std::optional<Instant> departure, LatLng stop, LatLng other,
        TruckVehicleProfile profile, bool isOrigin)>
        findTruckApproach;
    std::function<QCoro::Task<std::shared_ptr<const void>>()> settingsToken;
};

// One leg's route through a routing call: the direct route, else the approach search (at most 12
// attempts, 3 at a time, the smallest total approach offset winning). With a provider, legs
// between two city-level stops also ask it for approach points: above 500 km before the direct
// route, from 30 to 500 km in a race beside it.
class TruckRouteCalculation {
public:
    static constexpr int kMaxAttempts = 12;
    static constexpr int kBatchSize = 3;
    static constexpr double kCityRaceMinMetres = 30000;
    static constexpr double kCityRaceMaxMetres = 500000;
    static constexpr std::chrono::milliseconds kCityRaceDelay{250};

    using RouteCall = std::function<QCoro::Task<RouteResult>(LatLng from, LatLng to)>;

    TruckRouteCalculation(RouteCall route, TruckApproachCaches& caches, Clock& clock, bool isHybrid = false);
    ~TruckRouteCalculation();
    void setProvider(TruckApproachProvider provider, std::optional<Instant> departure);

    // Fails with StateError "Route inputs changed." once `isCurrent` answers false or the routing
    // setting's token changed.
    QCoro::Task<VerifiedLegRoute> calculateLeg(LatLng to, bool toCityLevel, std::function<bool()> isCurrent, LatLng from,
        bool fromCityLevel, TruckVehicleProfile profile, std::function<void(int attempt, int of)> onApproachAttempt = {});

    // What the leg's requests share; it outlives the calculation for a request that loses a race.
    struct Leg;

private:
    void ensureCurrent() const;
    void recordHints(const EndpointAccessException& e);
    VerifiedLegRoute finish(VerifiedLegRoute leg);

    TruckApproachCaches& m_caches;
    Clock& m_clock;
    bool m_isHybrid;
    std::shared_ptr<Leg> m_leg;
    QString m_pairKey, m_originKey, m_destinationKey;
};

} // namespace quorvane
