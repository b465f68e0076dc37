#include "work_orders/repository/WorkOrderProviders.h"

#include "core/runtime/BackgroundTask.h"
#include "partners/addresses/AddressProviders.h"

namespace quorvane {

std::unique_ptr<TripsRepository> makeTripsRepository(Ref& ref)
{
    auto repository = std::make_unique<TripsRepository>(ref.watch(backendClientProvider), ref.clock());
    AddressUsageRecorder* recorder = &ref.watch(addressUsageRecorderProvider);
    TripsRepository* owner = repository.get();
    // The address book learns the stops without holding up the save; its failure is reported.
    repository->setAfterSave([recorder, owner](const Trip& trip) {
        startOwnedTask(owner, QStringLiteral("recordTripAddressUsage"),
            [recorder, trip]() { return recorder->recordTripAddressUsage(trip); });
    });
    repository->openInvalidationFeed();
    return repository;
}

void invalidateAllTrips(ProviderContainer& container)
{
    container.read(tripsRepositoryProvider).invalidateAll();
    bumpRevision(container, tripsRefreshProvider);
    bumpRevision(container, tripsRevisionProvider);
}

std::unique_ptr<TripListController> makeTripListController(Ref& ref)
{
    auto controller = std::make_unique<TripListController>(ref.watch(tripsRepositoryProvider));
    TripListController* list = controller.get();
    startOwnedTask(list, QStringLiteral("tripListLoad"), [list] { return list->refresh(); });
    // Every later move of the refresh counter reloads the first page (not its first value).
    ref.listen(tripsRefreshProvider, [list] {
        startOwnedTask(list, QStringLiteral("tripListRefresh"), [list] { return list->refresh(); });
    });
    return controller;
}

} // namespace quorvane
