#include "core/shell/RouteTable.h"

namespace quorvane {

namespace {

// Routes with a page of their own, in the order of the table.
RouteDefinition page(const char* path, const char* name, bool guarded)
{
    RouteDefinition route;
    route.path = QString::fromLatin1(path);
    route.name = QString::fromLatin1(name);
    route.guarded = guarded;
    route.parameters = routePatternParameters(route.path);
    return route;
}

// Redirect-only routes go to "/" without a session and drop the query.
RouteDefinition redirectOnly(const char* path, const char* name,
                             std::function<QString(const RouterState&)> target)
{
    RouteDefinition route = page(path, name, false);
    route.redirectOnly = true;
    route.redirect = [target = std::move(target)](const RouterState& state,
                                                  const RouterAuthState& auth) -> std::optional<QString> {
        if (!auth.hasSession())
            return QStringLiteral("/");
        return target(state);
    };
    return route;
}

std::vector<RouteDefinition> appRoutes()
{
    constexpr bool guard = true;
    constexpr bool open = false;
    std::vector<RouteDefinition> r;
    r.push_back(page("/", "landing", open));
    r.push_back(page("/login", "login", open));
    r.push_back(page("/register", "register", open));
    r.push_back(page("/reset-password", "resetPassword", open));
    r.push_back(page("/onboarding", "onboarding", open));
    r.push_back(page("/dashboard", "dashboard", guard));
    r.push_back(page("/dashboard/queue/:category", "homeQueue", guard));
    r.push_back(page("/finance", "finance", guard));
    r.push_back(page("/transport", "transport", guard));
    r.push_back(page("/traffic-bans", "trafficBans", guard));
    r.push_back(page("/people", "people", guard));
    r.push_back(page("/tacho", "tacho", guard));
    r.push_back(redirectOnly("/tachograph", "tachograph", [](const RouterState&) { return QStringLiteral("/tacho"); }));
    r.push_back(page("/cmr-crop", "cmrCrop", guard));
    r.push_back(page("/tacho/detail/:importId", "tachoDetail", guard));
    r.push_back(redirectOnly("/tachograph/detail/:importId", "tachographDetail", [](const RouterState& state) {
        return QStringLiteral("/tacho/detail/") + state.pathParameter(QStringLiteral("importId"));
    }));
    r.push_back(page("/gps", "gps", guard));
    r.push_back(page("/gps/login/:provider", "gpsLogin", guard));
    r.push_back(page("/gps/multi-login", "gpsMultiLogin", guard));
    r.push_back(page("/gps/dashboard", "gpsDashboard", guard));
    r.push_back(page("/gps/geofences", "gpsGeofences", guard));
    r.push_back(page("/gps/geofences/polygon/:id", "gpsGeofencePolygon", guard));
    r.push_back(page("/settings", "settings", open));
    r.push_back(page("/settings/personal", "settingsPersonal", open));
    r.push_back(page("/settings/company", "settingsCompany", open));
    r.push_back(page("/settings/billing", "settingsBilling", open));
    r.push_back(page("/settings/team", "settingsTeam", open));
    r.push_back(page("/settings/general", "settingsGeneral", open));
    r.push_back(page("/settings/invoicing", "settingsInvoicing", open));
    r.push_back(page("/settings/operations", "settingsOperations", open));
    r.push_back(page("/settings/audit", "settingsAudit", open));
    r.push_back(page("/settings/company-verification", "settingsCompanyVerification", open));
    r.push_back(page("/accept-invitation", "acceptInvitation", open));
    r.push_back(page("/transport/dispatch", "dispatch", guard));
    r.push_back(page("/transport/work-orders", "workOrders", guard));
    r.push_back(page("/transport/work-orders/add-trip", "addTrip", guard));
    RouteDefinition importTrip = page("/transport/work-orders/import-trip", "importTrip", guard);
    importTrip.transition = PageTransition::platformDefault;
    r.push_back(std::move(importTrip));
    r.push_back(page("/transport/work-orders/edit-trip/:id", "editTrip", guard));
    r.push_back(page("/transport/fleet", "fleet", guard));
    const int fleet = int(r.size()) - 1;
    r.push_back(page("/transport/fleet/trucks/:id", "truckDetails", guard));
    r.push_back(redirectOnly("/transport/analytics", "transportAnalytics",
                             [](const RouterState&) { return QStringLiteral("/transport"); }));
    r.push_back(redirectOnly("/profile", "profile", [](const RouterState& state) {
        const auto tab = state.query(QStringLiteral("tab"));
        if (tab == u"company")
            return QStringLiteral("/settings/company");
        if (tab == u"financial")
            return QStringLiteral("/settings/billing");
        return QStringLiteral("/settings/personal");
    }));
    r.push_back(page("/people/workers", "workers", guard));
    r.push_back(page("/finance/invoicing", "invoicing", guard));
    r.push_back(page("/finance/invoicing/editor", "invoiceEditor", guard));
    r.push_back(page("/people/customers", "customers", guard));
    r.push_back(page("/people/addresses", "addresses", guard));
    r.push_back(page("/people/advances", "advances", guard));
    r.push_back(page("/people/payroll", "payroll", guard));
    // The children carry no guard of their own: the fleet route's guard covers them.
    for (const auto& [path, name] : {std::pair{"/transport/fleet/add", "fleetAdd"},
                                     std::pair{"/transport/fleet/edit/:id", "fleetEdit"}}) {
        RouteDefinition child = page(path, name, false);
        child.parent = fleet;
        r.push_back(std::move(child));
    }
    return r;
}

} // namespace

const RouteTable& RouteTable::app()
{
    static const RouteTable table(appRoutes());
    return table;
}

RouteTable::RouteTable(std::vector<RouteDefinition> routes) : m_routes(std::move(routes)) {}

int RouteTable::topLevelCount() const
{
    return int(std::count_if(m_routes.begin(), m_routes.end(), [](const RouteDefinition& r) { return r.parent < 0; }));
}

std::optional<RouteTable::Match> RouteTable::match(QStringView path) const
{
    for (const RouteDefinition& route : m_routes) {
        if (auto parameters = matchRoutePattern(route.path, path))
            return Match{&route, std::move(*parameters)};
    }
    return std::nullopt;
}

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
    for (const RouteDefinition* r = &route; r; r = r->parent >= 0 ? &m_routes[std::size_t(r->parent)] : nullptr)
        out.insert(out.begin(), r);
    return out;
}

std::optional<QString> appRedirect(const std::optional<QString>& userId, bool recoveryPending, const QString& path)
{
    const QString resetPassword = QStringLiteral("/reset-password");
    if (recoveryPending) {
        if (path == resetPassword)
            return std::nullopt;
        return resetPassword;
    }
    const bool authPath = path == u"/" || path == u"/login" || path == u"/register";
    if (!userId) {
        if (authPath || path == u"/accept-invitation" || path == resetPassword)
            return std::nullopt;
        return QStringLiteral("/");
    }
    if (authPath)
        return QStringLiteral("/onboarding");
    return std::nullopt;
}

} // namespace quorvane
