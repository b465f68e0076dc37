#include "root/AppModuleList.h"

#include "finance/notes/FinanceNotesModule.h"
#include "finance/ui/FinanceEditorModule.h"
#include "finance/pdf/FinancePdfModule.h"
#include "finance/ui/FinanceUiModule.h"
#include "fleet/FleetModule.h"
#include "insights/InsightsModule.h"
#include "partners/PartnersModule.h"
#include "people/PeopleModule.h"
#include "root/CoreScreens.h"
#include "routing/RoutingModule.h"
#include "routing/ui/RoutingUiModule.h"
#include "settings/SettingsModule.h"
#include "team/TeamModule.h"
#include "work_orders/WorkOrdersModule.h"

namespace quorvane {

void registerAppModules(AppModules& modules)
{
    registerCoreScreens(modules);
    registerPartnersModule(modules);
    registerPeopleModule(modules);
    registerTeamModule(modules);
    registerSettingsModule(modules);
    registerFleetModule(modules);
    registerWorkOrdersModule(modules);
    registerRoutingModule(modules);
    registerRoutingUiModule(modules);
    registerFinanceNotesModule(modules);
    registerFinancePdfModule(modules);
    registerFinanceUiModule(modules);
    registerInsightsModule(modules);
    registerFinanceEditorModule(modules);
}

} // namespace quorvane
