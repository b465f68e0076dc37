#pragma once

// The pages of a vehicle's service history the truck page shows: the first page is watched, and
// each stays five minutes after it was last watched. Further pages are read straight from the
// invoice repository with the cursor of the page before.

#include "core/runtime/FutureProvider.h"
#include "finance/api/VehicleHistory.h"

namespace quorvane {

extern const FutureProviderFamily<VehicleHistoryPage, VehicleHistoryRequest> vehicleHistoryPageProvider;

} // namespace quorvane
