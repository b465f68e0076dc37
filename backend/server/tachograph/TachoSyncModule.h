#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// The server function sync-tachograph and the daily archive of the live snapshots.
void registerTachoSyncModule(ModuleContext &module);

} // namespace quorvane::backend
