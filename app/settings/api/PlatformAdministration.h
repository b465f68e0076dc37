#pragma once

// Whether the signed-in user administers the platform, which opens the review of company claims
// among the settings. The team area, which asks the backend, implements it; optional: without it
// the review stays hidden.

#include "core/runtime/MeetingPoint.h"

#include <functional>
#include <memory>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class PlatformAdministration {
public:
    virtual ~PlatformAdministration() = default;
    // True once the check answered yes; while it loads or after it failed, false.
    virtual bool isPlatformAdmin(ProviderContainer& account) const = 0;
    // Calls `changed` after each change of the check, as long as the subscription is held.
    virtual std::unique_ptr<ProviderSubscription> listen(ProviderContainer& account, std::function<void()> changed) const = 0;
};

inline const OptionalPoint<PlatformAdministration> platformAdministrationPoint{"platformAdministration"};

} // namespace quorvane
