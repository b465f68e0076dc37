#include "core/auth/EncryptionWarmUp.h"

#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/BackgroundTask.h"

namespace quorvane {

void EncryptionWarmUp::onCompanyState(const CompanyState& state, EncryptionService& service, CompanyKeyLoader& loader,
                                      AsyncGuard::Ticket account)
{
    if (std::holds_alternative<CompanyStateSuccess>(state)) {
        if (!service.hasKey()) {
            // A failed or refused load is left to the next encrypted read or write.
            startOwnedTask(std::move(account), QStringLiteral("companyKeyWarmUp"),
                [&loader] { return ensureCompanyKeyLoaded(loader); });
        }
    } else if (std::holds_alternative<CompanyStateError>(state)) {
        service.clear();
    }
}

} // namespace quorvane
