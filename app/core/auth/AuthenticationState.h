#pragma once

// The sign-in state of the application: initial, loading, authenticated with its user,
// unauthenticated, confirmationNeeded (the e-mail address awaits confirmation), error with one of
// the canonical messages of mapAuthError.

#include "core/models/StateUnion.h"
#include "core/runtime/Json.h"

#include <QString>

#include <optional>
#include <variant>

namespace quorvane {

struct AuthUser;

// The backend user as the state carries it.
struct AuthenticatedUser {
    QUORVANE_RECORD(AuthenticatedUser,
        (QString) id,
        (QString) email,
        (nlohmann::ordered_json) userMetadata,
        (nlohmann::ordered_json) appMetadata)

    static AuthenticatedUser fromAuthUser(const AuthUser& user);
    // A text entry of the user metadata ("first_name"); none when absent or not a text.
    std::optional<QString> metadataText(const char* key) const;
};

struct AuthenticationStateInitial { QUORVANE_UNION_CASE(AuthenticationStateInitial, AuthenticationState, initial) };
struct AuthenticationStateLoading { QUORVANE_UNION_CASE(AuthenticationStateLoading, AuthenticationState, loading) };
struct AuthenticationStateAuthenticated {
    QUORVANE_UNION_CASE(AuthenticationStateAuthenticated, AuthenticationState, authenticated,
        (AuthenticatedUser) user)
};
struct AuthenticationStateUnauthenticated {
    QUORVANE_UNION_CASE(AuthenticationStateUnauthenticated, AuthenticationState, unauthenticated)
};
struct AuthenticationStateConfirmationNeeded {
    QUORVANE_UNION_CASE(AuthenticationStateConfirmationNeeded, AuthenticationState, confirmationNeeded)
};
struct AuthenticationStateError {
    QUORVANE_UNION_CASE(AuthenticationStateError, AuthenticationState, error,
        (QString) message)
};
using AuthenticationState = std::variant<AuthenticationStateInitial, AuthenticationStateLoading,
    AuthenticationStateAuthenticated, AuthenticationStateUnauthenticated, AuthenticationStateConfirmationNeeded,
    AuthenticationStateError>;

// The user of an authenticated state; none for every other state.
std::optional<QString> authenticatedUserId(const AuthenticationState& state);

} // namespace quorvane
