#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// Realtime under /realtime/v1: the Phoenix channels WebSocket (postgres_changes filtered per
// subscriber by row-level security, broadcast, token refresh) and the HTTP broadcast endpoint.
void registerRealtimeModule(ModuleContext &module);

} // namespace quorvane::backend
