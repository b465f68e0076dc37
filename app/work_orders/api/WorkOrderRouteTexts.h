#pragma once

// The texts and figures of a saved work order's route as its detail shows them, for the route
// screens of other areas: the leg between two stops, their sums, the stops' schedule, distances,
// durations and euro amounts.

#include "work_orders/api/WorkOrderDetailTexts.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/api/RouteLegTexts.h"
