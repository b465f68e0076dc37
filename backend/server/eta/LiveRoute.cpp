/*
 * Follows a truck along its planned leg and swaps in a rerouted line once it has left that leg for
 * certain. LiveRouteMonitor::update takes each sample: it projects the position on the current
 * line, lets DeviationTracker judge the distance, and on a confirmed deviation asks
 * LiveRerouteService for a new route. The service keeps cached routes, running requests, attempts
 * and backoff under one mutex and can serve several monitors. Jobs leave their outcomes in a
 * mailbox, which the monitor empties on its own calls, so its other fields are not touched by the
 * job. The geometry helpers above feed both.
 */
#include "eta/LiveRoute.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace quorvane::backend::eta {

double haversineMeters(GeoPoint a, GeoPoint b)
{
    constexpr double radius = 6371008.8;
    const double toRad = M_PI / 180.0;
    const double dLat = (b.lat - a.lat) * toRad;
    const double dLng = (b.lng - a.lng) * toRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.lat * toRad) * std::cos(b.lat * toRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can push the root just above 1, where asin would give NaN; the min prevents that.
    return 2 * radius * std::asin(std::min(1.0, std::sqrt(h)));
}

namespace {

// Reroutes, on the debug log only (off unless the category is turned on).
Q_LOGGING_CATEGORY(rerouteLog, "quorvane.eta.reroute", QtInfoMsg)

constexpr qint64 kReuseMs = 600 * 1000;
// Shortest gap between two attempts, applied to a route as a whole and to each of its grid cells.
constexpr qint64 kAttemptThrottleMs = 30 * 1000;
// The three limits bound the service's lists, which findKey searches from front to back. A full
// list gives up its front entry before it takes another.
constexpr size_t kMaxRoutes = 128;
constexpr size_t kMaxBackoff = 128;
constexpr size_t kMaxAttempts = 256;

// Works on the sequences of key and value pairs the service keeps. The iterator is good only until
// the sequence changes, so search again after an erase.
template<typename Map>
auto findKey(Map &map, const QString &key)
{
    return std::find_if(map.begin(), map.end(), [&key](const auto &entry) { return entry.first == key; });
}

// The point of segment [a, b] nearest to p, in a flat projection around a.
GeoPoint nearestOnSegment(GeoPoint p, GeoPoint a, GeoPoint b)
{
    const double kx = std::cos(a.lat * M_PI / 180.0);
    const double bx = (b.lng - a.lng) * kx;
    const double by = b.lat - a.lat;
    const double px = (p.lng - a.lng) * kx;
    const double py = p.lat - a.lat;
    const double length = bx * bx + by * by;
    // A segment of length 0 would divide by zero and yields its start instead; the clamp keeps the
    // foot point between the two ends.
    const double t = length > 0 ? std::clamp((px * bx + py * by) / length, 0.0, 1.0) : 0.0;
    return {a.lat + t * (b.lat - a.lat), a.lng + t * (b.lng - a.lng)};
}

double pathMeters(const Polyline &line)
{
    double total = 0;
    for (size_t i = 1; i < line.size(); ++i)
        total += geodesicMeters(line[i - 1], line[i]);
    return total;
}

// Whole numbers are written as digits, so 1234567 does not turn into "1.23457e+06" inside a key.
// Others take Qt's default of six significant digits. The 1e15 limit keeps the cast to qint64
// within range.
QString numberText(double value)
{
    return value == std::floor(value) && std::abs(value) < 1e15 ? QString::number(qint64(value)) : QString::number(value);
}

// Axles and weight assumed for a named profile when the truck's own figures are missing.
struct ProfileDefaults
{
    const char *name;
    int axles;
    int weightTonnes;
};
constexpr ProfileDefaults kProfileDefaults[] = {
    {"EUR_CAR", 2, 2},           {"EUR_VAN", 2, 3},           {"EUR_TRUCK_3_5T", 2, 4},   {"EUR_TRUCK_7_49T", 3, 12},
    {"EUR_TRUCK_11_99T", 3, 12}, {"EUR_TRUCK_LT_12T", 3, 12}, {"EUR_TRUCK_18T", 4, 40},
};

} // namespace

bool isValidPoint(GeoPoint point)
{
    return std::isfinite(point.lat) && std::isfinite(point.lng) && std::abs(point.lat) <= 90 && std::abs(point.lng) <= 180;
}

// Distance on the WGS 84 ellipsoid by Vincenty's inverse method, rounded to whole metres. It
// refines lambda, the longitude difference on the auxiliary sphere, until a step changes it by
// less than 1e-12, then turns the angle sigma into metres.
double geodesicMeters(GeoPoint a, GeoPoint b)
{
    constexpr double major = 6378137.0;
    constexpr double flattening = 1 / 298.257223563;
    constexpr double minor = major * (1 - flattening);
    const double toRad = M_PI / 180.0;
    const double lngDelta = (b.lng - a.lng) * toRad;
    const double u1 = std::atan((1 - flattening) * std::tan(a.lat * toRad));
    const double u2 = std::atan((1 - flattening) * std::tan(b.lat * toRad));
    const double sinU1 = std::sin(u1), cosU1 = std::cos(u1), sinU2 = std::sin(u2), cosU2 = std::cos(u2);
    double lambda = lngDelta;
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double sinSigma = std::sqrt(std::pow(cosU2 * sinLambda, 2) + std::pow(cosU1 * sinU2 - sinU1 * cosU2 * cosLambda, 2));
        // Coincident points: going on would divide by this zero.
        if (sinSigma == 0)
            return 0;
        const double cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        const double sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        const double cos2Alpha = 1 - sinAlpha * sinAlpha;
        // Along the equator cos2Alpha is 0, and the term is set to 0 rather than divided by it.
        const double cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : 0;
        const double c = flattening / 16 * cos2Alpha * (4 + flattening * (4 - 3 * cos2Alpha));
        const double previous = lambda;
        lambda = lngDelta + (1 - c) * flattening * sinAlpha
            * (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        if (std::abs(lambda - previous) < 1e-12) {
            const double uSquared = cos2Alpha * (major * major - minor * minor) / (minor * minor);
            const double bigA = 1 + uSquared / 16384 * (4096 + uSquared * (-768 + uSquared * (320 - 175 * uSquared)));
            const double bigB = uSquared / 1024 * (256 + uSquared * (-128 + uSquared * (74 - 47 * uSquared)));
            const double deltaSigma = bigB * sinSigma
                * (cos2SigmaM + bigB / 4 * (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)
                   - bigB / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
            return std::round(minor * bigA * (sigma - deltaSigma));
        }
    }
    // Nearly antipodal points, where the series does not settle: the sphere's answer.
    return std::round(haversineMeters(a, b));
}

std::optional<PolylineProjection> projectOnPolyline(GeoPoint position, const Polyline &line)
{
    // Only an empty line has no projection; a single point is its own nearest point, on segment 0.
    if (line.empty())
        return std::nullopt;
    if (line.size() == 1)
        return PolylineProjection{line.front(), 0, geodesicMeters(position, line.front())};
    // The nearest segment in a flat projection around the position (a long leg is thousands of
    // segments, each a few multiplications); the geodesic distance of the point found.
    const double kx = std::cos(position.lat * M_PI / 180.0);
    double best = std::numeric_limits<double>::infinity();
    PolylineProjection found{line.front(), 0, 0};
    // The position is the origin here, which is why the dot product carries a minus sign.
    // Distances stay squared and in scaled degrees, enough to rank segments; metres are computed
    // once, for the winner. On a tie the earlier segment stays.
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const double ax = (line[i].lng - position.lng) * kx;
        const double ay = line[i].lat - position.lat;
        const double dx = (line[i + 1].lng - line[i].lng) * kx;
        const double dy = line[i + 1].lat - line[i].lat;
        const double length = dx * dx + dy * dy;
        const double t = length > 0 ? std::clamp(-(ax * dx + ay * dy) / length, 0.0, 1.0) : 0.0;
        const double x = ax + t * dx;
        const double y = ay + t * dy;
        const double away = x * x + y * y;
        if (away < best) {
            best = away;
            found.segment = i;
            found.point = {line[i].lat + t * (line[i + 1].lat - line[i].lat), line[i].lng + t * (line[i + 1].lng - line[i].lng)};
        }
    }
    found.meters = geodesicMeters(position, found.point);
    return found;
}

namespace {

// Into `left` (emptied first, its storage kept).
void fillRemainingAfter(Polyline &left, const std::optional<PolylineProjection> &projection, const Polyline &route)
{
    // A line of fewer than two points is passed on as it is, while a position too far from a real
    // line leaves nothing. Otherwise the rest starts at the projected point, and vertices equal to
    // the one just added are dropped, which happens when the projection falls on a vertex.
    left.clear();
    if (route.size() < 2) {
        left = route;
        return;
    }
    if (!projection || projection->meters > kOffRouteMeters)
        return;
    left.reserve(route.size() - projection->segment);
    left.push_back(projection->point);
    for (size_t i = projection->segment + 1; i < route.size(); ++i)
        if (!(route[i] == left.back()))
            left.push_back(route[i]);
}

Polyline remainingAfter(const std::optional<PolylineProjection> &projection, const Polyline &route)
{
    Polyline left;
    fillRemainingAfter(left, projection, route);
    return left;
}

// The same points, compared as their bytes: a leg read again is mostly the same one. (A -0.0 read
// as different from 0.0 only costs a new key.)
bool sameLeg(const Polyline &a, const Polyline &b)
{
    // The byte comparison holds only if GeoPoint is two doubles without padding; a new field stops
    // the build here.
    static_assert(sizeof(GeoPoint) == 2 * sizeof(double));
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(GeoPoint)) == 0);
}

} // namespace

Polyline remainingRoute(GeoPoint position, const Polyline &route)
{
    return remainingAfter(route.size() < 2 ? std::nullopt : projectOnPolyline(position, route), route);
}

Polyline thinnedRoute(const Polyline &route, size_t maxPoints)
{
    // At least two points are kept, which also keeps the divisor maxPoints - 1 from being zero.
    maxPoints = std::max<size_t>(maxPoints, 2);
    if (route.size() <= maxPoints)
        return route;
    Polyline kept;
    kept.reserve(maxPoints);
    // Point i of the kept ones is the route's point round(i * (n - 1) / (maxPoints - 1)).
    const size_t last = route.size() - 1;
    // Adding half the divisor rounds to the nearest index. Ten points thinned to four keep 0, 3, 6
    // and 9; the first and the last point are always among them.
    for (size_t i = 0; i < maxPoints; ++i)
        kept.push_back(route[(i * last + (maxPoints - 1) / 2) / (maxPoints - 1)]);
    return kept;
}

bool isFreshPosition(GeoPoint position, std::optional<qint64> atMs, qint64 nowMs, bool stationary)
{
    if (!isValidPoint(position))
        return false;
    // A position without a time cannot be judged by age and counts as fresh.
    if (!atMs)
        return true;
    const qint64 age = nowMs - *atMs;
    const qint64 maxAge = stationary ? 24 * 3600 * 1000LL : kMaxPositionAgeSeconds * 1000;
    // A clock running up to 60 seconds ahead is tolerated. A standing truck may have been silent
    // for 24 hours, a moving one for kMaxPositionAgeSeconds.
    return age >= -60 * 1000 && age <= maxAge;
}

// Sorts one sample and updates the off-route count. Stale samples and duplicates return before any
// field changes, so sending one position again cannot add up to a confirmed deviation.
DeviationSample DeviationTracker::classify(double offRouteMeters, bool stationary, GeoPoint position,
                                           std::optional<qint64> atMs, qint64 nowMs)
{
    if (!isFreshPosition(position, atMs, nowMs, stationary))
        return DeviationSample::stale;
    const QString text = QStringLiteral("%1,%2").arg(position.lat, 0, 'f', 6).arg(position.lng, 0, 'f', 6);
    // Without a time, the same coordinates to six decimals mean the same sample. With one, the
    // time must be later than the last one taken.
    if (!atMs && m_lastText == text)
        return DeviationSample::duplicate;
    if (atMs && m_lastAtMs && *atMs <= *m_lastAtMs)
        return DeviationSample::duplicate;
    m_lastAtMs = atMs;
    m_lastText = text;
    // Written as a negation so that NaN counts as off the route too, which a plain greater-than
    // would miss.
    if (!(offRouteMeters <= kOffRouteMeters)) {
        ++m_offRouteSamples;
        // A large distance or a standing truck confirms at once; otherwise kDeviationConfirmations
        // off-route samples are needed with no on-route one between them, as that sets the count
        // back to 0.
        const bool confirmed = offRouteMeters >= kHardOffRouteMeters || stationary || m_offRouteSamples >= kDeviationConfirmations;
        return confirmed ? DeviationSample::confirmedDeviation : DeviationSample::possibleDeviation;
    }
    m_offRouteSamples = 0;
    return DeviationSample::onRoute;
}

// Forgetting the last sample matters as much as the count: otherwise the same position, judged
// again against a new route, would be a duplicate.
void DeviationTracker::reset()
{
    m_offRouteSamples = 0;
    m_lastAtMs.reset();
    m_lastText.reset();
}

// Holds every value that can change the provider's answer, so a truck edited in the fleet gets a
// new key and no route computed for its old dimensions.
QString RerouteProfile::key() const
{
    return QStringList{name, QString::number(axles), QString::number(weightTonnes), QString::number(maxHeightCm),
                       QString::number(lengthCm), QString::number(widthCm), emissionClass, routingMode,
                       QString::number(maxAxleWeightTonnes), numberText(emptyWeightKg), numberText(totalPermittedWeightKg),
                       numberText(technicallyPermittedWeightKg), QString::number(heightAboveFrontAxleCm)}
        .join(u'_');
}

RerouteProfile rerouteProfileOf(const RerouteTruck &truck)
{
    RerouteProfile profile;
    profile.name = truck.vehicleProfile.trimmed().isEmpty() ? QStringLiteral("EUR_TRUCK_40T") : truck.vehicleProfile.trimmed();
    // A profile name outside the table gets five axles and 40 tonnes.
    ProfileDefaults defaults{"", 5, 40};
    for (const ProfileDefaults &row : kProfileDefaults)
        if (profile.name == QLatin1String(row.name))
            defaults = row;
    // Kilograms to whole tonnes, halves away from zero; a missing or sub-kilogram weight, or
    // less than a tonne, takes the fallback.
    const auto tonnes = [](std::optional<double> kg, int fallback) {
        if (!kg || !std::isfinite(*kg) || *kg < 1)
            return fallback;
        // 18500 kg becomes 19 tonnes; 499 kg rounds to 0 and takes the fallback.
        const double rounded = std::round(*kg / 1000);
        return rounded < 1 ? fallback : int(rounded);
    };
    profile.weightTonnes = tonnes(truck.totalPermittedWeightKg, defaults.weightTonnes);
    profile.maxAxleWeightTonnes = tonnes(truck.maxAxleLoadKg, 11);
    profile.axles = truck.axleCount && *truck.axleCount > 0 ? *truck.axleCount : defaults.axles;
    profile.maxHeightCm = truck.heightCm.value_or(400);
    profile.lengthCm = truck.lengthCm.value_or(1650);
    profile.widthCm = truck.widthCm.value_or(255);
    profile.heightAboveFrontAxleCm = truck.heightAboveFrontAxleCm.value_or(400);
    profile.emissionClass = truck.emissionClass.trimmed().isEmpty() ? QStringLiteral("EURO_6") : truck.emissionClass.trimmed();
    profile.emptyWeightKg = truck.emptyWeightKg.value_or(0);
    profile.totalPermittedWeightKg = truck.totalPermittedWeightKg.value_or(0);
    // Falls back to the total permitted weight, which is itself 0 when the truck has none.
    profile.technicallyPermittedWeightKg = truck.technicallyPermittedWeightKg.value_or(profile.totalPermittedWeightKg);
    return profile;
}

QString plannedRouteKey(const Polyline &leg)
{
    if (leg.empty())
        return QStringLiteral("no-planned-route");
    // Unsigned arithmetic wraps as the 64-bit hash is meant to.
    std::uint64_t hash = 17;
    // Coordinates enter as hundred-thousandths of a degree, about a metre of latitude, so smaller
    // differences mostly keep the key. The running multiplication makes the order of points count.
    // A single point at 0.00001, 0.00002 gives 17 * 1369 + 37 + 2 = 23312, hence "1:23312".
    for (const GeoPoint &point : leg)
        hash = hash * 1369u + std::uint64_t(std::llround(point.lat * 100000)) * 37u + std::uint64_t(std::llround(point.lng * 100000));
    return QStringLiteral("%1:%2").arg(leg.size()).arg(qint64(hash));
}

QString rerouteKeyOf(const QString &routeKey, GeoPoint position)
{
    // Snaps to a grid of 0.005 degrees, roughly 550 m of latitude, so nearby positions share one
    // reroute: 48.1372 becomes 48.135.
    const auto grid = [](double degrees) { return std::round(degrees / 0.005) * 0.005; };
    return routeKey + u'|' + QString::number(grid(position.lat), 'f', 3) + u',' + QString::number(grid(position.lng), 'f', 3);
}

// Decides whether a provider's answer can stand in for the planned leg. It must have valid points,
// enough of them for the distance, a shape that is more than a straight line, and ends within 5000
// m of the truck and the target.
bool acceptableReroute(const Polyline &route, GeoPoint origin, GeoPoint destination)
{
    if (route.size() < 2 || !std::all_of(route.begin(), route.end(), isValidPoint))
        return false;
    const double direct = geodesicMeters(origin, destination);
    // A longer way needs more points to count as a road: five from 5 km, three from 250 m, two
    // below that.
    const size_t needed = direct >= 5000 ? 5 : direct >= 250 ? 3 : 2;
    if (route.size() < needed)
        return false;
    // An answer whose inner points all lie within 5 m of the direct line and whose length exceeds
    // it by less than 0.2 percent (under 10020 m for 10000 m) is a straight line, not a road. The
    // 250 m bound also keeps the division away from zero.
    if (direct >= 250 && route.size() > 2) {
        double widest = 0;
        for (size_t i = 1; i + 1 < route.size(); ++i)
            widest = std::max(widest, geodesicMeters(route[i], nearestOnSegment(route[i], origin, destination)));
        if (widest < 5 && pathMeters(route) / direct < 1.002)
            return false;
    }
    return geodesicMeters(route.front(), origin) <= 5000 && geodesicMeters(route.back(), destination) <= 5000;
}

// This clock stamps new routes and backoff times, while the other methods compare them with the
// nowMs they are given. Both must therefore come from the same time base.
LiveRerouteService::LiveRerouteService(std::function<qint64()> nowMs)
    : m_nowMs(std::move(nowMs))
{
}

// Tells whether a request is worth making now. The backoff and the first throttle look at the
// whole route, the last test at the grid cell, so moving to another cell does not get round a
// failing provider.
bool LiveRerouteService::shouldStartReroute(const QString &routeKey, const QString &rerouteKey, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    // Allowed even during a backoff, because requestReroute will join the running computation
    // instead of starting a second one.
    if (findKey(m_inFlight, rerouteKey) != m_inFlight.end())
        return true;
    if (const auto off = findKey(m_backoff, routeKey); off != m_backoff.end() && nowMs < off->second.retryAtMs)
        return false;
    if (const auto tried = findKey(m_attempts, routeKey); tried != m_attempts.end() && nowMs - tried->second < kAttemptThrottleMs)
        return false;
    if (const auto tried = findKey(m_attempts, rerouteKey); tried != m_attempts.end()) {
        const qint64 since = nowMs - tried->second;
        // The cell waits 30 seconds after an attempt. While its route is cached the wait lasts 600
        // seconds, as asking again would only fetch the same way.
        if (since < kAttemptThrottleMs || (since < kReuseMs && cachedLocked(rerouteKey, nowMs)))
            return false;
    }
    return true;
}

// Called with both the cell's key and the route's key, which share m_attempts. Entries of 600
// seconds or more are dropped first, since no test in shouldStartReroute looks back further.
void LiveRerouteService::markRerouteAttempt(const QString &key, qint64 atMs)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_attempts, [atMs](const auto &entry) { return atMs - entry.second >= kReuseMs; });
    if (m_attempts.size() > kMaxAttempts - 1)
        m_attempts.erase(m_attempts.begin());
    if (const auto found = findKey(m_attempts, key); found != m_attempts.end())
        found->second = atMs;
    else
        m_attempts.emplace_back(key, atMs);
}

// The caller must hold m_mutex, since an expired entry is erased here. The result is a copy and
// stays good after the lock is released.
std::optional<CachedReroute> LiveRerouteService::cachedLocked(const QString &rerouteKey, qint64 nowMs)
{
    const auto found = findKey(m_routes, rerouteKey);
    if (found == m_routes.end())
        return std::nullopt;
    if (nowMs - found->second.createdAtMs > kReuseMs) {
        m_routes.erase(found);
        return std::nullopt;
    }
    return found->second;
}

std::optional<CachedReroute> LiveRerouteService::cachedRerouteFor(const QString &rerouteKey, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    return cachedLocked(rerouteKey, nowMs);
}

// Looks beyond the current grid cell: the newest cached route for the same route key serves if it
// is at most 600 seconds old and the position lies on it. Older ones are not tried when the newest
// does not fit. `newest` points into m_routes, so the lock must last until the copy is made.
std::optional<CachedReroute> LiveRerouteService::findReusableReroute(const QString &routeKey, GeoPoint position, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    const CachedReroute *newest = nullptr;
    for (const auto &[key, route] : m_routes)
        if (route.routeKey == routeKey && (!newest || route.createdAtMs > newest->createdAtMs))
            newest = &route;
    if (!newest || nowMs - newest->createdAtMs > kReuseMs)
        return std::nullopt;
    const auto projection = projectOnPolyline(position, newest->points);
    if (!projection || projection->meters > kOffRouteMeters)
        return std::nullopt;
    return *newest;
}

// Computes a reroute at most once at a time per key. The first caller registers a shared future
// and does the work; others with the same key wait on that future. An empty answer counts as a
// failure for the backoff, just like an exception.
std::optional<CachedReroute> LiveRerouteService::requestReroute(GeoPoint position, const QString &rerouteKey,
                                                                std::optional<GeoPoint> target, const QString &routeKey,
                                                                const RerouteSource &source, const RerouteProfile &profile)
{
    std::promise<std::optional<CachedReroute>> promise;
    quint64 mine = 0;
    {
        std::unique_lock lock(m_mutex);
        if (const auto running = findKey(m_inFlight, rerouteKey); running != m_inFlight.end()) {
            // Another caller computes this one: its answer (or failure) is this caller's too.
            const auto joined = running->second.result;
            // Unlocked before the wait, because the computing thread needs this mutex to store its
            // route and finish. get() rethrows the exception if that thread failed.
            lock.unlock();
            return joined.get();
        }
        mine = ++m_nextTicket;
        m_inFlight.emplace_back(rerouteKey, Pending{mine, promise.get_future().share()});
    }
    // finished locks m_mutex itself, so the lock here is taken after it returns. The ticket makes
    // sure a caller removes its own entry and not a later one under the same key.
    const auto settle = [this, &rerouteKey, &routeKey, mine](bool routed) {
        finished(routeKey, routed);
        std::lock_guard lock(m_mutex);
        if (const auto entry = findKey(m_inFlight, rerouteKey); entry != m_inFlight.end() && entry->second.ticket == mine)
            m_inFlight.erase(entry);
    };
    std::optional<CachedReroute> route;
    try {
        route = compute(position, rerouteKey, target, routeKey, source, profile);
    } catch (...) {
        promise.set_exception(std::current_exception());
        settle(false);
        throw;
    }
    // The result is set before the entry is removed, so a caller who still finds the entry is sure
    // to get an answer.
    promise.set_value(route);
    settle(route.has_value());
    return route;
}

std::optional<CachedReroute> LiveRerouteService::compute(GeoPoint position, const QString &rerouteKey,
                                                         std::optional<GeoPoint> target, const QString &routeKey,
                                                         const RerouteSource &source, const RerouteProfile &profile)
{
    if (!target || !isValidPoint(*target))
        return std::nullopt;
    // The provider is called without the mutex; a slow answer does not hold up other routes.
    const Polyline answer = source(profile, *target, position);
    if (!acceptableReroute(answer, position, *target))
        return std::nullopt;
    // Stamped after the answer has arrived, so the 600 seconds of reuse do not include the time
    // the provider took.
    CachedReroute route{rerouteKey, routeKey, m_nowMs(), {}};
    // Repeated neighbouring points are dropped, so the stored line has no segments of zero length.
    for (const GeoPoint &point : answer)
        if (route.points.empty() || !(route.points.back() == point))
            route.points.push_back(point);
    std::lock_guard lock(m_mutex);
    std::erase_if(m_routes, [&route](const auto &entry) { return route.createdAtMs - entry.second.createdAtMs >= kReuseMs; });
    if (m_routes.size() > kMaxRoutes - 1)
        m_routes.erase(m_routes.begin());
    if (const auto found = findKey(m_routes, rerouteKey); found != m_routes.end())
        found->second = route;
    else
        m_routes.emplace_back(rerouteKey, route);
    return route;
}

// Records how a request ended. A success clears the route's backoff; a failure lengthens it.
void LiveRerouteService::finished(const QString &routeKey, bool routed)
{
    const qint64 now = m_nowMs();
    std::lock_guard lock(m_mutex);
    const auto found = findKey(m_backoff, routeKey);
    if (routed) {
        if (found != m_backoff.end())
            m_backoff.erase(found);
        return;
    }
    const int failures = std::min(6, (found != m_backoff.end() ? found->second.failures : 0) + 1);
    // The wait doubles with each failure in a row: 30, 60, 120, 240 and 480 seconds, and the sixth
    // would be 960 but is capped at 600. Holding the count at 6 bounds the shift.
    const qint64 delayMs = std::min<qint64>(30 * 1000LL << (failures - 1), kReuseMs);
    // Clears out backoffs that ended more than 600 seconds ago, but spares this route's own. The
    // erase invalidates `found`, hence the second search below.
    std::erase_if(m_backoff, [now, &routeKey](const auto &entry) {
        return entry.first != routeKey && entry.second.retryAtMs < now - kReuseMs;
    });
    const auto again = findKey(m_backoff, routeKey);
    if (again != m_backoff.end()) {
        again->second = {failures, now + delayMs};
        return;
    }
    if (m_backoff.size() > kMaxBackoff - 1)
        m_backoff.erase(m_backoff.begin());
    m_backoff.emplace_back(routeKey, Backoff{failures, now + delayMs});
}

const char *liveRouteStatusText(LiveRouteStatus status)
{
    switch (status) {
    case LiveRouteStatus::savedPlan: return "saved_plan";
    case LiveRouteStatus::followingPlannedRoute: return "following_planned_route";
    case LiveRouteStatus::maybeOffRoute: return "maybe_off_route";
    case LiveRouteStatus::rerouting: return "rerouting";
    case LiveRouteStatus::liveRerouted: return "live_rerouted";
    case LiveRouteStatus::rerouteFailed: return "reroute_failed";
    }
    // A value outside the cases above reads as the saved plan.
    return "saved_plan";
}

QString liveRouteKey(const LiveRouteSample &sample)
{
    return liveRouteKey(sample, plannedRouteKey(sample.plannedLeg));
}

QString liveRouteKey(const LiveRouteSample &sample, const QString &legKey)
{
    QString stop = sample.targetStopId;
    // The coordinates are part of the key, so a stop moved on the map starts a new route even
    // though its id stays.
    if (sample.target)
        stop += QStringLiteral(":%1,%2").arg(numberText(sample.target->lat), numberText(sample.target->lng));
    return QStringList{sample.tripId, QString::number(sample.targetIndex), stop, sample.profile.key(), legKey}
        .join(u'|');
}

// Drops what belongs to the followed route. The time and place of the last position are left
// alone, so an older position is still refused after a change of route.
void LiveRouteMonitor::reset()
{
    // A reroute still under way belongs to what was followed before.
    ++m_generation;
    m_rerouting = false;
    m_startedRerouteKey.reset();
    m_tracker.reset();
    m_remaining = std::make_shared<const Polyline>();
    m_projected = false;
    m_deviationConfirmed = false;
    m_routeKey.clear();
    m_failedRouteKey.reset();
    m_liveReroute.reset();
}

// The order sets the precedence: a running reroute hides an earlier failure, and a failure hides a
// mere suspicion. It reads m_status back, so published must have stored the last one.
LiveRouteStatus LiveRouteMonitor::currentStatus() const
{
    if (m_rerouting)
        return LiveRouteStatus::rerouting;
    if (m_failedRouteKey && *m_failedRouteKey == m_routeKey)
        return LiveRouteStatus::rerouteFailed;
    if (m_status == LiveRouteStatus::maybeOffRoute)
        return LiveRouteStatus::maybeOffRoute;
    return m_liveReroute ? LiveRouteStatus::liveRerouted : LiveRouteStatus::followingPlannedRoute;
}

LiveRouteState LiveRouteMonitor::published(LiveRouteStatus status, std::shared_ptr<const Polyline> remaining)
{
    m_status = status;
    return {status, std::move(remaining), m_liveReroute.has_value(), m_liveReroute};
}

void LiveRouteMonitor::startReroute(const LiveRouteSample &sample, const QString &routeKey, const QString &rerouteKey,
                                    LiveRerouteService &reroutes, const RerouteSource &source,
                                    const RerouteRunner &runner)
{
    // The monitor's state is set before the job exists, because without a runner the job ends
    // inside this call and its outcome is compared with these fields.
    m_rerouting = true;
    m_failedRouteKey.reset();
    m_startedRerouteKey = rerouteKey;
    // Both keys are marked ahead of the job, so other monitors on the same service hold back while
    // it is still queued.
    reroutes.markRerouteAttempt(rerouteKey, sample.nowMs);
    reroutes.markRerouteAttempt(routeKey, sample.nowMs);
    // The job holds copies only: it may end after the sample, the monitor or both.
    auto job = [mailbox = m_mailbox, service = &reroutes, source, position = sample.position, target = sample.target,
                profile = sample.profile,
                outcome = RerouteOutcome{routeKey, rerouteKey, m_generation, sample.tripId, std::nullopt, std::nullopt}]() mutable {
        // Every exception ends as a failure text in the mailbox; none reaches the runner, and the
        // monitor is not left waiting in the rerouting state.
        try {
            outcome.route = service->requestReroute(position, outcome.rerouteKey, target, outcome.routeKey, source, profile);
        } catch (const std::exception &error) {
            outcome.failure = QString::fromLatin1(typeid(error).name());
        } catch (...) {
            outcome.failure = QStringLiteral("unknown");
        }
        std::lock_guard lock(mailbox->mutex);
        mailbox->outcomes.push_back(std::move(outcome));
    };
    if (runner)
        runner(std::move(job));
    else
        job();
}

void LiveRouteMonitor::takeRerouteOutcomes()
{
    std::vector<RerouteOutcome> outcomes;
    {
        // Swapping keeps the lock short, so a job that wants to deliver does not wait for the
        // logging and handling below.
        std::lock_guard lock(m_mailbox->mutex);
        outcomes.swap(m_mailbox->outcomes);
    }
    for (RerouteOutcome &outcome : outcomes) {
        // An outcome counts only if route, grid cell and generation are still the ones it was
        // started for. The generation catches what the keys cannot: a truck that left the route,
        // came back and left it again in the same cell.
        const bool current = outcome.routeKey == m_routeKey && m_startedRerouteKey == outcome.rerouteKey
            && outcome.generation == m_generation;
        if (outcome.failure) {
            if (current)
                m_failedRouteKey = outcome.routeKey;
            qCDebug(rerouteLog).noquote() << "[GPS_REROUTE] reroute_failed"
                                          << "tripId=" + outcome.tripId << "errorType=" + *outcome.failure;
        } else if (current) {
            qCDebug(rerouteLog).noquote() << "[GPS_REROUTE]" << (outcome.route ? "reroute_succeeded" : "reroute_empty")
                                          << "tripId=" + outcome.tripId
                                          << "routePoints=" + QString::number(outcome.route ? outcome.route->points.size() : 0);
            if (outcome.route) {
                m_liveReroute = std::move(outcome.route);
                // The deviation was measured against the old line. The count starts afresh on the
                // new one, or the first sample there could confirm a deviation at once.
                m_tracker.reset();
                m_deviationConfirmed = false;
                m_failedRouteKey.reset();
            } else {
                m_failedRouteKey = outcome.routeKey;
            }
        } else {
            qCDebug(rerouteLog).noquote() << "[GPS_REROUTE] reroute_result_discarded"
                                          << "tripId=" + outcome.tripId
                                          << "expectedRouteGeneration=" + QString::number(outcome.generation)
                                          << "currentRouteGeneration=" + QString::number(m_generation)
                                          << QStringLiteral("routeChanged=%1").arg(outcome.routeKey != m_routeKey ? "true" : "false");
        }
        // A discarded outcome leaves the flag alone, since a newer reroute may be running.
        if (current)
            m_rerouting = false;
    }
}

// Takes one sample and returns the state to show. Outcomes are collected first, then a change of
// target or route resets the monitor, then old positions are sorted out, and only then is the
// position measured and judged. Calls must not overlap, as the monitor's own fields have no lock.
LiveRouteState LiveRouteMonitor::update(const LiveRouteSample &sample, LiveRerouteService &reroutes, const RerouteSource &source,
                                        const RerouteRunner &runner)
{
    m_lastSeenMs = sample.nowMs;
    takeRerouteOutcomes();
    // Without a usable target there is nothing to follow. The reset also clears m_routeKey, so the
    // next sample with a target starts anew.
    if (!sample.target || !isValidPoint(*sample.target)) {
        reset();
        m_status = LiveRouteStatus::savedPlan;
        return {LiveRouteStatus::savedPlan, std::make_shared<const Polyline>(sample.plannedLeg), false, std::nullopt};
    }
    // The leg's key hashes every point: kept while the leg is the same.
    if (m_legKey.isEmpty() || !sameLeg(sample.plannedLeg, m_keyedLeg)) {
        m_keyedLeg = sample.plannedLeg;
        m_legKey = plannedRouteKey(m_keyedLeg);
    }
    const QString routeKey = liveRouteKey(sample, m_legKey);
    // Trip, stop, truck profile and planned leg are all in this key; a change in one of them drops
    // the live reroute and any running one.
    if (routeKey != m_routeKey) {
        reset();
        m_routeKey = routeKey;
        m_status = LiveRouteStatus::savedPlan;
    }
    // A stale or out-of-order position keeps what was shown.
    const auto keep = [this, &sample] {
        // Before the first projection there is no remaining route to keep, so the whole planned
        // leg is shown.
        if (!m_projected)
            return published(LiveRouteStatus::savedPlan, std::make_shared<const Polyline>(sample.plannedLeg));
        return published(currentStatus(), m_remaining);
    };
    const GeoPoint position = sample.position;
    if (!isFreshPosition(position, sample.positionAtMs, sample.nowMs, sample.stationary))
        return keep();
    if (sample.positionAtMs && m_lastAtMs) {
        // The same time with the same place passes: the tracker calls it a duplicate, but the code
        // below can then still start a reroute that was throttled before.
        if (*sample.positionAtMs < *m_lastAtMs || (*sample.positionAtMs == *m_lastAtMs && !(m_lastAtPosition == position)))
            return keep();
    }
    if (sample.positionAtMs) {
        m_lastAtMs = sample.positionAtMs;
        m_lastAtPosition = position;
    }
    const QString rerouteKey = rerouteKeyOf(routeKey, position);
    // On the first usable position after a reset, a route already cached is taken over, first the
    // one for this grid cell and then one the truck is on. A restarted monitor thus needs no new
    // request.
    if (!m_projected && !m_liveReroute) {
        m_liveReroute = reroutes.cachedRerouteFor(rerouteKey, sample.nowMs);
        if (!m_liveReroute)
            m_liveReroute = reroutes.findReusableReroute(routeKey, position, sample.nowMs);
    }
    const auto project = [this, &sample, position] {
        const Polyline &route = m_liveReroute ? m_liveReroute->points : sample.plannedLeg;
        const auto projection = projectOnPolyline(position, route);
        // The last remaining route's storage is filled again unless someone still holds it.
        if (!m_remainingStore || m_remainingStore.use_count() > 2)
            m_remainingStore = std::make_shared<Polyline>();
        m_remaining.reset();
        fillRemainingAfter(*m_remainingStore, projection, route);
        m_remaining = m_remainingStore;
        m_projected = true;
        // With no line to project on, the distance is infinite and the tracker counts the truck as
        // off the route.
        return projection ? projection->meters : std::numeric_limits<double>::infinity();
    };
    const double projectedMeters = project();
    // Near the stop, yards and ramps lie off the line, so the distance is set to 0 and an arrived
    // truck causes no reroute.
    const bool arrived = geodesicMeters(position, *sample.target) <= kArrivedMeters;
    const double offRoute = arrived ? 0 : projectedMeters;
    const DeviationSample verdict = m_tracker.classify(offRoute, sample.stationary, position, sample.positionAtMs, sample.nowMs);
    if (arrived || verdict == DeviationSample::onRoute) {
        m_deviationConfirmed = false;
        m_failedRouteKey.reset();
        // Back on the route while a reroute computes: its result, when it comes, is discarded.
        if (m_rerouting) {
            ++m_generation;
            m_rerouting = false;
        }
        return published(m_liveReroute ? LiveRouteStatus::liveRerouted : LiveRouteStatus::followingPlannedRoute,
                         arrived ? std::make_shared<const Polyline>() : m_remaining);
    }
    // The confirmation stays set through duplicates and stale samples, until the truck is back on
    // the route or a new line is taken over.
    if (verdict == DeviationSample::confirmedDeviation)
        m_deviationConfirmed = true;
    if (m_deviationConfirmed) {
        if (!m_rerouting && reroutes.shouldStartReroute(routeKey, rerouteKey, sample.nowMs)) {
            startReroute(sample, routeKey, rerouteKey, reroutes, source, runner);
            // Computed in place, the result is there already.
            takeRerouteOutcomes();
            // The remaining part was cut from the old line, so the position is projected again on
            // the new one before it is shown.
            if (m_liveReroute && !m_rerouting && !m_deviationConfirmed) {
                project();
                return published(LiveRouteStatus::liveRerouted, m_remaining);
            }
        }
        if (m_rerouting)
            return published(LiveRouteStatus::rerouting, m_remaining);
        const bool failed = m_failedRouteKey && *m_failedRouteKey == routeKey;
        // No reroute is running: either the last one failed for this route, or the service's
        // throttle or backoff is holding the next one back.
        return published(failed ? LiveRouteStatus::rerouteFailed : LiveRouteStatus::maybeOffRoute, m_remaining);
    }
    return published(verdict == DeviationSample::possibleDeviation ? LiveRouteStatus::maybeOffRoute : currentStatus(), m_remaining);
}

// Decodes a compressed line: a version, a header value, then coordinates stored as differences
// from the point before. "BFCD" holds the values 1, 5, 2 and 3, that is version 1, precision 5 and
// the steps +1 and -2, which make the point 0.00001, -0.00002. Malformed text gives an empty line.
Polyline decodeFlexiblePolyline(const QString &text)
{
    // Unsigned values of five bits a character (URL-safe Base64), the sixth bit continuing.
    static const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    std::vector<quint64> values;
    quint64 value = 0;
    int shift = 0;
    for (const QChar c : text) {
        const qsizetype digit = c.unicode() < 128 ? alphabet.indexOf(char(c.unicode())) : -1;
        // Beyond 60 bits the next shift would pass the width of the 64-bit value.
        if (digit < 0 || shift > 60)
            return {};
        // The lowest five bits come first: "i" is 34, which gives 2 and the continue bit, and a
        // "B" after it adds 1 << 5, together 34.
        value |= quint64(digit & 0x1F) << shift;
        if (digit & 0x20) {
            shift += 5;
            continue;
        }
        values.push_back(value);
        value = 0;
        shift = 0;
    }
    // A shift left over means the text broke off inside a value.
    if (shift != 0 || values.size() < 2 || values[0] != 1)
        return {};
    const int precision = int(values[1] & 15);
    // A third dimension is stepped over below; it matters here only for the number of values per
    // point.
    const int dimensions = ((values[1] >> 4) & 7) == 0 ? 2 : 3;
    if ((values.size() - 2) % size_t(dimensions) != 0)
        return {};
    const double scale = std::pow(10.0, precision);
    // The lowest bit carries the sign: 0, 1, 2, 3 stand for 0, -1, 1, -2.
    const auto signedOf = [](quint64 v) { return (v & 1) ? ~qint64(v >> 1) : qint64(v >> 1); };
    Polyline points;
    qint64 lat = 0;
    qint64 lng = 0;
    for (size_t i = 2; i + size_t(dimensions) <= values.size(); i += size_t(dimensions)) {
        // The sums stay whole numbers and are scaled only on output, so rounding errors do not
        // build up along a long line.
        lat += signedOf(values[i]);
        lng += signedOf(values[i + 1]);
        points.push_back({double(lat) / scale, double(lng) / scale});
    }
    return points;
}

} // namespace quorvane::backend::eta
