#pragma once

// The providers of the company key: the holder, the store, the loader, and the warm-up that
// loads the key as soon as the company is known.

#include "core/auth/AccountProviders.h"
#include "core/encryption/CiphertextCache.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/CompanyKeyStore.h"
#include "core/encryption/EncryptionService.h"

namespace quorvane {

// The holder of the company key. The key and the ciphertext cache are the account's: both are
// dropped when the account's container ends (sign-out, another user), whoever else holds them.
inline const Provider<EncryptionService> encryptionServiceProvider{"encryptionService", ProviderScope::account, [](Ref& ref) {
    ref.onDispose([] {
        EncryptionService::instance().clear();
        CiphertextCache::instance().clear();
    });
    return std::shared_ptr<EncryptionService>(&EncryptionService::instance(), [](EncryptionService*) {});
}};

inline const Provider<CompanyKeyStore> companyKeyStoreProvider{"companyKeyStore", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CompanyKeyStore>(ref.watch(backendClientProvider)); }};

inline const Provider<CompanyKeyLoader> companyKeyLoaderProvider{"companyKeyLoader", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CompanyKeyLoader>(ref.watch(backendClientProvider)); }};

// Follows the company controller: a loaded company starts the key load when no key is held (its
// outcome is not waited for; it ends with the account), a failed one drops the held key.
struct EncryptionWarmUp {
    static void onCompanyState(const CompanyState& state, EncryptionService& service, CompanyKeyLoader& loader,
                               AsyncGuard::Ticket account);
};

inline const Provider<EncryptionWarmUp> encryptionWarmUpProvider{"encryptionWarmUp", ProviderScope::account, [](Ref& ref) {
    EncryptionService& service = ref.watch(encryptionServiceProvider);
    CompanyController& controller = ref.watch(companyControllerProvider);
    CompanyKeyLoader& loader = ref.watch(companyKeyLoaderProvider);
    const AsyncGuard::Ticket ticket = ref.ticket();
    const auto connection = QObject::connect(&controller, &CompanyController::stateChanged,
        [&controller, &service, &loader, ticket] {
            EncryptionWarmUp::onCompanyState(controller.state(), service, loader, ticket);
        });
    ref.onDispose([connection] { QObject::disconnect(connection); });
    EncryptionWarmUp::onCompanyState(controller.state(), service, loader, ticket);
    return EncryptionWarmUp{};
}};

} // namespace quorvane
