#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// /storage/v1: objects, signed URLs and tus resumable uploads.
void registerStorageModule(ModuleContext &module);

} // namespace quorvane::backend
