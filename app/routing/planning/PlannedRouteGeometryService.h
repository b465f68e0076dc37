#pragma once

// The planned side of a route comparison: the geometry a work order stores, or, when a fetch may
// fill gaps, the route rebuilt leg by leg from the stops and the saved plan's profile. Rebuilt
// routes are shared per work-order version and plan; anything that does not fit gives up quietly
// with the unavailable geometry.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RouteWaypoint.h"
#include "routing/planning/RouteComparison.h"
#include "routing/planning/RoutePlanRepository.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct ReconstructedRouteGeometry {
    PlannedRouteGeometry geometry;
    // The provider of the last leg's route, for a reconstruction.
    std::optional<QString> provider;
};

struct PlannedRouteGeometryHooks {
    // One route through the waypoints without alternatives (the company routing client's);
    // empty: nothing is rebuilt.
    std::function<QCoro::Task<QList<RouteResult>>(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints)> calculateRoutes;
    // The saved plan of a work order; empty: none.
    std::function<QCoro::Task<std::optional<SavedRoutePlan>>(QString tripId)> loadRoutePlan;
    // The signed-in user's id, part of the cache key; none without a session.
    std::function<std::optional<QString>()> userId;
};

class PlannedRouteGeometryService {
public:
    static constexpr int kCacheLimit = 31;
    static constexpr Clock::Duration kReconstructionLimit{20000};

    PlannedRouteGeometryService(PlannedRouteGeometryHooks hooks, Clock& clock);
    ~PlannedRouteGeometryService();

    // The stored geometry when it has points; else, with `allowBackfill`, the route rebuilt from
    // the saved plan (`force` drops a cached one first).
    QCoro::Task<ReconstructedRouteGeometry> plannedRouteGeometry(Trip trip, bool allowBackfill, bool force);
    // The route leg by leg: every leg one route from stop to stop through its shaping points,
    // starting and ending within 100 m of its stops and passing each point within its radius + 5 m.
    QCoro::Task<ReconstructedRouteGeometry> reconstructPlannedRoute(Trip trip, std::optional<SavedRoutePlan> plan, Instant deadline);

    // The key a reconstruction is kept under: user, work order, its revision and the plan and stops.
    QString cacheKey(const Trip& trip, const std::optional<SavedRoutePlan>& plan) const;
    qsizetype cachedCount() const;

private:
    struct Cache;
    PlannedRouteGeometryHooks m_hooks;
    Clock& m_clock;
    std::shared_ptr<Cache> m_cache;
    // A reconstruction outliving its time limit may outlive the service too: it stops at the
    // next leg once the service is gone.
    AsyncGuard m_alive;
};

} // namespace quorvane
