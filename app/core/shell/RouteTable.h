#pragma once

#include "core/shell/RouteLocation.h"

#include <QString>
#include <QStringList>

#include <any>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace quorvane {

// What the router knows of the signed-in user and the password recovery when it decides where a
// location leads.
class RouterAuthState {
public:
    virtual ~RouterAuthState() = default;
    // The user of the backend client's current session; none without a session.
    virtual std::optional<QString> currentUserId() const = 0;
    // The recovery intent is anything but idle.
    virtual bool isRecoveryPending() const = 0;
    bool hasSession() const { return currentUserId().has_value(); }
};

// Everything a page gets of its navigation.
struct RouterState {
    RouteLocation location;
    QHash<QString, QString> pathParameters;
    // Set only by in-app navigation (a document to import, a list of providers...).
    std::any extra;
    // Unique per navigation to a route: the route's pattern and the location.
    QString pageKey;

    std::optional<QString> query(const QString& key) const { return location.queryValue(key); }
    QString pathParameter(const QString& name) const { return pathParameters.value(name); }
};

enum class PageTransition {
    // Zero duration forwards and backwards: every route but one.
    none,
    // The platform's default page transition.
    platformDefault,
};

struct RouteDefinition {
    using Redirect = std::function<std::optional<QString>(const RouterState&, const RouterAuthState&)>;

    QString path;  // the full pattern, also of child routes
    QString name;
    bool guarded = false;       // the session guard: without a session the route goes to "/"
    bool redirectOnly = false;  // no page of its own
    PageTransition transition = PageTransition::none;
    QStringList parameters;     // the path parameters, in order
    Redirect redirect;          // redirect-only routes
    int parent = -1;            // index of the parent route in the table; -1 for top-level routes

    bool isPublic() const { return !guarded && !redirectOnly; }
};

// Who may open a route with a page of its own.
enum class RouteAccess {
    open,
    // The session guard: without a session the route goes to "/".
    signedIn,
};

// A route with a page of its own.
RouteDefinition pageRoute(const QString& path, const QString& name, RouteAccess access);
// A route without a page of its own: without a session it goes to "/", otherwise to the location
// `target` gives for the navigation; the query is dropped.
RouteDefinition redirectRoute(const QString& path, const QString& name,
                              std::function<QString(const RouterState&)> target);
// The shell's own routes, in their order: the landing, sign-in, registration, password reset,
// onboarding and invitation pages, which the global redirect knows by path.
std::vector<RouteDefinition> coreRoutes();

// One list of paths, matched in its order. The application's is composed from the shell's own
// routes and those the areas' modules add (AppModules::routeTable).
class RouteTable {
public:
    explicit RouteTable(std::vector<RouteDefinition> routes);

    // Routes stay where they are for the table's life: what was resolved against it stays valid
    // when it grows.
    const std::deque<RouteDefinition>& routes() const { return m_routes; }
    // Takes the routes of `larger` that follow this table's own (the application's table composed
    // again once more modules registered), which must begin it in the same order (std::logic_error).
    void growTo(const RouteTable& larger);
    int topLevelCount() const;

    // The route whose pattern matches `path`, with its parameters; none when nothing matches.
    struct Match {
        const RouteDefinition* route = nullptr;
        QHash<QString, QString> parameters;
    };
    std::optional<Match> match(QStringView path) const;

    const RouteDefinition* byPath(QStringView pattern) const;
    const RouteDefinition* byName(QStringView name) const;
    // The route and its parents, outermost first.
    std::vector<const RouteDefinition*> chain(const RouteDefinition& route) const;

private:
    std::deque<RouteDefinition> m_routes;
};

// The global redirect, run on every navigation and refresh with the session's user, whether a
// recovery is pending, and the location's path without its query.
std::optional<QString> appRedirect(const std::optional<QString>& userId, bool recoveryPending, const QString& path);

} // namespace quorvane
