#include "core/encryption/EncryptionGuards.h"

#include "core/runtime/AppErrors.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"

namespace quorvane {

QCoro::Task<void> ensureEncryptionReady(CompanyKeyLoader& loader, QString failureMessage)
{
    // The loader may be a member of a repository that ends with its account while the key loads;
    // the service outlives it, so only the service is asked after the wait.
    EncryptionService& service = loader.service();
    if (service.hasKey())
        co_return;
    const AsyncGuard::Ticket holder = service.lifetime();
    const bool loaded = co_await ensureCompanyKeyLoaded(loader);
    // A holder that went meanwhile is not asked again.
    if (!loaded && (!holder || !service.hasKey()))
        throw StateError(failureMessage);
}

QCoro::Task<void> ensureAccountKeyLoaded(const AccountScope& scope, EncryptionService& service, QString failureMessage)
{
    scope.assertSameAccount();
    CompanyKeyLoader loader(*scope.client(), service);
    const bool loaded = co_await ensureCompanyKeyLoaded(loader);
    if (!loaded)
        throw StateError(failureMessage);
    scope.assertSameAccount();
}

QCoro::Task<void> loadEncryptionKeyIfMissing(CompanyKeyLoader& loader)
{
    if (loader.service().hasKey())
        co_return;
    co_await ensureCompanyKeyLoaded(loader);
}

} // namespace quorvane
