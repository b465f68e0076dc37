/*
 * Builds the folder repository of an account and feeds two asynchronous reads from it, the grouped
 * folder list and the folder of a single vehicle.
 */
#include "domain/gps/GpsFolderProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "domain/gps/GpsFolders.h"

namespace quorvane {

const Provider<GpsFoldersRepository> gpsFoldersRepositoryProvider{"gpsFoldersRepository", ProviderScope::account,
    [](Ref& ref) {
    // The key's value is not used: the watch alone makes the repository depend on the storage
    // scope.
    ref.watch(storageScopeKeyProvider);
    return std::make_unique<GpsFoldersRepository>(ref.watch(backendClientProvider));
}};

const FutureProvider<QList<GpsFolderWithVehicles>> gpsFolderGroupsListProvider{"gpsFolderGroupsList", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<GpsFolderWithVehicles>> {
        GpsFoldersRepository& repository = ref.watch(gpsFoldersRepositoryProvider);
        co_return co_await repository.loadFoldersWithVehicles();
    }};

// The vehicle id is the family's key and goes unchanged into the repository's query.
const FutureProviderFamily<std::optional<QString>, QString> gpsFolderOfVehicleProvider{"gpsFolderOfVehicle", ProviderScope::account,
    [](Ref ref, const QString& vehicleId) -> QCoro::Task<std::optional<QString>> {
        GpsFoldersRepository& repository = ref.watch(gpsFoldersRepositoryProvider);
        co_return co_await repository.fetchFolderIdOfVehicle(vehicleId);
    }};

} // namespace quorvane
