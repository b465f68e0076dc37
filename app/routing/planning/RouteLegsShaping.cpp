// The dispatcher's shaping of one leg on the map: points added, moved and removed, every leg's
// shaping reset, and pending edits discarded. Each edit stores the leg's new points and reloads
// that leg's alternatives; none runs while a load does.

#include "domain/catalogue/DomainErrors.h"
#include "routing/planning/RouteLegs.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Both limits are inclusive, so latitude 90 and longitude -180 pass. addShapePoint and
// moveShapePoint test this before they store anything, so a NaN coordinate can't reach the
// fraction search.
bool validPosition(LatLng at)
{
    return std::isfinite(at.latitude) && std::isfinite(at.longitude) && std::abs(at.latitude) <= 90 && std::abs(at.longitude) <= 180;
}

// Clamping comes before rounding, which keeps the value well inside integer range: 12.4 gives 50,
// 149.5 gives 150 and 7200 gives 5000.
qint64 clampedRadius(double metres)
{
    if (!std::isfinite(metres))
        return 50;
    return std::llround(std::clamp(metres, 50.0, 5000.0));
}

} // namespace

// Gives the line on which shape points are ordered. The route from before shaping is preferred
// because the selected one may change with each edit, and fractions compare only when measured on
// the same line. The caller must have checked legIndex.
QList<LatLng> RouteLegsController::shapingReferenceLine(int legIndex) const
{
    const RouteLegOptions& leg = m_state.legs[legIndex];
    if (!leg.preShapingRoutes.isEmpty())
        return routePoints(leg.preShapingRoutes.front());
    if (const RouteResult* selected = leg.selectedRoute())
        return routePoints(*selected);
    return {};
}

// Shared last step of adding and moving. If the points can't be fitted to the limit, the leg keeps
// its old points, only the error code is published and no load is requested.
bool RouteLegsController::storeShapePoints(int legIndex, QList<RouteManipulationPoint> points)
{
    try {
        fitShapePointsToLimit(points);
    } catch (const RoutePointLimitException& limit) {
        RouteLegsState next = m_state;
        next.errorCode = limit.toString();
        publish(std::move(next));
        return false;
    }
    setLegAlternatives(legIndex, std::move(points), std::nullopt);
    if (m_hooks.loadAlternatives)
        m_hooks.loadAlternatives(legIndex, false);
    return true;
}

bool RouteLegsController::addShapePoint(int legIndex, LatLng position, double radiusMeters, std::optional<double> routeFraction,
    std::optional<QString> label)
{
    if (m_state.loading || legIndex < 0 || legIndex >= m_state.legs.size() || !validPosition(position))
        return false;
    const QList<LatLng> reference = shapingReferenceLine(legIndex);
    // A fraction sent by the caller wins if it is finite; otherwise the position is measured
    // against the reference line.
    const double fraction = routeFraction && std::isfinite(*routeFraction) ? std::clamp(*routeFraction, 0.0, 1.0)
                                                                          : polylineFractionAt(position, reference);
    QList<RouteManipulationPoint> points = m_state.legs[legIndex].shapePoints;
    // Finds the first point lying further along, so the list stays in travel order: with points at
    // 0.2 and 0.7, a new one at 0.5 goes to index 1. A point at an equal fraction goes after the
    // existing one.
    const auto later = std::find_if(points.begin(), points.end(), [&](const RouteManipulationPoint& point) {
        return polylineFractionAt(LatLng{point.lat, point.lng}, reference) > fraction;
    });
    points.insert(later, RouteManipulationPoint{.lat = position.latitude, .lng = position.longitude,
                             .radiusMeters = clampedRadius(radiusMeters), .sectionId = std::nullopt, .label = std::move(label)});
    return storeShapePoints(legIndex, std::move(points));
}

bool RouteLegsController::moveShapePoint(int legIndex, int pointIndex, LatLng position, double radiusMeters)
{
    if (m_state.loading || legIndex < 0 || legIndex >= m_state.legs.size() || !validPosition(position))
        return false;
    QList<RouteManipulationPoint> points = m_state.legs[legIndex].shapePoints;
    if (pointIndex < 0 || pointIndex >= points.size())
        return false;
    // Starting from a copy keeps the point's label and sectionId. Its index stays too, since a
    // move doesn't sort the list again.
    RouteManipulationPoint moved = points[pointIndex];
    moved.lat = position.latitude;
    moved.lng = position.longitude;
    moved.radiusMeters = clampedRadius(radiusMeters);
    points[pointIndex] = moved;
    return storeShapePoints(legIndex, std::move(points));
}

bool RouteLegsController::removeShapePoint(int legIndex, int pointIndex)
{
    if (m_state.loading || legIndex < 0 || legIndex >= m_state.legs.size())
        return false;
    QList<RouteManipulationPoint> points = m_state.legs[legIndex].shapePoints;
    if (pointIndex < 0 || pointIndex >= points.size())
        return false;
    points.removeAt(pointIndex);
    // The last point gone takes the section choices with it (setLegAlternatives).
    setLegAlternatives(legIndex, std::move(points), std::nullopt);
    if (m_hooks.loadAlternatives)
        m_hooks.loadAlternatives(legIndex, false);
    return true;
}

void RouteLegsController::resetShaping()
{
    if (m_state.loading)
        return;
    const bool anyShaped = std::any_of(m_state.legs.cbegin(), m_state.legs.cend(), [](const RouteLegOptions& leg) { return !leg.shapePoints.isEmpty(); });
    if (!anyShaped)
        return;
    // Set only once some leg is known to be shaped, so a reset with nothing to undo changes
    // nothing.
    m_driverRouteOutdated = true;
    RouteLegsState next = m_state;
    for (RouteLegOptions& leg : next.legs) {
        if (leg.shapePoints.isEmpty())
            continue;
        m_pinnedLegs.insert(leg.legIndex);
        leg.shapePoints.clear();
        leg.sectionChoices.clear();
        leg.sections.reset();
        // With these gone, the next added point is ordered along the selected route instead.
        leg.preShapingRoutes.clear();
        leg.busy = true;
    }
    next.hasUserChoice = true;
    next.errorCode.reset();
    publish(std::move(next));
    if (m_hooks.loadAlternatives)
        m_hooks.loadAlternatives(std::nullopt, false);
}

// Unlike the edits above, this doesn't test for a running load; it raises the generation counter
// first.
void RouteLegsController::discardPendingEdits()
{
    ++m_alternativesGeneration;
    cancelTollEstimates();
    m_pinnedLegs.clear();
    m_legSignatures.clear();
    // Starts from a default state and carries over just the enabled flag, so legs, choices and any
    // error code are dropped.
    RouteLegsState next;
    next.enabled = m_state.enabled;
    publish(std::move(next));
    m_loadedSignature.reset();
    scheduleAutoLoad();
}

} // namespace quorvane
