/*
 * Passes a single module registry through the areas' register functions one after another, so the
 * order of the calls is the order of registration.
 */
#include "root/areas/AreaModules.h"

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
#include "routing/RoutingModule.h"
#include "routing/ui/RoutingUiModule.h"
#include "settings/SettingsModule.h"
#include "tachograph/TachographModule.h"
#include "tariffs/TariffsModule.h"
#include "tariffs/ui/TariffsUiModule.h"
#include "team/TeamModule.h"
#include "work_orders/WorkOrdersModule.h"

// The header's extern "C" declaration gives this definition its linkage, so the header must stay
// included. The symbol carries no parameter types, which means a caller that looks it up by name
// gets no link error if the signature changes. An exception from one call skips the areas after
// it.
void quorvane_register_area_modules(quorvane::AppModules& modules)
{
    quorvane::registerPartnersModule(modules);
    quorvane::registerPeopleModule(modules);
    quorvane::registerTeamModule(modules);
    quorvane::registerSettingsModule(modules);
    quorvane::registerFleetModule(modules);
    quorvane::registerWorkOrdersModule(modules);
    // The base module registers before its Ui counterpart, as with tariffs and documents below; a
    // new area goes after those it builds on.
    quorvane::registerRoutingModule(modules);
    quorvane::registerRoutingUiModule(modules);
    quorvane::registerFinanceModule(modules);
    quorvane::registerTariffsModule(modules);
    quorvane::registerTariffsUiModule(modules);
    quorvane::registerInsightsModule(modules);
    quorvane::registerTachographModule(modules);
    quorvane::registerGpsModule(modules);
    quorvane::registerGpsDashboardModule(modules);
    quorvane::registerDocumentsModule(modules);
    quorvane::registerDocumentsUiModule(modules);
    quorvane::registerMessagingModule(modules);
    quorvane::registerExtractionModule(modules);
}
