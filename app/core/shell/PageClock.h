#pragma once

#include "core/runtime/ProviderContainer.h"
#include "core/shell/PageContext.h"

namespace quorvane {

// The clock a page's timers and days follow: the one the shell handed it (a test's manual clock),
// else its account's, else the application's.
inline Clock& pageClock(const PageContext& context)
{
    if (context.clock)
        return *context.clock;
    return context.account ? context.account->clock() : context.app->clock();
}

} // namespace quorvane
