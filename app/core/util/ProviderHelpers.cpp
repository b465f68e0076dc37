/*
 * Sets a timer on a provider's ref that invalidates the instance if still current.
 */
#include "core/util/ProviderHelpers.h"

namespace quorvane {

void keepAliveWithPeriodicRefresh(Ref& ref)
{
    ref.startTimer(kPeriodicRefreshInterval, [ref]() mutable {
        if (ref.isCurrent())
            ref.invalidateSelf();
    });
}

} // namespace quorvane
