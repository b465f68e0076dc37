#include "gps/GpsModule.h"

#include "core/shell/AppModules.h"
#include "core/ui/MaterialIcons.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "core/backend/BackendClient.h"
#include "core/auth/AuthProviders.h"
#include "gps/geofences/TripArrivalGeofences.h"
#include "gps/links/GpsActiveOrders.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveProviders.h"

namespace quorvane {

void registerGpsModule(AppModules& modules)
{
    for (const auto& [path, name] : {std::pair{"/gps", "gps"}, std::pair{"/gps/login/:provider", "gpsLogin"},
             std::pair{"/gps/multi-login", "gpsMultiLogin"}, std::pair{"/gps/dashboard", "gpsDashboard"},
             std::pair{"/gps/geofences", "gpsGeofences"}, std::pair{"/gps/geofences/polygon/:id", "gpsGeofencePolygon"}})
        modules.addRoute(pageRoute(QString::fromLatin1(path), QString::fromLatin1(name), RouteAccess::signedIn));
    NavigationEntries& navigation = modules.navigation();
    navigation.add(NavigationPlace::bottomBar, 40, {"navTabGps", {"GPS", "GPS"}, materialIcon::locationOn,
        materialIcon::locationOn, QStringLiteral("/gps/dashboard")});
    navigation.add(NavigationPlace::side, 50, {"sideNavGps", {"GPS", "GPS"}, materialIcon::gpsFixed, materialIcon::gpsFixed,
        QStringLiteral("/gps/dashboard")});
    navigation.selectTabFor(QStringLiteral("/gps"), "navTabGps");
    // The accounts of the signed-in user and company, for every area that reaches GPS tracks.
    modules.overrideApp(gpsAccountRegistryProvider.overrideWith(makeGpsAccountRegistry));
    // The company's truck links, for every area that reads them, and the fleet's view of them.
    modules.overrideApp(gpsFleetLinkRepositoryProvider.overrideWith(
        [](Ref& ref) { return std::make_shared<BackendGpsFleetLinkRepository>(ref.watch(backendClientProvider)); }));
    modules.implement(fleetGpsLinksPoint, [](Ref&) { return std::make_unique<GpsFleetTruckLinks>(); });
    modules.implement(gpsVehicleActiveTripsPoint, [](Ref&) { return std::make_unique<GpsActiveTripsOfVehicles>(); });
    // The arrival geofences of the company's work orders, built at each save and switched off
    // with their stops.
    modules.implement(workOrderArrivalGeofencesPoint,
        [](Ref& ref) { return std::make_unique<TripArrivalGeofenceService>(ref.watch(backendClientProvider)); });
}

} // namespace quorvane
