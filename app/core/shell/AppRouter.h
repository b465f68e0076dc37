#pragma once

#include "core/shell/RouteTable.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

namespace quorvane {

class RouterRefreshNotifier;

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

// The router model: the current location, navigation and the redirect rules, without widgets.
// Each navigation applies the global redirect first and then the redirects of the matched route
// and its parents (the session guard, redirect-only routes), and repeats this for every new
// location, at most `redirectLimit` times.
class AppRouter : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultRedirectLimit = 5;

    AppRouter(const RouteTable& table, const RouterAuthState& auth, int redirectLimit = defaultRedirectLimit,
              QObject* parent = nullptr);

    // Re-runs the redirects whenever the notifier asks for it.
    void setRefreshNotifier(RouterRefreshNotifier* notifier);

    // Starts at "/" until the first navigation.
    const RouteResolution& current() const { return m_current; }
    QString currentLocation() const { return m_current.state.location.toString(); }

    // Replaces the current location, unless a leave check refuses (an editor with unsaved changes
    // asks the user first and navigates itself once they agree).
    void go(const QString& location, std::any extra = {});

    // A check asked before every `go`; false keeps the current location. It stays while the
    // returned handle lives. Redirects (refresh) are not asked: they follow the session.
    using LeaveCheck = std::function<bool(const QString& location)>;
    [[nodiscard]] std::shared_ptr<void> addLeaveCheck(LeaveCheck check);
    // Runs the redirects again on the current location, keeping its extra value.
    void refresh();

    // Where `location` leads now, without navigating.
    RouteResolution resolve(const QString& location, std::any extra = {}) const;

    const RouteTable& table() const { return m_table; }

signals:
    // After every navigation and every refresh that changed the location.
    void navigated(const quorvane::RouteResolution& resolution);

private:
    void apply(RouteResolution resolution);

    const RouteTable& m_table;
    const RouterAuthState& m_auth;
    int m_redirectLimit;
    RouteResolution m_current;
    QMetaObject::Connection m_notifierConnection;
    std::vector<std::weak_ptr<LeaveCheck>> m_leaveChecks;
};

} // namespace quorvane
