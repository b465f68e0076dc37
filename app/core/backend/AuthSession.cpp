#include "core/backend/AuthSession.h"

#include "core/runtime/JsonReader.h"

namespace quorvane {

namespace {

Json objectOf(const JsonReader& json, const char* key)
{
    const Json* object = json.object(key);
    return object ? *object : Json::object();
}

} // namespace

std::optional<AuthUser> AuthUser::fromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const JsonReader fields(json);
    AuthUser user;
    user.id = fields.textOr("id");
    if (user.id.isEmpty())
        return std::nullopt;
    user.email = fields.textOr("email");
    user.userMetadata = objectOf(fields, "user_metadata");
    user.appMetadata = objectOf(fields, "app_metadata");
    user.raw = json;
    return user;
}

QString AuthUser::metadataText(const char* key) const
{
    return JsonReader(userMetadata).textOr(key);
}

std::optional<AuthSession> AuthSession::fromJson(const Json& json, Instant now)
{
    if (!json.is_object())
        return std::nullopt;
    const JsonReader fields(json);
    AuthSession session;
    session.accessToken = fields.textOr("access_token");
    session.refreshToken = fields.textOr("refresh_token");
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty())
        return std::nullopt;
    if (const std::optional<QString> tokenType = fields.nonEmptyText("token_type"))
        session.tokenType = *tokenType;
    session.expiresIn = fields.integer("expires_in", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0);
    session.expiresAt = fields.integer("expires_at", JsonReader::IntegerOf::wholePartOfAnyNumber);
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
