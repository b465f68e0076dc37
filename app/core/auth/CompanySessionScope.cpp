#include "core/auth/CompanySessionScope.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/EncryptionService.h"

namespace quorvane {

CompanySessionScope CompanySessionScope::capture(BackendClient& client)
{
    const auto& service = EncryptionService::instance();
    CompanySessionScope scope;
    scope.m_client = &client;
    scope.m_userId = signedInUserId(client);
    scope.m_companyId = service.companyId();
    scope.m_keyEpoch = service.keyEpoch();
    return scope;
}

bool CompanySessionScope::isCurrent() const
{
    const auto& service = EncryptionService::instance();
    return m_client && signedInUserId(*m_client) == m_userId && service.companyId() == m_companyId
        && service.keyEpoch() == m_keyEpoch;
}

void CompanySessionScope::ensureCurrent() const
{
    if (!isCurrent())
        throw SessionScopeChangedError();
}

} // namespace quorvane
