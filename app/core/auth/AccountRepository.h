#pragma once

#include "core/backend/AuthSession.h"
#include "core/runtime/AsyncGuard.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class OwnedAuthStorage;

// The account-level operations of the signed-in user: the profile's link to the company of the
// membership, the local sign-out, the membership check and the password reset.
class AccountRepository {
public:
    // `storage` may be null (no stored session to clear). Both must outlive the repository.
    AccountRepository(BackendClient& client, OwnedAuthStorage* storage);

    BackendClient& client() const { return m_client; }
    std::optional<QString> currentUserId() const;

    // Links the user's profile to the company of their membership (written only when it differs),
    // or creates the profile from the sign-up metadata when there is no membership.
    QCoro::Task<void> syncProfileCompanyFromMembership();
    // Inserts the profile {name from "first_name" and "last_name", or "User"; currency "EUR"}
    // unless one exists.
    QCoro::Task<void> createProfileFromMetadata(AuthUser user);
    // Signs out on this device and clears the stored session and verifier; the storage is
    // cleared even when the sign-out fails, whose failure is then raised.
    QCoro::Task<void> signOutAndClearStorage();
    // Whether the signed-in user has a membership with a company.
    QCoro::Task<bool> hasCompanyMembership();
    // The recovery e-mail whose link comes back to "quorvane://auth/reset-password".
    QCoro::Task<void> requestPasswordReset(QString email);
    QCoro::Task<void> updatePassword(QString newPassword);

    // The profile's display name from the sign-up metadata.
    static QString profileNameFromMetadata(const Json& metadata);

private:
    QString nowIso() const;

    BackendClient& m_client;
    OwnedAuthStorage* m_storage;
    AsyncGuard m_lifetime;
};

} // namespace quorvane
