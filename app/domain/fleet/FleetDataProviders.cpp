/*
 * Builds the account's fleet repositories, services and shared truck list, and connects writes to
 * whatever depends on them. A truck write triggers a new read of the shared list; a maintenance
 * write raises the trips and maintenance revisions. Each service is made from the provider below
 * it, from repository to service to alerts. The per-vehicle record pages are outside this chain
 * and have to be forgotten explicitly.
 */
#include "domain/fleet/FleetDataProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "domain/common/DomainRevisions.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/MaintenanceRepository.h"

namespace quorvane {

void reloadSharedTrucks(ProviderContainer& account)
{
    // A list not made yet reads the rows as they are when it is.
    if (!account.exists(trucksNotifierProvider))
        return;
    // Reading the provider would create the notifier and start its first load, which is why its
    // existence is checked first.
    TrucksNotifier* shared = &account.read(trucksNotifierProvider);
    startOwnedTask(shared, QStringLiteral("trucksReload"), [shared] { return shared->reload(); });
}

const Provider<TrucksRepository> trucksRepositoryProvider{"trucksRepository", ProviderScope::account, [](Ref& ref) {
    // The callback outlives this factory call, so it holds the container, which must outlive the
    // repository. Finding the notifier only when a write happens also avoids a cycle, as the
    // notifier itself is built from this repository.
    ProviderContainer& container = ref.container();
    return std::make_unique<TrucksRepository>(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider),
        [&container] { reloadSharedTrucks(container); });
}};

const Provider<TrucksNotifier> trucksNotifierProvider{"trucksNotifier", ProviderScope::account, [](Ref& ref) {
    auto notifier = std::make_unique<TrucksNotifier>(ref.watch(trucksRepositoryProvider));
    TrucksNotifier* loading = notifier.get();
    // The load is only started here, not awaited: watchers get the notifier at once and learn of
    // the list through its stateChanged signal.
    startOwnedTask(loading, QStringLiteral("trucksLoad"), [loading] { return loading->loadOnce(); });
    return notifier;
}};

const Provider<MaintenanceRepository> maintenanceRepositoryProvider{"maintenanceRepository",
    ProviderScope::account, [](Ref& ref) {
    ProviderContainer& container = ref.container();
    return std::make_unique<MaintenanceRepository>(ref.watch(backendClientProvider), [&container] {
        bumpTripsRevision(container);
        bumpRevision(container, maintenanceRevisionProvider);
    });
}};

const Provider<MaintenanceService> maintenanceServiceProvider{"maintenanceService", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<MaintenanceService>(ref.watch(maintenanceRepositoryProvider)); }};

const Provider<MaintenanceAlertService> maintenanceAlertServiceProvider{"maintenanceAlertService",
    ProviderScope::account, [](Ref& ref) { return std::make_unique<MaintenanceAlertService>(ref.watch(maintenanceServiceProvider), ref.clock()); }};

// The order of the types counts, in the hash as in operator==: the same two types in reverse order
// are a different request with a page of its own.
size_t qHash(const TruckRecordsRequest& request, size_t seed)
{
    QStringList types;
    for (MaintenanceType type : request.types)
        types.append(storedValue(type));
    return qHashMulti(seed, request.truckId, types, request.limit);
}

const FutureProviderFamily<MaintenanceRecordPage, TruckRecordsRequest> truckMaintenanceRecordsProvider{"truckMaintenanceRecords",
    ProviderScope::account, [](Ref ref, const TruckRecordsRequest& request) {
        return ref.watch(maintenanceRepositoryProvider).fetchRecordsPageForTruck(request.truckId, request.types, request.limit);
    }};

void forgetTruckMaintenanceRecords(ProviderContainer& account)
{
    account.invalidate(static_cast<const ProviderFamily<AsyncValue<MaintenanceRecordPage>, TruckRecordsRequest>&>(
        truckMaintenanceRecordsProvider));
}

} // namespace quorvane
