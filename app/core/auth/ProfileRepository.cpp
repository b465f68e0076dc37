/*
 * Reads, creates and updates the signed-in user's row in the profiles table. Requests ask for the
 * same columns and a single row, and parseProfile turns the answer into a UserProfile.
 * loadOrCreate reads first, inserts a default row if there is none, and reads again if another
 * insert came first; updateProfile checks its values and passes them to updateColumns.
 */
#include "core/auth/ProfileRepository.h"

#include "core/auth/AccountContext.h"
#include "core/auth/AccountError.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"

namespace quorvane {

namespace {

// The read of the user's own profile row.
RestQuery ownProfileRow(BackendClient& client, const QString& userId)
{
    RestQuery query = client.from(QStringLiteral("profiles"));
    query.select(QString::fromLatin1(kProfileColumns)).eq(QStringLiteral("id"), userId).single();
    return query;
}

QString utcNowIso(BackendClient& client)
{
    return client.clock().now().toUtc().toIsoUtc();
}

} // namespace

QString ProfileRepository::requireUserId() const
{
    return requireCurrentUserId(m_client);
}

QString ProfileRepository::nowIso() const
{
    return utcNowIso(m_client);
}

Json ProfileRepository::newProfileRow(const QString& userId, const QString& name, const QString& updatedAt)
{
    Json row = Json::object();
    row["id"] = userId;
    row["name"] = name;
    row["avatar_url"] = nullptr;
    row["default_currency"] = "EUR";
    row["phone_number"] = nullptr;
    row["signature_url"] = nullptr;
    row["stamp_url"] = nullptr;
    row["updated_at"] = updatedAt;
    return row;
}

UserProfile ProfileRepository::parseProfile(const Json& row)
{
    // Checked before the conversion so that the first missing field is named: a row without name
    // and updated_at reports name.
    for (const char* key : {"id", "name", "updated_at"}) {
        if (!row.is_object() || !row.contains(key))
            throw AccountError(QStringLiteral("Missing required field: ") + QLatin1String(key));
    }
    return records::fromJson<UserProfile>(row);
}

QCoro::Task<UserProfile> ProfileRepository::loadOrCreate()
{
    // The repository ends with the account (a sign-out) while the row is read: after the first
    // wait only the client, which outlives it, is used.
    BackendClient& client = m_client;
    const QString userId = requireUserId();
    std::exception_ptr failure;
    try {
        RestQuery read = ownProfileRow(client, userId);
        const Json row = co_await read.execute();
        co_return parseProfile(row);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a missing row leads to an insert. Other failures, such as a row that does not parse, go
    // to the caller unchanged.
    if (!isNoRowError(failure))
        std::rethrow_exception(failure);

    Json row = newProfileRow(userId, QStringLiteral("User"), utcNowIso(client));
    std::exception_ptr insertFailure;
    try {
        const Json created = co_await client.from(QStringLiteral("profiles"))
                                 .insert(std::move(row))
                                 .select(QString::fromLatin1(kProfileColumns))
                                 .single()
                                 .execute();
        co_return parseProfile(created);
    } catch (...) {
        insertFailure = std::current_exception();
    }
    // Another load of the same user (a second screen at the first sign-in) made it meanwhile.
    if (isUniqueConflictError(insertFailure)) {
        // This read has no handler of its own, so its errors reach the caller as they are, without
        // the prefix used below.
        RestQuery read = ownProfileRow(client, userId);
        const Json row = co_await read.execute();
        co_return parseProfile(row);
    }
    // Also reached when the inserted row comes back but does not parse, since that call is inside
    // the same try.
    throw AccountError(QStringLiteral("Failed to create new profile: ") + failureText(insertFailure));
}

QCoro::Task<UserProfile> ProfileRepository::updateProfile(std::optional<QString> defaultCurrency,
    std::optional<QString> name, std::optional<QString> phoneNumber)
{
    // Signed out fails before the values are checked.
    requireUserId();
    Json changes = Json::object();
    // Set on each update, so a call with no values still writes the row. An absent optional adds
    // no key and leaves its column alone.
    changes["updated_at"] = nowIso();
    if (name) {
        const QString trimmed = name->trimmed();
        if (trimmed.isEmpty())
            throw AccountError(QStringLiteral("Name cannot be empty"));
        // Counted after trimming and in UTF-16 units: 50 letters with spaces around them pass, 51
        // fail, and a character outside the basic plane counts as two.
        if (trimmed.size() > 50)
            throw AccountError(QStringLiteral("Name cannot be longer than 50 characters"));
        changes["name"] = trimmed;
    }
    if (defaultCurrency)
        changes["default_currency"] = *defaultCurrency;
    if (phoneNumber) {
        const QString trimmed = phoneNumber->trimmed();
        if (trimmed.size() > 20)
            throw AccountError(QStringLiteral("Phone number cannot be longer than 20 characters"));
        // A phone of only spaces trims to nothing and is stored as null, which clears the column.
        changes["phone_number"] = trimmed.isEmpty() ? Json(nullptr) : Json(trimmed);
    }
    co_return co_await updateColumns(std::move(changes));
}

QCoro::Task<UserProfile> ProfileRepository::updateColumns(Json changes)
{
    const QString userId = requireUserId();
    // The id filter limits the write to the user's own row, and single() makes the call fail if no
    // row matched.
    const Json row = co_await m_client.from(QStringLiteral("profiles"))
                         .update(std::move(changes))
                         .eq(QStringLiteral("id"), userId)
                         .select(QString::fromLatin1(kProfileColumns))
                         .single()
                         .execute();
    co_return parseProfile(row);
}

} // namespace quorvane
