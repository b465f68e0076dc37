#include "root/Bootstrap.h"

#include "core/auth/AccountRepository.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthController.h"
#include "core/auth/AuthenticationState.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/AuthRecoveryIntent.h"
#include "core/auth/EncryptionProviders.h"
#include "core/auth/PasswordRecoveryListener.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/BackendClient.h"
#include "core/backend/ConnectionMonitor.h"
#include "core/backend/OwnedAuthStorage.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/backend/SecureKeyValueStore.h"
#include "core/backend/SessionStartupCheck.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/LocalPreferences.h"
#include "core/runtime/TimeLimit.h"
#include "core/shell/AppModules.h"
#include "core/shell/AppRouter.h"
#include "core/shell/RouterRefreshNotifier.h"
#include "core/shell/ShellProviders.h"
#include "core/ui/NavigationState.h"
#include "core/ui/auth/PasswordRecoveryController.h"
#include "root/AppModuleList.h"
#include "root/AppServices.h"
#include "root/AuthBridge.h"
#include "root/CoreScreens.h"

#include <QDebug>

#include <array>
#include <cstdlib>
#include <exception>
#include <utility>

#include <execinfo.h>

namespace quorvane {

namespace {
// The device's one preference store, already open, for the data providers that ask for theirs.
QCoro::Task<std::shared_ptr<PreferenceStore>> readyPreferenceStore(std::shared_ptr<PreferenceStore> store)
{
    co_return store;
}

// The providers that have no create function of their own, or whose default would be wrong for
// the application: the container refuses to start without them.
RequiredOverrides appRequiredOverrides()
{
    return {&backendClientProvider, &appErrorReporterProvider, &authRecoveryIntentProvider, &authStorageProvider,
        &passwordRecoveryListenerProvider, &preferenceStoreProvider, &localPreferenceStoreProvider};
}

template<typename T>
std::shared_ptr<T> unowned(T& value)
{
    return std::shared_ptr<T>(&value, [](T*) {});
}

// The debug text of a time-out that start-up tolerates: the error, a line break and the stack of
// the place that gave up waiting.
QString timeoutLogText(const TimeoutError& error)
{
    QString text = QStringLiteral("TimeoutError after %1 ms: %2").arg(error.limit().count()).arg(error.message());
    text += u'\n';
    std::array<void*, 32> frames{};
    const int depth = ::backtrace(frames.data(), int(frames.size()));
    char** symbols = ::backtrace_symbols(frames.data(), depth);
    for (int i = 0; symbols && i < depth; ++i) {
        if (i > 0)
            text += u'\n';
        text += QStringLiteral("#%1 %2").arg(i).arg(QString::fromLocal8Bit(symbols[i]));
    }
    std::free(symbols);
    return text;
}
} // namespace

BootstrapResult::BootstrapResult() = default;
BootstrapResult::~BootstrapResult() = default;

bool BootstrapResult::completeAreas()
{
    if (areasFailure)
        std::rethrow_exception(areasFailure);
    if (!pendingAreas)
        return false;
    try {
        std::exchange(pendingAreas, {})();
    } catch (...) {
        areasFailure = std::current_exception();
        throw;
    }
    return true;
}

QCoro::Task<std::unique_ptr<BootstrapResult>> bootstrapApp(AppServices& services)
{
    const HostHooks& hooks = services.hooks();
    // 1. Window requests, not awaited; their outcome never matters here.
    if (hooks.requestWindowSetup)
        hooks.requestWindowSetup();
    // 2-4. The process-wide values, created by the first attempt that gets this far. The monitor
    // comes first: its reachability check needs only the address and runs while the stored session
    // is read and the client is prepared.
    services.ensureConnectionMonitor();
    ConnectionMonitor& monitor = *services.connectionMonitor();
    QCoro::Task<void> reachability = monitor.checkNow(true);
    std::exception_ptr preparation;
    try {
        co_await services.ensureAuthStorage();
        co_await services.ensureBackendClient();
    } catch (...) {
        preparation = std::current_exception();
    }
    // The check ends before the attempt does, also when the preparation failed.
    co_await std::move(reachability);
    if (preparation)
        std::rethrow_exception(preparation);
    BackendClient& client = *services.backendClient();

    // The start-up screen promises a connection: an attempt whose backend does not answer ends
    // in the failed state with Try Again instead of an application that cannot work.
    const AppConnectionStatus status = monitor.snapshot().status;
    if (status != AppConnectionStatus::connected && status != AppConnectionStatus::restored)
        throw BackendUnreachableError();

    // 5. Diagnostics: the reporter reaches the backend; its hooks are installed once per process.
    co_await configureDiagnostics(services.errorReporter(), client);

    // 6. A stored session about to expire is refreshed (or dropped when it is dead).
    co_await checkSessionAtStartup(client);

    auto result = std::make_unique<BootstrapResult>();
    // 7. The recovery listener gets 5 s to start; after that it goes on in the background and a
    // link it handles later still counts.
    result->listener = std::make_unique<PasswordRecoveryListener>(client, services.recoveryIntent(), hooks.links);
    constexpr std::chrono::seconds listenerLimit(5);
    const bool started = co_await waitWithin(result->listener->start(), services.clock(), listenerLimit);
    if (!started)
        qDebug().noquote() << timeoutLogText(TimeoutError(
            QStringLiteral("The password-recovery listener did not start in time."), listenerLimit));

    // 8. Declare the recovery listener ready; a refusal fails the attempt.
    if (hooks.registerRecoveryListener)
        co_await hooks.registerRecoveryListener();

    // 13-14. The overrides and the container around the application root.
    std::vector<ProviderOverride> overrides{
        overrideBackendClient(client),
        appErrorReporterProvider.overrideWithValue(unowned(services.errorReporter())),
        authRecoveryIntentProvider.overrideWithValue(unowned(services.recoveryIntent())),
        authStorageProvider.overrideWithValue(services.authStorage()),
        passwordRecoveryListenerProvider.overrideWithValue(result->listener.get()),
        preferenceStoreProvider.overrideWithValue(services.sharedPreferences()),
        localPreferenceStoreProvider.overrideWithValue(PreferenceStoreFactory(
            [store = services.sharedPreferences()] { return readyPreferenceStore(store); })),
    };
    if (hooks.platformMessenger)
        overrides.push_back(platformMessengerProvider.overrideWithValue(PlatformMessenger{hooks.platformMessenger}));
    if (hooks.desktopRuntime)
        overrides.push_back(desktopRuntimeProvider.overrideWithValue(hooks.desktopRuntime));
    if (SecureKeyValueStore* secure = services.secureStore())
        overrides.push_back(secureKeyValueStoreProvider.overrideWithValue(unowned(*secure)));
    // What the areas add: their overrides and what they contribute to each other's screens. Unless
    // the host names its areas, the start needs only the shell's own screens (the sign-in screen
    // among them); the areas' code is loaded once that is on screen, or before a session opens.
    result->modules = std::make_unique<AppModules>();
    if (hooks.registerModules) {
        hooks.registerModules(*result->modules);
    } else {
        registerCoreScreens(*result->modules);
        result->pendingAreas = [areas = result.get(), &navigation = services.navigation(),
                                later = hooks.registerLaterModules] {
            AppModules& modules = *areas->modules;
            if (later)
                later(modules);
            else
                loadAreaModules()(modules);
            areas->container->addOverridesBeforeFirstRead(modules.appOverrides(), modules.requiredPoints());
            navigation.setEntries(modules.navigation());
            if (areas->routes)
                areas->routes->growTo(modules.routeTable());
        };
    }
    for (ProviderOverride& added : result->modules->appOverrides())
        overrides.push_back(std::move(added));
    services.navigation().setEntries(result->modules->navigation());
    if (services.selfUpdateSupported())
        overrides.push_back(releaseHostProvider.overrideWithValue(ReleaseHost(services.settings().releaseHost)));
    // The meeting points the areas cannot work without: a start without one of them fails naming it.
    RequiredOverrides required = appRequiredOverrides();
    for (const detail::ProviderNode* point : result->modules->requiredPoints())
        required.push_back(point);
    result->container = std::make_unique<ProviderContainer>(std::move(overrides), services.clock(), required);
    ProviderContainer& container = *result->container;
    // The signed-in account's data lives in a child container that ends with the account; the
    // company key loads as soon as the account's company is known.
    result->account = std::make_unique<AccountSession>(container, [](ProviderContainer& account) {
        std::vector<std::unique_ptr<ProviderSubscription>> held;
        held.push_back(account.listen(encryptionWarmUpProvider));
        return held;
    });
    // An account opens only with every area there: a stored session's below, a later sign-in's as
    // soon as it is known (this connection comes before those that open the account). A failure
    // there is the root's to show (the next completeAreas rethrows it).
    AuthController& authentication = container.read(authControllerProvider);
    if (authenticatedUserId(authentication.state()))
        result->completeAreas();
    QObject::connect(&authentication, &AuthController::stateChanged, result->account.get(),
                     [areas = result.get()](const AuthenticationState&, const AuthenticationState& next) {
                         if (!authenticatedUserId(next))
                             return;
                         try {
                             areas->completeAreas();
                         } catch (...) {
                             // Kept in areasFailure: the root ends on it before the account's pages.
                         }
                     });
    result->themeMode = &container.read(themeModeProvider);
    result->locale = &container.read(appLocaleProvider);
    if (services.selfUpdateSupported())
        result->update = &container.read(appUpdateControllerProvider);
    result->auth = std::make_unique<AuthBridge>(container.read(accountRepositoryProvider),
                                                container.read(authControllerProvider), *result->listener);
    AuthBridge* bridge = result->auth.get();
    result->account->followAuthentication(container.read(authControllerProvider));
    result->recovery = std::make_unique<PasswordRecoveryController>(*bridge, bridge->recoveryIntent(),
                                                                    [bridge] { bridge->finishPasswordRecovery(); });

    // 9. The realtime connection follows the session from now on.
    result->tokenKeeper = std::make_unique<RealtimeTokenKeeper>();
    result->tokenKeeper->start(client);
    // 10. Desktop notifications, not awaited; a failure is reported, and ends nothing.
    if (hooks.setUpDesktopNotifications)
        startOwnedTask(&services, QStringLiteral("desktopNotificationsSetUp"), hooks.setUpDesktopNotifications);

    // 11-12. The router re-runs its redirects on every change of the recovery status.
    result->notifier = std::make_unique<RouterRefreshNotifier>();
    result->notifier->listenTo(&bridge->recoveryIntent(), &RecoveryIntentPort::changed);
    result->routes = std::make_unique<RouteTable>(result->modules->routeTable());
    result->router = std::make_unique<AppRouter>(*result->routes, *bridge);
    result->router->setRefreshNotifier(result->notifier.get());
    result->router->setNavigationObserver(&container.read(pageRouteObserverProvider));
    co_return result;
}

} // namespace quorvane
