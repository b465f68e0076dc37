#pragma once

#include "core/auth/AccountSession.h"
#include "core/shell/PageContext.h"

namespace quorvane {

// The account a fleet screen works in. The fleet pages make their wide and narrow screens when
// the window's width asks for them, which may be after the account was opened again (a
// recovery keeps the page): a page that follows the session reads the account open now.
inline ProviderContainer* fleetAccount(const PageContext& context)
{
    return context.session ? context.session->container() : context.account;
}

} // namespace quorvane
