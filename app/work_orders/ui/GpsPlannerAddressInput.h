#pragma once

namespace quorvane {

class AppModules;

// The address input of the work-order stops offered to the GPS route planner's stops.
void registerGpsPlannerAddressInput(AppModules& modules);

} // namespace quorvane
