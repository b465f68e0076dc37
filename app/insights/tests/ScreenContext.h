#pragma once

// The page context the insights screens are built with in the tests: the account's and the
// application's containers, the test's clock and what else the test has (opener, router, side
// navigation); with `navigateThroughRouter`, a link pushes onto the router or replaces its page;
// `followingSession` puts the account of a session in it, and `showInWindow` shows a screen.

#include "core/auth/AccountSession.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppRouter.h"
#include "core/shell/PageContext.h"

#include <QSize>
#include <QString>
#include <QWidget>

namespace quorvane::testing {

inline PageContext screenContext(ProviderContainer& account, ProviderContainer& app, Clock& clock,
    SystemOpener* opener = nullptr, AppRouter* router = nullptr, NavigationState* navigation = nullptr)
{
    PageContext c;
    c.account = &account;
    c.app = &app;
    c.router = router;
    c.navigation = navigation;
    c.clock = &clock;
    c.opener = opener;
    return c;
}

inline PageContext navigateThroughRouter(PageContext c, AppRouter& router)
{
    c.navigate = [&router](const QString& location, bool push) {
        if (push)
            router.push(location);
        else
            router.go(location);
    };
    return c;
}

// `c` with the account of `session`, which now follows `userId`.
inline PageContext followingSession(AccountSession& session, const QString& userId, PageContext c)
{
    session.follow(userId);
    c.account = session.container();
    c.session = &session;
    return c;
}

// `window` resized to `size`, the screen `make` builds over it filling it, then shown.
template<typename Make>
auto showInWindow(QWidget& window, QSize size, Make make)
{
    window.resize(size);
    auto* screen = make();
    screen->resize(window.size());
    window.show();
    return screen;
}

} // namespace quorvane::testing
