#include "core/auth/AuthenticationState.h"

#include "core/backend/AuthSession.h"

namespace quorvane {

AuthenticatedUser AuthenticatedUser::fromAuthUser(const AuthUser& user)
{
    return AuthenticatedUser{.id = user.id, .email = user.email, .userMetadata = user.userMetadata,
        .appMetadata = user.appMetadata};
}

std::optional<QString> AuthenticatedUser::metadataText(const char* key) const
{
    if (!userMetadata.is_object())
        return std::nullopt;
    const auto it = userMetadata.find(key);
    if (it == userMetadata.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> authenticatedUserId(const AuthenticationState& state)
{
    if (const auto* authenticated = std::get_if<AuthenticationStateAuthenticated>(&state))
        return authenticated->user.id;
    return std::nullopt;
}

} // namespace quorvane
