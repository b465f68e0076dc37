#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AccountSession;
class AppLocaleController;
class AppModules;
class AppRouter;
class AppServices;
class AppUpdateController;
class AuthBridge;
class PasswordRecoveryController;
class PasswordRecoveryListener;
class ProviderContainer;
class ThemeModeController;
class RealtimeTokenKeeper;
class RouteTable;
class RouterRefreshNotifier;

// What one successful start-up attempt made for the application root: what the areas' modules
// add, the provider container with the start-up overrides (the backend client, the error reporter,
// the recovery intent and listener, the auth storage, the preference stores, the customers
// repository, the settings of the run, the release host and the modules' own), the signed-in
// account's session of child containers, and what the root works with. Declared in the order
// they depend on each other, so they end in reverse.
struct BootstrapResult {
    BootstrapResult();
    ~BootstrapResult();
    std::unique_ptr<AppModules> modules;
    std::unique_ptr<PasswordRecoveryListener> listener;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<AccountSession> account;
    ThemeModeController* themeMode = nullptr;
    AppLocaleController* locale = nullptr;
    AppUpdateController* update = nullptr; // none without self-update
    std::unique_ptr<AuthBridge> auth;
    std::unique_ptr<PasswordRecoveryController> recovery;
    std::unique_ptr<RouterRefreshNotifier> notifier;
    // The shell's own routes and the modules'.
    std::unique_ptr<RouteTable> routes;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<RealtimeTokenKeeper> tokenKeeper;
    // The areas still to register, when the start-up left them for later (HostHooks): their code
    // is loaded, their overrides join the container, their routes the table and their entries the
    // navigation. None once they registered.
    std::function<void()> pendingAreas;
    // Why they could not register, once that failed.
    std::exception_ptr areasFailure;

    // Registers the pending areas; false when there were none. Throws what loading or registering
    // them threw (EngineUnavailableError, MissingOverrideError, ...), then and on every later call;
    // the result is of no use then.
    bool completeAreas();
};

// The backend did not answer the reachability check of the start-up.
class BackendUnreachableError : public std::runtime_error {
public:
    BackendUnreachableError() : std::runtime_error("the backend did not respond") {}
};

// One start-up attempt: window requests, auth storage, connection monitor, backend client (each
// created once per process), a reachability check, the stored-session check, the recovery
// hand-shake with the host, the realtime token keeper, the notification set-up and the router.
// Fails with the error of the step that failed.
QCoro::Task<std::unique_ptr<BootstrapResult>> bootstrapApp(AppServices& services);

} // namespace quorvane
