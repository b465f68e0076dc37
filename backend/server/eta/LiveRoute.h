#pragma once

#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quorvane::backend::eta {

// The live route of a followed truck: what it still has to drive to its target stop, whether it
// keeps to the planned leg, and a new truck route once it has confirmedly left it. Reroutes are
// shared, cached, throttled and backed off for the whole server, so that the monitor job and
// on-demand refreshes never send a burst of routing requests.

struct GeoPoint
{
    double lat = 0;
    double lng = 0;
    bool operator==(const GeoPoint &) const = default;
};
using Polyline = std::vector<GeoPoint>;

// Latitude finite within ±90, longitude finite within ±180.
bool isValidPoint(GeoPoint point);
// Geodesic distance on WGS-84 (Vincenty's inverse formula), in whole metres.
double geodesicMeters(GeoPoint a, GeoPoint b);

struct PolylineProjection
{
    GeoPoint point;
    size_t segment = 0; // the projected point lies on [line[segment], line[segment + 1]]
    double meters = 0;  // from the projected position
};
// The nearest point of the line (a single point: that point); none for an empty line.
std::optional<PolylineProjection> projectOnPolyline(GeoPoint position, const Polyline &line);

// The great-circle distance between two points in metres, on a sphere of the Earth's mean radius.
double haversineMeters(GeoPoint a, GeoPoint b);

// Farther than this from the route, a position is off it.
inline constexpr double kOffRouteMeters = 1500;
// Farther than this, one sample confirms the deviation.
inline constexpr double kHardOffRouteMeters = 10000;
inline constexpr int kDeviationConfirmations = 3;
inline constexpr qint64 kMaxPositionAgeSeconds = 300;
// Within this of the target stop the truck has arrived.
inline constexpr double kArrivedMeters = 100;

// What is left of `route` from `position`: the projected point, then the route's points after
// its segment; the route itself below two points; empty when the position is off it.
Polyline remainingRoute(GeoPoint position, const Polyline &route);

// At most this many points of a remaining route are stored for the screens to draw.
inline constexpr size_t kStoredRoutePoints = 2000;
// The route with at most `maxPoints` (at least 2) of its points, evenly spaced along the list,
// its first and last point always among them; a shorter route as it is.
Polyline thinnedRoute(const Polyline &route, size_t maxPoints = kStoredRoutePoints);

// The points of a HERE flexible polyline (format version 1; a third dimension is read and
// dropped); empty for an empty or malformed text.
Polyline decodeFlexiblePolyline(const QString &text);

// A position is fresh without an instant; else at most 60 s ahead and at most 300 s old (a day
// for a standing truck).
bool isFreshPosition(GeoPoint position, std::optional<qint64> atMs, qint64 nowMs, bool stationary);

enum class DeviationSample { onRoute, possibleDeviation, confirmedDeviation, stale, duplicate };

// Decides from consecutive positions whether the truck has left its route: three samples off it
// in a row, one far off it, or one off it while standing.
class DeviationTracker
{
public:
    DeviationSample classify(double offRouteMeters, bool stationary, GeoPoint position, std::optional<qint64> atMs,
                             qint64 nowMs);
    void reset();

private:
    int m_offRouteSamples = 0;
    std::optional<qint64> m_lastAtMs;
    std::optional<QString> m_lastText;
};

// The truck as the fleet records it; missing values take the defaults of its profile.
struct RerouteTruck
{
    QString vehicleProfile;
    std::optional<double> totalPermittedWeightKg;
    std::optional<double> maxAxleLoadKg;
    std::optional<double> emptyWeightKg;
    std::optional<double> technicallyPermittedWeightKg;
    std::optional<int> axleCount;
    std::optional<int> heightCm;
    std::optional<int> lengthCm;
    std::optional<int> widthCm;
    std::optional<int> heightAboveFrontAxleCm;
    QString emissionClass;
};

// The truck description a reroute is asked with.
struct RerouteProfile
{
    QString name;
    int axles = 5;
    int weightTonnes = 40;
    int maxAxleWeightTonnes = 11;
    int maxHeightCm = 400;
    int lengthCm = 1650;
    int widthCm = 255;
    int heightAboveFrontAxleCm = 400;
    QString emissionClass;
    QString routingMode = QStringLiteral("fastest");
    double emptyWeightKg = 0;
    double totalPermittedWeightKg = 0;
    double technicallyPermittedWeightKg = 0;
    // Every field that changes the route, joined by "_".
    QString key() const;
};
RerouteProfile rerouteProfileOf(const RerouteTruck &truck);

// "no-planned-route", or the number of points and a hash of them.
QString plannedRouteKey(const Polyline &leg);
// The route key with the position on a 0.005-degree grid.
QString rerouteKeyOf(const QString &routeKey, GeoPoint position);

// Whether a computed route can be right: enough valid points for the distance, not the straight
// segment from origin to destination, and starting and ending near both.
bool acceptableReroute(const Polyline &route, GeoPoint origin, GeoPoint destination);

struct CachedReroute
{
    QString rerouteKey;
    QString routeKey;
    qint64 createdAtMs = 0;
    Polyline points;
};

// The routing service of the reroutes: a truck route from the origin to the destination; throws
// when the service fails.
using RerouteSource = std::function<Polyline(const RerouteProfile &profile, GeoPoint destination, GeoPoint origin)>;

class LiveRerouteService
{
public:
    explicit LiveRerouteService(std::function<qint64()> nowMs);

    bool shouldStartReroute(const QString &routeKey, const QString &rerouteKey, qint64 nowMs);
    void markRerouteAttempt(const QString &key, qint64 atMs);
    // A route computed for the reroute key at most 600 s ago.
    std::optional<CachedReroute> cachedRerouteFor(const QString &rerouteKey, qint64 nowMs);
    // The newest fresh route of the route key that the position lies on.
    std::optional<CachedReroute> findReusableReroute(const QString &routeKey, GeoPoint position, qint64 nowMs);
    // Computes (or joins the computation under way for the reroute key); none when the route was
    // not acceptable; a failure of the source is rethrown. Either backs the route key off.
    std::optional<CachedReroute> requestReroute(GeoPoint position, const QString &rerouteKey, std::optional<GeoPoint> target,
                                                const QString &routeKey, const RerouteSource &source,
                                                const RerouteProfile &profile);

private:
    struct Backoff
    {
        int failures = 0;
        qint64 retryAtMs = 0;
    };

    template<typename T>
    using OrderedMap = std::vector<std::pair<QString, T>>;
    struct Pending
    {
        quint64 ticket = 0;
        std::shared_future<std::optional<CachedReroute>> result;
    };

    std::optional<CachedReroute> cachedLocked(const QString &rerouteKey, qint64 nowMs);
    std::optional<CachedReroute> compute(GeoPoint position, const QString &rerouteKey, std::optional<GeoPoint> target,
                                         const QString &routeKey, const RerouteSource &source, const RerouteProfile &profile);
    void finished(const QString &routeKey, bool routed);

    std::function<qint64()> m_nowMs;
    mutable std::mutex m_mutex;
    OrderedMap<CachedReroute> m_routes;
    OrderedMap<Backoff> m_backoff;
    OrderedMap<qint64> m_attempts;
    OrderedMap<Pending> m_inFlight;
    quint64 m_nextTicket = 0;
};

enum class LiveRouteStatus { savedPlan, followingPlannedRoute, maybeOffRoute, rerouting, liveRerouted, rerouteFailed };
// As stored: "saved_plan", "following_planned_route", ...
const char *liveRouteStatusText(LiveRouteStatus status);

// One sample of a followed truck against its work order's target stop.
struct LiveRouteSample
{
    QString tripId;
    int targetIndex = 0;
    QString targetStopId;
    std::optional<GeoPoint> target;
    Polyline plannedLeg;
    RerouteProfile profile;
    GeoPoint position;
    std::optional<qint64> positionAtMs;
    bool stationary = false;
    qint64 nowMs = 0;
};

struct LiveRouteState
{
    LiveRouteStatus status = LiveRouteStatus::savedPlan;
    // Shared with the monitor, which keeps it for the samples that change nothing.
    std::shared_ptr<const Polyline> remainingRoute = std::make_shared<const Polyline>();
    bool isLiveRerouted = false;
    std::optional<CachedReroute> liveReroute;
};

// Runs a reroute's computation away from the sample that started it; none computes it in place.
using RerouteRunner = std::function<void(std::function<void()> job)>;

// The live route of one truck, kept between samples. A confirmed deviation starts a reroute
// without waiting for it ("rerouting" meanwhile); its result is taken over by the first sample
// after it arrives, unless the route, the reroute's grid cell or the route generation changed
// since (the truck returned to the route, say): then it is discarded. The reroute found is
// followed until the work order, its target, the truck's profile or the planned leg change.
class LiveRouteMonitor
{
public:
    LiveRouteState update(const LiveRouteSample &sample, LiveRerouteService &reroutes, const RerouteSource &source,
                          const RerouteRunner &runner = {});
    qint64 lastSeenMs() const { return m_lastSeenMs; }

private:
    // What a reroute started by this monitor came back with, left for the next sample.
    struct RerouteOutcome
    {
        QString routeKey;
        QString rerouteKey;
        quint64 generation = 0;
        QString tripId;
        std::optional<CachedReroute> route;
        // The error's type name when the service failed.
        std::optional<QString> failure;
    };
    struct Mailbox
    {
        std::mutex mutex;
        std::vector<RerouteOutcome> outcomes;
    };

    void reset();
    void takeRerouteOutcomes();
    void startReroute(const LiveRouteSample &sample, const QString &routeKey, const QString &rerouteKey,
                      LiveRerouteService &reroutes, const RerouteSource &source, const RerouteRunner &runner);
    LiveRouteStatus currentStatus() const;
    LiveRouteState published(LiveRouteStatus status, std::shared_ptr<const Polyline> remaining);

    QString m_routeKey;
    DeviationTracker m_tracker;
    std::optional<qint64> m_lastAtMs;
    std::optional<GeoPoint> m_lastAtPosition;
    bool m_deviationConfirmed = false;
    std::optional<QString> m_failedRouteKey;
    std::optional<CachedReroute> m_liveReroute;
    std::shared_ptr<const Polyline> m_remaining = std::make_shared<const Polyline>();
    // The storage of the last computed remaining route, refilled while only the monitor holds it.
    std::shared_ptr<Polyline> m_remainingStore;
    bool m_projected = false;
    LiveRouteStatus m_status = LiveRouteStatus::savedPlan;
    qint64 m_lastSeenMs = 0;
    Polyline m_keyedLeg;
    QString m_legKey;
    // Rises at every reset and whenever the truck returns to the route during a reroute.
    quint64 m_generation = 0;
    bool m_rerouting = false;
    std::optional<QString> m_startedRerouteKey;
    // Shared with the reroutes under way, which may end after the monitor.
    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>();
};

// The work order, the target stop, the truck's profile and the planned leg, joined by "|".
QString liveRouteKey(const LiveRouteSample &sample);
// The same with the planned leg's key already made.
QString liveRouteKey(const LiveRouteSample &sample, const QString &legKey);

} // namespace quorvane::backend::eta
