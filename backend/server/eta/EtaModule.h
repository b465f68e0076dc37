#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// Predicted arrivals: the server function refresh-predictive-eta and the job eta-monitor.
void registerEtaModule(ModuleContext &module);

} // namespace quorvane::backend
