/*
 * Turns locations into pages and keeps them on a stack that starts with "/" and whose last entry
 * pop() refuses to remove. go() asks the leave checks and then replaces the stack, push() adds to
 * it without asking, and refresh() resolves the current location again. These three rely on
 * resolve(), which follows redirects until it reaches a route or an error. The stack and
 * lastChange() are updated before anyone is told, and navigated() is emitted last.
 */
#include "core/shell/AppRouter.h"

#include "core/shell/RouterRefreshNotifier.h"

namespace quorvane {

AppRouter::AppRouter(const RouteTable& table, const RouterAuthState& auth, int redirectLimit, QObject* parent)
    : QObject(parent), m_table(table), m_auth(auth), m_redirectLimit(redirectLimit)
{
    m_stack.push_back(resolve(QStringLiteral("/")));
}

void AppRouter::setRefreshNotifier(RouterRefreshNotifier* notifier)
{
    // Dropped first, or a replaced notifier would go on triggering refresh().
    disconnect(m_notifierConnection);
    if (notifier)
        m_notifierConnection = connect(notifier, &RouterRefreshNotifier::refreshRequested, this, &AppRouter::refresh);
}

void AppRouter::setNavigationTrail(NavigationTrail* trail)
{
    m_trail = trail;
    noteShownRoute();
}

void AppRouter::noteShownRoute()
{
    if (!m_trail)
        return;
    const RouteResolution& shown = current();
    m_trail->noteRoute(shown.isError() || !shown.route ? QStringLiteral("(page not found)") : shown.route->path);
}

void AppRouter::go(const QString& location, std::any extra)
{
    if (leaveAllowed(location))
        apply(resolve(location, std::move(extra)));
}

bool AppRouter::leaveAllowed(const QString& location)
{
    std::erase_if(m_leaveChecks, [](const std::weak_ptr<LeaveCheck>& check) { return check.expired(); });
    // Iterates over a copy: a check may call back into the router, and go() or addLeaveCheck()
    // could alter the vector under the loop. Locking an entry keeps the check alive while it runs,
    // even if it releases its own handle.
    const auto checks = m_leaveChecks;
    for (const auto& weak : checks) {
        if (const auto check = weak.lock(); check && !(*check)(location))
            return false;
    }
    return true;
}

std::shared_ptr<void> AppRouter::addLeaveCheck(LeaveCheck check)
{
    // The router stores only a weak pointer, so the caller's handle keeps the check alive and
    // releasing it is enough to remove the check.
    auto owned = std::make_shared<LeaveCheck>(std::move(check));
    m_leaveChecks.push_back(owned);
    return owned;
}

void AppRouter::push(const QString& location, std::any extra)
{
    m_stack.push_back(resolve(location, std::move(extra)));
    m_lastChange = RouteChange::pushed;
    if (m_observer)
        m_observer->didPush(m_stack.back(), m_stack[m_stack.size() - 2]);
    noteShownRoute();
    emit navigated(m_stack.back());
}

bool AppRouter::pop()
{
    if (!canPop())
        return false;
    // Moved out before the entry is destroyed, so that the observer can still read the page. The
    // revealed entry is shown as resolved earlier; its redirects do not run again here.
    const RouteResolution popped = std::move(m_stack.back());
    m_stack.pop_back();
    m_lastChange = RouteChange::popped;
    if (m_observer)
        m_observer->didPop(popped, m_stack.back());
    noteShownRoute();
    emit navigated(m_stack.back());
    return true;
}

void AppRouter::refresh()
{
    const RouteResolution& top = current();
    RouteResolution next = resolve(currentLocation(), top.state.extra);
    // Same route and location: nothing is replaced and no signal goes out, so pushed pages stay.
    // An error on either side goes on to apply().
    if (!next.isError() && !top.isError() && next.route == top.route && next.state.location == top.state.location)
        return;
    apply(std::move(next));
}

RouteResolution AppRouter::resolve(const QString& location, std::any extra) const
{
    RouteResolution out;
    RouteLocation current = RouteLocation::parse(location);
    out.history << current.toString();

    auto fail = [&](QString message) {
        out.route = nullptr;
        out.error = std::move(message);
        out.state.pathParameters.clear();
        out.state.pageKey = QStringLiteral("error:") + out.state.location.toString();
        return out;
    };
    // Records a redirect; false when it ends the navigation on the error page.
    auto redirectTo = [&](const QString& target) -> std::optional<QString> {
        const RouteLocation next = RouteLocation::parse(target);
        const QString text = next.toString();
        if (out.history.contains(text))
            return QStringLiteral("redirect loop detected ") + out.history.join(QStringLiteral(" => ")) +
                   QStringLiteral(" => ") + text;
        // The history also counts the requested location, so with a limit of 5 the fifth redirect
        // sees size 5 and passes, while the sixth sees 6 and fails.
        if (out.history.size() > m_redirectLimit)
            return QStringLiteral("too many redirects ") + out.history.join(QStringLiteral(" => ")) +
                   QStringLiteral(" => ") + text;
        out.history << text;
        current = next;
        return std::nullopt;
    };

    for (;;) {
        out.state.location = current;
        if (const auto target = appRedirect(m_auth.currentUserId(), m_auth.isRecoveryPending(), current.path)) {
            if (auto error = redirectTo(*target))
                return fail(*error);
            continue;
        }
        const auto match = m_table.match(current.path);
        if (!match)
            return fail(QStringLiteral("no routes for location: ") + current.toString());

        RouterState state;
        state.location = current;
        state.pathParameters = match->parameters;
        // Copied, not moved: a redirect brings the loop round again, and the next location needs
        // the same value.
        state.extra = extra;
        state.pageKey = match->route->path + u'|' + current.toString();

        std::optional<QString> routeTarget;
        for (const RouteDefinition* route : m_table.chain(*match->route)) {
            // Without a session the guard wins over the route's own redirect. The route at "/"
            // must not be guarded itself, or it would redirect to itself and end as a loop error.
            if (route->guarded && !m_auth.hasSession())
                routeTarget = QStringLiteral("/");
            else if (route->redirect)
                routeTarget = route->redirect(state, m_auth);
            if (routeTarget)
                break;
        }
        if (routeTarget) {
            if (auto error = redirectTo(*routeTarget))
                return fail(*error);
            continue;
        }
        out.route = match->route;
        out.state = std::move(state);
        return out;
    }
}

void AppRouter::apply(RouteResolution resolution)
{
    m_stack.clear();
    m_stack.push_back(std::move(resolution));
    m_lastChange = RouteChange::replaced;
    noteShownRoute();
    emit navigated(m_stack.back());
}

} // namespace quorvane
