/*
 * Records the signed-in user, the key's company and the key epoch at one moment and later compares
 * them with the live values, so a long operation can stop with an exception between steps. The
 * epoch can reveal a key change that leaves both ids equal.
 */
#include "core/auth/CompanySessionScope.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/EncryptionService.h"

namespace quorvane {

CompanySessionScope CompanySessionScope::capture(BackendClient& client, const EncryptionService& service)
{
    CompanySessionScope scope;
    scope.m_client = &client;
    scope.m_service = &service;
    scope.m_userId = signedInUserId(client);
    scope.m_companyId = service.companyId();
    scope.m_keyEpoch = service.keyEpoch();
    return scope;
}

bool CompanySessionScope::isCurrent() const
{
    return m_client && m_service && signedInUserId(*m_client) == m_userId && m_service->companyId() == m_companyId
        && m_service->keyEpoch() == m_keyEpoch;
}

void CompanySessionScope::ensureCurrent() const
{
    if (!isCurrent())
        throw SessionScopeChangedError();
}

} // namespace quorvane
