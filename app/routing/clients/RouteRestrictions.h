#pragma once

// How a searched route is judged against the dispatcher's shaping areas and the restrictions the
// existing route already had: which violations are located restrictions, whether a route passes
// every area, whether new violations are only those of the old route away from the areas, and
// the checks of the stops handed to a search.

#include "core/models/LatLng.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "routing/api/RouteResult.h"
#include "work_orders/api/RouteDraft.h"

#include <QList>
#include <QString>

namespace quorvane {

// "PROHIBITED", "VEHICLE_PROPERTY", "RESTRICTED_ACCESS", "COMBINED_TRANSPORT", "DELIVERY_ONLY",
// "URBAN", "RESIDENTS_ONLY", "BLOCKED_ROAD_BY_INTERSECTION".
const QList<QString>& restrictionViolationCodes();
// A restriction type with both its position and its signature.
bool isLocatedRestriction(const RouteViolation& violation);
// Every area valid (finite, in range, radius above 0) and one segment list passing within the
// radius + 5 m of each (spherical distance to the nearest point of a stretch).
bool routePassesShapePoints(const QList<QList<LatLng>>& segments, const QList<RouteManipulationPoint>& areas);
// Both lists non-empty, every violation a located restriction farther than radius + 1000 m from
// every area centre.
bool violationsAwayFromShapeAreas(const QList<RouteViolation>& violations, const QList<RouteManipulationPoint>& areas);
// The same restriction as a known one: same type and signature and within 50 m, or with end
// positions within 50 m while the known one lies away from the areas.
bool sameViolation(const RouteViolation& known, const RouteViolation& found, const QList<RouteManipulationPoint>& areas);
// Every violation away from the areas and matched, in order, to a distinct known one.
bool violationsExplainedByKnown(const QList<RouteViolation>& violations, const QList<RouteViolation>& known,
    const QList<RouteManipulationPoint>& areas);
// Within 10 km of the destination.
bool violationNearDestination(const RouteViolation& violation, LatLng destination);
// StateError "At least two route stops are required.", "Every driver stop needs a resolved
// address." or "Every driver stop needs a stable identity and type." for the first stop that fails.
void validateDriverStops(const QList<ActivityFormRow>& stops);
// "<radius> m".
QString formatAreaRadius(const RouteManipulationPoint& area);
// "<type>: <message>".
QString violationLine(const RouteViolation& violation);

} // namespace quorvane
