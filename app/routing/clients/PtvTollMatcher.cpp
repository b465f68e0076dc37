/*
 * Prices tolls for a finished route by map-matching its line and adding up the toll of each
 * matched path. A request first looks for a cached price, then for a running calculation with the
 * same key, and starts its own only when both are missing. Matches and prices sit in two separate
 * caches, so a changed vehicle or departure can reuse a match and only ask for new prices. Errors
 * thrown while pricing become a toll error on the returned route. Code that resumes after a wait
 * checks a shared alive flag before it touches the matcher's members.
 */
#include "routing/clients/PtvTollMatcher.h"

#include "core/backend/SharedFlight.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/util/GeoMath.h"
#include "routing/api/TruckProfileForms.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/api/RouteGeometry.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// One running calculation. The pending map and every waiting caller hold it by shared pointer, so
// it outlives its removal from the map.
struct PtvTollMatcher::Pending {
    SharedFlight<RouteResult> flight;
};

namespace ptv_toll_matcher {

template<typename Map>
void dropExpired(Map& map, const Instant& now)
{
    for (auto it = map.begin(); it != map.end();) {
        // An entry is already stale at the exact instant it expires. Erasing yields the next
        // iterator, so the loop must not advance again in that case.
        if (it->second.expires <= now)
            it = map.erase(it);
        else
            ++it;
    }
}

template<typename Map>
void keepNewest(Map& map, int capacity)
{
    while (int(map.size()) > capacity) {
        // Age is the insertion number, not the expiry time, so entries stored at the same instant
        // still have a clear order.
        const auto oldest = std::min_element(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
        map.erase(oldest);
    }
}

// The toll fields of `priced` over everything else of `route`.
RouteResult withTollsOf(RouteResult route, const RouteResult& priced)
{
    route.tollTotal = priced.tollTotal;
    route.tollsByCountry = priced.tollsByCountry;
    route.tollSource = priced.tollSource;
    route.tollError = priced.tollError;
    return route;
}

// The user reads the reason: a state error's own sentence, else only the kind of failure (its text
// may carry an answer's body).
QString failureReason(const std::exception_ptr& failure)
{
    // Rethrowing is how the stored exception's type is recovered. A format error with any other
    // text falls out of its handler and ends at the type name below.
    try {
        std::rethrow_exception(failure);
    } catch (const StateError& e) {
        return e.message();
    } catch (const FormatError& e) {
        // The densifier reports its point limit as a format error; it is a state of the route.
        if (e.message() == u"Route exceeds accurate toll matching point limit."_s)
            return e.message();
    } catch (...) {
    }
    return failureTypeName(failure);
}

} // namespace ptv_toll_matcher

QList<LatLng> downsampleTollTrack(const QList<LatLng>& dense, int limit, QList<qsizetype>* indexes)
{
    const qsizetype n = dense.size();
    // The limit check also keeps the divisor `limit - 1` below from being zero. Here the indexes
    // are simply 0 to n - 1.
    if (n <= limit || limit < 2) {
        if (indexes) {
            indexes->clear();
            for (qsizetype i = 0; i < n; ++i)
                indexes->append(i);
        }
        return dense;
    }
    QList<LatLng> out;
    out.reserve(limit);
    if (indexes) {
        indexes->clear();
        indexes->reserve(limit);
    }
    for (int j = 0; j < limit; ++j) {
        // With 6 points and a limit of 4 this picks 0, 2, 3 and 5: both ends are always kept.
        // Since n exceeds the limit, the step is above 1 and no index repeats.
        const auto index = qsizetype(std::llround(double(n - 1) * j / (limit - 1)));
        out.append(dense[index]);
        if (indexes)
            indexes->append(index);
    }
    return out;
}

PtvTollMatcher::PtvTollMatcher(std::shared_ptr<PtvRoutingClient> ptv, QString companyId, Clock& clock)
    : m_ptv(std::move(ptv)), m_companyId(std::move(companyId)), m_clock(clock)
{
}

PtvTollMatcher::~PtvTollMatcher()
{
    *m_alive = false;
}

QString PtvTollMatcher::geometryKey(const QString& companyId, const QList<LatLng>& points)
{
    // The whole line goes into the key, so one changed coordinate or a different point order gives
    // another key.
    Json list = Json::array();
    for (const LatLng& p : points)
        list.push_back(Json::array({p.latitude, p.longitude}));
    return QString::fromStdString(Json::array({companyId, list}).dump());
}

QString PtvTollMatcher::requestKey(const QString& geometryKey, const TruckVehicleProfile& profile, const Instant& departure)
{
    // Microseconds become milliseconds, then 5-minute steps: 10:02 and 10:04 UTC share a bucket,
    // 10:05 starts the next.
    const qint64 bucket = departure.microsSinceEpoch() / 1000 / 300000;
    return QString::fromStdString(
        Json::array({geometryKey, truckVehicleRoutingRequest(profile), profile.avoidTolls, profile.profile, bucket}).dump());
}

QCoro::Task<RouteResult> PtvTollMatcher::estimateTolls(RouteResult route, Instant departure, TruckVehicleProfile profile)
{
    QList<LatLng> points;
    for (const QList<LatLng>& segment : route.details.segmentPoints())
        points.append(segment);
    const QString geometry = geometryKey(m_companyId, points);
    const QString key = requestKey(geometry, profile, departure);
    const Instant now = m_clock.now().toUtc();
    ptv_toll_matcher::dropExpired(m_results, now);
    // Only the toll fields come from the cache; the caller keeps the rest of its own route.
    if (const auto hit = m_results.find(key); hit != m_results.end())
        co_return ptv_toll_matcher::withTollsOf(route, hit->second.route);

    std::shared_ptr<Pending> pending;
    bool joining = false;
    if (const auto running = m_pending.find(key); running != m_pending.end()) {
        pending = running->second;
        joining = true;
    } else {
        pending = std::make_shared<Pending>();
        m_pending[key] = pending;
    }
    // A local copy, because the matcher may be destroyed while this coroutine waits.
    const std::shared_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    std::optional<RouteResult> result;
    try {
        // Not a coroutine lambda: its captures would die with the function object while the run goes on.
        auto joined = pending->flight.join([this, route, points, geometry, departure, profile] {
            return calculate(route, points, geometry, departure, profile);
        });
        result = co_await std::move(joined);
    } catch (...) {
        // Held back rather than passed on at once, so that the pending entry is removed after a
        // failure too.
        failure = std::current_exception();
    }
    if (*alive) {
        const auto running = m_pending.find(key);
        // Several callers resume from one run, and by then a newer run may be registered under
        // this key. Comparing pointers keeps a late caller from removing it.
        if (running != m_pending.end() && running->second == pending)
            m_pending.erase(running);
        // A route with a toll error is not cached, so a retry calculates again.
        if (result && !result->tollError) {
            m_results[key] = CachedResult{m_clock.now().toUtc().addSecs(kResultLifetime.count()), *result, ++m_insertions};
            ptv_toll_matcher::keepNewest(m_results, kResultCapacity);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    // A caller that joined another's run gets that run's tolls on its own route.
    if (joining)
        co_return ptv_toll_matcher::withTollsOf(route, *result);
    co_return *result;
}

QCoro::Task<RouteResult> PtvTollMatcher::calculate(RouteResult route, QList<LatLng> points, QString geometryKey, Instant departure,
    TruckVehicleProfile profile)
{
    try {
        auto pricing = price(route, std::move(points), std::move(geometryKey), departure, std::move(profile));
        RouteResult priced = co_await std::move(pricing);
        co_return priced;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qDebug().noquote() << u"Toll matching failed (%1)"_s.arg(failureTypeName(failure));
        // Starts from the route as it came in, so no partly summed price can reach the caller.
        RouteResult out = route;
        out.tollTotal = std::nullopt;
        out.tollsByCountry = std::nullopt;
        out.guidedNavigation = std::nullopt;
        out.tollSource = u"ptv"_s;
        out.tollError = u"Toll estimate unavailable: "_s + ptv_toll_matcher::failureReason(failure) + u". Retry toll calculation."_s;
        co_return out;
    }
}

QCoro::Task<RouteResult> PtvTollMatcher::price(RouteResult route, QList<LatLng> points, QString geometryKey, Instant departure,
    TruckVehicleProfile profile)
{
    const std::shared_ptr<bool> alive = m_alive;
    const QList<LatLng> dense = densifyPolyline(points, kTollMatchStepMetres);
    QList<qsizetype> denseIndexes;
    // Needed even when the match is cached, as the sample count sets the departure offsets below.
    // The cache key holds the full line, so the same key gives the same samples.
    const QList<LatLng> sample = downsampleTollTrack(dense, kTollMatchSampleLimit, &denseIndexes);
    const bool downsampled = sample.size() < dense.size();

    std::optional<MatchedTrack> matched;
    ptv_toll_matcher::dropExpired(m_matches, m_clock.now().toUtc());
    if (const auto hit = m_matches.find(geometryKey); hit != m_matches.end())
        matched = hit->second.track;
    if (!matched) {
        QList<TrackPosition> positions;
        positions.reserve(sample.size());
        for (qsizetype j = 0; j < sample.size(); ++j) {
            // The heading of the road at the sample, from its dense neighbours.
            const qsizetype d = denseIndexes[j];
            // The last dense point has no successor and takes the heading of the segment leading
            // to it.
            const double heading = d + 1 < dense.size() ? bearingDegrees(dense[d], dense[d + 1]) : bearingDegrees(dense[d - 1], dense[d]);
            positions.append(TrackPosition{sample[j].latitude, sample[j].longitude, heading, std::nullopt});
        }
        auto matching = m_ptv->matchTrackDetailed(positions);
        MatchedTrack track = co_await std::move(matching);
        // Must come before the match cache is touched. The exception ends in `calculate`, which
        // uses no members from there on.
        if (!*alive)
            throw StateError(u"Toll matching ended."_s);
        // The full line is passed along only when samples were dropped.
        ptvMatchQualityIssues(track, positions, true, downsampled ? std::optional<QList<LatLng>>(points) : std::nullopt);
        m_matches[geometryKey] = CachedMatch{m_clock.now().toUtc().addSecs(kMatchLifetime.count()), track, ++m_insertions};
        ptv_toll_matcher::keepNewest(m_matches, kMatchCapacity);
        matched = std::move(track);
    }

    double total = 0;
    QMap<QString, double> byCountry;
    // At least 2, so the division below never has a zero divisor.
    const qsizetype samples = std::max<qsizetype>(2, sample.size());
    for (const MatchedTrackPath& path : matched->paths) {
        if (!path.routeId || path.routeId->isEmpty())
            throw StateError(u"PTV returned no toll price."_s);
        // Each path is priced at the time the truck should reach it, assuming even progress over
        // the samples: path start 50 of 101 samples on a 7200 s trip gives 3600 s.
        const auto offset = qint64(double(path.startIndex) * double(route.details.travelTime) / double(samples - 1));
        auto pricing = m_ptv->calculateTollForRouteId(*path.routeId, departure.addSecs(offset), profile);
        const RouteResult toll = co_await std::move(pricing);
        if (!*alive)
            throw StateError(u"Toll matching ended."_s);
        // One path without a price fails the whole sum, so a total that is too low is never shown
        // as complete.
        if (!toll.tollTotal)
            throw StateError(u"PTV returned no toll price."_s);
        total += *toll.tollTotal;
        if (toll.tollsByCountry) {
            for (auto it = toll.tollsByCountry->cbegin(); it != toll.tollsByCountry->cend(); ++it)
                byCountry[it.key()] += it.value();
        }
    }
    RouteResult out = route;
    out.tollTotal = total;
    out.tollsByCountry = byCountry;
    out.tollSource = u"ptv"_s;
    out.tollError = std::nullopt;
    co_return out;
}

} // namespace quorvane
