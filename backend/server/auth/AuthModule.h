#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// /auth/v1: sign-up, the token grants, recovery, e-mail links, the user and sign-out.
void registerAuthModule(ModuleContext &module);

} // namespace quorvane::backend
