/*
 * Answers who is signed in and which company they belong to, and derives from both the key that
 * separates one account's data from another's. The user comes from the client's session; the
 * company comes from backend rows. The plain key function only formats what it is given, while the
 * loading one first confirms the membership with the backend and then calls it.
 */
#include "core/auth/AccountContext.h"

#include "core/auth/AccountError.h"
#include "core/backend/BackendClient.h"
#include "core/encryption/AccountScope.h"
#include "core/enums/AuthEnums.h"
#include "core/runtime/JsonReader.h"

#include <QUrl>

namespace quorvane {

QString requireCurrentUserId(BackendClient& client)
{
    if (auto userId = signedInUserId(client))
        return *userId;
    throw AccountError(QStringLiteral("User not authenticated"));
}

QCoro::Task<std::optional<QString>> resolveCurrentCompanyId(BackendClient& client)
{
    // Read once, so both queries ask about the same user even if the session changes while the
    // first one runs.
    const std::optional<QString> userId = signedInUserId(client);
    if (!userId)
        co_return std::nullopt;
    const Json membership = co_await client.from(QStringLiteral("company_members"))
                                .select(QStringLiteral("company_id"))
                                .eq(QStringLiteral("user_id"), *userId)
                                .maybeSingle()
                                .execute();
    if (auto companyId = JsonReader(membership).nonEmptyText("company_id"))
        co_return companyId;
    const Json profile = co_await client.from(QStringLiteral("profiles"))
                             .select(QStringLiteral("company_id"))
                             .eq(QStringLiteral("id"), *userId)
                             .maybeSingle()
                             .execute();
    co_return JsonReader(profile).text("company_id");
}

QString verifiedAccountScopeKey(const std::optional<QString>& companyId, const std::optional<QString>& userId)
{
    const QString company = companyId ? companyId->trimmed() : QString();
    const QString user = userId ? userId->trimmed() : QString();
    if (company.isEmpty() || user.isEmpty())
        return QStringLiteral("guest");
    // Leaves !*'() as they are, while separators are encoded: "a b/c" becomes "a%20b%2Fc".
    const auto encode = [](const QString& part) { return QString::fromLatin1(QUrl::toPercentEncoding(part, "!*'()")); };
    return QStringLiteral("company_") + encode(company) + QStringLiteral(".user_") + encode(user);
}

// The optionals are taken by value because a coroutine may outlive its caller's arguments; the
// client is a reference and must stay alive until the end.
QCoro::Task<std::optional<QString>> loadVerifiedAccountScopeKey(BackendClient& client,
    std::optional<QString> authenticatedUserId, std::optional<UserProfile> profile)
{
    // Settles the cases that need no query, so a profile of another user never reaches the
    // backend.
    if (!authenticatedUserId || !profile || profile->id != *authenticatedUserId || !profile->companyId)
        co_return std::nullopt;
    const Json rows = co_await client.from(QStringLiteral("company_members"))
                          .select(QStringLiteral("company_id,role"))
                          .eq(QStringLiteral("user_id"), *authenticatedUserId)
                          .eq(QStringLiteral("company_id"), *profile->companyId)
                          .limit(1)
                          .execute();
    // The session may have changed during the query. A sign-out leaves no id, which also differs,
    // so the row is dropped in both cases.
    if (signedInUserId(client) != authenticatedUserId || !rows.is_array() || rows.size() != 1)
        co_return std::nullopt;
    const std::optional<QString> role = JsonReader(rows.front()).text("role");
    // The role only has to be one the enum knows; its value does not enter the key.
    if (!role || !enumFromStored<CompanyRole>(*role))
        co_return std::nullopt;
    co_return verifiedAccountScopeKey(profile->companyId, authenticatedUserId);
}

} // namespace quorvane
