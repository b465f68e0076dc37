#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// The GPS providers reached by the server: the Eurowag relay's functions eurowag-customer-api and
// eurowag-gateway-api.
void registerGpsProvidersModule(ModuleContext &module);

} // namespace quorvane::backend
