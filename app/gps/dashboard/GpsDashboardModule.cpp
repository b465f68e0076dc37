/*
 * Ties the dashboard's route to a factory that builds a new screen from the page context and the
 * route's arguments on each call.
 */
#include "gps/dashboard/GpsDashboardModule.h"

#include "core/shell/AppModules.h"
#include "core/shell/PageContext.h"
#include "domain/common/RouteArguments.h"
#include "gps/dashboard/GpsDashboardScreen.h"

namespace quorvane {

void registerGpsDashboardModule(AppModules& modules)
{
    modules.addPage(QStringLiteral("/gps/dashboard"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        // The screen's constructor dereferences the account to bind its reference member, so a
        // null one must stop here.
        if (!context.account)
            return nullptr;
        return new GpsDashboardScreen(context, gpsDashboardRouteArguments(state));
    }, AppModules::PageFrame::navigation);
}

} // namespace quorvane
