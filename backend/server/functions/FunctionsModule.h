#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// /functions/v1/<name>: the server functions registry and the functions built so far.
void registerFunctionsModule(ModuleContext &module);

} // namespace quorvane::backend
