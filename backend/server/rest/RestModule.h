#pragma once

namespace quorvane::backend {

struct ModuleContext;

// /rest/v1/<relation> and /rest/v1/rpc/<function>.
void registerRestModule(ModuleContext &module);

} // namespace quorvane::backend
