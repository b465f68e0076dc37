#include "gps/GpsModule.h"

#include "core/shell/AppModules.h"
#include "core/ui/MaterialIcons.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "core/backend/BackendClient.h"
#include "core/auth/AuthProviders.h"
#include "gps/links/GpsActiveOrders.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/tracks/TripGpsActualsResolver.h"
#include "gps/tracks/TripGpsRouteCapture.h"
#include "gps/tracks/TripGpsTrackStore.h"
#include "work_orders/api/TripGpsActualsSeams.h"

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
    // The work orders' stored GPS samples and snapshots, their GPS actual distances, and the driven
    // route kept after completion.
    modules.overrideApp(tripGpsHistoryStoreProvider.overrideWith(
        [](Ref& ref) { return std::make_shared<BackendTripGpsTracks>(ref.watch(backendClientProvider)); }));
    modules.overrideApp(tripGpsActualsSourceProvider.overrideWith(
        [](Ref&) { return std::make_shared<TripGpsActualsSource>(TripGpsActualsSource{watchTripGpsActuals}); }));
    modules.overrideApp(tripGpsRouteCaptureProvider.overrideWith(
        [](Ref&) { return std::make_shared<TripGpsRouteCapture>(captureTripGpsRoute); }));
    modules.implement(fleetGpsLinksPoint, [](Ref&) { return std::make_unique<GpsFleetTruckLinks>(); });
    modules.implement(gpsVehicleActiveTripsPoint, [](Ref&) { return std::make_unique<GpsActiveTripsOfVehicles>(); });
}

} // namespace quorvane
