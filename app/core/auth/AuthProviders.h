#pragma once

// The providers of the backend client and the sign-in state.

#include "core/auth/AccountRepository.h"
#include "core/auth/AuthController.h"
#include "core/auth/AuthenticationState.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/ProviderContainer.h"

#include <memory>

namespace quorvane {

class OwnedAuthStorage;
class PasswordRecoveryListener;

// The one backend client of the process, created by the start-up sequence. The provider never
// creates a client: the start-up overrides it (overrideBackendClient), and reading it without the
// override fails.
inline const Provider<BackendClient> backendClientProvider{"backendClient",
    [](Ref&) -> std::shared_ptr<BackendClient> {
        throw StateError(QStringLiteral("Provider should be overridden in the app"));
    }};

// Hands the container the process-wide client, which it does not own.
inline ProviderOverride overrideBackendClient(BackendClient& client)
{
    return backendClientProvider.overrideWithValue(std::shared_ptr<BackendClient>(&client, [](BackendClient*) {}));
}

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
    return std::make_unique<AuthController>(ref.watch(accountRepositoryProvider),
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
