#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// The server function sync-tachograph.
void registerTachoSyncModule(ModuleContext &module);

} // namespace quorvane::backend
