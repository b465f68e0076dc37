#include "routing/planning/EditorRouteMap.h"

#include <algorithm>

namespace quorvane {

bool hasRouteMapBlockers(const RouteDraftState& draft)
{
    if (!collectStopPlanIssues(draft).isEmpty())
        return true;
    return std::any_of(draft.rows.cbegin(), draft.rows.cend(), [](const ActivityFormRow& row) { return activityNeedsAddressResolution(row); });
}

EditorRouteMapModel editorRouteMapModel(const RouteDraftState& draft, const RouteLegsState& legs, EditorRouteMapPlace place)
{
    EditorRouteMapModel model;
    const QList<RouteStopMarker> markers = routeMapStopMarkers(draft);
    // The full-window map was opened over a drawable route; it follows the draft as it changes
    // rather than falling back to the placeholder under the user's hands.
    model.placeholder = place != EditorRouteMapPlace::fullWindow && (hasRouteMapBlockers(draft) || markers.size() < 2);
    if (model.placeholder)
        return model;
    for (const RouteStopMarker& marker : markers)
        model.inputs.markers.append(RouteMapMarker{marker.position, marker.highlighted, std::nullopt, std::nullopt});
    model.inputs.routes = routeMapLegPolylines(draft);
    model.inputs.calculating = draft.isCalculating;
    model.inputs.trafficLevel = trafficLevelFor(totalTrafficDelaySeconds(draft.rows), totalTravelSeconds(draft.rows));
    model.inputs.editing = routeEditingStateOf(legs, draft.routeFailed ? draft.routeError : std::nullopt);
    model.retryRecalculates = draft.routeFailed;
    switch (place) {
    case EditorRouteMapPlace::compact:
        model.enablesAlternatives = true;
        break;
    case EditorRouteMapPlace::rail: {
        const bool drawable = !model.inputs.routes.isEmpty()
            && std::all_of(model.inputs.routes.cbegin(), model.inputs.routes.cend(), [](const QList<LatLng>& line) { return line.size() >= 2; });
        model.enablesAlternatives = !draft.isCalculating && !draft.routeFailed && drawable;
        break;
    }
    case EditorRouteMapPlace::fullWindow:
        break;
    }
    return model;
}

} // namespace quorvane
