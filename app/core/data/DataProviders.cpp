/*
 * Wires the repositories, notifiers and lists of the account into providers that are rebuilt when
 * something they watch changes. The repositories watch the backend client and the lists watch
 * their repository, so a replaced client reaches the lists through that chain. Saved changes
 * travel separately, through counters that start at 0 and whose movement is the signal. The
 * customer list is pushed by a feed over time, while workers, GPS folders and advances are read
 * once per build.
 */
#include "core/data/DataProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/data/AdvanceWorkspace.h"
#include "core/data/CustomersListFeed.h"
#include "core/data/CustomersRepository.h"
#include "core/data/FleetRepositories.h"
#include "core/data/GpsFolders.h"
#include "core/data/MaintenanceRepository.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/util/PreferenceKeys.h"

namespace quorvane {

ProviderOverride overrideCustomersRepository()
{
    // The factory is handed to the start-up as an override because the provider itself is declared
    // with mustOverride and builds nothing.
    return customersRepositoryProvider.overrideWith(
        [](Ref& ref) { return std::make_unique<CustomersRepository>(ref.watch(backendClientProvider),
            ref.watch(fieldEncryptionProvider), ref.clock()); });
}

void bumpTripsRevision(ProviderContainer& ref)
{
    // Work orders live in the account's container; the application's holds no revision of them.
    if (ref.scope() != ProviderScope::account)
        throw ArgumentError(u"Invalid argument (ref): unsupported reference type"_qs);
    // Reads the counter and stores it plus one, so 4 becomes 5 and the providers that watch it run
    // again.
    bumpRevision(ref, tripsRevisionProvider);
}

void bumpTripsRevision(Ref& ref)
{
    // Goes through the container overload, so the scope check there applies to providers too.
    bumpTripsRevision(ref.container());
}

// Builds the customer list as a feed: the first value is loading, and the later ones arrive
// through setSelf.
AsyncValue<QList<Customer>> startCustomersList(Ref& ref)
{
    CustomersRepository& repository = ref.watch(customersRepositoryProvider);
    // The copy goes into the callback below, which runs after this function has returned and the
    // reference parameter is gone.
    Ref self = ref;
    auto feed = std::make_shared<CustomersListFeed>(
        [&repository] { return repository.loadCustomers(); },
        [self](AsyncValue<QList<Customer>> value) mutable {
            // A value that arrives after the instance was replaced or disposed is dropped, so an
            // old read can't overwrite the newer list.
            if (self.isCurrent())
                self.setSelf(std::move(value));
        },
        ref.ticket());
    feed->reload();
    feed->follow(repository.client().realtime());
    // The feed, with its subscription, ends with the instance.
    ref.onDispose([feed]() mutable { feed.reset(); });
    return AsyncValue<QList<Customer>>::loading();
}

} // namespace quorvane

namespace quorvane {

// The value is only a change mark, not a number of work orders; it starts at 0 with each account
// container.
const Provider<qint64> tripsRevisionProvider{"tripsRevision", ProviderScope::account, [](Ref&) { return qint64(0); }};

const Provider<qint64> maintenanceRevisionProvider{"maintenanceRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

const Provider<qint64> workOrderChangeCounterProvider{"workOrderChangeCounter", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

const Provider<PreferenceStoreFactory> localPreferenceStoreProvider{"localPreferenceStore", mustOverride};

const Provider<WorkersRepository> workersRepositoryProvider{"workersRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<WorkersRepository>(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider)); }};

// Ref is taken by value because this is a coroutine: the copy lives in its frame, where a
// reference could dangle after the first suspension.
const FutureProvider<QList<Worker>> workersListProvider{"workersList", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<Worker>> {
        WorkersRepository& repository = ref.watch(workersRepositoryProvider);
        co_return co_await repository.fetchWorkers();
    },
    Retention::disposeImmediately()};

const Provider<TrucksRepository> trucksRepositoryProvider{"trucksRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<TrucksRepository>(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider)); }};

const Provider<TrucksNotifier> trucksNotifierProvider{"trucksNotifier", ProviderScope::account, [](Ref& ref) {
    auto notifier = std::make_unique<TrucksNotifier>(ref.watch(trucksRepositoryProvider));
    // The raw pointer stays valid when the unique_ptr is returned, since moving it hands over the
    // ownership and leaves the object where it is.
    TrucksNotifier* loading = notifier.get();
    // The load runs beside the build, so the notifier is returned at once; until its stateChanged,
    // the list may be empty and hasLoadedList() false.
    startOwnedTask(loading, QStringLiteral("trucksLoad"), [loading] { return loading->loadOnce(); });
    return notifier;
}};

const Provider<CustomersRepository> customersRepositoryProvider{"customersRepository", mustOverride,
    ProviderScope::account};

const Provider<AsyncValue<QList<Customer>>> customersListProvider{"customersList", ProviderScope::account,
    startCustomersList, Retention::disposeImmediately()};

const Provider<MaintenanceRepository> maintenanceRepositoryProvider{"maintenanceRepository",
    ProviderScope::account, [](Ref& ref) {
    ProviderContainer& container = ref.container();
    // The callback holds the container, not the Ref of this build. It moves both counters, so a
    // maintenance change also makes the work-order views read again.
    return std::make_unique<MaintenanceRepository>(ref.watch(backendClientProvider), [&container] {
        bumpTripsRevision(container);
        bumpRevision(container, maintenanceRevisionProvider);
    });
}};

// The service works on the repository it watches, so it is rebuilt together with it.
const Provider<MaintenanceAlertService> maintenanceAlertServiceProvider{"maintenanceAlertService",
    ProviderScope::account, [](Ref& ref) { return std::make_unique<MaintenanceAlertService>(ref.watch(maintenanceRepositoryProvider), ref.clock()); }};

const Provider<QString> storageScopeKeyProvider{"storageScopeKey", ProviderScope::account, [](Ref& ref) {
    return storageScopeKey(ref.watch(profileCompanyIdProvider), ref.watch(accountUserIdProvider));
}};

const Provider<GpsFoldersRepository> gpsFoldersRepositoryProvider{"gpsFoldersRepository", ProviderScope::account,
    [](Ref& ref) {
    // The key itself is not used. Watching it ties the repository to the company, so that a change
    // of company rebuilds it and, through it, gpsFoldersProvider.
    ref.watch(storageScopeKeyProvider);
    return std::make_unique<GpsFoldersRepository>(ref.watch(backendClientProvider));
}};

const FutureProvider<QList<GpsFolderWithVehicles>> gpsFoldersProvider{"gpsFolders", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<GpsFolderWithVehicles>> {
        GpsFoldersRepository& repository = ref.watch(gpsFoldersRepositoryProvider);
        co_return co_await repository.loadFoldersWithVehicles();
    }};

const Provider<AdvancesRepository> advancesRepositoryProvider{"advancesRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<AdvancesRepository>(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider)); }};

const FutureProvider<AdvanceWorkspace> advanceWorkspaceProvider{"advanceWorkspace", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<AdvanceWorkspace> {
        // Watching the repository makes the workspace load again when the repository is rebuilt.
        AdvancesRepository& repository = ref.watch(advancesRepositoryProvider);
        co_return co_await repository.loadWorkspace();
    },
    Retention::disposeImmediately()};

} // namespace quorvane
