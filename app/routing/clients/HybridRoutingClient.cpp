#include "routing/clients/HybridRoutingClient.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/DetachedTask.h"
#include "core/util/GeoMath.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/api/RoutingErrors.h"
#include "routing/planning/RouteGeometry.h"
#include "routing/planning/TruckApproach.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <coroutine>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace hybrid_routing {

struct Outcome {
    QString provider;
    QList<RouteResult> routes;
    std::exception_ptr error;
};

// The two provider calls of one comparison: the wait ends when both have answered, or at once
// when a restriction at an end stop decides it.
struct Comparison {
    std::coroutine_handle<> waiting;
    std::optional<Outcome> outcomes[2];
    std::exception_ptr endpointFailure;
    bool decided = false;

    bool complete() const { return endpointFailure || (outcomes[0] && outcomes[1]); }
    void settle()
    {
        if (decided || !complete())
            return;
        decided = true;
        if (auto handle = std::exchange(waiting, nullptr))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
};

struct ComparisonAwaiter {
    std::shared_ptr<Comparison> comparison;
    bool await_ready() const noexcept { return comparison->decided; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { comparison->waiting = handle; }
    void await_resume() const noexcept {}
};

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
    if (!anyFree) {
        const std::optional<EndpointAccessException> access = endpointAccessFromViolations(routes, stops);
        return Outcome{provider, {}, std::make_exception_ptr(access.value_or(EndpointAccessException()))};
    }
    Outcome outcome{provider, {}, nullptr};
    for (RouteResult route : routes) {
        if (!route.details.violations.isEmpty())
            continue;
        const QList<LatLng> points = flatPoints(route);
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

QCoro::Task<void> callProvider(std::shared_ptr<Comparison> comparison, int slot, QString provider,
    QCoro::Task<QList<RouteResult>> work, QList<LatLng> stops)
{
    Outcome outcome{provider, {}, nullptr};
    try {
        QList<RouteResult> routes = co_await std::move(work);
        outcome = outcomeOf(provider, routes, stops);
    } catch (const PtvWaypointMatchException& e) {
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
    if (outcome.error && isEndpointFailure(outcome.error) && !comparison->endpointFailure) {
        // Decisive unless the other provider already failed hard.
        const std::optional<Outcome>& other = comparison->outcomes[1 - slot];
        const bool otherHard = other && other->error && !isEndpointFailure(other->error) && !isRoutingUnavailableError(other->error);
        if (!otherHard)
            comparison->endpointFailure = outcome.error;
    }
    comparison->outcomes[slot] = std::move(outcome);
    comparison->settle();
}

// The first reported point more than 5 m from the stop, else the first reported one.
std::optional<LatLng> problemPoint(const QList<LatLng>& reported, LatLng stop)
{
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

HybridRoutingClient::HybridRoutingClient(ProviderRoutes ptv, ProviderRoutes tomTom)
    : m_ptv(std::move(ptv)), m_tomTom(std::move(tomTom))
{
}

QCoro::Task<QList<RouteResult>> HybridRoutingClient::calculateRoutes(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
    std::optional<Instant> departure, bool needAlternatives)
{
    using namespace hybrid_routing;
    if (waypoints.size() < 2)
        throw FormatError(u"Two route stops are required."_s);
    profile.routingMode = RoutingMode::fastest;
    const std::optional<Instant> at = departure;
    QList<LatLng> stops;
    for (const RouteWaypoint& w : waypoints)
        stops.append(w.position);
    if (!profile.excludeCountries.isEmpty()) {
        // Only PTV plans around excluded countries; its routes are offered on their own.
        auto ptvOnly = m_ptv(profile, waypoints, at, needAlternatives);
        const QList<RouteResult> routes = co_await std::move(ptvOnly);
        Outcome outcome = outcomeOf(u"ptv"_s, routes, stops);
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        co_return distinctRoutes(outcome.routes, {u"tomtom"_s}, needAlternatives);
    }

    auto comparison = std::make_shared<Comparison>();
    auto ptvWork = m_ptv(profile, waypoints, at, needAlternatives);
    auto tomTomWork = m_tomTom(profile, waypoints, at, needAlternatives);
    auto ptvCall = callProvider(comparison, 0, u"ptv"_s, std::move(ptvWork), stops);
    auto tomTomCall = callProvider(comparison, 1, u"tomtom"_s, std::move(tomTomWork), stops);
    // Both run on by themselves; the comparison only waits for what decides it.
    detail::detachSelfContained(std::move(ptvCall));
    detail::detachSelfContained(std::move(tomTomCall));
    ComparisonAwaiter awaiter{comparison};
    co_await awaiter;
    comparison->decided = true;
    if (comparison->endpointFailure)
        std::rethrow_exception(comparison->endpointFailure);

    QList<Outcome> failed, answered;
    for (const std::optional<Outcome>& outcome : comparison->outcomes) {
        if (outcome->error)
            failed.append(*outcome);
        else if (!outcome->routes.isEmpty())
            answered.append(*outcome);
    }
    for (const Outcome& f : failed) {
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
    const bool bothDemanded = std::any_of(waypoints.begin(), waypoints.end(), [](const RouteWaypoint& w) { return w.requiresComparison; });
    if (answered.isEmpty() || (bothDemanded && !failed.isEmpty()))
        throw StateError(u"hybrid_routing_unavailable"_s);

    QList<RouteResult> ranked;
    for (const Outcome& a : answered)
        ranked.append(a.routes);
    std::stable_sort(ranked.begin(), ranked.end(), [](const RouteResult& a, const RouteResult& b) {
        if (a.details.travelTime != b.details.travelTime)
            return a.details.travelTime < b.details.travelTime;
        return a.details.distance < b.details.distance;
    });
    if (answered.size() == 2) {
        QList<QList<LatLng>> points;
        for (const RouteResult& r : ranked)
            points.append(flatPoints(r));
        std::optional<QList<RouteResult>> group;
        for (qsizetype i = 0; i < ranked.size() && !group; ++i) {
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
                group = members;
        }
        if (!group) {
            // The providers reach the stops at different places: the nearest ends tell where.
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
        ranked = *group;
    }
    QList<QString> missing;
    for (const Outcome& f : failed)
        missing.append(f.provider);
    co_return distinctRoutes(ranked, missing, needAlternatives);
}

QCoro::Task<RouteResult> HybridRoutingClient::calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to,
    std::optional<Instant> departure, bool bothProviders)
{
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

} // namespace quorvane
