#include "root/CoreScreens.h"

#include "core/shell/PageRegistry.h"
#include "core/ui/auth/LoginPage.h"
#include "core/ui/auth/RegisterPage.h"
#include "core/ui/auth/ResetPasswordPage.h"
#include "core/ui/auth/WelcomePage.h"

namespace quorvane {

void registerCoreScreens(PageRegistry& pages, AuthScreenContext context)
{
    pages.registerPage(QStringLiteral("/"), [context](const RouterState&) { return new LandingPage(context); });
    pages.registerPage(QStringLiteral("/login"), [context](const RouterState& state) {
        return new LoginPage(context, state.query(QStringLiteral("inviteCode")));
    });
    pages.registerPage(QStringLiteral("/register"), [context](const RouterState& state) {
        return new RegisterPage(context, state.query(QStringLiteral("inviteCode")));
    });
    pages.registerPage(QStringLiteral("/reset-password"),
                       [context](const RouterState&) { return new ResetPasswordPage(context); });
}

} // namespace quorvane
