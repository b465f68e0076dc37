/*
 * Carries out the account's operations against the backend: linking a profile to its company,
 * signing out, and password changes. After reading the membership, the linking either updates the
 * existing profile row or makes sure that one exists. The user is taken from the client's session
 * at each call and not cached here. Most methods are coroutines, so the client must outlive any
 * call still running.
 */
#include "core/auth/AccountRepository.h"

#include "core/auth/PasswordRecoveryListener.h"
#include "core/auth/ProfileRepository.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/OwnedAuthStorage.h"
#include "core/encryption/AccountScope.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/JsonReader.h"

namespace quorvane {

// The storage is optional and not owned; sign-out skips the clearing when it is null.
AccountRepository::AccountRepository(BackendClient& client, OwnedAuthStorage* storage)
    : m_client(client), m_storage(storage)
{
}

std::optional<QString> AccountRepository::currentUserId() const
{
    return signedInUserId(m_client);
}

QString AccountRepository::nowIso() const
{
    // Instants go to the backend in UTC with their zone designator, never as local wall time.
    return m_client.clock().now().toUtc().toIsoUtc();
}

// Blank or absent parts are dropped: "Ada" with a last name of spaces gives "Ada", and two blank
// parts give "User".
QString AccountRepository::profileNameFromMetadata(const Json& metadata)
{
    QStringList parts;
    for (const char* key : {"first_name", "last_name"}) {
        const QString part = JsonReader(metadata).textOr(key).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.isEmpty() ? QStringLiteral("User") : parts.join(u' ');
}

QCoro::Task<void> AccountRepository::syncProfileCompanyFromMembership()
{
    const std::optional<AuthUser> user = m_client.auth().currentUser();
    if (!user)
        co_return;
    // This repository may go while the membership is read, at a sign-out: then nothing more is read
    // or written through it.
    const auto alive = m_lifetime.ticket();
    const Json membership = co_await m_client.from(QStringLiteral("company_members"))
                                .select(QStringLiteral("company_id"))
                                .eq(QStringLiteral("user_id"), user->id)
                                .maybeSingle()
                                .execute();
    // Must come before any further use of a member, since the object may be gone after the await.
    // It throws rather than returns, so the caller does not take the linking as done.
    if (!alive)
        throw StateError(QStringLiteral("The account ended while its profile was being linked to its company."));
    const QString companyId = JsonReader(membership).textOr("company_id");
    // Without a company there is nothing to link, but the user still gets a profile row.
    if (companyId.isEmpty()) {
        co_await createProfileFromMetadata(*user);
        co_return;
    }
    Json changes = Json::object();
    changes["company_id"] = companyId;
    changes["updated_at"] = nowIso();
    // A profile already linked to the company is not written again.
    const QList<RestCondition> unlinked{RestCondition::isNull(QStringLiteral("company_id")),
        RestCondition::neq(QStringLiteral("company_id"), companyId)};
    // Matches the user's row if its company is null or a different one. The null condition is
    // needed because in SQL a comparison of null with "not equal" is not true, so an unlinked
    // profile would otherwise be passed over.
    RestQuery query = m_client.from(QStringLiteral("profiles"));
    query.update(std::move(changes)).eq(QStringLiteral("id"), user->id).anyOf(unlinked);
    co_await query.execute();
}

// Takes the user by value so that it stays valid across the await. An existing row with the same
// id is left as it is, so repeating the call does not overwrite a name edited since.
QCoro::Task<void> AccountRepository::createProfileFromMetadata(AuthUser user)
{
    Json row = ProfileRepository::newProfileRow(user.id, profileNameFromMetadata(user.userMetadata), nowIso());
    co_await m_client.from(QStringLiteral("profiles"))
        .upsert(std::move(row), QStringLiteral("id"), RestResolution::ignoreDuplicates)
        .execute();
}

// The local storage is cleared whether or not the sign-out succeeds. After a successful sign-out,
// a failure to clear reaches the caller.
QCoro::Task<void> AccountRepository::signOutAndClearStorage()
{
    std::exception_ptr signOutFailure;
    try {
        co_await m_client.auth().signOut();
    } catch (...) {
        // Stored for later because C++ does not allow co_await inside a catch block, and the
        // clearing has to be awaited.
        signOutFailure = std::current_exception();
    }
    if (signOutFailure) {
        if (m_storage) {
            try {
                co_await m_storage->clear();
            } catch (...) {
                // The sign-out's own failure is the one worth reporting.
            }
        }
        std::rethrow_exception(signOutFailure);
    }
    if (m_storage)
        co_await m_storage->clear();
}

// A membership row counts only if it names a company; an empty company id gives false, as does a
// missing user.
QCoro::Task<bool> AccountRepository::hasCompanyMembership()
{
    const std::optional<QString> userId = currentUserId();
    if (!userId)
        co_return false;
    const Json row = co_await m_client.from(QStringLiteral("company_members"))
                         .select(QStringLiteral("company_id"))
                         .eq(QStringLiteral("user_id"), *userId)
                         .maybeSingle()
                         .execute();
    co_return JsonReader(row).nonEmptyText("company_id").has_value();
}

QCoro::Task<void> AccountRepository::requestPasswordReset(QString email)
{
    co_await m_client.auth().resetPasswordForEmail(email, QString::fromLatin1(kPasswordResetRedirect));
}

QCoro::Task<void> AccountRepository::updatePassword(QString newPassword)
{
    Json attributes = Json::object();
    attributes["password"] = newPassword;
    co_await m_client.auth().updateUser(std::move(attributes));
}

} // namespace quorvane
