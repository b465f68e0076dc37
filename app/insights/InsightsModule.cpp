#include "insights/InsightsModule.h"

#include "core/shell/AppModules.h"
#include "insights/api/HomeActionRunner.h"
#include "insights/ui/HomeDashboardScreen.h"

namespace quorvane {

void registerInsightsModule(AppModules& modules)
{
    // The landing page of a signed-in member; it follows the account's container, which may open
    // just after the sign-in that led here.
    modules.addPage(QStringLiteral("/dashboard"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account || context.session ? new HomeDashboardScreen(context) : nullptr;
    });
    modules.extend(homeActionRunnerProvider, [](HomeActionRunner& runner) {
        runner.action(HomeAction::invoicing).location = u"/finance/invoicing"_qs;
        runner.action(HomeAction::workOrder).location = u"/transport/work-orders"_qs;
        runner.opener(HomeRecordType::workOrder).locationPrefix = u"/transport/work-orders/edit-trip/"_qs;
    });
}

} // namespace quorvane
