/*
 * Takes a snapshot of the signed-in user and the encryption key's state, and later compares it
 * with the live state, throwing StateError once the account has changed. Scopes come from capture;
 * one without a client and service fails the check. Only pointers to those two are kept, so both
 * must outlive the scope.
 */
#include "domain/customers/CustomerAccessScope.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/AppErrors.h"

namespace quorvane {

namespace {
[[noreturn]] void accountChanged()
{
    throw StateError(QStringLiteral("Customer access account changed. Please retry."));
}
} // namespace

CustomerAccessScope CustomerAccessScope::capture(BackendClient& client, const EncryptionService& service)
{
    CustomerAccessScope scope;
    scope.m_client = &client;
    scope.m_service = &service;
    scope.m_userId = signedInUserId(client);
    scope.m_hadKey = service.hasKey();
    scope.m_keyUserId = service.hasKey() ? service.userId() : std::nullopt;
    scope.m_keyCompanyId = service.hasKey() ? service.companyId() : std::nullopt;
    scope.m_keyEpoch = service.keyEpoch();
    scope.m_companyId = scope.m_keyCompanyId;
    return scope;
}

void CustomerAccessScope::verifyUnchanged(bool requireKey) const
{
    if (!m_client || !m_service || signedInUserId(*m_client) != m_userId)
        accountChanged();
    const EncryptionService& service = *m_service;
    // A key owned by a user other than the captured one fails even if it was already loaded at
    // capture; a key that names no user passes this step.
    if (service.hasKey() && service.userId() && service.userId() != m_userId)
        accountChanged();
    // With requireKey, a key that arrived after a keyless capture is accepted if it names the same
    // user or none. Without this early return the comparison below would reject it, as hasKey has
    // changed.
    const bool keyLoadedSince = requireKey && !m_hadKey && service.hasKey()
        && (!service.userId() || service.userId() == m_userId)
        && (!m_keyCompanyId || m_keyCompanyId == service.companyId());
    if (keyLoadedSince)
        return;
    const std::optional<QString> keyUserId = service.hasKey() ? service.userId() : std::nullopt;
    const std::optional<QString> keyCompanyId = service.hasKey() ? service.companyId() : std::nullopt;
    // The epoch is compared besides the owner, so a changed epoch fails even when user and company
    // read the same.
    if (service.keyEpoch() != m_keyEpoch || keyUserId != m_keyUserId || keyCompanyId != m_keyCompanyId
        || service.hasKey() != m_hadKey)
        accountChanged();
}

void CustomerAccessScope::ensureSameCompany(const std::optional<QString>& customerCompanyId) const
{
    verifyUnchanged();
    // The captured company is the key's; when either side has none, there is nothing to compare
    // and no error.
    if (m_companyId && customerCompanyId && m_companyId != customerCompanyId)
        throw StateError(QStringLiteral("Customer belongs to another company"));
}

} // namespace quorvane
