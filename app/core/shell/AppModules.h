#pragma once

#include "core/runtime/MeetingPoint.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/NavigationEntries.h"
#include "core/shell/PageContext.h"
#include "core/shell/RouteTable.h"

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class QObject;
class QWidget;

namespace quorvane {

class PageRegistry;

// What the areas add to the application. Each area has one register function,
//
//     void register<Area>Module(AppModules& modules);   // app/<area>/<Area>Module.h
//
// and the root calls every one of them once: the area's routes and their pages, its navigation
// entries, its overrides of the application's providers, what it contributes to the extension
// points of other areas, the feeds that follow each signed-in account and the hooks of an account
// reset. The application starts with the shell's own screens and registers the areas once its
// first screen is painted or a session opens, so an area's overrides may replace only providers
// that the shell's screens do not read. Nothing here draws: pages are built by the shell when the
// router goes to their route.
class AppModules {
public:
    // Makes the page of one navigation; the shell owns the widget. None when the page cannot be
    // built now (an account's page while nobody is signed in): the shell names the location.
    using PageBuilder = std::function<QWidget*(const PageContext& context, const RouterState& state)>;
    // How the shell places a page: as the page draws itself, or inside the signed-in navigation
    // (side navigation and header) while a session is open.
    enum class PageFrame { own, navigation };
    struct Page {
        QString routePath;
        PageBuilder build;
        PageFrame frame = PageFrame::own;
    };
    // Runs for every account that opens and lives until that account ends (a realtime follower);
    // it may give none.
    using AccountFeed = std::function<std::unique_ptr<QObject>(ProviderContainer& account)>;

    AppModules();
    ~AppModules();
    AppModules(const AppModules&) = delete;
    AppModules& operator=(const AppModules&) = delete;

    // --- routes --------------------------------------------------------------------------------
    // Adds a route of the area. `parentPath`, when given, names a route added before this one
    // whose guard covers it.
    void addRoute(RouteDefinition route, const QString& parentPath = {});
    // The application's route table: the shell's own routes, then every module's in the order
    // they were added. Throws ArgumentError, naming it, for a path or name added twice and for a
    // parent that no route before names.
    RouteTable routeTable() const;

    // --- navigation ----------------------------------------------------------------------------
    // The tabs and menu entries that lead to the area's screens.
    NavigationEntries& navigation() { return m_navigation; }
    const NavigationEntries& navigation() const { return m_navigation; }

    // --- pages ---------------------------------------------------------------------------------
    // `routePath` is a pattern of the route table; the registry refuses any other at install.
    void addPage(const QString& routePath, PageBuilder build, PageFrame frame = PageFrame::own);
    const std::vector<Page>& pages() const { return m_pages; }
    // The page registered for `routePath`, none when no module has one.
    const Page* page(const QString& routePath) const;
    // Registers every page that `registry` does not have yet (modules registered later add theirs
    // beside those installed before): each navigation builds its page with the context
    // `context` gives at that moment, then hands a built page to `frame` when one is given.
    void installPages(PageRegistry& registry, std::function<PageContext()> context,
                      std::function<QWidget*(QWidget* page, PageFrame frame)> frame = {}) const;

    // --- providers -----------------------------------------------------------------------------
    void overrideApp(ProviderOverride override);
    // The overrides of the application's container: the modules' own, the meeting points'
    // implementations among them.
    std::vector<ProviderOverride> appOverrides() const;

    // --- meeting points (core/runtime/MeetingPoint.h) -------------------------------------------
    // Registers the one implementation of `point`: `make(Ref&)` returns a unique_ptr or shared_ptr
    // to a class derived from the point's interface. A second implementation of one point is a
    // programming error (std::logic_error naming it).
    template<typename I, typename Make>
    void implement(const RequiredPoint<I>& point, Make make);
    template<typename I, typename Make>
    void implement(const OptionalPoint<I>& point, Make make);
    // The needing area's module lists the points it cannot work without; `requiredPoints()` gives
    // them to the application's container, which is not built while one has no implementation.
    template<typename I>
    void require(const RequiredPoint<I>& point)
    {
        m_required.push_back(&point);
    }
    const RequiredOverrides& requiredPoints() const { return m_required; }

    // --- accounts ------------------------------------------------------------------------------
    void addAccountFeed(AccountFeed feed);
    // Starts every feed for a newly opened account; the caller holds them until the account ends.
    std::vector<std::unique_ptr<QObject>> startAccountFeeds(ProviderContainer& account) const;
    // Runs when the signed-in user changes (and on a recovery), before the router redirects
    // again: for what an area keeps of an account outside the account's container.
    void addAccountResetHook(std::function<void()> hook);
    void runAccountResetHooks() const;

private:
    void markImplemented(const detail::ProviderNode* point);

    struct AddedRoute {
        RouteDefinition route;
        QString parentPath;
    };
    std::vector<AddedRoute> m_routes;
    NavigationEntries m_navigation;
    std::vector<Page> m_pages;
    std::vector<ProviderOverride> m_overrides;
    RequiredOverrides m_required;
    std::vector<const detail::ProviderNode*> m_implemented;
    std::vector<AccountFeed> m_feeds;
    std::vector<std::function<void()>> m_resetHooks;
};

template<typename I, typename Make>
void AppModules::implement(const RequiredPoint<I>& point, Make make)
{
    markImplemented(&point);
    m_overrides.push_back(point.overrideWith(std::move(make)));
}

template<typename I, typename Make>
void AppModules::implement(const OptionalPoint<I>& point, Make make)
{
    markImplemented(&point);
    m_overrides.push_back(point.overrideWith([make = std::move(make)](Ref& ref) { return std::shared_ptr<I>(make(ref)); }));
}

} // namespace quorvane
