#include "insights/InsightsModule.h"

#include "core/shell/AppModules.h"
#include "insights/api/HomeActionRunner.h"

namespace quorvane {

void registerInsightsModule(AppModules& modules)
{
    modules.extend(homeActionRunnerProvider, [](HomeActionRunner& runner) {
        runner.action(HomeAction::invoicing).location = u"/finance/invoicing"_qs;
        runner.action(HomeAction::workOrder).location = u"/transport/work-orders"_qs;
        runner.opener(HomeRecordType::workOrder).locationPrefix = u"/transport/work-orders/edit-trip/"_qs;
    });
}

} // namespace quorvane
