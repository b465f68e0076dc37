/*
 * Builds the account's folder state and starts its first load. The writes and the notifier share
 * one allocation, and the pointer handed out keeps both alive.
 */
#include "gps/folders/GpsFolderGroupsProvider.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "domain/gps/GpsFolderProviders.h"
#include "gps/folders/GpsFolderGroups.h"

namespace quorvane {

namespace {

// The writes and the state over them, kept together.
struct FolderState {
    // The callback runs after a queued write: the folder list is invalidated each time, the
    // per-vehicle reads just for the vehicles named. Both lambdas hold references, so reads and
    // account must outlive this state.
    FolderState(BackendClient& client, Clock& clock, GpsFoldersRepository& reads, ProviderContainer& account)
        : writes(client, clock)
        , notifier(writes, [&reads] { return reads.loadFoldersWithVehicles(); }, {}, [&account](const QList<QString>& vehicleIds) {
            account.invalidate(gpsFolderGroupsListProvider);
            for (const QString& id : vehicleIds)
                account.invalidate(gpsFolderOfVehicleProvider(id));
        })
    {
    }
    // Declared before the notifier, which keeps a reference to it: members are built in this order
    // and destroyed in reverse.
    GpsFolderWrites writes;
    GpsFolderGroupsNotifier notifier;
};

} // namespace

const Provider<GpsFolderGroupsNotifier> gpsFolderGroupsProvider{"gpsFolderGroups", ProviderScope::account, [](Ref& ref) {
    auto state = std::make_shared<FolderState>(ref.watch(backendClientProvider), ref.clock(), ref.watch(gpsFoldersRepositoryProvider),
        ref.container());
    GpsFolderGroupsNotifier* notifier = &state->notifier;
    startOwnedTask(ref.ticket(), QStringLiteral("gpsFolderGroupsLoad"), [notifier] { return notifier->reload(); });
    // Shares ownership of the whole FolderState while pointing at its notifier, so the writes live
    // as long as anyone holds the notifier.
    return std::shared_ptr<GpsFolderGroupsNotifier>(state, notifier);
}};

} // namespace quorvane
