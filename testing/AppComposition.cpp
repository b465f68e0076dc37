/*
 * Fills one module set on first use and answers both accessors from it, so routes and navigation
 * entries come from the same registration.
 */
#include "testing/AppComposition.h"

#include "core/shell/AppModules.h"
#include "root/AppModuleList.h"
#include "root/CoreScreens.h"

#include <memory>

namespace quorvane::testing {

void registerAppModules(AppModules& modules)
{
    registerCoreScreens(modules);
    loadAreaModules()(modules);
}

namespace {
const AppModules& appModules()
{
    // The reference handed out stays valid until static destruction, since nothing resets the
    // pointer.
    static const std::unique_ptr<AppModules> modules = [] {
        auto all = std::make_unique<AppModules>();
        registerAppModules(*all);
        return all;
    }();
    return *modules;
}
} // namespace

const RouteTable& appRouteTable()
{
    static const RouteTable table = appModules().routeTable();
    return table;
}

const NavigationEntries& appNavigationEntries()
{
    return appModules().navigation();
}

} // namespace quorvane::testing
