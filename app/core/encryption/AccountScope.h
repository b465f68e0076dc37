#pragma once

#include "core/backend/BackendClient.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace quorvane {

// The user of the client's current session, read at the moment of the call; none while signed out.
std::optional<QString> signedInUserId(BackendClient& client);

// The account a repository was built for: its backend client and the user signed in at that
// moment. Repositories check it before and after backend reads, so that a result that arrives
// after a sign-out or an account switch is refused instead of shown to the next account.
class AccountScope {
public:
    explicit AccountScope(BackendClient& client);

    // StateError "Account changed" unless the scope is not disposed, a user was captured and the
    // client's current user is still that user.
    void assertSameAccount() const;
    // Set when the repository's provider disposes it; every later check fails.
    void dispose() { m_disposed = true; }
    bool isDisposed() const { return m_disposed; }

    BackendClient* client() const { return m_client.data(); }
    const std::optional<QString>& capturedUserId() const { return m_userId; }

private:
    QPointer<BackendClient> m_client;
    std::optional<QString> m_userId;
    bool m_disposed = false;
};

} // namespace quorvane
