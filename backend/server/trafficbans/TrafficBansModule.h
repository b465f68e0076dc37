#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// The job "traffic-ban-refresh": at start and every 6 hours, the calendar of the configured
// source into traffic_ban_cache.
void registerTrafficBansModule(ModuleContext &module);

} // namespace quorvane::backend
