#pragma once

#include "core/runtime/CrashReporter.h"
#include "core/shell/RouteTable.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvane {

class RouterRefreshNotifier;
struct RouteResolution;

// Told of the pages the router puts on and takes off its stack. The router has at most one.
class NavigationObserver {
public:
    virtual ~NavigationObserver() = default;
    // `page` was put on top of `previous`.
    virtual void didPush(const RouteResolution& page, const RouteResolution& previous) = 0;
    // `page` was taken off and `revealed` is current again.
    virtual void didPop(const RouteResolution& page, const RouteResolution& revealed) = 0;
};

// How the last navigation changed the stack of pages.
enum class RouteChange { replaced, pushed, popped };

// Where one navigation ended: a route with its state, or the router's error page.
struct RouteResolution {
    const RouteDefinition* route = nullptr; // none on the error page
    RouterState state;
    // Set on the error page: no route for the location, too many redirects, or a redirect loop.
    std::optional<QString> error;
    // The locations the navigation passed through, the requested one first.
    QStringList history;

    bool isError() const { return error.has_value(); }
};

// The router's own error page.
namespace routerErrorPage {
inline constexpr char title[] = "Page Not Found";
inline constexpr char homeButton[] = "Go to home page";
inline constexpr char homeLocation[] = "/";
} // namespace routerErrorPage

// The router model: a stack of pages (the current one on top), navigation and the redirect rules,
// without widgets. Each navigation applies the global redirect first and then the redirects of
// the matched route and its parents (the session guard, redirect-only routes), and repeats this
// for every new location, at most `redirectLimit` times.
class AppRouter : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultRedirectLimit = 5;

    AppRouter(const RouteTable& table, const RouterAuthState& auth, int redirectLimit = defaultRedirectLimit,
              QObject* parent = nullptr);

    // Re-runs the redirects whenever the notifier asks for it.
    void setRefreshNotifier(RouterRefreshNotifier* notifier);

    // Tells `observer` (none: nobody) of every push and pop; it must outlive the router or be
    // replaced first.
    void setNavigationObserver(NavigationObserver* observer) { m_observer = observer; }

    // Tells `trail` (none: nobody) of the route on screen, now and after every change: the route's
    // pattern only, or "(page not found)" on the error page. It must outlive the router or be
    // replaced first.
    void setNavigationTrail(NavigationTrail* trail);

    // Starts at "/" until the first navigation.
    const RouteResolution& current() const { return m_stack.back(); }
    QString currentLocation() const { return current().state.location.toString(); }
    RouteChange lastChange() const { return m_lastChange; }

    // Replaces the whole stack by the page of `location`, unless a leave check refuses (an editor
    // with unsaved changes asks the user first and navigates itself once they agree).
    void go(const QString& location, std::any extra = {});
    // Puts the page of `location` on top of the current one, so that pop() returns to it. The
    // covered page is not left, so no leave check is asked.
    void push(const QString& location, std::any extra = {});
    // Whether a pushed page is on top.
    bool canPop() const { return m_stack.size() > 1; }
    // Takes the top page off and shows the one below; false (and nothing happens) when nothing
    // was pushed.
    bool pop();

    // A check asked before every `go`; false keeps the current location. It stays while
    // the returned handle lives. Redirects (refresh) are not asked: they follow the session.
    using LeaveCheck = std::function<bool(const QString& location)>;
    [[nodiscard]] std::shared_ptr<void> addLeaveCheck(LeaveCheck check);
    // Runs the redirects again on the current location, keeping its extra value; a location that
    // now leads elsewhere replaces the whole stack.
    void refresh();

    // Where `location` leads now, without navigating.
    RouteResolution resolve(const QString& location, std::any extra = {}) const;

    const RouteTable& table() const { return m_table; }

signals:
    // After every navigation, pop and refresh that changed the location; lastChange() tells how.
    void navigated(const quorvane::RouteResolution& resolution);

private:
    void apply(RouteResolution resolution);
    void noteShownRoute();
    bool leaveAllowed(const QString& location);

    const RouteTable& m_table;
    const RouterAuthState& m_auth;
    int m_redirectLimit;
    std::vector<RouteResolution> m_stack;
    RouteChange m_lastChange = RouteChange::replaced;
    NavigationObserver* m_observer = nullptr;
    NavigationTrail* m_trail = nullptr;
    QMetaObject::Connection m_notifierConnection;
    std::vector<std::weak_ptr<LeaveCheck>> m_leaveChecks;
};

} // namespace quorvane
