#pragma once

// The board the dispatch screen draws: built from the view and the latest loaded work orders of
// the current window (none until that window has loaded once), narrowed by the search text.

#include "core/runtime/ProviderContainer.h"
#include "work_orders/dispatch/DispatchBoardModel.h"

namespace quorvane {

extern const Provider<DispatchBoardModel> dispatchBoardModelProvider;

} // namespace quorvane
