#pragma once

// The editor's route map of one moment, read from the route draft and the legs' choices: either
// a placeholder (the stops cannot be drawn yet) or what the map draws, and how its Retry is bound.
// The compact layout, the wide layout's rail and the full-window map read it alike. No widgets.

#include "routing/planning/RouteLegs.h"
#include "routing/planning/RouteMapModel.h"
#include "routing/planning/RouteStatusTexts.h"
#include "work_orders/api/RouteDraftMap.h"

namespace quorvane {

class AppStrings;

enum class EditorRouteMapPlace { compact, rail, fullWindow };

struct EditorRouteMapModel {
    // The stops cannot be drawn yet: the map is replaced by a line that says so.
    bool placeholder = true;
    RouteMapInputs inputs;
    // "Retry" recalculates the whole route (the draft's calculation failed) rather than reloading
    // the alternatives.
    bool retryRecalculates = false;
    // The map switches the legs' alternatives on after its first frame.
    bool enablesAlternatives = false;
};

// Some stop-plan issue is open, or some row still needs its address resolved.
bool hasRouteMapBlockers(const RouteDraftState& draft);

EditorRouteMapModel editorRouteMapModel(const RouteDraftState& draft, const RouteLegsState& legs, EditorRouteMapPlace place);
// Some editor row can be drawn: its place is valid and its address needs no resolution.
bool hasDrawableStop(const RouteDraftState& draft);

// The route status panel's input from the draft and the legs (none while the account holds no
// legs yet); a running calculation brings its stage and leg counts.
RouteStatusInput editorRouteStatusInput(const RouteDraftState& draft, const RouteLegsState* legs, bool compact);

// What the routing provider panel says: the engine's name, its explanation (empty: none), the
// failed calculation's message (empty: none) and whether Retry is offered.
struct RoutingProviderPanelTexts {
    QString engineName;
    QString explanation;
    QString error;
    bool retry = false;
};
RoutingProviderPanelTexts routingProviderPanelTexts(WorkOrderRoutingEngine engine, bool tomTomConfigured, bool countriesExcluded,
    const RouteDraftState& draft, const AppStrings& strings);

} // namespace quorvane
