#include "domain/gps/GpsFolderProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "domain/gps/GpsFolders.h"

namespace quorvane {

const Provider<GpsFoldersRepository> gpsFoldersRepositoryProvider{"gpsFoldersRepository", ProviderScope::account,
    [](Ref& ref) {
    ref.watch(storageScopeKeyProvider);
    return std::make_unique<GpsFoldersRepository>(ref.watch(backendClientProvider));
}};

const FutureProvider<QList<GpsFolderWithVehicles>> gpsFoldersProvider{"gpsFolders", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<GpsFolderWithVehicles>> {
        GpsFoldersRepository& repository = ref.watch(gpsFoldersRepositoryProvider);
        co_return co_await repository.loadFoldersWithVehicles();
    }};

} // namespace quorvane
