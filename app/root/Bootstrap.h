#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AppRouter;
class AppServices;
class AuthBridge;
class PasswordRecoveryController;
class RealtimeTokenKeeper;
class RouterRefreshNotifier;

// What one successful start-up attempt made for the application root.
struct BootstrapResult {
    BootstrapResult();
    ~BootstrapResult();
    std::unique_ptr<AuthBridge> auth;
    std::unique_ptr<PasswordRecoveryController> recovery;
    std::unique_ptr<RouterRefreshNotifier> notifier;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<RealtimeTokenKeeper> tokenKeeper;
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
