/*
 * Wires the two repositories to the backend client and the field encryption, and offers their main
 * reads as future providers. Each read takes its repository from the provider above it and awaits
 * a single call, so errors of the repository pass through unchanged. Everything here is scoped to
 * the account, so no repository is shared between accounts.
 */
#include "domain/workers/WorkerProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/BackendClient.h"
#include "domain/workers/AdvanceWorkspace.h"
#include "domain/workers/WorkersRepository.h"

namespace quorvane {

const Provider<WorkersRepository> workersRepositoryProvider{"workersRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<WorkersRepository>(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider)); }};

const FutureProvider<QList<Worker>> workersListProvider{"workersList", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<Worker>> {
        // The container owns the repository; only a reference is held here while the read waits.
        WorkersRepository& repository = ref.watch(workersRepositoryProvider);
        co_return co_await repository.fetchWorkers();
    },
    Retention::disposeImmediately()};

const Provider<AdvancesRepository> advancesRepositoryProvider{"advancesRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<AdvancesRepository>(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider)); }};

const FutureProvider<AdvanceWorkspace> advanceWorkspaceProvider{"advanceWorkspace", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<AdvanceWorkspace> {
        AdvancesRepository& repository = ref.watch(advancesRepositoryProvider);
        // Notes arrive decrypted, since the repository does that before it answers.
        co_return co_await repository.loadWorkspace();
    },
    Retention::disposeImmediately()};

} // namespace quorvane
