/*
 * Finds truck routes for the requested legs between consecutive stops and returns the acceptable
 * ones leg by leg. Each leg gets up to three attempts: waypoints are built from the stops and
 * shaping areas, the injected routing call runs, and its answers are filtered by geometry and
 * restrictions. Without areas, an endpoint the truck cannot reach diverts to a search between
 * truck approaches; with areas, newly placed ones are widened and tried again. Restricted routes
 * through areas are measured against the restrictions of the existing route. The caller's currency
 * check is repeated between steps, so a search on outdated inputs ends in an error.
 */
#include "routing/planning/RouteAlternativesService.h"

#include "core/runtime/AppErrors.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/planning/EditorRouteCalculation.h"
#include "routing/planning/RouteLegs.h"
#include "routing/clients/RouteRestrictions.h"
#include "routing/clients/TruckApproach.h"
#include "routing/planning/RouteShaping.h"

#include <QStringList>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace route_alternatives {

const QString kInputsChanged = QStringLiteral("Route inputs changed.");

// An empty callback counts as current. The check has to be repeated after a co_await, because the
// inputs may change while the coroutine is suspended.
void ensureCurrent(const std::function<bool()>& isCurrent)
{
    if (isCurrent && !isCurrent())
        throw StateError(kInputsChanged);
}

// The first entry with the wanted index wins. An entry that cannot be parsed is skipped, so one
// bad record does not hide a good one after it. Index 0 is asked for the start of the leg and 1
// for its end.
std::optional<LatLng> storedApproach(const ActivityFormRow& row, qint64 waypointIndex)
{
    for (const Json& entry : row.routeAccessToNext) {
        try {
            const WaypointApproach approach = records::fromJson<WaypointApproach>(entry);
            if (approach.waypointIndex == waypointIndex)
                return approach.approach;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

// Segments are joined in order without removing duplicates, so a point shared by two segments
// appears twice. That does no harm to the caller here, which needs only the size and the two end
// points.
QList<LatLng> linePoints(const RouteResult& route)
{
    QList<LatLng> points;
    for (const QList<LatLng>& segment : route.details.segmentPoints())
        points.append(segment);
    return points;
}

// The route with the approach points of its ends, or none when its ends do not reach the stops.
std::optional<RouteResult> withApproaches(RouteResult route, const ActivityFormRow& from, const ActivityFormRow& to, bool allowShort)
{
    try {
        // The destination goes in before the origin, and both locations must be set. A throw only
        // drops this one route from the list instead of failing the whole leg.
        const VerifiedLegRoute verified
            = deriveWaypointApproaches(*to.location, to.isCityLevelLocation, route, *from.location, from.isCityLevelLocation, allowShort);
        route.approaches = verified.approaches;
        return route;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Keeps the order of the given routes. A single violation of any kind is enough to drop a route,
// and the result may be empty.
QList<RouteResult> usableViolationFreeRoutes(const QList<RouteResult>& routes, const ActivityFormRow& from, const ActivityFormRow& to,
    bool allowShort)
{
    QList<RouteResult> kept;
    for (const RouteResult& route : routes) {
        if (!isUsableRouteResult(route) || !route.details.violations.isEmpty())
            continue;
        if (std::optional<RouteResult> attached = withApproaches(route, from, to, allowShort))
            kept.append(std::move(*attached));
    }
    return kept;
}

} // namespace route_alternatives

// Both rows need a location even when an approach is stored, because the argument of value_or is
// evaluated either way. The areas sit between the ends in their given order: two areas give four
// waypoints.
QList<RouteWaypoint> legSearchWaypoints(const ActivityFormRow& from, const ActivityFormRow& to, const QList<RouteManipulationPoint>& areas)
{
    using namespace route_alternatives;
    const bool both = !from.routeAccessToNext.isEmpty();
    QList<RouteWaypoint> waypoints{RouteWaypoint{.position = storedApproach(from, 0).value_or(*from.location), .requiresComparison = both}};
    for (const RouteManipulationPoint& area : areas)
        waypoints.append(RouteWaypoint{.position = LatLng{area.lat, area.lng}, .radius = area.radiusMeters});
    waypoints.append(RouteWaypoint{.position = storedApproach(from, 1).value_or(*to.location), .requiresComparison = both});
    return waypoints;
}

// The clock is kept by reference and must outlive the service. An empty approach call is allowed;
// only the fallback through approaches then fails.
RouteAlternativesService::RouteAlternativesService(RoutesCall routes, Clock& clock, ApproachLeg approachLeg)
    : m_routes(std::move(routes)), m_clock(clock), m_approachLeg(std::move(approachLeg))
{
}

// Needs a row after `leg`. It searches through the points stored on the start row, not through
// newly placed ones, so the answer describes the route before the current edit.
QCoro::Task<QList<RouteViolation>> RouteAlternativesService::existingRouteRestrictions(QList<ActivityFormRow> rows, int leg,
    TruckVehicleProfile profile, std::function<bool()> isCurrent)
{
    route_alternatives::ensureCurrent(isCurrent);
    const ActivityFormRow& from = rows[leg];
    const ActivityFormRow& to = rows[leg + 1];
    const QList<RouteWaypoint> waypoints = legSearchWaypoints(from, to, from.routeManipulationPointsToNext.value_or(QList<RouteManipulationPoint>()));
    auto calculating = m_routes(std::move(profile), waypoints, editor_route_calculation::departureOf(from, m_clock.now()), false, {});
    const QList<RouteResult> routes = co_await std::move(calculating);
    // Alternatives were switched off, so exactly one route is expected. With none or several there
    // is no single list of violations to use as the reference.
    if (routes.size() != 1 || !isUsableRouteResult(routes.first()))
        throw StateError(u"Could not verify the existing route restrictions. Please retry."_s);
    co_return routes.first().details.violations;
}

// Runs in two steps: first a verified route between approaches of the stops, then a search for
// alternatives between the two ends of that line. If the second step fails on endpoint access, the
// verified route is returned as the only option.
QCoro::Task<QList<RouteResult>> RouteAlternativesService::alternativesViaApproaches(ActivityFormRow from, ActivityFormRow to,
    Instant departure, TruckVehicleProfile profile, std::function<bool()> isCurrent)
{
    using namespace route_alternatives;
    if (!m_approachLeg)
        throw StateError(u"hybrid_routing_unavailable"_s);
    auto approaching = m_approachLeg(*from.location, from.isCityLevelLocation, *to.location, to.isCityLevelLocation, departure, profile, isCurrent);
    const VerifiedLegRoute verified = co_await std::move(approaching);
    ensureCurrent(isCurrent);
    const QList<LatLng> line = linePoints(verified.route);
    if (line.size() < 2)
        throw StateError(u"Routing provider returned no valid geometry. Please retry."_s);
    QList<RouteResult> routes;
    try {
        auto calculating = m_routes(profile,
            {RouteWaypoint{.position = line.first(), .requiresComparison = true}, RouteWaypoint{.position = line.last(), .requiresComparison = true}},
            departure, true, {});
        routes = co_await std::move(calculating);
        // An access problem can also arrive as violations inside a successful answer. Throwing it
        // here sends both forms through the same handler below.
        if (const std::optional<EndpointAccessException> access = endpointAccessFromViolations(routes, {line.first(), line.last()}))
            throw *access;
    } catch (...) {
        // Only an access problem at these two ends leads to the verified route; every other error
        // goes on to the caller.
        if (!endpointAccessFromError(std::current_exception(), line.first(), line.last()))
            throw;
        ensureCurrent(isCurrent);
        RouteResult only = verified.route;
        only.approaches = verified.approaches;
        co_return QList<RouteResult>{only};
    }
    ensureCurrent(isCurrent);
    co_return usableViolationFreeRoutes(routes, from, to, true);
}

// Stops are validated before any location is dereferenced. Legs missing from `legs` get no entry
// in the result, and the first leg that fails ends the search with an exception, so nothing found
// for earlier legs is returned.
QCoro::Task<QList<RouteLegOptions>> RouteAlternativesService::searchLegRoutes(QList<ActivityFormRow> rows, std::function<bool()> isCurrent,
    QSet<int> legs, QMap<int, QList<RouteManipulationPoint>> shapePoints, TruckVehicleProfile profile, QMap<int, RouteResult> initialRoutes,
    std::function<void(const RouteLegOptions&)> onProgress)
{
    using namespace route_alternatives;
    validateDriverStops(rows);
    QList<RouteLegOptions> found;
    // Leg v joins rows v and v + 1: four rows give legs 0 to 2, and fewer than two rows give none.
    for (int v = 0; v + 1 < int(rows.size()); ++v) {
        ensureCurrent(isCurrent);
        if (!legs.contains(v))
            continue;
        const ActivityFormRow from = rows[v];
        const ActivityFormRow to = rows[v + 1];
        const Instant departure = editor_route_calculation::departureOf(from, m_clock.now());
        const QList<RouteManipulationPoint> placed = shapePoints.value(v);
        const QList<RouteManipulationPoint> stored = from.routeManipulationPointsToNext.value_or(QList<RouteManipulationPoint>());
        const bool allowShort = !from.routeAccessToNext.isEmpty();

        // Two stops at the same place need no routing call. Once an area is placed between them
        // the truck has to leave and come back, so the normal search runs.
        if (placed.isEmpty() && isSameValidCoordinate(from.location, to.location)) {
            RouteLegOptions leg;
            leg.legIndex = v;
            leg.alternatives = {makeNoDrivingSection(*from.location, *to.location, from.isCityLevelLocation, to.isCityLevelLocation)};
            leg.complete = true;
            found.append(leg);
            continue;
        }

        // Tells whether an endpoint failure is worth another attempt: if every placed area was
        // already stored, the error is passed on at once.
        const bool anyNew = !newShapingPoints(placed, stored).isEmpty();
        QList<RouteManipulationPoint> current = placed;
        QList<QString> lines;
        QList<RouteViolation> collected;
        // Kept across attempts, so the existing route is recalculated at most once per leg.
        std::optional<QList<RouteViolation>> reference;
        bool referenceFromInitial = false;
        QList<RouteResult> accepted;
        for (int attempt = 1; attempt <= 3 && accepted.isEmpty(); ++attempt) {
            if (attempt > 1) {
                // Widening starts from the areas as placed, not from the previous attempt, so the
                // growth does not compound. If nothing changed, another call would repeat the same
                // request and the loop ends.
                const QList<RouteManipulationPoint> widened = widenNewShapingPoints(placed, stored, attempt);
                if (widened == current)
                    break;
                current = widened;
            }
            const QList<RouteWaypoint> waypoints = legSearchWaypoints(from, to, current);
            const LatLng start = waypoints.first().position, end = waypoints.last().position;
            QList<RouteResult> routes;
            bool retry = false;
            bool endpointFailed = false;
            try {
                RoutesProgress progress;
                // Partial results are reported only without areas, since this callback does not
                // check whether a route passes them. It captures copies and so does not depend on
                // the coroutine's locals.
                if (current.isEmpty() && onProgress) {
                    progress = [isCurrent, onProgress, from, to, allowShort, v](const QList<RouteResult>& partial) {
                        // Outdated partial results are dropped silently; the coroutine itself
                        // raises the error at its next check.
                        if (isCurrent && !isCurrent())
                            return;
                        const QList<RouteResult> usable = usableViolationFreeRoutes(partial, from, to, allowShort);
                        if (usable.isEmpty())
                            return;
                        RouteLegOptions provisional;
                        provisional.legIndex = v;
                        provisional.alternatives = usable;
                        onProgress(provisional);
                    };
                }
                auto calculating = m_routes(profile, waypoints, departure, true, progress);
                routes = co_await std::move(calculating);
                // Without areas, restricted routes are removed here. With areas they are kept,
                // because their restrictions may turn out to be those of the existing route.
                if (current.isEmpty()) {
                    if (const std::optional<EndpointAccessException> access = endpointAccessFromViolations(routes, {start, end}))
                        throw *access;
                    routes = usableViolationFreeRoutes(routes, from, to, allowShort);
                }
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                if (!endpointAccessFromError(error, start, end, int(waypoints.size())))
                    throw;
                // With areas, an unreachable endpoint leads to a wider attempt, and after the
                // third attempt to a text asking for another position. Without areas only the flag
                // is set.
                if (!current.isEmpty()) {
                    if (!anyNew)
                        throw;
                    if (attempt == 3)
                        throw StateError(u"No suitable shared truck road was found in the selected area. Move the area towards another road."_s);
                    retry = true;
                }
                endpointFailed = true;
            }
            if (retry)
                continue;
            // The fallback runs here and not in the handler above, because C++ does not allow
            // co_await inside a catch block.
            if (current.isEmpty() && endpointFailed) {
                auto fallback = alternativesViaApproaches(from, to, departure, profile, isCurrent);
                routes = co_await std::move(fallback);
            }
            ensureCurrent(isCurrent);
            QList<RouteResult> candidates;
            for (const RouteResult& route : routes) {
                if (isUsableRouteResult(route) && (current.isEmpty() || routePassesShapePoints(route.details.segmentPoints(), current)))
                    candidates.append(route);
            }
            // Tests the returned routes, not the candidates. No usable geometry at all, including
            // an empty list, ends the search, while usable routes that miss an area leave the
            // candidates empty and allow a wider attempt.
            if (std::none_of(routes.begin(), routes.end(), isUsableRouteResult))
                throw StateError(u"Routing provider returned no valid geometry. Please retry."_s);
            // Both lists grow over all attempts: `lines` holds each text once for the message,
            // `collected` keeps every violation for the hint about the destination.
            for (const RouteResult& c : candidates) {
                for (const RouteViolation& violation : c.details.violations) {
                    const QString line = violationLine(violation);
                    if (!lines.contains(line))
                        lines.append(line);
                    collected.append(violation);
                }
            }
            // With areas, only routes free of violations are accepted at once; restricted ones
            // must pass the comparison below.
            for (const RouteResult& c : candidates) {
                if (current.isEmpty() || c.details.violations.isEmpty())
                    accepted.append(c);
            }
            const bool someAway = std::any_of(candidates.begin(), candidates.end(),
                [&](const RouteResult& c) { return violationsAwayFromShapeAreas(c.details.violations, current); });
            // The known restrictions are fetched only when no route was accepted and at least one
            // candidate qualifies, which saves a routing call in the other cases.
            if (accepted.isEmpty() && someAway) {
                if (!reference) {
                    const auto initial = initialRoutes.constFind(v);
                    // The caller's initial route can stand in for a recalculation if each of its
                    // violations is a located restriction. A route without violations also
                    // qualifies and gives an empty reference.
                    if (initial != initialRoutes.constEnd() && isUsableRouteResult(*initial)
                        && std::all_of(initial->details.violations.begin(), initial->details.violations.end(), isLocatedRestriction)) {
                        reference = initial->details.violations;
                        referenceFromInitial = true;
                    } else {
                        auto existing = existingRouteRestrictions(rows, v, profile, isCurrent);
                        reference = co_await std::move(existing);
                    }
                }
                const auto explained = [&](const QList<RouteViolation>& known) {
                    QList<RouteResult> ok;
                    for (const RouteResult& c : candidates) {
                        if (violationsExplainedByKnown(c.details.violations, known, current))
                            ok.append(c);
                    }
                    return ok;
                };
                accepted = explained(*reference);
                // The initial route is only a shortcut. If it explains none of the candidates, the
                // restrictions are recalculated and the candidates judged once more before the
                // attempt counts as failed.
                if (accepted.isEmpty() && referenceFromInitial) {
                    auto existing = existingRouteRestrictions(rows, v, profile, isCurrent);
                    reference = co_await std::move(existing);
                    referenceFromInitial = false;
                    accepted = explained(*reference);
                }
            }
        }
        // `current` holds the areas of the last search, so the radii in the message are the widest
        // ones tried. Legs are numbered from one for the reader: v = 0 becomes "Leg 1".
        if (accepted.isEmpty()) {
            QStringList radii;
            for (const RouteManipulationPoint& area : current)
                radii.append(formatAreaRadius(area));
            const QString n = QString::number(v + 1);
            // A candidate without violations would have been accepted, so no collected line means
            // that no route passed through all the areas.
            if (lines.isEmpty()) {
                throw StateError(u"Leg "_s + n + u": no returned truck route passes within every searched area ("_s + radii.join(u", "_s)
                    + u"). Move the point towards another road, or remove it. Previous route kept."_s);
            }
            // One restriction away from the destination, in any attempt, is enough to switch to
            // the general hint.
            const bool nearDestination = !collected.isEmpty()
                && std::all_of(collected.begin(), collected.end(), [&](const RouteViolation& r) { return violationNearDestination(r, *to.location); });
            const QString hint = nearDestination ? u"The listed restrictions are near the destination; check its truck access and vehicle permissions. "_s
                                                 : u"Check the truck profile, route settings and restriction details. "_s;
            throw StateError(u"Leg "_s + n + u": no restriction-free route was confirmed after searching nearby ("_s + radii.join(u", "_s)
                + u"). Routing provider reported restrictions on this leg (not necessarily at the dragged point).\n"_s + QStringList(lines).join(u'\n')
                + u"\n"_s + hint + u"The previous route has not been replaced."_s);
        }
        // The areas are returned as searched, possibly wider than placed, so they match the routes
        // beside them.
        RouteLegOptions leg;
        leg.legIndex = v;
        leg.alternatives = accepted;
        leg.shapePoints = current;
        leg.complete = true;
        found.append(leg);
    }
    co_return found;
}

} // namespace quorvane
