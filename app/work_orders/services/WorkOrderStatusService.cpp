/*
 * Builds the set of account services a bulk work order operation runs with, and does the GPS
 * follow-up of a completed trip. The provider only gathers pointers and one language setting; the
 * company profile is fetched when the stored closure is called. The follow-up awaits the distance
 * first, because the route is recorded over the window that result reports, and renews the trip's
 * GPS figures last, whether or not the two steps before it succeeded.
 */
#include "work_orders/services/WorkOrderStatusService.h"

#include "domain/customers/CustomerDataProviders.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/workers/WorkerProviders.h"
#include "work_orders/api/WorkOrderDocumentsExtensions.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/bulk/StoredDocumentRemover.h"
#include "work_orders/lists/TripGpsActuals.h"
#include "work_orders/services/TripActualDistanceService.h"

namespace quorvane {

const Provider<WorkOrderStatusService> workOrderStatusServiceProvider{"workOrderStatusService", ProviderScope::account,
    [](Ref& ref) {
        auto bundle = std::make_unique<WorkOrderStatusService>();
        // The profile closure runs after this builder has returned, so it captures the container's
        // address and a shared hold on the extensions rather than `ref`.
        ProviderContainer* account = &ref.container();
        const std::shared_ptr<WorkOrderDocumentsExtensions> documents = ref.watch(workOrderDocumentsExtensionsPoint);
        bundle->tripsRepository = &ref.watch(tripsRepositoryProvider);
        bundle->fetchCompanyProfile = [account, documents] { return workOrderCompanyProfile(documents, *account); };
        bundle->customersRepository = &ref.watch(customersRepositoryProvider);
        bundle->workersRepository = &ref.watch(workersRepositoryProvider);
        bundle->trucksRepository = &ref.watch(trucksRepositoryProvider);
        bundle->storedDocumentRemover = &ref.watch(storedDocumentRemoverProvider);
        bundle->actualDistanceService = &ref.watch(tripActualDistanceServiceProvider);
        bundle->gpsRouteRecorder = &ref.watch(tripGpsRouteRecorderProvider);
        const QString language = workOrderDocumentLanguage(documents, *account);
        // Whatever is not "bg", an empty answer included, becomes "en".
        bundle->workOrderLanguage = language == QStringLiteral("bg") ? language : QStringLiteral("en");
        return bundle;
    }};

QCoro::Task<void> captureCompletedTripGpsActuals(ProviderContainer& account, WorkOrderStatusService services, Trip trip)
{
    // Taken before the first suspension: `account` is a reference and may be gone on resumption,
    // so it is touched again only while the ticket holds. `services` and `trip` are copies kept in
    // the coroutine frame.
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    if (services.actualDistanceService && services.gpsRouteRecorder) {
        try {
            QCoro::Task<TripActualDistanceResult> resolving = services.actualDistanceService->resolveForTrip(trip);
            const TripActualDistanceResult result = co_await std::move(resolving);
            QCoro::Task<void> recording =
                services.gpsRouteRecorder->recordRoute(trip, result.query_end_at, result.query_start_at);
            co_await std::move(recording);
        } catch (...) {
            // A distance or route that could not be had leaves the status change as it is.
        }
    }
    // What was shown of the open work order was measured over its planned times.
    if (alive)
        renewTripGpsActuals(account, trip.id);
}

} // namespace quorvane
