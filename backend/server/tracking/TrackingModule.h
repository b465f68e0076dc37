#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// The public tracking page of a shared link: GET /track?token=… (the page and its small script,
// nothing from elsewhere) and GET /track/v1/state?token=… (what the page shows, as JSON). No API
// key: the token is the only key, and an unknown, stopped or expired one is one 404.
void registerTrackingModule(ModuleContext &module);

} // namespace quorvane::backend
