#pragma once

// What a finance screen gets once someone is signed in: the page context of the account, and the
// application's router for the signed-in user.

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppRouter.h"
#include "core/shell/PageContext.h"
#include "core/tests/ui/AuthFakes.h"
#include "testing/AppComposition.h"
#include "testing/TestSupport.h"

#include <QString>

namespace quorvane::testing {

// The account's and the application's containers on the system clock, on `router` when given.
inline PageContext accountPageContext(ProviderContainer& account, ProviderContainer& app, AppRouter* router = nullptr)
{
    PageContext context;
    context.account = &account;
    context.app = &app;
    context.router = router;
    context.clock = &systemClock();
    return context;
}

// The application's routes for `userId`, gone to `location`.
struct SignedInRouter {
    SignedInRouter(const QString& userId, const QString& location) : auth(signedIn(userId))
    {
        router.go(location);
    }

    FakeRouterAuth auth;
    AppRouter router{appRouteTable(), auth};

private:
    static FakeRouterAuth signedIn(const QString& userId)
    {
        FakeRouterAuth signedInAuth;
        signedInAuth.user = userId;
        return signedInAuth;
    }
};

} // namespace quorvane::testing
