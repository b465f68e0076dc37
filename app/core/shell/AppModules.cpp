#include "core/shell/AppModules.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/PageRegistry.h"

#include <QObject>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quorvane {

AppModules::AppModules() = default;
AppModules::~AppModules() = default;

void AppModules::addRoute(RouteDefinition route, const QString& parentPath)
{
    m_routes.push_back(AddedRoute{std::move(route), parentPath});
}

RouteTable AppModules::routeTable() const
{
    std::vector<RouteDefinition> routes = coreRoutes();
    const auto indexOf = [&routes](const auto& same) {
        const auto it = std::find_if(routes.begin(), routes.end(), same);
        return it == routes.end() ? -1 : int(it - routes.begin());
    };
    for (const AddedRoute& added : m_routes) {
        RouteDefinition route = added.route;
        if (indexOf([&](const RouteDefinition& r) { return r.path == route.path; }) >= 0)
            throw ArgumentError(QStringLiteral("Two routes have the path ") + route.path);
        if (indexOf([&](const RouteDefinition& r) { return r.name == route.name; }) >= 0)
            throw ArgumentError(QStringLiteral("Two routes have the name ") + route.name);
        if (!added.parentPath.isEmpty()) {
            route.parent = indexOf([&](const RouteDefinition& r) { return r.path == added.parentPath; });
            if (route.parent < 0)
                throw ArgumentError(QStringLiteral("No route before ") + route.path + QStringLiteral(" has the path ")
                                    + added.parentPath);
        }
        routes.push_back(std::move(route));
    }
    return RouteTable(std::move(routes));
}

void AppModules::addPage(const QString& routePath, PageBuilder build, PageFrame frame)
{
    m_pages.push_back(Page{routePath, std::move(build), frame});
}

const AppModules::Page* AppModules::page(const QString& routePath) const
{
    const auto it = std::find_if(m_pages.begin(), m_pages.end(), [&](const Page& p) { return p.routePath == routePath; });
    return it == m_pages.end() ? nullptr : &*it;
}

void AppModules::installPages(PageRegistry& registry, std::function<PageContext()> context,
                              std::function<QWidget*(QWidget* page, PageFrame frame)> frame) const
{
    for (const Page& page : m_pages) {
        if (registry.has(page.routePath))
            continue;
        registry.registerPage(page.routePath, [build = page.build, placement = page.frame, context, frame](const RouterState& state) {
            QWidget* built = build(context(), state);
            return built && frame ? frame(built, placement) : built;
        });
    }
}

void AppModules::overrideApp(ProviderOverride override)
{
    m_overrides.push_back(std::move(override));
}

void AppModules::markImplemented(const detail::ProviderNode* point)
{
    if (std::find(m_implemented.begin(), m_implemented.end(), point) != m_implemented.end())
        throw std::logic_error("two modules implement the meeting point \"" + std::string(point->name()) + "\"");
    m_implemented.push_back(point);
}

std::vector<ProviderOverride> AppModules::appOverrides() const
{
    return m_overrides;
}

void AppModules::addAccountFeed(AccountFeed feed)
{
    m_feeds.push_back(std::move(feed));
}

std::vector<std::unique_ptr<QObject>> AppModules::startAccountFeeds(ProviderContainer& account) const
{
    std::vector<std::unique_ptr<QObject>> started;
    for (const AccountFeed& feed : m_feeds) {
        if (std::unique_ptr<QObject> running = feed(account))
            started.push_back(std::move(running));
    }
    return started;
}

void AppModules::addAccountResetHook(std::function<void()> hook)
{
    m_resetHooks.push_back(std::move(hook));
}

void AppModules::runAccountResetHooks() const
{
    for (const auto& hook : m_resetHooks)
        hook();
}

} // namespace quorvane
