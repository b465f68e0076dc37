#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// The job "geofence-monitor" (see geofences/GeofenceMonitor.h), run every
// --geofence-monitor-interval-s seconds and through the job test hook.
void registerGeofencesModule(ModuleContext &module);

} // namespace quorvane::backend
