#pragma once

#include "core/runtime/ProviderContainer.h"

#include <chrono>

namespace quorvane {

// How long a provider that refreshes itself periodically stays after its last listener left.
// The container keeps instances by their provider's retention, so declare such a provider with
// `Retention::keepFor(kKeepAliveAfterLastListener)`; a listener that comes back in time finds the
// same instance.
inline constexpr std::chrono::seconds kKeepAliveAfterLastListener{120};
// How often such a provider is rebuilt.
inline constexpr std::chrono::seconds kPeriodicRefreshInterval{300};

// Call from a provider's create function: the instance invalidates itself 300 s after it was
// built (listeners are told and read a fresh one); the timer ends with the instance.
void keepAliveWithPeriodicRefresh(Ref& ref);

} // namespace quorvane
