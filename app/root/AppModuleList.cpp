#include "root/AppModuleList.h"

#include "documents/DocumentsModule.h"
#include "documents/ui/AttachFilesDialogs.h"
#include "extraction/ExtractionModule.h"
#include "finance/FinanceModule.h"
#include "fleet/FleetModule.h"
#include "gps/GpsModule.h"
#include "gps/dashboard/GpsDashboardModule.h"
#include "insights/InsightsModule.h"
#include "messaging/MessagingModule.h"
#include "partners/PartnersModule.h"
#include "people/PeopleModule.h"
#include "root/CoreScreens.h"
#include "routing/RoutingModule.h"
#include "routing/ui/RoutingUiModule.h"
#include "settings/SettingsModule.h"
#include "tachograph/TachographModule.h"
#include "tariffs/TariffsModule.h"
#include "tariffs/ui/TariffsUiModule.h"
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
    registerFinanceModule(modules);
    registerTariffsModule(modules);
    registerTariffsUiModule(modules);
    registerInsightsModule(modules);
    registerTachographModule(modules);
    registerGpsModule(modules);
    registerGpsDashboardModule(modules);
    registerDocumentsModule(modules);
    registerDocumentsUiModule(modules);
    registerMessagingModule(modules);
    registerExtractionModule(modules);
}

} // namespace quorvane
