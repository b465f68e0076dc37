#pragma once

#include "functions/FunctionRegistry.h"

namespace quorvane::backend {

// notify-shared-tracking-change: {"tripId"} of a work order the caller's company may read → 204;
// any other id (another company's, none, not an id) → 404, so that a caller learns nothing about
// work orders it cannot see. The readers of shared tracking pages are told of the change from here.
HttpResponse notifySharedTrackingChange(FunctionContext &ctx);

} // namespace quorvane::backend
