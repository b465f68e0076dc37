/*
 * Fills one ModuleContext with the routes of the server: a health probe, the REST module, and then
 * each optional module this build contains. Which modules take part is settled by the
 * preprocessor, which drops both the header and the call of an absent folder, and for the admin
 * hooks once more at run time by the testHooks setting. The modules all receive the same context,
 * so they share its router and services.
 */
#include "core/Module.h"

#include "core/ServerServices.h"
#include "http/HttpResponse.h"
#include "http/Router.h"
#include "rest/RestModule.h"

// A module folder with a CMakeLists.txt is built and linked automatically; CMake then defines
// QUORVANE_BACKEND_HAS_<FOLDER> and this file calls its register function.
#ifdef QUORVANE_BACKEND_HAS_AUTH
#include "auth/AuthModule.h"
#endif
#ifdef QUORVANE_BACKEND_HAS_STORAGE
#include "storage/StorageModule.h"
#endif
#ifdef QUORVANE_BACKEND_HAS_FUNCTIONS
#include "functions/FunctionsModule.h"
#endif
#ifdef QUORVANE_BACKEND_HAS_ADMIN
#include "admin/AdminModule.h"
#endif
#ifdef QUORVANE_BACKEND_HAS_REALTIME
#include "realtime/RealtimeModule.h"
#endif
#ifdef QUORVANE_BACKEND_HAS_RECURRING
#include "recurring/RecurringModule.h"
#endif
#ifdef QUORVANE_BACKEND_HAS_TRAFFICBANS
#include "trafficbans/TrafficBansModule.h"
#endif
#ifdef QUORVANE_BACKEND_HAS_GPS
#include "gps/GpsProvidersModule.h"
#endif
#ifdef QUORVANE_BACKEND_HAS_TACHOGRAPH
#include "tachograph/TachoSyncModule.h"
#endif
#ifdef QUORVANE_BACKEND_HAS_NOTIFICATIONS
#include "notifications/NotificationsModule.h"
#endif
#ifdef QUORVANE_BACKEND_HAS_ETA
#include "eta/EtaModule.h"
#endif
#ifdef QUORVANE_BACKEND_HAS_TRACKING
#include "tracking/TrackingModule.h"
#endif
#ifdef QUORVANE_BACKEND_HAS_GEOFENCES
#include "geofences/GeofencesModule.h"
#endif

namespace quorvane::backend {

// Each macro guards two places, the include above and the call here, and both must spell it alike.
// A misspelt name in the #ifdef of a call is simply undefined, so the register function would be
// left out with no error.
void registerModules(ModuleContext &module)
{
    // A liveness probe for scripts; it touches nothing.
    module.router.route("GET", "/health", [](RequestContext &) {
        return HttpResponse::json(200, QByteArray(R"({"status":"ok"})"));
    }, {.requireApiKey = false});

    // Has no guard, so a build cannot do without the rest folder.
    registerRestModule(module);
#ifdef QUORVANE_BACKEND_HAS_AUTH
    // A build with the admin module needs this one too: AdminModule.cpp includes the auth headers
    // and asks AuthService::of for the service of the same ServerServices.
    registerAuthModule(module);
#endif
#ifdef QUORVANE_BACKEND_HAS_STORAGE
    registerStorageModule(module);
#endif
#ifdef QUORVANE_BACKEND_HAS_FUNCTIONS
    registerFunctionsModule(module);
#endif
#ifdef QUORVANE_BACKEND_HAS_ADMIN
    // The hooks change what every caller sees; a server answers them only when started for tests.
    if (module.services.config().testHooks)
        registerAdminModule(module);
#endif
#ifdef QUORVANE_BACKEND_HAS_REALTIME
    registerRealtimeModule(module);
#endif
#ifdef QUORVANE_BACKEND_HAS_RECURRING
    registerRecurringModule(module);
#endif
#ifdef QUORVANE_BACKEND_HAS_TRAFFICBANS
    registerTrafficBansModule(module);
#endif
#ifdef QUORVANE_BACKEND_HAS_TACHOGRAPH
    registerTachoSyncModule(module);
#endif
#ifdef QUORVANE_BACKEND_HAS_GPS
    registerGpsProvidersModule(module);
#endif
#ifdef QUORVANE_BACKEND_HAS_NOTIFICATIONS
    registerNotificationsModule(module);
#endif
#ifdef QUORVANE_BACKEND_HAS_ETA
    registerEtaModule(module);
#endif
#ifdef QUORVANE_BACKEND_HAS_TRACKING
    registerTrackingModule(module);
#endif
#ifdef QUORVANE_BACKEND_HAS_GEOFENCES
    registerGeofencesModule(module);
#endif
}

} // namespace quorvane::backend
