#pragma once

namespace quorvane {

class AppModules;

// The route draft of the work-order editor calculated through the company's routing client.
void registerRoutingModule(AppModules& modules);

} // namespace quorvane
