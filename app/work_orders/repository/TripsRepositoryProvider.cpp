#include "work_orders/api/TripsRepositoryProvider.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/BackgroundTask.h"
#include "domain/common/DomainRevisions.h"
#include "partners/api/AddressProviders.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderArrivalGeofences.h"

#include <QString>

namespace quorvane {

std::unique_ptr<TripsRepository> makeTripsRepository(Ref& ref)
{
    auto repository = std::make_unique<TripsRepository>(ref.watch(backendClientProvider),
        ref.watch(fieldEncryptionProvider), ref.clock());
    // The company's name arrives while the account starts: it is handed to the repository in
    // place, with its caches emptied, rather than through a new repository, whose reads in flight
    // would resume in the one it replaced.
    ProviderContainer* container = &ref.container();
    TripsRepository* named = repository.get();
    named->setCompanyName(container->read(currentCompanyNameProvider));
    ref.listen(currentCompanyNameProvider, [container, named] {
        named->setCompanyName(container->read(currentCompanyNameProvider));
        named->invalidateAll();
        bumpRevision(*container, tripsRefreshProvider);
    });
    AddressUsageRecorder* recorder = &ref.watch(addressUsageRecorderProvider);
    TripsRepository* owner = repository.get();
    // The address book learns the stops without holding up the save; its failure is reported.
    repository->setAfterSave([recorder, owner](const Trip& trip) {
        startOwnedTask(owner, QStringLiteral("recordTripAddressUsage"),
            [recorder, trip]() { return recorder->recordTripAddressUsage(trip); });
    });
    // The arrival geofences go off with their stops, their completed or cancelled work order, and
    // before the work order is deleted (its links go with it, its circles would stay on).
    if (const std::shared_ptr<WorkOrderArrivalGeofences> geofences = ref.watch(workOrderArrivalGeofencesPoint)) {
        repository->setReleaseStopGeofences([geofences](QString id, QList<TripActivity> stops) {
            return geofences->releaseStopGeofences(std::move(id), std::move(stops));
        });
        repository->setDeactivateTripGeofences([geofences](Trip trip) -> QCoro::Task<void> {
            QCoro::Task<int> ending = geofences->deactivateTripGeofences(trip.id);
            co_await std::move(ending);
        });
        repository->setBeforeDelete([geofences](QString id) -> QCoro::Task<void> {
            QCoro::Task<int> ending = geofences->deactivateTripGeofences(std::move(id));
            co_await std::move(ending);
        });
    }
    repository->openWorkOrderListInvalidationFeed();
    return repository;
}

const Provider<TripsRepository> tripsRepositoryProvider{"tripsRepository", ProviderScope::account, makeTripsRepository};

const Provider<qint64> tripsRefreshProvider{"tripsRefresh", ProviderScope::account, [](Ref& ref) {
    ref.watch(tripsRepositoryProvider);
    return qint64(0);
}};

} // namespace quorvane
