/*
 * Pushes a page, then suspends the caller's coroutine until the router reports a change that means
 * the page is gone.
 */
#include "core/shell/PushAndWait.h"

#include "core/runtime/SignalWait.h"
#include "core/shell/AppRouter.h"

#include <QPointer>

namespace quorvane {

QCoro::Task<void> pushAndWaitUntilClosed(AppRouter& router, QString location, std::any extra)
{
    QPointer<AppRouter> guard(&router);
    const QString below = router.current().state.pageKey;
    router.push(location, std::move(extra));
    while (guard) {
        const bool fired = co_await nextSignal(guard.data(), &AppRouter::navigated);
        if (!fired || !guard)
            co_return;
        const RouteChange change = guard->lastChange();
        // A pop ends the wait only when the page key recorded before the push is current again;
        // closing a page opened further up does not.
        if (change == RouteChange::replaced || (change == RouteChange::popped && guard->current().state.pageKey == below))
            co_return;
    }
}

} // namespace quorvane
