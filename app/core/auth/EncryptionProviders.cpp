#include "core/auth/EncryptionProviders.h"

namespace quorvane {

const Provider<EncryptionService> encryptionServiceProvider{"encryptionService", ProviderScope::account, [](Ref& ref) {
    ref.onDispose([] {
        EncryptionService::instance().clear();
        CiphertextCache::instance().clear();
    });
    return std::shared_ptr<EncryptionService>(&EncryptionService::instance(), [](EncryptionService*) {});
}};

const Provider<CompanyKeyStore> companyKeyStoreProvider{"companyKeyStore", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CompanyKeyStore>(ref.watch(backendClientProvider)); }};

const Provider<CompanyKeyLoader> companyKeyLoaderProvider{"companyKeyLoader", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CompanyKeyLoader>(ref.watch(backendClientProvider)); }};

const Provider<EncryptionWarmUp> encryptionWarmUpProvider{"encryptionWarmUp", ProviderScope::account, [](Ref& ref) {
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
