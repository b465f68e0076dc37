#include "routing/ui/RoutingUiModule.h"

#include "core/shell/AppModules.h"
#include "routing/ui/TrafficBansScreen.h"

namespace quorvane {

void registerRoutingUiModule(AppModules& modules)
{
    modules.addPage(
        QStringLiteral("/traffic-bans"),
        [](const PageContext& context, const RouterState&) -> QWidget* {
            if (!context.account)
                return nullptr;
            TrafficBansScreen::Dependencies deps;
            deps.account = context.account;
            deps.opener = context.opener;
            deps.navigate = [navigate = context.navigate](const QString& location) {
                if (navigate)
                    navigate(location, false);
            };
            return new TrafficBansScreen(std::move(deps));
        },
        AppModules::PageFrame::navigation);
}

} // namespace quorvane
