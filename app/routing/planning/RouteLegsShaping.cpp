// The shaping edits the route map sends to the legs controller: points placed, dragged and
// removed on a leg, all shaping dropped, and the route choices switched on, off or rebuilt.

#include "core/util/GeoMath.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/planning/RouteLegs.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace route_legs_shaping {

LatLng positionOf(const RouteManipulationPoint& point)
{
    return LatLng{point.lat, point.lng};
}

// A rebuilt point and the index it had among the leg's points (-1 for a new one), so an edit can
// find the very point the user touched even when an equal one exists.
struct PlacedPoint {
    RouteManipulationPoint point;
    int original = -1;
};

QList<PlacedPoint> rebuildPoints(const RouteLegOptions& leg, const QMap<QString, int>& selections, const QList<LatLng>& line,
    double fraction, int extraPoints)
{
    QList<PlacedPoint> points;
    for (int i = 0; i < leg.shapePoints.size(); ++i) {
        const RouteManipulationPoint& p = leg.shapePoints[i];
        if (!p.sectionId) {
            points.append({p, i});
            continue;
        }
        if (leg.sectionChoices.contains(*p.sectionId))
            continue;
        if (polylineFractionAt(positionOf(p), line) < fraction)
            points.append({p, i});
    }
    const int kept = int(points.size());
    if (!leg.sections || selections.isEmpty()) {
        alternativePointBudget(extraPoints + kept, 0);
        return points;
    }
    QList<const RouteSection*> taken;
    QList<QList<LatLng>> candidates;
    QList<int> capacities;
    for (const RouteSection& section : leg.sections->sections) {
        const auto choice = selections.find(section.key());
        if (choice == selections.end())
            continue;
        taken.append(&section);
        candidates.append(routeShapingCandidates(section.variants.value(*choice)));
        capacities.append(int(candidates.last().size()));
    }
    const int budget = alternativePointBudget(extraPoints + kept, int(taken.size()));
    const QList<int> granted = distributeRoundRobin(capacities, budget);
    for (qsizetype j = 0; j < taken.size(); ++j) {
        const QList<LatLng>& c = candidates[j];
        const int n = granted.value(j);
        for (int k = 0; k < n; ++k) {
            const LatLng at = c[qsizetype(std::floor((k + 0.5) * double(c.size()) / double(n)))];
            const RouteManipulationPoint fresh{.lat = at.latitude, .lng = at.longitude, .radiusMeters = 100, .sectionId = taken[j]->key()};
            const double own = polylineFractionAt(at, line);
            const auto after = std::find_if(points.begin(), points.end(),
                [&](const PlacedPoint& p) { return polylineFractionAt(positionOf(p.point), line) > own; });
            points.insert(after, PlacedPoint{fresh, -1});
        }
    }
    return points;
}

QList<RouteManipulationPoint> pointsOnly(const QList<PlacedPoint>& placed)
{
    QList<RouteManipulationPoint> points;
    points.reserve(placed.size());
    for (const PlacedPoint& p : placed)
        points.append(p.point);
    return points;
}

} // namespace route_legs_shaping

int shapingPointRadius(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return 50;
    return int(std::clamp(std::round(*value), 50.0, 5000.0));
}

bool RouteLegsController::isValidMapPosition(LatLng position)
{
    return isValidCoordinate(position.latitude, position.longitude);
}

bool RouteLegsController::isShapingPointIndexValid(int legIndex, int pointIndex) const
{
    return isLegReady(legIndex) && pointIndex >= 0 && pointIndex < m_state.legs[legIndex].shapePoints.size();
}

QList<LatLng> RouteLegsController::legRouteLine(int legIndex) const
{
    if (isLegReady(legIndex)) {
        const RouteLegOptions& leg = m_state.legs[legIndex];
        if (leg.complete) {
            if (const RouteResult* selected = leg.selectedRoute()) {
                QList<LatLng> points;
                try {
                    points = routePoints(*selected);
                } catch (const FormatError&) {
                    points.clear();
                }
                if (points.size() >= 2)
                    return points;
            }
        }
    }
    const QList<ActivityFormRow> rows = currentRows();
    if (legIndex < 0 || legIndex >= rows.size() || !rows[legIndex].routePointsToNext)
        return {};
    QList<LatLng> line;
    for (const QList<double>& p : *rows[legIndex].routePointsToNext) {
        if (p.size() >= 2)
            line.append(LatLng{p[0], p[1]});
    }
    return line;
}

QMap<QString, int> RouteLegsController::shapingSelectionsBefore(const RouteLegOptions& leg, const QList<LatLng>& line, double fraction)
{
    QMap<QString, int> before;
    if (!leg.sections || line.size() < 2)
        return before;
    for (const RouteSection& section : leg.sections->sections) {
        const auto choice = leg.sectionChoices.find(section.key());
        if (choice == leg.sectionChoices.end() || section.end < 0 || section.end >= leg.sections->basePoints.size())
            continue;
        if (polylineFractionAt(leg.sections->basePoints[section.end], line) < fraction)
            before.insert(section.key(), *choice);
    }
    return before;
}

QList<RouteManipulationPoint> RouteLegsController::buildLegShapingPoints(const RouteLegOptions& leg,
    const QMap<QString, int>& selections, const QList<LatLng>& line, double fraction, int extraPoints)
{
    return route_legs_shaping::pointsOnly(route_legs_shaping::rebuildPoints(leg, selections, line, fraction, extraPoints));
}

RouteLegOptions RouteLegsController::clearLegShaping(const RouteLegOptions& leg)
{
    RouteLegOptions cleared = leg;
    cleared.busy = leg.busy || !leg.shapePoints.isEmpty();
    cleared.sectionChoices.clear();
    cleared.shapePoints.clear();
    cleared.preShapingRoutes.clear();
    cleared.sections.reset();
    return cleared;
}

QCoro::Task<void> RouteLegsController::removeShapingPoint(int legIndex, int pointIndex)
{
    if (!isShapingPointIndexValid(legIndex, pointIndex))
        co_return;
    QList<RouteManipulationPoint> points = m_state.legs[legIndex].shapePoints;
    points.removeAt(pointIndex);
    setLegAlternatives(legIndex, std::move(points));
    auto loading = loadPtvAlternatives(legIndex);
    co_await std::move(loading);
}

QCoro::Task<void> RouteLegsController::moveShapingPoint(int legIndex, int pointIndex, LatLng position, std::optional<double> radius)
{
    using namespace route_legs_shaping;
    if (!isShapingPointIndexValid(legIndex, pointIndex) || !isValidMapPosition(position))
        co_return;
    const RouteLegOptions leg = m_state.legs[legIndex];
    const QList<LatLng> line = legRouteLine(legIndex);
    const double fraction = polylineFractionAt(positionOf(leg.shapePoints[pointIndex]), line);
    const QMap<QString, int> choices = shapingSelectionsBefore(leg, line, fraction);
    QList<PlacedPoint> placed;
    try {
        placed = rebuildPoints(leg, choices, line, fraction, 0);
    } catch (const RoutePointLimitException& e) {
        RouteLegsState next = m_state;
        next.errorCode = QString::fromUtf8(e.what());
        publish(std::move(next));
        co_return;
    }
    const auto moved = std::find_if(placed.begin(), placed.end(), [&](const PlacedPoint& p) { return p.original == pointIndex; });
    if (moved == placed.end())
        co_return;
    moved->point.lat = position.latitude;
    moved->point.lng = position.longitude;
    moved->point.radiusMeters = shapingPointRadius(radius);
    setLegAlternatives(legIndex, pointsOnly(placed), choices);
    auto loading = loadPtvAlternatives(legIndex);
    co_await std::move(loading);
}

QCoro::Task<void> RouteLegsController::addShapingPoint(int legIndex, LatLng position, std::optional<double> radius,
    std::optional<double> fraction, std::optional<QString> label)
{
    using namespace route_legs_shaping;
    if (!isLegReady(legIndex) || !isValidMapPosition(position))
        co_return;
    const RouteLegOptions leg = m_state.legs[legIndex];
    const QList<LatLng> line = legRouteLine(legIndex);
    const double at = fraction && std::isfinite(*fraction) ? std::clamp(*fraction, 0.0, 1.0) : polylineFractionAt(position, line);
    const QMap<QString, int> choices = shapingSelectionsBefore(leg, line, at);
    QList<RouteManipulationPoint> points;
    try {
        points = buildLegShapingPoints(leg, choices, line, at, 1);
    } catch (const RoutePointLimitException& e) {
        RouteLegsState next = m_state;
        next.errorCode = QString::fromUtf8(e.what());
        publish(std::move(next));
        co_return;
    }
    const auto after = std::find_if(points.begin(), points.end(),
        [&](const RouteManipulationPoint& p) { return polylineFractionAt(positionOf(p), line) > at; });
    points.insert(after, RouteManipulationPoint{
        .lat = position.latitude, .lng = position.longitude, .radiusMeters = shapingPointRadius(radius), .label = std::move(label)});
    setLegAlternatives(legIndex, std::move(points), choices);
    auto loading = loadPtvAlternatives(legIndex);
    co_await std::move(loading);
}

QCoro::Task<void> RouteLegsController::clearAllShaping()
{
    if (m_state.loading)
        co_return;
    const bool shaped = std::any_of(m_state.legs.begin(), m_state.legs.end(),
        [](const RouteLegOptions& leg) { return !leg.shapePoints.isEmpty(); });
    if (!shaped)
        co_return;
    RouteLegsState next = m_state;
    for (int i = 0; i < next.legs.size(); ++i) {
        if (!next.legs[i].shapePoints.isEmpty())
            m_pinnedLegs.insert(i);
        next.legs[i] = clearLegShaping(next.legs[i]);
    }
    m_driverRouteOutdated = true;
    next.hasUserChoice = true;
    next.errorCode.reset();
    next.message.reset();
    publish(std::move(next));
    auto loading = loadPtvAlternatives();
    co_await std::move(loading);
}

QCoro::Task<void> RouteLegsController::activateAlternatives()
{
    if (m_state.enabled)
        co_return;
    m_enabled = true;
    RouteLegsState next = m_state;
    next.enabled = true;
    next.errorCode.reset();
    next.message.reset();
    publish(std::move(next));
    const bool settled = !m_state.legs.isEmpty()
        && std::none_of(m_state.legs.begin(), m_state.legs.end(), [](const RouteLegOptions& leg) { return leg.busy; });
    if (settled)
        co_return;
    auto loading = loadPtvAlternatives();
    co_await std::move(loading);
}

void RouteLegsController::noteMapShown()
{
    if (m_state.loading || m_mapShownNoted)
        return;
    m_mapShownNoted = true;
    enableAlternatives();
}

void RouteLegsController::resetRouteChoices()
{
    ++m_alternativesGeneration;
    cancelTollEstimates();
    m_pinnedLegs.clear();
    m_legOptionsCache.clear();
    m_legSignatures.clear();
    RouteLegsState next;
    next.enabled = m_enabled;
    publish(std::move(next));
    m_lastSignature.reset();
    m_loadedSignature.reset();
    scheduleAutoLoad();
}

void RouteLegsController::deactivateAlternatives()
{
    ++m_alternativesGeneration;
    cancelTollEstimates();
    m_enabled = false;
    RouteLegsState next = m_state;
    next.enabled = false;
    next.loading = false;
    next.errorCode.reset();
    next.message.reset();
    publish(std::move(next));
}

} // namespace quorvane
