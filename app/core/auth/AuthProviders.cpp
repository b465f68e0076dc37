/*
 * Wires the sign-in objects together as providers. The account repository is built from the
 * backend client and the session storage, the controller from that repository plus the recovery
 * intent, the encryption service and the recovery listener. The state provider starts with the
 * controller's state and then follows its signal. The client and the error reporter have no
 * default, so start-up must override them before anything that depends on them is read.
 */
#include "core/auth/AuthProviders.h"

#include "core/auth/AccountRepository.h"
#include "core/auth/AuthController.h"
#include "core/auth/AuthRecoveryIntent.h"
#include "core/auth/EncryptionProviders.h"
#include "core/auth/PasswordRecoveryListener.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/BackendClient.h"
#include "core/backend/OwnedAuthStorage.h"
#include "core/backend/SecureKeyValueStore.h"
#include "core/encryption/EncryptionService.h"

namespace quorvane {

const Provider<BackendClient> backendClientProvider{"backendClient", mustOverride};

ProviderOverride overrideBackendClient(BackendClient& client)
{
    // The empty deleter makes this a non-owning pointer: dropping the last copy leaves the client
    // alive, so the client must outlive the container that gets this override.
    return backendClientProvider.overrideWithValue(std::shared_ptr<BackendClient>(&client, [](BackendClient*) {}));
}

const Provider<AppErrorReporter> appErrorReporterProvider{"appErrorReporter", mustOverride};

const Provider<AuthRecoveryIntent> authRecoveryIntentProvider{"authRecoveryIntent",
    [](Ref&) { return std::make_unique<AuthRecoveryIntent>(); }};

// The value is a plain pointer and null by default, so what depends on it must cope with having no
// storage.
const Provider<OwnedAuthStorage*> authStorageProvider{"authStorage",
    [](Ref&) -> OwnedAuthStorage* { return nullptr; }};

const Provider<SecureKeyValueStore> secureKeyValueStoreProvider{"secureKeyValueStore",
    [](Ref&) { return std::make_unique<MemorySecureKeyValueStore>(); }};

const Provider<AccountRepository> accountRepositoryProvider{"accountRepository", [](Ref& ref) {
    return std::make_unique<AccountRepository>(ref.watch(backendClientProvider), ref.watch(authStorageProvider));
}};

const Provider<PasswordRecoveryListener*> passwordRecoveryListenerProvider{"passwordRecoveryListener",
    [](Ref&) -> PasswordRecoveryListener* { return nullptr; }};

const Provider<AuthController> authControllerProvider{"authController", [](Ref& ref) {
    return std::make_unique<AuthController>(ref.watch(accountRepositoryProvider), ref.watch(authRecoveryIntentProvider),
        ref.watch(encryptionServiceProvider), ref.watch(passwordRecoveryListenerProvider));
}};

const Provider<AuthenticationState> authStateProvider{"authState", [](Ref& ref) {
    AuthController& controller = ref.watch(authControllerProvider);
    // A copy, because the slot below runs long after this function has returned and its parameter
    // is gone.
    Ref self = ref;
    // The end of a sign-in's checks names the same user again: only a change is told, so that
    // what follows the state is not made again for nothing.
    const auto connection = QObject::connect(&controller, &AuthController::stateChanged,
        [self](const AuthenticationState& previous, const AuthenticationState& next) mutable {
            // A signal may still arrive once this build of the provider has been replaced;
            // isCurrent() keeps such a late one from overwriting the newer value.
            if (self.isCurrent() && next != previous)
                self.setSelf(next);
        });
    // Without this, each rebuild would leave one more slot connected to a controller that may live
    // on.
    ref.onDispose([connection] { QObject::disconnect(connection); });
    return controller.state();
}};

} // namespace quorvane
