#include "root/AppModuleList.h"

#include "finance/notes/FinanceNotesModule.h"
#include "finance/ui/FinanceEditorModule.h"
#include "finance/pdf/FinancePdfModule.h"
#include "fleet/FleetModule.h"
#include "partners/PartnersModule.h"
#include "people/PeopleModule.h"
#include "root/CoreScreens.h"
#include "routing/RoutingModule.h"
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
    registerFinanceNotesModule(modules);
    registerFinancePdfModule(modules);
    registerFinanceEditorModule(modules);
}

} // namespace quorvane
