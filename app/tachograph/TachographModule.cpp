#include "tachograph/TachographModule.h"

#include "core/shell/AppModules.h"
#include "core/ui/MaterialIcons.h"

namespace quorvane {

void registerTachographModule(AppModules& modules)
{
    modules.addRoute(pageRoute(QStringLiteral("/tacho"), QStringLiteral("tacho"), RouteAccess::signedIn));
    modules.addRoute(redirectRoute(QStringLiteral("/tachograph"), QStringLiteral("tachograph"),
                                   [](const RouterState&) { return QStringLiteral("/tacho"); }));
    modules.addRoute(pageRoute(QStringLiteral("/tacho/detail/:importId"), QStringLiteral("tachoDetail"), RouteAccess::signedIn));
    modules.addRoute(redirectRoute(QStringLiteral("/tachograph/detail/:importId"), QStringLiteral("tachographDetail"),
                                   [](const RouterState& state) {
                                       return QStringLiteral("/tacho/detail/") + state.pathParameter(QStringLiteral("importId"));
                                   }));
    NavigationEntries& navigation = modules.navigation();
    navigation.add(NavigationPlace::side, 80, {"sideNavTacho", {"Tachograph Data", "Тахограф"}, materialIcon::timer,
        materialIcon::timer, QStringLiteral("/tacho")});
    navigation.add(NavigationPlace::more, 40, {"moreMenuTacho", {"Tacho", "Тахо"}, materialIcon::timer, materialIcon::timer,
        QStringLiteral("/tacho")});
    navigation.addMoreSummary(40, {"Tachograph", "Тахо"});
    navigation.selectTabFor(QStringLiteral("/tacho"), "navTabMore");
}

} // namespace quorvane
