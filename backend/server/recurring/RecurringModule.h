#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// The "recurring-invoices" job, run every --recurring-interval-s seconds and through the job
// hook, and the server's sealing key, whose public half it publishes in backend_sealing_keys.
void registerRecurringModule(ModuleContext &module);

} // namespace quorvane::backend
