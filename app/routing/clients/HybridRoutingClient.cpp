/*
 * Plans one trip with two providers, ptv and tomtom, and returns their routes ranked by time.
 * calculateRoutes starts a callProvider task per provider; these fill a shared Comparison, whose
 * settle wakes the waiting caller once both have answered or an end stop proves unreachable.
 * Profiles with excluded countries take another path: PTV plans first, then TomTom is guided along
 * its line under a time limit, and PTV's routes are kept if that fails. The cache only feeds early
 * progress and never replaces a calculation. Comparison and cache carry no lock, so code touching
 * them must stay on one thread.
 */
#include "routing/clients/HybridRoutingClient.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TimeLimit.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/GeoMath.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/api/RoutingErrors.h"
#include "routing/api/TruckProfileForms.h"
#include "routing/api/RouteGeometry.h"
#include "routing/clients/TruckApproach.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <coroutine>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace hybrid_routing {

// One provider's final or intermediate answer. A non-null error means failure whatever routes
// holds, so error is tested first.
struct Outcome {
    QString provider;
    QList<RouteResult> routes;
    std::exception_ptr error;
};

// The two provider calls of one comparison: the wait ends when both have answered, or at once
// when a restriction at an end stop decides it. While it runs (not decided) the providers'
// intermediate lists are merged into progress.
struct Comparison {
    // Owns both provider calls, which run to their end after the comparison is decided.
    AsyncGuard calls;
    std::coroutine_handle<> waiting;
    // Final answers by slot, empty until that provider is done. The same index is used for partial
    // and recorded.
    std::optional<Outcome> outcomes[2];
    std::exception_ptr endpointFailure;
    bool decided = false;

    HybridRoutingClient::RoutesProgress onRoutes;
    bool needAlternatives = true;
    QList<LatLng> stops;
    QString key;
    // Weak because provider calls can outlast the client; once the cache is gone, lock gives null
    // and the clean-up is skipped.
    std::weak_ptr<std::vector<HybridRoutingClient::CacheEntry>> cache;
    std::optional<Outcome> partial[2];
    std::exception_ptr recorded[2];

    bool complete() const { return endpointFailure || (outcomes[0] && outcomes[1]); }
    // Acts once, when complete first holds; later calls return early. With nobody waiting yet it
    // only sets decided, and await_ready then skips the suspension.
    void settle()
    {
        if (decided || !complete())
            return;
        decided = true;
        // Taking the handle out leaves null behind, so the coroutine cannot be resumed twice. The
        // resume is queued on the application's event loop, so the caller does not continue inside
        // the call stack of the provider that settled the comparison.
        if (auto handle = std::exchange(waiting, nullptr))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
};

// The position is the slot number: ptv is 0, tomtom 1. callProvider finds the other side as 1 -
// slot, so the order has to match the slots passed in calculateRoutes.
const QString kProviderNames[2] = {QStringLiteral("ptv"), QStringLiteral("tomtom")};

// There is room for one waiter only, as the handle is stored in a single field; a second co_await
// would overwrite the first.
struct ComparisonAwaiter {
    std::shared_ptr<Comparison> comparison;
    bool await_ready() const noexcept { return comparison->decided; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { comparison->waiting = handle; }
    void await_resume() const noexcept {}
};

// An empty segment throws, but a route with no segments at all gives an empty list, so the size
// has to be known before first or last is used.
QList<LatLng> flatPoints(const RouteResult& route)
{
    QList<LatLng> points;
    for (const QList<LatLng>& segment : route.details.segmentPoints()) {
        if (segment.isEmpty())
            throw FormatError(u"Invalid comparison route geometry."_s);
        points.append(segment);
    }
    return points;
}

// The provider's routes without restrictions, named and flagged; a restriction on every route is
// the provider's failure.
Outcome outcomeOf(const QString& provider, const QList<RouteResult>& routes, const QList<LatLng>& stops)
{
    const bool anyFree = std::any_of(routes.begin(), routes.end(), [](const RouteResult& r) { return r.details.violations.isEmpty(); });
    // An empty answer ends here too, because any_of over nothing is false: a provider without
    // routes counts as an access failure, not as a success with an empty list.
    if (!anyFree) {
        const std::optional<EndpointAccessException> access = endpointAccessFromViolations(routes, stops);
        return Outcome{provider, {}, std::make_exception_ptr(access.value_or(EndpointAccessException()))};
    }
    Outcome outcome{provider, {}, nullptr};
    for (RouteResult route : routes) {
        if (!route.details.violations.isEmpty())
            continue;
        const QList<LatLng> points = flatPoints(route);
        // One free route with broken geometry fails the whole answer. What passes has at least two
        // points, which comparableGroup relies on when it takes first and last.
        if (points.size() < 2 || route.details.distance < 0 || route.details.travelTime < 0
            || std::any_of(points.begin(), points.end(), isInvalidPoint))
            throw FormatError(u"Invalid comparison route geometry."_s);
        route.provider = provider;
        route.verified = true;
        route.unavailableProviders.clear();
        outcome.routes.append(std::move(route));
    }
    return outcome;
}

// An exception_ptr shows its type only by being rethrown and caught. It must not be null, as
// rethrowing null is undefined; callers test it first.
bool isEndpointFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EndpointAccessException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Ranked: shorter travel time first, then shorter distance.
void rank(QList<RouteResult>& routes)
{
    // The sort is stable, so full ties keep the input order, where PTV's routes come before
    // TomTom's. A route of 3600 s precedes one of 3700 s even if it is longer; distance decides
    // only between equal times.
    std::stable_sort(routes.begin(), routes.end(), [](const RouteResult& a, const RouteResult& b) {
        if (a.details.travelTime != b.details.travelTime)
            return a.details.travelTime < b.details.travelTime;
        return a.details.distance < b.details.distance;
    });
}

// The first group of ranked routes starting and ending within 25 m of each other that holds
// routes of both providers.
std::optional<QList<RouteResult>> comparableGroup(const QList<RouteResult>& ranked)
{
    QList<QList<LatLng>> points;
    for (const RouteResult& r : ranked)
        points.append(flatPoints(r));
    // Each route serves in turn as the anchor, best ranked first, and the others are measured
    // against it alone, so two members can lie up to 50 m apart at an end. Members keep the ranked
    // order.
    for (qsizetype i = 0; i < ranked.size(); ++i) {
        QList<RouteResult> members;
        QSet<QString> providers;
        for (qsizetype k = 0; k < ranked.size(); ++k) {
            if (vincentyDistanceMeters(points[k].first(), points[i].first()) <= 25
                && vincentyDistanceMeters(points[k].last(), points[i].last()) <= 25) {
                members.append(ranked[k]);
                providers.insert(ranked[k].provider.value_or(QString()));
            }
        }
        if (providers.size() == 2)
            return members;
    }
    return std::nullopt;
}

QList<RouteResult> distinctRoutes(const QList<RouteResult>& ranked, const QList<QString>& missing, bool needAlternatives);

// An intermediate list of one provider, shown once both providers' latest lists are comparable.
void mergeProgress(Comparison& comparison, int slot, const QList<RouteResult>& routes)
{
    if (comparison.decided || !comparison.onRoutes)
        return;
    try {
        comparison.partial[slot] = outcomeOf(kProviderNames[slot], routes, comparison.stops);
    } catch (const FormatError&) {
        // A malformed intermediate list is dropped and the provider's previous one stays, since
        // outcomeOf throws before the assignment. Only the final answer can fail the provider for
        // this.
        return;
    }
    const std::optional<Outcome>& a = comparison.partial[0];
    const std::optional<Outcome>& b = comparison.partial[1];
    if (!a || !b || a->error || b->error)
        return;
    QList<RouteResult> ranked = a->routes + b->routes;
    rank(ranked);
    // Nothing is shown until the latest lists of both providers share a group. No provider is
    // missing at this point, hence the empty second argument.
    if (const std::optional<QList<RouteResult>> group = comparableGroup(ranked))
        comparison.onRoutes(distinctRoutes(*group, {}, comparison.needAlternatives));
}

void dropEntriesSharingRoutes(std::vector<HybridRoutingClient::CacheEntry>& cache, const QString& key)
{
    // calculateRoutes can store the same routes under two keys, the request's and that of the best
    // route's own ends. Matching by route details removes both, where erasing by key would leave
    // the other.
    const auto entry = std::find_if(cache.begin(), cache.end(), [&](const auto& e) { return e.key == key; });
    if (entry == cache.end())
        return;
    // Copied because erase_if moves and destroys entries, the one found included, while its routes
    // are still being compared.
    const QList<RouteResult> routes = entry->routes;
    std::erase_if(cache, [&](const HybridRoutingClient::CacheEntry& e) {
        return std::any_of(e.routes.begin(), e.routes.end(), [&](const RouteResult& r) {
            return std::any_of(routes.begin(), routes.end(), [&](const RouteResult& o) { return o.details == r.details; });
        });
    });
}

// Runs one provider call to its end and records the result in its slot. The arguments are taken by
// value so that the coroutine frame owns them across the wait.
QCoro::Task<void> callProvider(std::shared_ptr<Comparison> comparison, int slot, QCoro::Task<QList<RouteResult>> work)
{
    const QString provider = kProviderNames[slot];
    const QList<LatLng> stops = comparison->stops;
    Outcome outcome{provider, {}, nullptr};
    try {
        QList<RouteResult> routes = co_await std::move(work);
        if (comparison->decided)
            co_return;
        outcome = outcomeOf(provider, routes, stops);
        if (!outcome.error)
            mergeProgress(*comparison, slot, routes);
    } catch (const PtvWaypointMatchException& e) {
        // With three stops, a miss at index 0 or 2 becomes an access failure naming that stop,
        // while a miss at index 1 keeps its own exception.
        const bool start = e.indexes().contains(0), end = e.indexes().contains(qsizetype(stops.size() - 1));
        outcome.error = start || end ? std::make_exception_ptr(EndpointAccessException(
                                           start ? std::optional(stops.first()) : std::nullopt,
                                           end ? std::optional(stops.last()) : std::nullopt, true))
                                     : std::current_exception();
    } catch (...) {
        outcome.error = std::current_exception();
    }
    if (comparison->decided)
        co_return;
    if (outcome.error) {
        comparison->recorded[slot] = outcome.error;
        // Routes of a failed provider must no longer be merged or shown from the cache, so its
        // partial list and the matching entries are dropped.
        comparison->partial[slot].reset();
        if (const auto cache = comparison->cache.lock())
            dropEntriesSharingRoutes(*cache, comparison->key);
        if (isEndpointFailure(outcome.error) && !comparison->endpointFailure) {
            // Decisive unless the other provider already failed hard.
            const std::exception_ptr other = comparison->recorded[1 - slot];
            // Say TomTom failed with a StateError "HTTP 400" and PTV then cannot reach the
            // destination: the hard failure takes precedence and the request ends as
            // hybrid_routing_unavailable. If TomTom has not answered yet or was only unavailable,
            // PTV's finding ends the wait at once.
            const bool otherHard = other && !isEndpointFailure(other) && !isRoutingUnavailableError(other);
            if (!otherHard)
                comparison->endpointFailure = outcome.error;
        }
    }
    comparison->outcomes[slot] = std::move(outcome);
    comparison->settle();
}

// Makes the checks of outcomeOf without throwing and counts restrictions as invalid too. The
// points have to be the flattened line of this same route.
bool isInvalidGeometry(const RouteResult& route, const QList<LatLng>& points)
{
    return !route.details.violations.isEmpty() || route.details.distance < 0 || route.details.travelTime < 0 || points.size() < 2
        || std::any_of(points.begin(), points.end(), isInvalidPoint);
}

// The flattened points, or none when a segment is empty.
std::optional<QList<LatLng>> flatPointsOrNone(const RouteResult& route)
{
    try {
        return flatPoints(route);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

RouteResult hybridCopy(RouteResult route, const QString& provider, QList<QString> missing)
{
    route.provider = provider;
    route.verified = true;
    route.unavailableProviders = std::move(missing);
    return route;
}

// The first reported point more than 5 m from the stop, else the first reported one.
std::optional<LatLng> problemPoint(const QList<LatLng>& reported, LatLng stop)
{
    // With reported points 3 m and 40 m from the stop the second is returned; with only the one at
    // 3 m, that one.
    for (const LatLng& p : reported) {
        if (vincentyDistanceMeters(p, stop) > 5)
            return p;
    }
    return reported.isEmpty() ? std::nullopt : std::optional(reported.first());
}

QList<RouteResult> distinctRoutes(const QList<RouteResult>& ranked, const QList<QString>& missing, bool needAlternatives)
{
    QList<RouteResult> kept;
    QList<QList<LatLng>> keptPoints;
    // Better ranked routes come first, so of two equal ones the better is kept. Equal details or a
    // match by isSameRouteGeometry make a duplicate. The loop ends at four routes, or at one when
    // no alternatives are wanted.
    for (const RouteResult& candidate : ranked) {
        const QList<LatLng> points = flatPoints(candidate);
        bool same = false;
        for (qsizetype i = 0; i < kept.size() && !same; ++i)
            same = kept[i].details == candidate.details || isSameRouteGeometry(points, keptPoints[i]);
        if (same)
            continue;
        RouteResult route = candidate;
        route.verified = true;
        route.unavailableProviders = missing;
        kept.append(std::move(route));
        keptPoints.append(points);
        if (kept.size() >= (needAlternatives ? 4 : 1))
            break;
    }
    return kept;
}

} // namespace hybrid_routing

bool isRoutingUnavailableError(std::exception_ptr error)
{
    // The test depends on the wording of the message: "HTTP 503" matches and "HTTP 404" does not,
    // so the texts of a StateError from a provider have to keep this form.
    static const QRegularExpression status(u"HTTP (401|403|429|5[0-9][0-9])"_s);
    try {
        std::rethrow_exception(error);
    } catch (const PtvRateLimitException&) {
        return true;
    } catch (const TimeoutError&) {
        return true;
    } catch (const StateError& e) {
        return status.match(e.message()).hasMatch();
    } catch (...) {
        return false;
    }
}

QString hybridRequestKey(const QList<RouteWaypoint>& waypoints, const TruckVehicleProfile& profile, const Instant& departure)
{
    Json stops = Json::array();
    // The same stops reversed or with another radius make another key. requiresComparison is left
    // out, so requests that differ only in it share an entry.
    for (const RouteWaypoint& w : waypoints)
        stops.push_back(Json::array({w.position.latitude, w.position.longitude, w.radius ? Json(*w.radius) : Json(nullptr)}));
    // Microseconds become milliseconds and then buckets of five minutes: 12:01 and 12:04 give the
    // same key, 12:04 and 12:06 do not.
    const qint64 bucket = departure.toUtc().microsSinceEpoch() / 1000 / 300000;
    return QString::fromStdString(Json::array({"explicit-departure-v3", stops, truckVehicleProfileToJson(profile), bucket}).dump());
}

HybridRoutingClient::HybridRoutingClient(ProviderRoutes ptv, ProviderRoutes tomTom, Clock& clock, GuidedRoutes guidedTomTom,
    TollEstimate estimateTolls)
    : m_ptv(std::move(ptv))
    , m_tomTom(std::move(tomTom))
    , m_clock(clock)
    , m_guidedTomTom(std::move(guidedTomTom))
    , m_estimateTolls(std::move(estimateTolls))
{
}

HybridRoutingClient::~HybridRoutingClient() = default;

void HybridRoutingClient::dropExpired()
{
    const Instant now = m_clock.now();
    std::erase_if(*m_cache, [&](const CacheEntry& e) { return e.expires.microsSinceEpoch() <= now.microsSinceEpoch(); });
}

void HybridRoutingClient::storeInCache(const QString& key, const QList<RouteResult>& routes)
{
    // Removing the old entry and appending keeps one entry per key, the newest at the back. A hit
    // is moved to the back as well, so the front holds the entry unused for longest, and that one
    // goes when the capacity is exceeded.
    std::erase_if(*m_cache, [&](const CacheEntry& e) { return e.key == key; });
    m_cache->push_back(CacheEntry{key, m_clock.now().addMicros(qint64(kCacheLifetime.count()) * 1000), routes});
    while (int(m_cache->size()) > kCacheCapacity)
        m_cache->erase(m_cache->begin());
}

QCoro::Task<QList<RouteResult>> HybridRoutingClient::calculateRoutes(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
    std::optional<Instant> departure, bool needAlternatives, RoutesProgress onRoutes)
{
    using namespace hybrid_routing;
    if (waypoints.size() < 2)
        throw FormatError(u"Two route stops are required."_s);
    // Set before the key is built and the providers are called, so another mode in the caller's
    // profile neither splits the cache nor reaches a provider.
    profile.routingMode = RoutingMode::fastest;
    if (!profile.excludeCountries.isEmpty()) {
        auto avoiding = calculateRoutesAvoidingCountries(needAlternatives, std::move(onRoutes), departure, std::move(profile), std::move(waypoints));
        co_return co_await std::move(avoiding);
    }
    // Tested after the wait, when this client may have been destroyed; m_cache may then be touched
    // only while the ticket holds.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const Instant at = departure.value_or(m_clock.now());
    const QString key = hybridRequestKey(waypoints, profile, at);
    dropExpired();

    // Shared because the provider tasks and their progress callbacks hold it too and may run on
    // after this coroutine has finished.
    auto comparison = std::make_shared<Comparison>();
    comparison->onRoutes = onRoutes;
    comparison->needAlternatives = needAlternatives;
    comparison->key = key;
    comparison->cache = m_cache;
    for (const RouteWaypoint& w : waypoints)
        comparison->stops.append(w.position);
    const QList<LatLng> stops = comparison->stops;

    if (needAlternatives && onRoutes) {
        // A comparison of two minutes ago shows at once; the calculation still runs in full.
        const auto hit = std::find_if(m_cache->begin(), m_cache->end(), [&](const CacheEntry& e) { return e.key == key; });
        if (hit != m_cache->end()) {
            // Copied before the erase, which invalidates hit. Moving the entry to the back marks
            // it as recently used without extending its expiry.
            const CacheEntry entry = *hit;
            m_cache->erase(hit);
            m_cache->push_back(entry);
            // The entry holds the best route of each provider, so the first merge fills one slot
            // and the second completes the pair that is shown.
            for (const RouteResult& route : entry.routes)
                mergeProgress(*comparison, route.provider == kProviderNames[1] ? 1 : 0, {route});
        }
    }

    const auto forwarding = [&](int slot) -> RoutesProgress {
        if (!onRoutes)
            return {};
        return [comparison, slot](const QList<RouteResult>& routes) {
            if (comparison->decided)
                throw StateError(u"Route inputs changed."_s);
            mergeProgress(*comparison, slot, routes);
        };
    };
    // Both requests are under way before anything is awaited, so they overlap. A QCoro task starts
    // running when it is called, so the comparison may even be decided before the co_await.
    auto ptvWork = m_ptv(profile, waypoints, at, needAlternatives, forwarding(0));
    auto tomTomWork = m_tomTom(profile, waypoints, at, needAlternatives, forwarding(1));
    auto ptvCall = callProvider(comparison, 0, std::move(ptvWork));
    auto tomTomCall = callProvider(comparison, 1, std::move(tomTomWork));
    // Both run on by themselves; the comparison only waits for what decides it.
    startOwnedTask(comparison->calls.ticket(), u"routeComparisonPtv"_s, std::move(ptvCall));
    startOwnedTask(comparison->calls.ticket(), u"routeComparisonTomTom"_s, std::move(tomTomCall));
    ComparisonAwaiter awaiter{comparison};
    co_await awaiter;
    comparison->decided = true;
    if (comparison->endpointFailure)
        std::rethrow_exception(comparison->endpointFailure);

    // Without an endpoint failure the wait ends only when both slots are filled, so the outcomes
    // are read without a check. The rethrow above has to stay ahead of this loop, because in that
    // case a slot may be empty.
    QList<Outcome> failed, answered;
    for (const std::optional<Outcome>& outcome : comparison->outcomes) {
        if (outcome->error)
            failed.append(*outcome);
        else if (!outcome->routes.isEmpty())
            answered.append(*outcome);
    }
    for (const Outcome& f : failed) {
        // A hard failure of one provider fails the request even if the other has routes. Only an
        // outage, such as HTTP 503, lets the other's answer stand alone.
        if (!isEndpointFailure(f.error) && !isRoutingUnavailableError(f.error))
            throw StateError(u"hybrid_routing_unavailable"_s);
    }
    QList<LatLng> origins, destinations;
    bool anyEndpoint = false;
    for (const Outcome& f : failed) {
        try {
            std::rethrow_exception(f.error);
        } catch (const EndpointAccessException& e) {
            if (!e.anyViolation())
                throw;
            anyEndpoint = true;
            if (e.originPoint())
                origins.append(*e.originPoint());
            if (e.destinationPoint())
                destinations.append(*e.destinationPoint());
        } catch (...) {
        }
    }
    if (anyEndpoint)
        throw EndpointAccessException(problemPoint(origins, stops.first()), problemPoint(destinations, stops.last()), true);
    // If any stop demands a comparison, one provider is not enough: with TomTom down, PTV's routes
    // are returned for ordinary stops but refused here.
    const bool bothDemanded = std::any_of(waypoints.begin(), waypoints.end(), [](const RouteWaypoint& w) { return w.requiresComparison; });
    if (answered.isEmpty() || (bothDemanded && !failed.isEmpty()))
        throw StateError(u"hybrid_routing_unavailable"_s);

    QList<RouteResult> ranked;
    for (const Outcome& a : answered)
        ranked.append(a.routes);
    rank(ranked);
    if (answered.size() == 2) {
        std::optional<QList<RouteResult>> group = comparableGroup(ranked);
        if (!group) {
            // The providers reach the stops at different places: the nearest ends tell where.
            QList<QList<LatLng>> points;
            for (const RouteResult& r : ranked)
                points.append(flatPoints(r));
            // Picks, from the ends of the ranked routes, the one closest to the requested stop.
            // points[0] exists because both answered lists are non-empty.
            const auto nearest = [&](LatLng stop, bool start) {
                LatLng best = start ? points[0].first() : points[0].last();
                for (const QList<LatLng>& p : points) {
                    const LatLng end = start ? p.first() : p.last();
                    if (vincentyDistanceMeters(end, stop) < vincentyDistanceMeters(best, stop))
                        best = end;
                }
                return best;
            };
            throw EndpointAccessException(nearest(stops.first(), true), nearest(stops.last(), false), true);
        }
        // Routes outside the group are dropped, even faster ones, so that the providers are
        // compared between the same two places.
        ranked = *group;
        // Kept for the next request only while this client (and its cache) still serves one.
        if (failed.isEmpty() && alive) {
            // The best route of each provider, also under the best route's own ends.
            QList<RouteResult> best;
            for (const QString& provider : kProviderNames) {
                const auto first = std::find_if(ranked.begin(), ranked.end(), [&](const RouteResult& r) { return r.provider == provider; });
                if (first != ranked.end())
                    best.append(*first);
            }
            storeInCache(key, best);
            // A later request whose stops are exactly the ends of the best line finds the entry as
            // well. With a radius or a stop in between, that key would describe a different
            // request, so it is not stored.
            if (waypoints.size() == 2 && !waypoints[0].radius && !waypoints[1].radius) {
                const QList<LatLng> line = flatPoints(ranked.first());
                storeInCache(hybridRequestKey({RouteWaypoint{.position = line.first()}, RouteWaypoint{.position = line.last()}}, profile, at), best);
            }
        }
    }
    QList<QString> missing;
    for (const Outcome& f : failed)
        missing.append(f.provider);
    QList<RouteResult> result = distinctRoutes(ranked, missing, needAlternatives);
    if (onRoutes)
        onRoutes(result);
    co_return result;
}

QCoro::Task<RouteResult> HybridRoutingClient::calculateRouteForWaypoints(TruckVehicleProfile profile, QList<LatLng> points)
{
    QList<RouteWaypoint> waypoints;
    for (const LatLng& position : points)
        waypoints.append(RouteWaypoint{.position = position});
    // One instant serves both the routing and the toll estimate, so the price belongs to the
    // departure that was planned.
    const Instant now = m_clock.now();
    // The pricing's own copy: the client ends with the account's routing client.
    const TollEstimate estimateTolls = m_estimateTolls;
    auto routes = calculateRoutes(profile, std::move(waypoints), now, false);
    const QList<RouteResult> found = co_await std::move(routes);
    if (found.isEmpty())
        throw StateError(u"No element"_s);
    if (!estimateTolls)
        co_return found.first();
    auto priced = estimateTolls(found.first(), now, std::move(profile));
    co_return co_await std::move(priced);
}

QCoro::Task<RouteResult> HybridRoutingClient::calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to,
    std::optional<Instant> departure, bool bothProviders)
{
    // The demand is set on both stops; calculateRoutes then refuses a result that only one
    // provider supports.
    const auto stop = [bothProviders](LatLng position) {
        RouteWaypoint waypoint;
        waypoint.position = position;
        waypoint.requiresComparison = bothProviders;
        return waypoint;
    };
    auto routes = calculateRoutes(std::move(profile), {stop(from), stop(to)}, departure, false);
    const QList<RouteResult> found = co_await std::move(routes);
    if (found.isEmpty())
        throw StateError(u"hybrid_routing_unavailable"_s);
    co_return found.first();
}

LatLng moveEndpointOntoReference(const QList<LatLng>& geometry, LatLng reported, bool origin)
{
    if (geometry.isEmpty())
        return reported;
    qsizetype nearest = 0;
    double best = vincentyDistanceMeters(geometry[0], reported);
    for (qsizetype i = 1; i < geometry.size(); ++i) {
        const double d = vincentyDistanceMeters(geometry[i], reported);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // More than 250 m from its nearest vertex, the line is taken not to pass the reported point,
    // which stays as it is.
    if (best > 250)
        return reported;
    const qsizetype step = origin ? 1 : -1;
    qsizetype at = nearest;
    double walked = 0;
    // Walks inward, forward from the origin and backward from the destination, until at least 120
    // m are covered. With vertices 50 m apart it stops at the third, 150 m on. A gap over 500 m
    // gives up and returns the reported point; where the line ends, the last vertex reached is
    // taken.
    while (walked < 120) {
        const qsizetype next = at + step;
        if (next < 0 || next >= geometry.size())
            break;
        const double d = vincentyDistanceMeters(geometry[at], geometry[next]);
        if (d > 500)
            return reported;
        walked += d;
        at = next;
    }
    return geometry[at];
}

QCoro::Task<QList<RouteResult>> HybridRoutingClient::guidedComparison(RouteResult reference, QList<LatLng> line, Instant at,
    TruckVehicleProfile profile, QList<RouteWaypoint> waypoints)
{
    using namespace hybrid_routing;
    // At most 6 s for TomTom's guided route.
    auto compared = std::make_shared<QList<RouteResult>>();
    // Result and failure live in shared objects because the guided task may go on after the time
    // limit and still write to them when this coroutine has ended.
    auto failure = std::make_shared<std::exception_ptr>();
    // The lambda captures nothing and takes its inputs as parameters: a coroutine copies
    // parameters into its frame, while captures would vanish with the temporary lambda.
    auto guided = [](HybridRoutingClient* self, RouteResult reference, Instant at, TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
                      std::shared_ptr<QList<RouteResult>> out, std::shared_ptr<std::exception_ptr> failed) -> QCoro::Task<void> {
        try {
            auto comparing = self->constrainedTomTomComparison(std::move(reference), at, std::move(profile), std::move(waypoints));
            *out = co_await std::move(comparing);
        } catch (...) {
            *failed = std::current_exception();
        }
    }(this, reference, at, profile, waypoints, compared, failure);
    auto limited = waitWithin(std::move(guided), m_clock, kGuidedLimit);
    const bool inTime = co_await std::move(limited);
    if (!inTime)
        throw TimeoutError(u"TomTom comparison timed out"_s, kGuidedLimit);
    // Passed on with its type, since calculateRoutesAvoidingCountries reacts to
    // EndpointAccessException with a second attempt.
    if (*failure)
        std::rethrow_exception(*failure);
    QList<RouteResult> result{hybridCopy(reference, u"ptv"_s, {})};
    for (const RouteResult& route : *compared) {
        const std::optional<QList<LatLng>> points = flatPointsOrNone(route);
        // A TomTom route counts only if it starts and ends within 25 m of PTV's line; others are
        // skipped without failing the rest.
        if (route.provider != u"tomtom"_s || !points || isInvalidGeometry(route, *points)
            || vincentyDistanceMeters(points->first(), line.first()) > 25 || vincentyDistanceMeters(points->last(), line.last()) > 25)
            continue;
        result.append(hybridCopy(route, u"tomtom"_s, {}));
    }
    if (result.size() == 1)
        throw FormatError(u"No comparable country-safe TomTom route."_s);
    rank(result);
    co_return result;
}

QCoro::Task<QList<RouteResult>> HybridRoutingClient::calculateRoutesAvoidingCountries(bool needAlternatives, RoutesProgress onRoutes,
    std::optional<Instant> departure, TruckVehicleProfile profile, QList<RouteWaypoint> waypoints)
{
    using namespace hybrid_routing;
    // Each step after a wait asks this client again only while it lives; a comparison cut short
    // so keeps PTV's routes.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const Instant at = departure.value_or(m_clock.now());
    // PTV's first answer is awaited outside the try block, so its failure reaches the caller,
    // whereas later failures only cost the comparison.
    auto planning = m_ptv(profile, waypoints, at, false, {});
    const QList<RouteResult> ptvRoutes = co_await std::move(planning);
    QList<RouteResult> clean;
    for (const RouteResult& r : ptvRoutes) {
        if (r.details.violations.isEmpty())
            clean.append(r);
    }
    // If no route is free of restrictions, PTV's list is returned with its violations instead of
    // an error.
    if (!needAlternatives || clean.isEmpty()) {
        if (onRoutes)
            onRoutes(ptvRoutes);
        co_return ptvRoutes;
    }
    if (onRoutes)
        onRoutes(clean);
    try {
        const RouteResult reference = clean.first();
        const std::optional<QList<LatLng>> line = flatPointsOrNone(reference);
        if (!line || isInvalidGeometry(reference, *line))
            throw FormatError(u"Invalid constrained route geometry."_s);
        // The access failure is stored and handled after the catch block, because co_await is not
        // allowed inside a handler.
        std::optional<EndpointAccessException> access;
        try {
            if (!alive)
                throw OwnerGoneError();
            auto comparing = guidedComparison(reference, *line, at, profile, waypoints);
            QList<RouteResult> result = co_await std::move(comparing);
            if (onRoutes)
                onRoutes(result);
            co_return result;
        } catch (const EndpointAccessException& e) {
            access = e;
        }
        // TomTom cannot reach a stop where PTV ends: both are asked again from the points PTV's
        // road reaches next to the stops.
        if (!access->anyViolation() || waypoints.size() != 2 || (!access->originPoint() && !access->destinationPoint()))
            throw *access;
        const LatLng origin = access->originPoint() ? moveEndpointOntoReference(*line, *access->originPoint(), true) : line->first();
        const LatLng destination = access->destinationPoint() ? moveEndpointOntoReference(*line, *access->destinationPoint(), false) : line->last();
        // A second attempt needs both points within 3 km of the line's ends and at least one of
        // them moved by more than 5 m; otherwise it would repeat the first.
        if (isInvalidPoint(origin) || isInvalidPoint(destination) || vincentyDistanceMeters(origin, line->first()) > 3000
            || vincentyDistanceMeters(destination, line->last()) > 3000
            || (vincentyDistanceMeters(origin, line->first()) <= 5 && vincentyDistanceMeters(destination, line->last()) <= 5))
            throw *access;
        const qsizetype n = line->size();
        // Rounds n / 20 up: 1000 points give a step of 50 and 19 candidates, at 50 to 950, while a
        // line of up to 20 points keeps a step of 1.
        const qsizetype step = std::max<qsizetype>(1, (n + 19) / 20);
        QList<RouteWaypoint> moved{RouteWaypoint{.position = origin}};
        for (qsizetype i = step; i < n - 1; i += step) {
            const LatLng p = (*line)[i];
            // The via points hold the new plan to the first road. Within 3 km of either end none
            // is set, which leaves the approach to the moved stop open.
            if (vincentyDistanceMeters(p, origin) >= 3000 && vincentyDistanceMeters(p, destination) >= 3000)
                moved.append(RouteWaypoint{.position = p, .radius = 1000});
        }
        moved.append(RouteWaypoint{.position = destination});
        if (!alive)
            throw OwnerGoneError();
        auto replanning = m_ptv(profile, moved, at, false, {});
        const QList<RouteResult> replanned = co_await std::move(replanning);
        const auto cleanRoute = std::find_if(replanned.begin(), replanned.end(), [](const RouteResult& r) { return r.details.violations.isEmpty(); });
        if (cleanRoute == replanned.end())
            throw StateError(u"No element"_s);
        const RouteResult second = *cleanRoute;
        const std::optional<QList<LatLng>> secondLine = flatPointsOrNone(second);
        if (!secondLine || isInvalidGeometry(second, *secondLine))
            throw FormatError(u"Invalid constrained route geometry."_s);
        if (vincentyDistanceMeters(secondLine->first(), origin) > 25 || vincentyDistanceMeters(secondLine->last(), destination) > 25)
            throw FormatError(u"Shared country approach moved unexpectedly."_s);
        if (!alive)
            throw OwnerGoneError();
        // Only the two moved stops go along, since TomTom is guided by the new line itself. This
        // uses the client again, hence the ticket check just before.
        auto comparingAgain = guidedComparison(second, *secondLine, at, profile, {RouteWaypoint{.position = origin}, RouteWaypoint{.position = destination}});
        QList<RouteResult> result = co_await std::move(comparingAgain);
        if (onRoutes)
            onRoutes(result);
        co_return result;
    } catch (...) {
        // Whatever fails inside the try block, the time limit and a destroyed client included,
        // ends in this log line and in the PTV routes below, marked as lacking tomtom.
        qDebug().noquote() << u"HybridRoutingService: Optional constrained TomTom comparison unavailable (%1); retaining the verified PTV route."_s
                                  .arg(failureTypeName(std::current_exception()));
    }
    QList<RouteResult> kept;
    for (const RouteResult& route : clean)
        kept.append(hybridCopy(route, u"ptv"_s, {u"tomtom"_s}));
    if (onRoutes)
        onRoutes(kept);
    co_return kept;
}

QCoro::Task<QList<RouteResult>> HybridRoutingClient::constrainedTomTomComparison(RouteResult reference, Instant departure,
    TruckVehicleProfile profile, QList<RouteWaypoint> waypoints)
{
    using namespace hybrid_routing;
    if (reference.provider != u"ptv"_s || !reference.details.violations.isEmpty())
        throw FormatError(u"A verified PTV reference is required."_s);
    const std::optional<QList<LatLng>> line = flatPointsOrNone(reference);
    // The line has to begin and end within 25 m of the requested stops, or it would guide TomTom
    // between other places.
    if (!line || line->size() < 2 || waypoints.size() < 2 || vincentyDistanceMeters(line->first(), waypoints.first().position) > 25
        || vincentyDistanceMeters(line->last(), waypoints.last().position) > 25 || std::any_of(line->begin(), line->end(), isInvalidPoint))
        throw FormatError(u"Invalid country corridor reference."_s);
    // The outer stops are replaced by the line's own ends, so TomTom is asked for the places where
    // PTV's route starts and finishes; stops in between stay as given.
    QList<RouteWaypoint> guidedStops{RouteWaypoint{.position = line->first()}};
    for (qsizetype i = 1; i + 1 < waypoints.size(); ++i)
        guidedStops.append(waypoints[i]);
    guidedStops.append(RouteWaypoint{.position = line->last()});
    // Evenly spread, at most about 1,400 points, both ends included.
    const qsizetype n = line->size();
    // Rounded up to bound the count: 5000 points give a step of 4 and 1251 supporting points,
    // while 1400 or fewer give 1 and keep the whole line.
    const qsizetype step = std::clamp<qsizetype>((n + 1399) / 1400, 1, n);
    QList<LatLng> supporting{line->first()};
    for (qsizetype i = step; i < n - 1; i += step)
        supporting.append((*line)[i]);
    supporting.append(line->last());
    // The guided function is optional; without it this error leads
    // calculateRoutesAvoidingCountries back to the PTV routes.
    if (!m_guidedTomTom)
        throw StateError(u"TomTom guided routing is not available."_s);
    auto routes = m_guidedTomTom(std::move(profile), std::move(guidedStops), departure, std::move(supporting));
    co_return co_await std::move(routes);
}

} // namespace quorvane
