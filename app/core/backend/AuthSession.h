#pragma once

// The signed-in user and session of the authentication interface, as the backend sends them.

#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QString>

#include <array>
#include <chrono>
#include <optional>

namespace quorvane {

struct AuthUser {
    QUORVANE_RECORD(AuthUser,
        (QString) id,
        (QString) email,
        ((Json) userMetadata, Json::object()),
        ((Json) appMetadata, Json::object()),
        // The whole user object as received, so that nothing the backend sends is lost.
        ((Json) raw, Json::object()))

    // A text member of the user metadata ("first_name"), empty when absent.
    QString metadataText(const char* key) const;

    // A user object needs at least its id, a text that is not empty; anything else is taken as it
    // comes: an email that is no text is empty, metadata that are no objects are empty objects.
    struct NonEmptyTextForm;
    struct ObjectForm;
    struct AsReceivedForm;
    template <typename Self = AuthUser>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(id, NonEmptyTextForm), QUORVANE_JSON_LENIENT(email),
            QUORVANE_JSON_FORM(userMetadata, ObjectForm), QUORVANE_JSON_LENIENT(userMetadata),
            QUORVANE_JSON_FORM(appMetadata, ObjectForm), QUORVANE_JSON_LENIENT(appMetadata),
            QUORVANE_JSON_FROM_ROW(raw, AsReceivedForm)};
    }
};

// A token answer, and the stored form with the backend's own field names. The tokens are texts
// that are not empty; a token type that is none, empty or no text is "bearer"; the times are any
// number cut to whole seconds, else none (a lifetime 0). The user is written as it came.
struct AuthSession {
    QUORVANE_RECORD(AuthSession,
        (QString) accessToken,
        ((QString) tokenType, QStringLiteral("bearer")),
        (qint64) expiresIn,
        // Epoch seconds; none when the backend gave no expiry.
        (std::optional<qint64>) expiresAt,
        (QString) refreshToken,
        (AuthUser) user)

    // True when the session expires within `margin` of `now` (the client's expiry test).
    bool expiresWithin(Instant now, std::chrono::seconds margin) const;

    struct WholeSecondsForm;
    struct UserAsReceivedForm;
    template <typename Self = AuthSession>
    static constexpr auto jsonFields()
    {
        using NonEmptyTextForm = AuthUser::NonEmptyTextForm;
        return std::array{QUORVANE_JSON_FORM(accessToken, NonEmptyTextForm), QUORVANE_JSON_FORM(tokenType, NonEmptyTextForm),
            QUORVANE_JSON_LENIENT(tokenType), QUORVANE_JSON_FORM(expiresIn, WholeSecondsForm), QUORVANE_JSON_LENIENT(expiresIn),
            QUORVANE_JSON_FORM(expiresAt, WholeSecondsForm), QUORVANE_JSON_LENIENT(expiresAt),
            QUORVANE_JSON_OMIT_NULL(expiresAt), QUORVANE_JSON_FORM(refreshToken, NonEmptyTextForm),
            QUORVANE_JSON_FORM(user, UserAsReceivedForm)};
    }
    // Read at a moment (records::fromJsonAt), a session with a lifetime and no expiry expires
    // that long after it.
    static void jsonAfterRead(AuthSession& session, const records::JsonReadContext& context);
};

// The session of a token answer or of the stored form read at `now`; none when it does not fit
// (a token or the user missing, or not an object at all).
std::optional<AuthSession> readAuthSession(const Json& json, Instant now);
// The user of an answer; none when it does not fit.
std::optional<AuthUser> readAuthUser(const Json& json);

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

// Read and written through records::fromJson and records::toJson, compiled once with their forms
// in AuthSession.cpp.
QUORVANE_RECORD_JSON_EXTERN(quorvane::AuthUser)
QUORVANE_RECORD_JSON_EXTERN(quorvane::AuthSession)
