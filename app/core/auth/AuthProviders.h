#pragma once

// The providers of the backend client and the sign-in state.

#include "core/auth/AccountRepository.h"
#include "core/auth/AuthController.h"
#include "core/auth/AuthRecoveryIntent.h"
#include "core/backend/AppErrorReporter.h"
#include "core/auth/AuthenticationState.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/ProviderContainer.h"

#include <memory>

namespace quorvane {

class OwnedAuthStorage;
class PasswordRecoveryListener;

// The one backend client of the process, created by the start-up sequence, which overrides this
// provider (overrideBackendClient); reading it without the override fails.
inline const Provider<BackendClient> backendClientProvider{"backendClient", mustOverride};

// Hands the container the process-wide client, which it does not own.
inline ProviderOverride overrideBackendClient(BackendClient& client)
{
    return backendClientProvider.overrideWithValue(std::shared_ptr<BackendClient>(&client, [](BackendClient*) {}));
}

// The diagnostics reporter. It lives as long as the process's start-up services (its kept events
// outlast a failed start-up attempt), which override this provider with it.
inline const Provider<AppErrorReporter> appErrorReporterProvider{"appErrorReporter", mustOverride};

// The progress of a password-recovery link. The start-up hands over the one its recovery listener
// reports to; elsewhere each container has its own.
inline const Provider<AuthRecoveryIntent> authRecoveryIntentProvider{"authRecoveryIntent",
    [](Ref&) { return std::make_unique<AuthRecoveryIntent>(); }};

// The stores of the session and the PKCE verifier; none unless the start-up provides them.
inline const Provider<OwnedAuthStorage*> authStorageProvider{"authStorage",
    [](Ref&) -> OwnedAuthStorage* { return nullptr; }};

inline const Provider<AccountRepository> accountRepositoryProvider{"accountRepository", [](Ref& ref) {
    return std::make_unique<AccountRepository>(ref.watch(backendClientProvider), ref.watch(authStorageProvider));
}};

// The started recovery listener; none by default, the start-up overrides it.
inline const Provider<PasswordRecoveryListener*> passwordRecoveryListenerProvider{"passwordRecoveryListener",
    [](Ref&) -> PasswordRecoveryListener* { return nullptr; }};

inline const Provider<AuthController> authControllerProvider{"authController", [](Ref& ref) {
    return std::make_unique<AuthController>(ref.watch(accountRepositoryProvider), ref.watch(authRecoveryIntentProvider),
        ref.watch(passwordRecoveryListenerProvider));
}};

// The current AuthenticationState; changes with every state change of the controller.
inline const Provider<AuthenticationState> authStateProvider{"authState", [](Ref& ref) {
    AuthController& controller = ref.watch(authControllerProvider);
    Ref self = ref;
    const auto connection = QObject::connect(&controller, &AuthController::stateChanged,
        [self](const AuthenticationState&, const AuthenticationState& next) mutable {
            if (self.isCurrent())
                self.setSelf(next);
        });
    ref.onDispose([connection] { QObject::disconnect(connection); });
    return controller.state();
}};

} // namespace quorvane
