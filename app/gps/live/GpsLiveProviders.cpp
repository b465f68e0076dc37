/*
 * Wires the GPS registry, the live controller and its state into the account's container. The
 * registry is built from the user and company scope, and the controller works on it by reference.
 * Lifecycle signals go into the controller, loaded vehicles go out to an optional listener, and
 * each published state is copied into gpsLiveStateProvider for its dependants.
 */
#include "gps/live/GpsLiveProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/ShellProviders.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/api/GpsLiveApi.h"
#include "gps/live/GpsLiveController.h"
#include "gps/providers/GpsProviderFactory.h"
#include "partners/api/PlacesProviders.h"
#include "routing/api/CompanyRoutingClient.h"

#include <QRandomGenerator>

namespace quorvane {

namespace {

// The road of a Eurowag trip that carries no line of its own: the company's routing client with
// the standard 40-tonne truck, departing when the trip did, traffic left out.
EurowagRouteCallback eurowagRouteCallback(CompanyRoutingClient& routing)
{
    // The routing client is captured by reference and must outlive the callback. The three
    // arguments are taken by value, as the coroutine may suspend after its caller's own variables
    // are gone.
    return [&routing](LatLng from, LatLng to, Instant departure) -> QCoro::Task<QList<LatLng>> {
        TruckVehicleProfile profile = TruckVehicleProfile::standard();
        profile.profile = QStringLiteral("EUR_TRUCK_40T");
        profile.considerTraffic = false;
        auto calculating = routing.calculateLeg(profile, from, to, departure);
        const RouteResult route = co_await std::move(calculating);
        QList<LatLng> points;
        // The segments are joined in driving order into one line; a point that ends one segment
        // and begins the next stays in twice.
        for (const QList<LatLng>& segment : route.details.segmentPoints())
            points.append(segment);
        co_return points;
    };
}

} // namespace

std::shared_ptr<GpsAccountRegistry> makeGpsAccountRegistry(Ref& ref)
{
    const QString scope = gpsStorageScopeKey(ref.watch(signedInUserIdProvider), ref.watch(profileCompanyIdProvider));
    // The user or the company changing rebuilds this provider: the old store refuses from then on.
    auto current = std::make_shared<bool>(true);
    // The flag is shared, so the store's check can still read it after this build of the provider
    // has ended.
    ref.onDispose([current] { *current = false; });
    auto store = std::make_unique<GpsCredentialStore>(scope, [current] { return *current; },
        ref.watch(localPreferenceStoreProvider), ref.watch(secureKeyValueStoreProvider), ref.clock());
    // Eurowag answers only through the company's server: its client asks the backend's functions.
    auto factory = std::make_shared<ServiceGpsProviderClientFactory>(ref.watch(gpsServiceSettingsProvider), ref.clock(),
        &ref.watch(backendClientProvider).functions(), eurowagRouteCallback(ref.watch(companyRoutingClientProvider)));
    OfflinePlaceGeocoder* geocoder = &ref.watch(offlinePlaceGeocoderProvider);
    return std::make_shared<ScopedGpsAccountRegistry>(std::move(store), std::move(factory), ref.clock(),
        [] { return 0.85 + 0.3 * QRandomGenerator::global()->generateDouble(); },
        [geocoder](double latitude, double longitude) { return geocoder->reverseGeocodeNearPlace(latitude, longitude); });
}

const Provider<GpsLiveController> gpsLiveControllerProvider{"gpsLiveController", ProviderScope::account, [](Ref& ref) {
    // The controller needs members of the concrete registry, so another implementation is refused
    // here, while gpsLiveStateProvider answers it with an empty state.
    auto* registry = dynamic_cast<ScopedGpsAccountRegistry*>(&ref.watch(gpsAccountRegistryProvider));
    if (!registry)
        throw StateError(QStringLiteral("The GPS accounts are not the GPS area's registry"));
    auto controller = std::make_shared<GpsLiveController>(*registry, ref.clock());
    AppLifecycle& lifecycle = ref.watch(appLifecycleProvider);
    // Held by the provider: the connection ends with the controller.
    auto context = std::make_shared<QObject>();
    // The weak pointer keeps the signal connection from prolonging the controller's life.
    QObject::connect(&lifecycle, &AppLifecycle::changed, context.get(),
        [weak = std::weak_ptr<GpsLiveController>(controller)](bool foreground) {
            if (const auto held = weak.lock())
                held->onLifecycleChanged(foreground);
        });
    QObject::connect(&lifecycle, &AppLifecycle::resumed, context.get(), [weak = std::weak_ptr<GpsLiveController>(controller)] {
        if (const auto held = weak.lock())
            held->onResumed();
    });
    // The empty callback has one task: its capture owns the context object until the provider is
    // disposed, and destroying that object disconnects both signals.
    ref.onDispose([context] {});
    // The controller assumes the foreground when built; this corrects it if the application is in
    // the background and does nothing otherwise.
    controller->onLifecycleChanged(lifecycle.inForeground());
    if (std::shared_ptr<GpsVehiclesLoadedListener> listener = ref.watch(gpsVehiclesLoadedPoint))
        controller->setVehiclesLoaded([listener](const QList<GpsVehicle>& vehicles) { listener->vehiclesLoaded(vehicles); });
    return controller;
}};

const Provider<GpsLiveState> gpsLiveStateProvider{"gpsLiveState", ProviderScope::account, [](Ref& ref) {
    // Tested before the controller is read, because building that provider would throw for such a
    // registry.
    if (!dynamic_cast<ScopedGpsAccountRegistry*>(&ref.watch(gpsAccountRegistryProvider)))
        return GpsLiveState{};
    GpsLiveController& controller = ref.watch(gpsLiveControllerProvider);
    Ref self = ref;
    // The controller holds a single callback, so setting another one replaces this. The callback
    // keeps its own copy of Ref, and isCurrent() stops a build that has been superseded from
    // setting the state.
    controller.setStateChanged([self, &controller]() mutable {
        if (self.isCurrent())
            self.setSelf(controller.data() ? *controller.data() : GpsLiveState{});
    });
    ref.onDispose([&controller] { controller.setStateChanged({}); });
    return controller.data() ? *controller.data() : GpsLiveState{};
}};

} // namespace quorvane
