#pragma once

#include "core/models/CompanyRecords.h"
#include "core/runtime/Json.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

inline constexpr char kProfileColumns[] =
    "id, name, avatar_url, default_currency, phone_number, company_id, signature_url, stamp_url, updated_at";

// The signed-in user's row of `profiles`.
class ProfileRepository {
public:
    explicit ProfileRepository(BackendClient& client) : m_client(client) {}

    // The profile; a user without one gets {name "User", currency "EUR"}. AccountError "User not
    // authenticated" without a session; "Failed to create new profile: " + cause when that insert
    // fails.
    QCoro::Task<UserProfile> loadOrCreate();
    // Trims and checks the name (1 to 50 characters) and the phone (at most 20; empty clears it).
    QCoro::Task<UserProfile> updateProfile(std::optional<QString> defaultCurrency, std::optional<QString> name,
        std::optional<QString> phoneNumber);

    // Writes these columns of the user's row and returns the row read back.
    QCoro::Task<UserProfile> updateColumns(Json changes);

    // AccountError "Missing required field: <key>" for id, name and updated_at in that order; a
    // value of the wrong type fails with RecordJsonException.
    static UserProfile parseProfile(const Json& row);
    // A new profile: the name, currency "EUR", nothing else set.
    static Json newProfileRow(const QString& userId, const QString& name, const QString& updatedAt);

private:
    QString requireUserId() const;
    QString nowIso() const;

    BackendClient& m_client;
};

} // namespace quorvane
