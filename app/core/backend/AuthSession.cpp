#include "core/backend/AuthSession.h"

namespace quorvane {

namespace {

QString textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<QString>() : QString();
}

std::optional<qint64> integerOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

Json objectOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : Json::object();
}

} // namespace

std::optional<AuthUser> AuthUser::fromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    AuthUser user;
    user.id = textOf(json, "id");
    if (user.id.isEmpty())
        return std::nullopt;
    user.email = textOf(json, "email");
    user.userMetadata = objectOf(json, "user_metadata");
    user.appMetadata = objectOf(json, "app_metadata");
    user.raw = json;
    return user;
}

QString AuthUser::metadataText(const char* key) const
{
    return textOf(userMetadata, key);
}

std::optional<AuthSession> AuthSession::fromJson(const Json& json, Instant now)
{
    if (!json.is_object())
        return std::nullopt;
    AuthSession session;
    session.accessToken = textOf(json, "access_token");
    session.refreshToken = textOf(json, "refresh_token");
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty())
        return std::nullopt;
    const QString tokenType = textOf(json, "token_type");
    if (!tokenType.isEmpty())
        session.tokenType = tokenType;
    session.expiresIn = integerOf(json, "expires_in").value_or(0);
    session.expiresAt = integerOf(json, "expires_at");
    if (!session.expiresAt && session.expiresIn > 0)
        session.expiresAt = now.toUtc().microsSinceEpoch() / 1000000 + session.expiresIn;
    const auto user = json.find("user");
    if (user == json.end())
        return std::nullopt;
    auto parsedUser = AuthUser::fromJson(*user);
    if (!parsedUser)
        return std::nullopt;
    session.user = std::move(*parsedUser);
    return session;
}

Json AuthSession::toJson() const
{
    Json json = Json::object();
    json["access_token"] = accessToken;
    json["token_type"] = tokenType;
    json["expires_in"] = expiresIn;
    if (expiresAt)
        json["expires_at"] = *expiresAt;
    json["refresh_token"] = refreshToken;
    json["user"] = user.raw;
    return json;
}

bool AuthSession::expiresWithin(Instant now, std::chrono::seconds margin) const
{
    if (!expiresAt)
        return false;
    const qint64 nowSeconds = now.toUtc().microsSinceEpoch() / 1000000;
    return *expiresAt - nowSeconds <= margin.count();
}

} // namespace quorvane
