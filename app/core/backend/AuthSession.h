#pragma once

// The signed-in user and session of the authentication interface, as the backend sends them.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QString>
#include <optional>

namespace quorvane {

struct AuthUser {
    QString id;
    QString email;
    Json userMetadata = Json::object();
    Json appMetadata = Json::object();
    // The whole user object as received, so that nothing the backend sends is lost.
    Json raw = Json::object();

    // A user object needs at least its id; anything else is taken as it comes.
    static std::optional<AuthUser> fromJson(const Json& json);
    // A text member of the user metadata ("first_name"), empty when absent.
    QString metadataText(const char* key) const;
};

struct AuthSession {
    QString accessToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresIn = 0;
    // Epoch seconds; none when the backend gave no expiry.
    std::optional<qint64> expiresAt;
    QString refreshToken;
    AuthUser user;

    // Reads a token answer or the stored form. `now` fills `expires_at` when only `expires_in`
    // came. None when a token or the user is missing.
    static std::optional<AuthSession> fromJson(const Json& json, Instant now);
    // The stored form: the backend's own field names.
    Json toJson() const;

    // True when the session expires within `margin` of `now` (the client's expiry test).
    bool expiresWithin(Instant now, std::chrono::seconds margin) const;
};

// The kinds of authentication events the backend client emits.
enum class AuthChangeEvent {
    initialSession,
    passwordRecovery,
    signedIn,
    signedOut,
    tokenRefreshed,
    userUpdated,
    userDeleted,
    mfaChallengeVerified,
};

} // namespace quorvane
