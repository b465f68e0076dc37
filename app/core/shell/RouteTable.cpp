/*
 * Builds route definitions, keeps them in one ordered table and decides the redirect that applies
 * to all locations. Lookups hand out pointers into the table, and parents are stored as indexes
 * into it, so routes are only ever added at the end. appRedirect stands apart from the table and
 * works on the path text alone.
 */
#include "core/shell/RouteTable.h"

#include <iterator>
#include <stdexcept>

namespace quorvane {

RouteDefinition pageRoute(const QString& path, const QString& name, RouteAccess access)
{
    RouteDefinition route;
    route.path = path;
    route.name = name;
    route.guarded = access == RouteAccess::signedIn;
    // Taken from the pattern itself, so the names and their order cannot drift from what matching
    // yields.
    route.parameters = routePatternParameters(route.path);
    return route;
}

RouteDefinition redirectRoute(const QString& path, const QString& name, std::function<QString(const RouterState&)> target)
{
    // Open access leaves guarded false; the session check sits in the redirect below, which runs
    // before target is asked.
    RouteDefinition route = pageRoute(path, name, RouteAccess::open);
    route.redirectOnly = true;
    route.redirect = [target = std::move(target)](const RouterState& state,
                                                  const RouterAuthState& auth) -> std::optional<QString> {
        if (!auth.hasSession())
            return QStringLiteral("/");
        return target(state);
    };
    return route;
}

std::vector<RouteDefinition> coreRoutes()
{
    std::vector<RouteDefinition> routes;
    for (const auto& [path, name] : {std::pair{"/", "landing"}, std::pair{"/login", "login"},
                                     std::pair{"/register", "register"}, std::pair{"/reset-password", "resetPassword"},
                                     std::pair{"/onboarding", "onboarding"},
                                     std::pair{"/accept-invitation", "acceptInvitation"}})
        routes.push_back(pageRoute(QString::fromLatin1(path), QString::fromLatin1(name), RouteAccess::open));
    return routes;
}

RouteTable::RouteTable(std::vector<RouteDefinition> routes)
    : m_routes(std::make_move_iterator(routes.begin()), std::make_move_iterator(routes.end()))
{
}

// All checks come before the insertion, so a throw leaves the table as it was. Only path and
// parent are compared; for the shared part the existing definitions are kept, whatever else
// differs in the larger table.
void RouteTable::growTo(const RouteTable& larger)
{
    const std::size_t own = m_routes.size();
    // This also keeps the index in the loop below within the larger table.
    if (larger.m_routes.size() < own)
        throw std::logic_error("a route table can only grow");
    for (std::size_t i = 0; i < own; ++i) {
        if (larger.m_routes[i].path != m_routes[i].path || larger.m_routes[i].parent != m_routes[i].parent)
            throw std::logic_error("a grown route table must begin with the routes it had");
    }
    // Inserting at the end of a deque leaves references to its elements valid, so earlier Match
    // results survive; a vector could move them. The copied parent indexes still fit, because the
    // routes before them are the same in both tables.
    m_routes.insert(m_routes.end(), larger.m_routes.begin() + std::ptrdiff_t(own), larger.m_routes.end());
}

int RouteTable::topLevelCount() const
{
    return int(std::count_if(m_routes.begin(), m_routes.end(), [](const RouteDefinition& r) { return r.parent < 0; }));
}

std::optional<RouteTable::Match> RouteTable::match(QStringView path) const
{
    // The first match wins, so a fixed path must stand before a parameter pattern that would also
    // take it, such as "/x/new" before "/x/:id".
    for (const RouteDefinition& route : m_routes) {
        if (auto parameters = matchRoutePattern(route.path, path))
            return Match{&route, std::move(*parameters)};
    }
    return std::nullopt;
}

// Compares with the pattern text, not a concrete path: "/x/:id" is found, "/x/42" is not.
const RouteDefinition* RouteTable::byPath(QStringView pattern) const
{
    for (const RouteDefinition& route : m_routes) {
        if (route.path == pattern)
            return &route;
    }
    return nullptr;
}

const RouteDefinition* RouteTable::byName(QStringView name) const
{
    for (const RouteDefinition& route : m_routes) {
        if (route.name == name)
            return &route;
    }
    return nullptr;
}

std::vector<const RouteDefinition*> RouteTable::chain(const RouteDefinition& route) const
{
    std::vector<const RouteDefinition*> out;
    // Walks from the route up to its top-level ancestor, putting each parent in front. The parent
    // index refers to this table, so the route must belong to it.
    for (const RouteDefinition* r = &route; r; r = r->parent >= 0 ? &m_routes[std::size_t(r->parent)] : nullptr)
        out.insert(out.begin(), r);
    return out;
}

std::optional<QString> appRedirect(const std::optional<QString>& userId, bool recoveryPending, const QString& path)
{
    const QString resetPassword = QStringLiteral("/reset-password");
    // A pending recovery comes before everything else, with or without a user: only the reset page
    // stays reachable.
    if (recoveryPending) {
        if (path == resetPassword)
            return std::nullopt;
        return resetPassword;
    }
    const bool authPath = path == u"/" || path == u"/login" || path == u"/register";
    // Without a user five paths stay open and the rest lead to "/", which is itself one of them,
    // so the redirect settles after one step.
    if (!userId) {
        if (authPath || path == u"/accept-invitation" || path == resetPassword)
            return std::nullopt;
        return QStringLiteral("/");
    }
    // With a user, "/login" leads to "/onboarding", which is not an authPath and therefore stays.
    // "/reset-password" and "/accept-invitation" remain reachable too.
    if (authPath)
        return QStringLiteral("/onboarding");
    return std::nullopt;
}

} // namespace quorvane
