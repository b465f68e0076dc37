#include "gps/GpsModule.h"

#include "core/shell/AppModules.h"
#include "core/shell/AppRouter.h"
#include "core/ui/MaterialIcons.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "core/backend/BackendClient.h"
#include "core/auth/AuthProviders.h"
#include "gps/geofences/GeofenceWorkspace.h"
#include "gps/geofences/TripArrivalGeofences.h"
#include "gps/geofences/ui/GeofenceScreens.h"
#include "gps/geofences/ui/PolygonGeofencePage.h"
#include "gps/links/GpsActiveOrders.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/planner/GpsRouteFuel.h"
#include "gps/sharing/SharedTrackingProviders.h"
#include "gps/ui/GpsConnectScreens.h"
#include "gps/ui/GpsVehiclePicker.h"
#include "gps/ui/history/GpsHistoryScreen.h"
#include "core/shell/AppRouter.h"
#include "core/ui/MapTileSource.h"
#include "core/shell/PageContext.h"
#include "domain/common/RouteArguments.h"
#include "gps/tracks/TripGpsActualsResolver.h"
#include "gps/tracks/TripGpsRouteCapture.h"
#include "gps/tracks/TripGpsTrackSync.h"
#include "gps/tracks/TripGpsTrackStore.h"
#include "work_orders/api/TripGpsActualsSeams.h"

namespace quorvane {

void registerGpsModule(AppModules& modules)
{
    for (const auto& [path, name] : {std::pair{"/gps", "gps"}, std::pair{"/gps/login/:provider", "gpsLogin"},
             std::pair{"/gps/multi-login", "gpsMultiLogin"}, std::pair{"/gps/dashboard", "gpsDashboard"},
             std::pair{"/gps/geofences", "gpsGeofences"}, std::pair{"/gps/geofences/polygon/:id", "gpsGeofencePolygon"},
             std::pair{"/gps/history", "gpsHistory"}})
        modules.addRoute(pageRoute(QString::fromLatin1(path), QString::fromLatin1(name), RouteAccess::signedIn));
    NavigationEntries& navigation = modules.navigation();
    navigation.add(NavigationPlace::bottomBar, 40, {"navTabGps", {"GPS", "GPS"}, materialIcon::locationOn,
        materialIcon::locationOn, QStringLiteral("/gps/dashboard")});
    navigation.add(NavigationPlace::side, 50, {"sideNavGps", {"GPS", "GPS"}, materialIcon::gpsFixed, materialIcon::gpsFixed,
        QStringLiteral("/gps/dashboard")});
    navigation.selectTabFor(QStringLiteral("/gps"), "navTabGps");
    // The accounts of the signed-in user and company, for every area that reaches GPS tracks.
    modules.overrideApp(gpsAccountRegistryProvider.overrideWith(makeGpsAccountRegistryWithBackendLogins));
    // The connect pages: the wizard of several providers and the single-provider sign-in.
    modules.addPage(QStringLiteral("/gps/multi-login"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        if (!context.account)
            return nullptr;
        return new GpsConnectionWizardScreen(context, gpsMultiLoginProviders(state));
    }, AppModules::PageFrame::navigation);
    modules.addPage(QStringLiteral("/gps"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        if (!context.account)
            return nullptr;
        return new GpsEntryScreen(*context.account, context, gpsLoginRouteArguments(state).provider, false);
    }, AppModules::PageFrame::navigation);
    // One provider's sign-in by its display name ("/gps/login/Eurowag"), RangeGPS for any other
    // text, as a page of its own with the way back.
    modules.addPage(QStringLiteral("/gps/login/:provider"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        if (!context.account)
            return nullptr;
        return makeGpsSignInScreen(context, gpsLoginRouteArguments(state).provider, true);
    }, AppModules::PageFrame::navigation);
    // The company's geofences: the circle drafted on the map, the list and its changes.
    modules.addPage(QStringLiteral("/gps/geofences"), [](const PageContext& context, const RouterState&) -> QWidget* {
        if (!context.account)
            return nullptr;
        return new GeofenceManagementScreen(*context.account, [navigate = context.navigate](const QString& to) {
            if (navigate)
                navigate(to, false);
        });
    }, AppModules::PageFrame::navigation);
    modules.addPage(QStringLiteral("/gps/geofences/polygon/:id"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        if (!context.account)
            return nullptr;
        const auto goBack = [router = context.router, navigate = context.navigate] {
            if (router && router->canPop())
                router->pop();
            else if (navigate)
                navigate(QStringLiteral("/gps/geofences"), false);
        };
        return new PolygonGeofencePage(*context.account, state.pathParameter(QStringLiteral("id")), goBack);
    }, AppModules::PageFrame::navigation);
    // The history of one vehicle over a chosen period ("?vehicle=<key>" selects it first).
    modules.addPage(kGpsHistoryRoute, [](const PageContext& context, const RouterState& state) -> QWidget* {
        if (!context.account)
            return nullptr;
        return new GpsHistoryScreen(context, state.query(QStringLiteral("vehicle")));
    }, AppModules::PageFrame::navigation);
    // The company's truck links, for every area that reads them, and the fleet's view of them.
    modules.overrideApp(gpsFleetLinkRepositoryProvider.overrideWith(
        [](Ref& ref) { return std::make_shared<BackendGpsFleetLinkRepository>(ref.watch(backendClientProvider)); }));
    // The work orders' stored GPS samples and snapshots, their GPS actual distances, and the driven
    // route kept after completion.
    modules.overrideApp(tripGpsHistoryStoreProvider.overrideWith(
        [](Ref& ref) { return std::make_shared<BackendTripGpsTracks>(ref.watch(backendClientProvider)); }));
    modules.overrideApp(tripGpsActualsSourceProvider.overrideWith(
        [](Ref&) { return std::make_shared<TripGpsActualsSource>(TripGpsActualsSource{watchTripGpsActuals, watchTripGpsActualsWith, streamTripGpsActuals, syncCompletedTripTracks}); }));
    modules.overrideApp(tripGpsRouteCaptureProvider.overrideWith(
        [](Ref&) { return std::make_shared<TripGpsRouteCapture>(captureTripGpsRoute); }));
    // A work order's route read for a window taken from its stops confirms their arrivals first.
    modules.implement(tripRouteArrivalsPoint,
        [](Ref& ref) { return std::make_unique<AccountTripRouteArrivals>(ref.container()); });
    modules.overrideApp(tripGpsSnapshotRefreshProvider.overrideWith(
        [](Ref&) { return std::make_shared<TripGpsSnapshotRefresh>(refreshTripGpsSnapshotFingerprint); }));
    modules.implement(fleetGpsLinksPoint, [](Ref&) { return std::make_unique<GpsFleetTruckLinks>(); });
    // The truck page's GPS link: the live vehicles, their picker, the save and the clear.
    modules.implement(truckGpsLinkActionsPoint,
        [](Ref& ref) { return std::make_unique<GpsTruckPageLinkActions>(ref.container()); });
    modules.implement(gpsVehicleActiveTripsPoint, [](Ref&) { return std::make_unique<GpsActiveTripsOfVehicles>(); });
    // The transport reports price their fuel estimates with the saved diesel prices.
    modules.implement(reportDieselPricesPoint, [](Ref&) { return makeReportDieselPrices(); });
    // Every live vehicle list feeds the company's live tracking links.
    modules.implement(gpsVehiclesLoadedPoint, [](Ref& ref) { return ref.watch(sharedTrackingPublisherProvider); });
    // The arrival geofences of the company's work orders, built at each save and switched off
    // with their stops.
    // The company's geofence lists are read again after each change, while the account lasts.
    modules.implement(workOrderArrivalGeofencesPoint, [](Ref& ref) {
        return std::make_unique<TripArrivalGeofenceService>(ref.watch(backendClientProvider),
            [container = &ref.container(), ticket = ref.ticket()] {
                if (!ticket.isValid())
                    return;
                container->invalidate(geofenceListProvider);
                container->invalidate(activeGeofencesProvider);
            });
    });
}

} // namespace quorvane
