#include "messaging/MessagingModule.h"

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/shell/AppLifecycle.h"
#include "core/shell/AppLocaleController.h"
#include "core/shell/AppModules.h"
#include "core/shell/ShellProviders.h"
#include "messaging/NotificationFeed.h"

namespace quorvane {

const Provider<NotificationFeed> notificationFeedProvider{"notificationFeed", ProviderScope::account, [](Ref& ref) {
    AppLocaleController& locale = ref.read(appLocaleProvider);
    AppLifecycle& lifecycle = ref.read(appLifecycleProvider);
    auto feed = std::make_unique<NotificationFeed>(ref.watch(backendClientProvider), ref.clock(),
        ref.watch(accountUserIdProvider), [&locale] { return locale.language(); });
    feed->setAppActive(lifecycle.inForeground());
    QObject::connect(&lifecycle, &AppLifecycle::changed, feed.get(), &NotificationFeed::setAppActive);
    return feed;
}};

void registerMessagingModule(AppModules& modules)
{
    modules.addAccountFeed([](ProviderContainer& account) -> std::unique_ptr<QObject> {
        account.read(notificationFeedProvider);
        return nullptr;
    });
}

} // namespace quorvane
