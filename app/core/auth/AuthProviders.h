#pragma once

// The providers of the backend client and the sign-in state.

#include "core/auth/AuthenticationState.h"
#include "core/runtime/ProviderContainer.h"

namespace quorvane {

class AccountRepository;
class AppErrorReporter;
class AuthController;
class AuthRecoveryIntent;
class BackendClient;
class OwnedAuthStorage;
class PasswordRecoveryListener;
class SecureKeyValueStore;

// The one backend client of the process, created by the start-up sequence, which overrides this
// provider (overrideBackendClient); reading it without the override fails.
extern const Provider<BackendClient> backendClientProvider;

// Hands the container the process-wide client, which it does not own.
ProviderOverride overrideBackendClient(BackendClient& client);

// The diagnostics reporter. It lives as long as the process's start-up services (its kept events
// outlast a failed start-up attempt), which override this provider with it.
extern const Provider<AppErrorReporter> appErrorReporterProvider;

// The progress of a password-recovery link. The start-up hands over the one its recovery listener
// reports to; elsewhere each container has its own.
extern const Provider<AuthRecoveryIntent> authRecoveryIntentProvider;

// The stores of the session and the PKCE verifier; none unless the start-up provides them.
extern const Provider<OwnedAuthStorage*> authStorageProvider;

// The platform's secure storage for the secrets that features keep (GPS logins); the start-up puts
// the session storage's own store here. Without it, secrets last for the process only.
extern const Provider<SecureKeyValueStore> secureKeyValueStoreProvider;

extern const Provider<AccountRepository> accountRepositoryProvider;

// The started recovery listener; none by default, the start-up overrides it.
extern const Provider<PasswordRecoveryListener*> passwordRecoveryListenerProvider;

extern const Provider<AuthController> authControllerProvider;

// The current AuthenticationState; changes with every state change of the controller that makes
// it differ (the same state again changes nothing).
extern const Provider<AuthenticationState> authStateProvider;

} // namespace quorvane
