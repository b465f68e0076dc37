#pragma once

// What the route screens of other areas read of the editor's route draft for its map: the stop
// markers and leg lines the map draws, the stop-plan issues that keep it from drawing, and the
// draft's traffic figures.

#include "work_orders/api/RouteDraft.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/api/RouteMapInputs.h"
#include "work_orders/api/StopsSectionContent.h"
#include "work_orders/api/PlannedRouteBreakdown.h"
