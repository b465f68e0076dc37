#pragma once

// Starts a reload of the signed-in user's profile without waiting for it: it joins a reload
// already running and does nothing once the profile has loaded. The welcome view asks for it as
// soon as it has started, and the profile screen's Retry after a failed load.

namespace quorvane {

class ProviderContainer;

void reloadCurrentProfile(ProviderContainer& account);

} // namespace quorvane
