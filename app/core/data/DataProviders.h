#pragma once

// The company data every screen reads: workers, trucks, customers, maintenance, GPS folders,
// driver advances, and the storage scope of local preferences. Everything but the device's
// preference store lives in the account's container and ends with the account.

#include "core/auth/AccountProviders.h"
#include "core/backend/RealtimeClient.h"
#include "core/data/AdvanceWorkspace.h"
#include "core/data/CustomersRepository.h"
#include "core/data/FleetRepositories.h"
#include "core/data/GpsFolders.h"
#include "core/data/MaintenanceRepository.h"
#include "core/runtime/AsyncValue.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/PreferenceStore.h"
#include "core/util/PreferenceKeys.h"

namespace quorvane {

// Counts saved changes of work orders (and of the records that show on their screens); list
// providers watch it to reload.
inline const Provider<qint64> tripsRevisionProvider{"tripsRevision", ProviderScope::account, [](Ref&) { return qint64(0); }};
// Counts maintenance changes saved through the repository.
inline const Provider<qint64> maintenanceRevisionProvider{"maintenanceRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

inline void bumpRevision(ProviderContainer& container, const Provider<qint64>& revision)
{
    container.set(revision, container.read(revision) + 1);
}

// Counts changes of work orders made here (saves from the editor, routes published and orders
// sent to the driver, refreshes of the active work orders' GPS, every invalidation of the
// account's work orders): the providers of active work orders watch it to load again.
inline const Provider<qint64> workOrderChangeCounterProvider{"workOrderChangeCounter", ProviderScope::account,
    [](Ref&) { return qint64(0); }};
inline void bumpRefreshCounter(ProviderContainer& container)
{
    bumpRevision(container, workOrderChangeCounterProvider);
}

// The device's plain preferences; the start-up hands over its store.
inline const Provider<PreferenceStoreFactory> localPreferenceStoreProvider{"localPreferenceStore", mustOverride};

// --- workers and trucks ---------------------------------------------------------------------

inline const Provider<WorkersRepository> workersRepositoryProvider{"workersRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<WorkersRepository>(ref.watch(backendClientProvider)); }};

inline const FutureProvider<QList<Worker>> workersListProvider{"workersList", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<Worker>> {
        WorkersRepository& repository = ref.watch(workersRepositoryProvider);
        co_return co_await repository.fetchWorkers();
    },
    Retention::disposeImmediately()};

inline const Provider<TrucksRepository> trucksRepositoryProvider{"trucksRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<TrucksRepository>(ref.watch(backendClientProvider)); }};

inline const Provider<TrucksNotifier> trucksNotifierProvider{"trucksNotifier", ProviderScope::account, [](Ref& ref) {
    auto notifier = std::make_unique<TrucksNotifier>(ref.watch(trucksRepositoryProvider));
    TrucksNotifier* loading = notifier.get();
    startOwnedTask(loading, QStringLiteral("trucksLoad"), [loading] { return loading->loadOnce(); });
    return notifier;
}};

// --- customers --------------------------------------------------------------------------------

// Overridden at start-up (overrideCustomersRepository); reading it otherwise fails.
inline const Provider<CustomersRepository> customersRepositoryProvider{"customersRepository", mustOverride,
    ProviderScope::account};

inline ProviderOverride overrideCustomersRepository()
{
    return customersRepositoryProvider.overrideWith(
        [](Ref& ref) { return std::make_unique<CustomersRepository>(ref.watch(backendClientProvider), ref.clock()); });
}

// The company's customers, reloaded on every change of the `customers` table and every error of
// that subscription (CustomersListFeed).
AsyncValue<QList<Customer>> startCustomersList(Ref& ref);
inline const Provider<AsyncValue<QList<Customer>>> customersListProvider{"customersList", ProviderScope::account,
    startCustomersList, Retention::disposeImmediately()};

// --- maintenance ------------------------------------------------------------------------------

inline const Provider<MaintenanceRepository> maintenanceRepositoryProvider{"maintenanceRepository",
    ProviderScope::account, [](Ref& ref) {
    ProviderContainer& container = ref.container();
    return std::make_unique<MaintenanceRepository>(ref.watch(backendClientProvider), [&container] {
        bumpRevision(container, tripsRevisionProvider);
        bumpRevision(container, maintenanceRevisionProvider);
    });
}};

inline const Provider<MaintenanceAlertService> maintenanceAlertServiceProvider{"maintenanceAlertService",
    ProviderScope::account, [](Ref& ref) { return std::make_unique<MaintenanceAlertService>(ref.watch(maintenanceRepositoryProvider), ref.clock()); }};

// --- storage scope and GPS folders ------------------------------------------------------------

// "company_<company>.user_<user>" of the account's user and the profile's company; it changes
// exactly when the company does (the user is the account's for its whole life).
inline const Provider<QString> storageScopeKeyProvider{"storageScopeKey", ProviderScope::account, [](Ref& ref) {
    return storageScopeKey(ref.watch(profileCompanyIdProvider), ref.watch(accountUserIdProvider));
}};

inline const Provider<GpsFoldersRepository> gpsFoldersRepositoryProvider{"gpsFoldersRepository", ProviderScope::account,
    [](Ref& ref) {
    ref.watch(storageScopeKeyProvider);
    return std::make_unique<GpsFoldersRepository>(ref.watch(backendClientProvider));
}};

inline const FutureProvider<QList<GpsFolderWithVehicles>> gpsFoldersProvider{"gpsFolders", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<GpsFolderWithVehicles>> {
        GpsFoldersRepository& repository = ref.watch(gpsFoldersRepositoryProvider);
        co_return co_await repository.loadFoldersWithVehicles();
    }};

// --- driver advances --------------------------------------------------------------------------

inline const Provider<AdvancesRepository> advancesRepositoryProvider{"advancesRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<AdvancesRepository>(ref.watch(backendClientProvider)); }};

inline const FutureProvider<AdvanceWorkspace> advanceWorkspaceProvider{"advanceWorkspace", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<AdvanceWorkspace> {
        AdvancesRepository& repository = ref.watch(advancesRepositoryProvider);
        co_return co_await repository.loadWorkspace();
    },
    Retention::disposeImmediately()};

} // namespace quorvane
