#include "gps/sharing/SharedTrackingProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"

namespace quorvane {

const Provider<std::shared_ptr<BackendSharedTrackingRepository>> sharedTrackingRepositoryProvider{"sharedTrackingRepository",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<std::shared_ptr<BackendSharedTrackingRepository>>(
            std::make_shared<BackendSharedTrackingRepository>(ref.watch(backendClientProvider), ref.clock()));
    }};

const Provider<std::shared_ptr<SharedTrackingPublisher>> sharedTrackingPublisherProvider{"sharedTrackingPublisher",
    ProviderScope::account, [](Ref& ref) {
        auto publisher = std::make_shared<SharedTrackingPublisher>(ref.watch(sharedTrackingRepositoryProvider), ref.clock());
        ref.onDispose([publisher] { publisher->reset(); });
        return std::make_unique<std::shared_ptr<SharedTrackingPublisher>>(std::move(publisher));
    }};

const Provider<SharedTrackingSessionsController> sharedTrackingSessionsControllerProvider{"sharedTrackingSessionsController",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<SharedTrackingSessionsController>(ref.watch(sharedTrackingPublisherProvider));
    }};

const Provider<SharedTrackingPageSettings> sharedTrackingPageSettingsProvider{"sharedTrackingPageSettings",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<SharedTrackingPageSettings>(SharedTrackingPageSettings{ref.watch(backendClientProvider).endpoint("/track")});
    }};

} // namespace quorvane
