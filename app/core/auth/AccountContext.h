#pragma once

// Who is signed in and which company they work for, read from the backend client's current
// session at the moment of the call.

#include "core/models/CompanyRecords.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// The session user's id; AccountError "User not authenticated" without a session.
QString requireCurrentUserId(BackendClient& client);

// The membership's company when it names one, else the profile's; none without a user.
QCoro::Task<std::optional<QString>> resolveCurrentCompanyId(BackendClient& client);

// "company_" + company id + ".user_" + user id, each trimmed and percent-encoded as a URI
// component; "guest" when either is missing or blank.
QString verifiedAccountScopeKey(const std::optional<QString>& companyId, const std::optional<QString>& userId);

// The verified account scope of the user: only when the profile belongs to the user, names a
// company, and the user's membership row of that company has one of the four roles, read while
// the same user is still signed in. None otherwise.
QCoro::Task<std::optional<QString>> loadVerifiedAccountScopeKey(BackendClient& client,
    std::optional<QString> authenticatedUserId, std::optional<UserProfile> profile);

} // namespace quorvane
