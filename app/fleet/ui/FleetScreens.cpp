#include "fleet/ui/FleetScreens.h"

#include "core/shell/PageRegistry.h"
#include "fleet/ui/CompactFleetScreen.h"
#include "fleet/ui/TruckDetailsScreen.h"
#include "fleet/ui/VehicleFormPage.h"

namespace quorvane {

void registerFleetScreens(PageRegistry& pages, FleetScreenContext context)
{
    pages.registerPage(QStringLiteral("/transport/fleet"), [context](const RouterState&) { return new FleetScreenHost(context); });
    pages.registerPage(QStringLiteral("/transport/fleet/add"),
        [context](const RouterState&) { return new VehicleFormPage(context, std::nullopt); });
    pages.registerPage(QStringLiteral("/transport/fleet/edit/:id"),
        [context](const RouterState& state) { return new VehicleFormPage(context, state.pathParameter(QStringLiteral("id"))); });
    pages.registerPage(QStringLiteral("/transport/fleet/trucks/:id"),
        [context](const RouterState& state) { return new TruckDetailsScreen(context, state.pathParameter(QStringLiteral("id"))); });
}

} // namespace quorvane
