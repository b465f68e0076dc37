#pragma once

// What the route draft shows: its stop rows, the drawn route and the calculation's progress. Kept
// apart from the controller so that what only reads the draft's state need not see its machinery.

#include "core/models/LatLng.h"
#include "domain/catalogue/RoutingEnums.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

struct RouteStopMarker {
    LatLng position;
    bool highlighted = false;
    friend bool operator==(const RouteStopMarker&, const RouteStopMarker&) = default;
};

// One issue of an imported stop plan.
struct StopPlanIssue {
    QString code;
    QString message;
    bool mustResolve = false;
    friend bool operator==(const StopPlanIssue&, const StopPlanIssue&) = default;
};

struct RouteDraftState {
    QList<ActivityFormRow> rows;
    QList<QList<LatLng>> legPolylines;
    QList<RouteStopMarker> stopMarkers;
    bool isCalculating = false;
    bool routeFailed = false;
    std::optional<QString> routeError;
    std::optional<QString> progressTitle;
    std::optional<QString> progressDetail;
    std::optional<double> progressFraction;
    // The stage and leg counts while a calculation runs.
    std::optional<RouteCalculationProgress> progress;
    QSet<int> pendingTollLegs;
    bool importedFromDocument = false;
    QList<StopPlanIssue> stopPlanIssues;

    friend bool operator==(const RouteDraftState&, const RouteDraftState&) = default;
};

} // namespace quorvane
