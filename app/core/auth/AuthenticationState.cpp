/*
 * Copies the backend's user into the state's own record, and reads single values back out of a
 * record or a state.
 */
#include "core/auth/AuthenticationState.h"

#include "core/backend/AuthSession.h"
#include "core/runtime/JsonReader.h"

namespace quorvane {

AuthenticatedUser AuthenticatedUser::fromAuthUser(const AuthUser& user)
{
    return AuthenticatedUser{.id = user.id, .email = user.email, .userMetadata = user.userMetadata,
        .appMetadata = user.appMetadata};
}

std::optional<QString> AuthenticatedUser::metadataText(const char* key) const
{
    return JsonReader(userMetadata).text(key);
}

std::optional<QString> authenticatedUserId(const AuthenticationState& state)
{
    // get_if gives null for the other alternatives, where std::get would throw.
    if (const auto* authenticated = std::get_if<AuthenticationStateAuthenticated>(&state))
        return authenticated->user.id;
    return std::nullopt;
}

} // namespace quorvane
