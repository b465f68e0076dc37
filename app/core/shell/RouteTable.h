#pragma once

#include "core/shell/RouteLocation.h"

#include <QString>
#include <QStringList>

#include <any>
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

// The application's one list of paths: 47 top-level routes and two children of the fleet route.
class RouteTable {
public:
    static const RouteTable& app();

    explicit RouteTable(std::vector<RouteDefinition> routes);

    const std::vector<RouteDefinition>& routes() const { return m_routes; }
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
    std::vector<RouteDefinition> m_routes;
};

// The global redirect, run on every navigation and refresh with the session's user, whether a
// recovery is pending, and the location's path without its query.
std::optional<QString> appRedirect(const std::optional<QString>& userId, bool recoveryPending, const QString& path);

} // namespace quorvane
