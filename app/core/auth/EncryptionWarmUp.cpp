#include "core/auth/EncryptionProviders.h"

namespace quorvane {

void EncryptionWarmUp::onCompanyState(const CompanyState& state, CompanyKeyLoader& loader)
{
    if (std::holds_alternative<CompanyStateSuccess>(state)) {
        if (!EncryptionService::instance().hasKey()) {
            // A failed or refused load is left to the next encrypted read or write.
            [](CompanyKeyLoader& l) -> QCoro::Task<void> { co_await ensureCompanyKeyLoaded(l); }(loader);
        }
    } else if (std::holds_alternative<CompanyStateError>(state)) {
        EncryptionService::instance().clear();
    }
}

} // namespace quorvane
