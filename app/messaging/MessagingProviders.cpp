/*
 * Builds the account-scoped messaging objects: the feed, the source that looks up notification
 * targets, and the router that opens notifications. The feed is wired to the application's
 * lifecycle and language as it is created. The router sees the rest of the application only
 * through a services object defined here, which forwards its requests to the session, profile,
 * messenger, guards, feed and window. Those objects are held by reference or pointer, not owned.
 */
#include "messaging/MessagingProviders.h"

#include "core/auth/AccountSession.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/ProfileController.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/shell/AppLifecycle.h"
#include "core/shell/AppLocaleController.h"
#include "core/shell/DesktopRuntime.h"
#include "core/shell/ShellProviders.h"
#include "core/models/CompanyRecords.h"
#include "messaging/NotificationFeed.h"
#include "messaging/api/TrafficBanWarnings.h"
#include "messaging/NotificationTapRouter.h"
#include "messaging/NotificationTargets.h"

namespace quorvane {

const Provider<NotificationFeed> notificationFeedProvider{"notificationFeed", ProviderScope::account, [](Ref& ref) {
    AppLocaleController& locale = ref.read(appLocaleProvider);
    AppLifecycle& lifecycle = ref.read(appLifecycleProvider);
    auto feed = std::make_unique<NotificationFeed>(ref.watch(backendClientProvider), ref.clock(),
        ref.watch(accountUserIdProvider), [&locale] { return locale.language(); }, ref.read(trafficBanWarningsPoint));
    // A new feed takes itself to be in the foreground, and the signal connected next reports only
    // later changes. The present state is therefore handed over first, which stops the poll for an
    // account opened in the background.
    feed->setAppActive(lifecycle.inForeground());
    // The feed is the receiver of both connections, so they end with it even if the lifecycle and
    // locale objects live on.
    QObject::connect(&lifecycle, &AppLifecycle::changed, feed.get(), &NotificationFeed::setAppActive);
    QObject::connect(&locale, &AppLocaleController::localeChanged, feed.get(), &NotificationFeed::showInCurrentLanguage);
    return feed;
}};

// The return type is spelled out because the lambda makes a derived object, and a deduced type
// would be a pointer to that class instead of the interface.
const Provider<NotificationTargetSource> notificationTargetSourceProvider{"notificationTargetSource",
    ProviderScope::account, [](Ref& ref) -> std::unique_ptr<NotificationTargetSource> {
        return std::make_unique<BackendNotificationTargetSource>(ref.watch(backendClientProvider), ref.clock());
    }};

namespace {

// The router's services in the application: the backend session and the signed-in profile, the
// app-wide guards and messenger, the account's feed and the host's window.
class AppNotificationRouterServices final : public NotificationTapRouter::Services {
public:
    AppNotificationRouterServices(BackendClient& client, ProfileController& profiles, AppMessenger& messenger,
                                  AppLocaleController& locale, NavigationGuardRegistry& guards, NotificationFeed& feed,
                                  NotificationTargetSource& source, DesktopRuntime* desktop)
        : m_client(client), m_profiles(profiles), m_messenger(messenger), m_locale(locale), m_guards(guards),
          m_feed(&feed), m_resolver(source), m_desktop(desktop)
    {
    }

    // Gives an account only when session and profile agree. While one user follows another, the
    // profile may still be the earlier one: user "a" with the profile of "b" gives no account. A
    // missing or empty company id gives none either, so a returned account has both ids filled.
    std::optional<NotificationAccount> account() const override
    {
        const std::optional<AuthUser> user = m_client.auth().currentUser();
        const std::optional<UserProfile> profile = m_profiles.profile();
        if (!user || user->id.isEmpty() || !profile || profile->id != user->id || !profile->companyId
            || profile->companyId->isEmpty())
            return std::nullopt;
        return NotificationAccount{user->id, *profile->companyId};
    }
    // Tells whether a navigate handler is set on the messenger, not whether a given location can
    // be opened.
    bool canNavigate() const override { return bool(m_messenger.navigate); }
    QCoro::Task<std::optional<NotificationTarget>> resolve(NotificationItem item, QString companyId) override
    {
        return m_resolver.resolve(std::move(item), std::move(companyId));
    }
    QCoro::Task<bool> guarded(NavigationContinuation action) override
    {
        return runGuardedNavigation(m_guards, std::move(action));
    }
    void navigate(const QString& location) override { m_messenger.goTo(location); }
    QCoro::Task<> markRead(QString itemId) override
    {
        // The feed may be destroyed before the router's services; the mark is then dropped and the
        // task completes normally.
        if (!m_feed)
            co_return;
        auto marking = m_feed->markRead(std::move(itemId));
        co_await std::move(marking);
    }
    QCoro::Task<> activateWindow() override
    {
        // Without a desktop runtime there is no window to bring forward, and the task completes at
        // once.
        if (!m_desktop)
            co_return;
        auto activation = m_desktop->activateDesktopWindow();
        co_await std::move(activation);
    }
    void showMessage(const QString& text) override { m_messenger.show(text); }
    Language language() const override { return m_locale.language(); }

private:
    BackendClient& m_client;
    ProfileController& m_profiles;
    AppMessenger& m_messenger;
    AppLocaleController& m_locale;
    NavigationGuardRegistry& m_guards;
    // Turns null when the feed is destroyed, which markRead() checks before each use.
    QPointer<NotificationFeed> m_feed;
    NotificationTargetResolver m_resolver;
    // May be null; activateWindow() checks it.
    DesktopRuntime* m_desktop;
};

} // namespace

const Provider<NotificationTapRouter> notificationTapRouterProvider{"notificationTapRouter", ProviderScope::account,
    [](Ref& ref) {
        // The router takes ownership of the services, while the services only refer to the objects
        // read here.
        auto services = std::make_unique<AppNotificationRouterServices>(ref.watch(backendClientProvider),
            ref.read(profileControllerProvider), ref.read(appMessengerProvider), ref.read(appLocaleProvider),
            ref.read(navigationGuardRegistryProvider), ref.read(notificationFeedProvider),
            ref.read(notificationTargetSourceProvider), ref.read(desktopRuntimeProvider));
        return std::make_unique<NotificationTapRouter>(std::move(services));
    }};

} // namespace quorvane
