#pragma once

// The editor's stop rows and route draft, as the routing features see them: they fill the draft's
// calculation hooks and write each calculated leg into its row.

#include "work_orders/api/ActivityFormRow.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/api/RouteDraftState.h"
