#pragma once

// The search of a work-order leg through the company's routing client when the dispatcher shapes
// it: the leg's waypoints from its stops (or their truck approaches) and the shaping areas, newly
// placed areas widened when no truck road crosses them, only routes passing every area kept, and
// restricted routes accepted only when their restrictions are those of the existing route. A stop
// the truck cannot reach falls back to a truck-approach search. Failures are texts that tell the
// dispatcher what to do; the previous route stays.

#include "core/runtime/Clock.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RouteWaypoint.h"
#include "routing/planning/RouteLegOptions.h"
#include "routing/clients/TruckApproach.h"
#include "work_orders/api/RouteDraft.h"

#include <QList>
#include <QMap>
#include <QSet>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class RouteAlternativesService {
public:
    using RoutesProgress = std::function<void(const QList<RouteResult>&)>;
    // The company's routes through the waypoints (PTV, TomTom or both, as its setting says).
    using RoutesCall = std::function<QCoro::Task<QList<RouteResult>>(TruckVehicleProfile, QList<RouteWaypoint>, std::optional<Instant>,
        bool needAlternatives, RoutesProgress)>;
    // A verified route between truck approaches of the two stops (the approach search).
    using ApproachLeg = std::function<QCoro::Task<VerifiedLegRoute>(LatLng from, bool fromCityLevel, LatLng to, bool toCityLevel,
        Instant departure, TruckVehicleProfile profile, std::function<bool()> isCurrent)>;

    RouteAlternativesService(RoutesCall routes, Clock& clock, ApproachLeg approachLeg = {});

    // One RouteLegOptions per searched leg, in leg order. StateError with the dispatcher's text on
    // failure ("Route inputs changed." once `isCurrent` answers false); no later leg is searched
    // after a failing one.
    QCoro::Task<QList<RouteLegOptions>> searchLegRoutes(QList<ActivityFormRow> rows, std::function<bool()> isCurrent, QSet<int> legs,
        QMap<int, QList<RouteManipulationPoint>> shapePoints, TruckVehicleProfile profile, QMap<int, RouteResult> initialRoutes = {},
        std::function<void(const RouteLegOptions&)> onProgress = {});

    // The violations of the leg as it stands (its stored shaping), recalculated without
    // alternatives; StateError "Could not verify the existing route restrictions. Please retry.".
    QCoro::Task<QList<RouteViolation>> existingRouteRestrictions(QList<ActivityFormRow> rows, int leg, TruckVehicleProfile profile,
        std::function<bool()> isCurrent);

private:
    QCoro::Task<QList<RouteResult>> alternativesViaApproaches(ActivityFormRow from, ActivityFormRow to, Instant departure,
        TruckVehicleProfile profile, std::function<bool()> isCurrent);

    RoutesCall m_routes;
    Clock& m_clock;
    ApproachLeg m_approachLeg;
};

// The leg's waypoints: its start (stored approach or position), the areas with their radii, its
// end; the ends demand both providers when the start row has stored approaches.
QList<RouteWaypoint> legSearchWaypoints(const ActivityFormRow& from, const ActivityFormRow& to, const QList<RouteManipulationPoint>& areas);

} // namespace quorvane
