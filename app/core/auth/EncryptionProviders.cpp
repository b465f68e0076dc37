/*
 * Wires the company key objects into the provider container with two lifetimes: one key holder for
 * the application, and a store, loader and warm-up per account. The account's view of the holder
 * does not own it but clears it on disposal. The warm-up feeds the company controller's states to
 * EncryptionWarmUp.
 */
#include "core/auth/EncryptionProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyController.h"
#include "core/auth/EncryptionWarmUp.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/CompanyKeyStore.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"

namespace quorvane {

const Provider<EncryptionService> encryptionServiceProvider{"encryptionService",
    [](Ref&) { return std::make_unique<EncryptionService>(); }};

const Provider<EncryptionService> accountEncryptionServiceProvider{"accountEncryptionService", ProviderScope::account,
    [](Ref& ref) {
        EncryptionService& service = ref.watch(encryptionServiceProvider);
        ref.onDispose([&service] { service.clear(); });
        // The deleter does nothing because the application's provider owns the holder; a deleting
        // one would destroy it with the account while others still refer to it.
        return std::shared_ptr<EncryptionService>(&service, [](EncryptionService*) {});
    }};

const Provider<FieldEncryption> fieldEncryptionProvider{"fieldEncryption",
    [](Ref& ref) { return std::make_unique<FieldEncryption>(ref.watch(encryptionServiceProvider)); }};

const Provider<CompanyKeyStore> companyKeyStoreProvider{"companyKeyStore", ProviderScope::account, [](Ref& ref) {
    return std::make_unique<CompanyKeyStore>(ref.watch(backendClientProvider), ref.watch(encryptionServiceProvider));
}};

const Provider<CompanyKeyLoader> companyKeyLoaderProvider{"companyKeyLoader", ProviderScope::account, [](Ref& ref) {
    return std::make_unique<CompanyKeyLoader>(ref.watch(backendClientProvider), ref.watch(encryptionServiceProvider));
}};

const Provider<EncryptionWarmUp> encryptionWarmUpProvider{"encryptionWarmUp", ProviderScope::account, [](Ref& ref) {
    EncryptionService& service = ref.watch(accountEncryptionServiceProvider);
    CompanyController& controller = ref.watch(companyControllerProvider);
    CompanyKeyLoader& loader = ref.watch(companyKeyLoaderProvider);
    const AsyncGuard::Ticket ticket = ref.ticket();
    const auto connection = QObject::connect(&controller, &CompanyController::stateChanged,
        [&controller, &service, &loader, ticket] {
            EncryptionWarmUp::onCompanyState(controller.state(), service, loader, ticket);
        });
    // The slot captures references to the service and loader, so it must not run once this
    // instance is disposed.
    ref.onDispose([connection] { QObject::disconnect(connection); });
    // The signal reports only later changes, so a company that loaded before the connection is
    // handled by this direct call.
    EncryptionWarmUp::onCompanyState(controller.state(), service, loader, ticket);
    return EncryptionWarmUp{};
}};

} // namespace quorvane
