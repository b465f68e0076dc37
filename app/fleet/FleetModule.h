#pragma once

namespace quorvane {

class AppModules;

// "/transport/fleet", "/transport/fleet/add", "/transport/fleet/edit/:id" and
// "/transport/fleet/trucks/:id", and the connections of the company's own trucks that the
// customer profiles open.
void registerFleetModule(AppModules& modules);

} // namespace quorvane
