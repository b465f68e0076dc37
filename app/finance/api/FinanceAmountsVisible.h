#pragma once

// Whether the Finance tab and the documents it opens show amounts ("••••" in their place while
// false); true for every account that signs in.

#include "core/runtime/ProviderContainer.h"

namespace quorvane {

extern const Provider<bool> financeAmountsVisibleProvider;

} // namespace quorvane
