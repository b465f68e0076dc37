/*
 * Registers two factories with the application's modules: one that sets up announcements for an
 * account, and one that builds the bell for the side navigation. Both read the feed and the tap
 * router from the account's container, so announcements and bell work on the same account's
 * objects.
 */
#include "messaging/MessagingModule.h"

#include "core/runtime/Clock.h"
#include "core/shell/AppLocaleController.h"
#include "core/shell/ShellProviders.h"
#include "core/shell/AppModules.h"
#include "core/ui/NavigationState.h"
#include "messaging/NotificationFeed.h"
#include "messaging/NotificationTapRouter.h"
#include "messaging/NotificationAnnouncements.h"
#include "messaging/ui/NotificationBanner.h"
#include "messaging/ui/NotificationBell.h"

namespace quorvane {

void registerMessagingModule(AppModules& modules)
{
    // The feed of every account that opens, with the announcements of what arrives while it is open.
    modules.addAccountFeed([](ProviderContainer& account) -> std::unique_ptr<QObject> {
        NotificationFeed& feed = account.read(notificationFeedProvider);
        AppLocaleController& locale = account.read(appLocaleProvider);
        auto announcer = std::make_unique<AppNotificationAnnouncer>(account.read(desktopRuntimeProvider),
                                                                    [&locale] { return locale.language(); });
        // The announcer is the host's parent, so the one returned pointer owns both, and deleting
        // the announcer deletes the host with it.
        auto* host = new DesktopNotificationHost(feed, account.read(notificationTapRouterProvider), account.clock(),
                                                 *announcer, announcer.get());
        Q_UNUSED(host);
        return announcer;
    });
    // The bell after Settings, in the panel's form of the moment.
    modules.navigation().addSideWidget([](const PageContext& context, QWidget* parent) -> QWidget* {
        // All three are dereferenced below; without any one of them there is no bell.
        if (!context.account || !context.clock || !context.navigation)
            return nullptr;
        NotificationFeed& feed = context.account->read(notificationFeedProvider);
        NotificationTapRouter& router = context.account->read(notificationTapRouterProvider);
        NavigationState* navigation = context.navigation;
        auto* bell = new NotificationBellButton(feed, router, *context.clock, navigation->sidebarExpanded(), parent);
        // The constructor took the present form, and this follows later changes. With the bell as
        // context object the connection ends when the bell is destroyed, so the captured pointer
        // is not used after that.
        QObject::connect(navigation, &NavigationState::changed, bell,
                         [bell, navigation] { bell->setExpanded(navigation->sidebarExpanded()); });
        return bell;
    });
}

} // namespace quorvane
