/*
 * Builds the account's VIES client from its settings and its audit sink, and runs invoice VAT
 * lookups with it. Settings start from the defaults and take overrides from the environment, while
 * the sink is made from the account's backend client.
 */
#include "partners/api/ViesProviders.h"
#include "core/runtime/EnvironmentSettings.h"

#include "core/runtime/BackgroundTask.h"
#include "domain/customers/CustomerDataProviders.h"
#include "partners/api/InvoiceVatLookup.h"

namespace quorvane {

std::unique_ptr<ViesClient> makeViesClient(Ref& ref)
{
    const ViesSettings& settings = ref.watch(viesSettingsProvider);
    std::shared_ptr<VatValidationAuditSink> audit = ref.watch(vatValidationAuditSinkProvider);
    const AsyncGuard::Ticket owner = ref.ticket();
    // The callback runs long after this function has returned, so it captures the sink and the
    // ticket by value and leaves ref out. It passes no company id, which leaves that choice to the
    // sink.
    auto client = std::make_unique<ViesClient>(settings, ref.clock(), [audit, owner](const VatCheckResult& result) {
        startOwnedTask(owner, QStringLiteral("vatValidationAudit"),
                       [audit, result] { return recordVatValidationEvent(audit, result); });
    });
    // Disposal destroys the client, which closes it: checks in flight end with "VAT service closed".
    return client;
}

QCoro::Task<void> lookupInvoiceVatNumber(ProviderContainer& account, InvoiceVatLookupEditor& editor)
{
    // The lookup service lives in this frame until the lookup ends. The container and the editor
    // are references, so the caller must keep both alive until the task has finished.
    VatLookupService service(account.read(viesClientProvider));
    QCoro::Task<void> looking = lookupVatNumber(editor, account.read(customersRepositoryProvider), service);
    co_await looking;
}

} // namespace quorvane

namespace quorvane {

const Provider<ViesSettings> viesSettingsProvider{"viesSettings", [](Ref&) {
    ViesSettings settings = ViesSettings::defaults();
    // Each variable replaces one field, and only when it yields a value; otherwise the default
    // stays.
    if (std::optional<QUrl> host = environmentUrl("QUORVANE_VIES_HOST"))
        settings.host = *host;
    // An unreadable root trusts nothing: VAT checks then fail instead of trusting another root.
    if (std::optional<QByteArray> root = environmentPem("QUORVANE_VIES_ROOT_PEM"))
        settings.trustRootPem = *root;
    if (std::optional<std::chrono::milliseconds> timeout = environmentMilliseconds("QUORVANE_VIES_TIMEOUT_MS", 1))
        settings.timeout = *timeout;
    if (std::optional<std::chrono::milliseconds> delay = environmentMilliseconds("QUORVANE_VIES_RETRY_DELAY_MS", 0))
        settings.retryDelay = *delay;
    return settings;
}};

const Provider<std::shared_ptr<VatValidationAuditSink>> vatValidationAuditSinkProvider{
    "vatValidationAuditSink", ProviderScope::account, [](Ref& ref) {
        return std::shared_ptr<VatValidationAuditSink>(
            std::make_shared<BackendVatValidationAudit>(ref.watch(backendClientProvider)));
    }};

const Provider<ViesClient> viesClientProvider{"viesClient", ProviderScope::account, makeViesClient};

} // namespace quorvane
