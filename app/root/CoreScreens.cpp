/*
 * Fills the module registry with one page factory per start-up path. No page is built here: each
 * lambda creates a new widget when it is called and hands back a raw pointer.
 */
#include "root/CoreScreens.h"

#include "core/shell/AppModules.h"
#include "core/ui/auth/LoginPage.h"
#include "core/ui/auth/RegisterPage.h"
#include "core/ui/auth/ResetPasswordPage.h"
#include "core/ui/auth/WelcomePage.h"

namespace quorvane {

void registerCoreScreens(AppModules& modules)
{
    modules.addPage(QStringLiteral("/"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return new LandingPage(context);
    });
    // The query goes into the constructor, so "/login?inviteCode=abc" builds the page with "abc";
    // "/" and "/reset-password" leave their state unused.
    modules.addPage(QStringLiteral("/login"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        return new LoginPage(context, state.query(QStringLiteral("inviteCode")));
    });
    modules.addPage(QStringLiteral("/register"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        return new RegisterPage(context, state.query(QStringLiteral("inviteCode")));
    });
    modules.addPage(QStringLiteral("/reset-password"),
        [](const PageContext& context, const RouterState&) -> QWidget* { return new ResetPasswordPage(context); });
}

} // namespace quorvane
