#pragma once

namespace quorvane {

class AppModules;

// "/gps" with the provider sign-ins, the dashboard and the geofences.
void registerGpsModule(AppModules& modules);

} // namespace quorvane
