#pragma once

// The company data every screen reads: workers, trucks, customers, maintenance, GPS folders,
// driver advances, and the storage scope of local preferences. Everything but the device's
// preference store lives in the account's container and ends with the account.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/PreferenceStore.h"

namespace quorvane {

class AdvancesRepository;
class CustomersRepository;
class GpsFoldersRepository;
class MaintenanceAlertService;
class MaintenanceRepository;
class TrucksNotifier;
class TrucksRepository;
class WorkersRepository;
struct AdvanceWorkspace;
struct Customer;
struct GpsFolderWithVehicles;
struct Worker;

// Counts saved changes of work orders (and of the records that show on their screens); list
// providers watch it to reload.
extern const Provider<qint64> tripsRevisionProvider;
// Counts maintenance changes saved through the repository.
extern const Provider<qint64> maintenanceRevisionProvider;

inline void bumpRevision(ProviderContainer& container, const Provider<qint64>& revision)
{
    container.set(revision, container.read(revision) + 1);
}

// Adds one to tripsRevisionProvider, so that work-order lists and dashboards read again. `ref` is
// what a screen holds (the signed-in account's container) or what a provider has (its Ref, or the
// container it lives in); a reference outside the account fails with ArgumentError
// "Invalid argument (ref): unsupported reference type" and counts nothing.
void bumpTripsRevision(ProviderContainer& ref);
void bumpTripsRevision(Ref& ref);

// Counts changes of work orders made here (saves from the editor, routes published and orders
// sent to the driver, refreshes of the active work orders' GPS, every invalidation of the
// account's work orders): the providers of active work orders watch it to load again.
extern const Provider<qint64> workOrderChangeCounterProvider;
inline void bumpRefreshCounter(ProviderContainer& container)
{
    bumpRevision(container, workOrderChangeCounterProvider);
}

// The device's plain preferences; the start-up hands over its store.
extern const Provider<PreferenceStoreFactory> localPreferenceStoreProvider;

// --- workers and trucks ---------------------------------------------------------------------

extern const Provider<WorkersRepository> workersRepositoryProvider;

extern const FutureProvider<QList<Worker>> workersListProvider;

extern const Provider<TrucksRepository> trucksRepositoryProvider;

extern const Provider<TrucksNotifier> trucksNotifierProvider;

// --- customers --------------------------------------------------------------------------------

// Overridden at start-up (overrideCustomersRepository); reading it otherwise fails.
extern const Provider<CustomersRepository> customersRepositoryProvider;

ProviderOverride overrideCustomersRepository();

// The company's customers, reloaded on every change of the `customers` table and every error of
// that subscription (CustomersListFeed).
AsyncValue<QList<Customer>> startCustomersList(Ref& ref);
extern const Provider<AsyncValue<QList<Customer>>> customersListProvider;

// --- maintenance ------------------------------------------------------------------------------

extern const Provider<MaintenanceRepository> maintenanceRepositoryProvider;

extern const Provider<MaintenanceAlertService> maintenanceAlertServiceProvider;

// --- storage scope and GPS folders ------------------------------------------------------------

// "company_<company>.user_<user>" of the account's user and the profile's company; it changes
// exactly when the company does (the user is the account's for its whole life).
extern const Provider<QString> storageScopeKeyProvider;

extern const Provider<GpsFoldersRepository> gpsFoldersRepositoryProvider;

extern const FutureProvider<QList<GpsFolderWithVehicles>> gpsFoldersProvider;

// --- driver advances --------------------------------------------------------------------------

extern const Provider<AdvancesRepository> advancesRepositoryProvider;

extern const FutureProvider<AdvanceWorkspace> advanceWorkspaceProvider;

} // namespace quorvane
