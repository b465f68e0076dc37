/*
 * Binds work to the user signed in when the scope was built, by comparing that id with the current
 * one.
 */
#include "core/encryption/AccountScope.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"

namespace quorvane {

std::optional<QString> signedInUserId(BackendClient& client)
{
    const auto& session = client.auth().currentSession();
    if (!session)
        return std::nullopt;
    return session->user.id;
}

AccountScope::AccountScope(BackendClient& client) : m_client(&client), m_userId(signedInUserId(client)) {}

void AccountScope::assertSameAccount() const
{
    // A scope built while signed out stays refused, even after a sign-in.
    if (m_disposed || !m_userId || !m_client || signedInUserId(*m_client) != m_userId)
        throw StateError(QStringLiteral("Account changed"));
}

} // namespace quorvane
