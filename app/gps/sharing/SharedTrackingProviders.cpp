/*
 * Wires the tracking links into the account container: one repository over the backend client, one
 * publisher over that repository, and a sessions controller over that publisher. Because they
 * share the publisher, links made or stopped through it and positions fed to it work on the same
 * targets. The vehicle's order match and the tracking page's address are provided beside them.
 */
#include "gps/sharing/SharedTrackingProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "gps/links/GpsActiveOrders.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/TripsRepositoryProvider.h"

namespace quorvane {

const Provider<std::shared_ptr<BackendSharedTrackingRepository>> sharedTrackingRepositoryProvider{"sharedTrackingRepository",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<std::shared_ptr<BackendSharedTrackingRepository>>(
            std::make_shared<BackendSharedTrackingRepository>(ref.watch(backendClientProvider), ref.clock()));
    }};

const Provider<std::shared_ptr<SharedTrackingPublisher>> sharedTrackingPublisherProvider{"sharedTrackingPublisher",
    ProviderScope::account, [](Ref& ref) {
        auto publisher = std::make_shared<SharedTrackingPublisher>(ref.watch(sharedTrackingRepositoryProvider), ref.clock());
        // The closure holds its own pointer, so the publisher still exists when the account scope
        // ends. The reset empties its targets even if someone else keeps a copy of the pointer.
        ref.onDispose([publisher] { publisher->reset(); });
        return std::make_unique<std::shared_ptr<SharedTrackingPublisher>>(std::move(publisher));
    }};

const Provider<SharedTrackingSessionsController> sharedTrackingSessionsControllerProvider{"sharedTrackingSessionsController",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<SharedTrackingSessionsController>(ref.watch(sharedTrackingPublisherProvider));
    }};

const FutureProviderFamily<std::optional<VehicleWorkOrderMatch>, GpsVehicle> gpsVehicleWorkOrderMatchProvider{
    "gpsVehicleWorkOrderMatch", ProviderScope::account,
    [](Ref ref, const GpsVehicle& vehicle) -> QCoro::Task<std::optional<VehicleWorkOrderMatch>> {
        // Prepared before the first suspension and kept in the coroutine's frame, so it outlives
        // the ordering task awaited below.
        std::unique_ptr<GpsVehicleOrderCandidates> candidates = prepareGpsVehicleOrderCandidates(ref, vehicle);
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        QList<Trip> active = co_await activeTripsFrom(repository);
        auto ordering = candidates->ordered(std::move(active));
        QList<Trip> ordered = co_await std::move(ordering);
        // Guards takeFirst(), which needs a non-empty list. With orders A, B, C the best match is
        // A and the candidates are B and C.
        if (ordered.isEmpty())
            co_return std::nullopt;
        VehicleWorkOrderMatch match;
        match.bestMatch = ordered.takeFirst();
        match.candidates = std::move(ordered);
        co_return match;
    }};

const Provider<SharedTrackingPageSettings> sharedTrackingPageSettingsProvider{"sharedTrackingPageSettings",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<SharedTrackingPageSettings>(SharedTrackingPageSettings{ref.watch(backendClientProvider).endpoint("/track")});
    }};

} // namespace quorvane
