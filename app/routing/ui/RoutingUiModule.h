#pragma once

namespace quorvane {

class AppModules;

// The route-planning screens: the traffic-ban page.
void registerRoutingUiModule(AppModules& modules);

} // namespace quorvane
