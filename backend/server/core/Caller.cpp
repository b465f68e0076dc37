/*
 * Works out who is calling from a request's bearer token or API key. resolve() picks the
 * credential and resolveToken() turns it into a shared, constant Caller or a Failure. An API key
 * must equal a configured one and is then verified as a token itself. Verified tokens are cached
 * per thread, so the cache needs no lock, and a Caller handed out lives on after its entry is
 * dropped.
 */
#include "core/Caller.h"

#include "core/Config.h"
#include "core/Jwt.h"
#include "http/HttpRequest.h"

#include <QHash>

#include <openssl/crypto.h>

#include <algorithm>

namespace quorvane::backend {

namespace {

// An empty key matches nothing, so a request without a key cannot match a configured key that is
// empty. CRYPTO_memcmp takes the same time wherever the bytes differ; it needs equal lengths,
// hence the size test first.
bool sameKey(const QByteArray &a, const QByteArray &b)
{
    return !a.isEmpty() && a.size() == b.size() &&
           CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

// "aud" is one string or a list of them (RFC 7519, 4.1.3).
bool hasAudience(const nlohmann::json &claims, const char *audience)
{
    const auto aud = claims.find("aud");
    if (aud == claims.end())
        return false;
    if (aud->is_string())
        return aud->get<std::string>() == audience;
    if (aud->is_array())
        return std::any_of(aud->begin(), aud->end(), [&](const nlohmann::json &entry) {
            return entry.is_string() && entry.get<std::string>() == audience;
        });
    return false;
}

// Verifying a token costs an HMAC and two JSON parses, and a client sends the same token with
// every request for as long as it lives. Each thread keeps the callers of the tokens it verified
// lately; the times in them are checked again on every use.
struct VerifiedToken
{
    // The secret the token was verified with. An entry counts only while the configured secret is
    // still the same; otherwise the token is verified again and the entry replaced.
    QByteArray secret;
    std::shared_ptr<const Caller> caller;
    std::optional<double> expiresAt;
    std::optional<double> notBefore;
};

// Bounds the cache of each thread, not of the whole process.
constexpr qsizetype verifiedTokenLimit = 256;

QHash<QByteArray, VerifiedToken> &verifiedTokens()
{
    thread_local QHash<QByteArray, VerifiedToken> tokens;
    return tokens;
}

// Gives none for a claim that is missing or not a number; the cached path then has no time to test
// for it.
std::optional<double> numberClaim(const nlohmann::json &claims, const char *name)
{
    const auto found = claims.find(name);
    if (found == claims.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

} // namespace

QByteArray Caller::roleName() const
{
    switch (role) {
    case Role::Anon: return "anon";
    case Role::Authenticated: return "authenticated";
    case Role::ServiceRole: return "service_role";
    }
    // Reached only if role holds a value outside the three above.
    return "anon";
}

QString Caller::claimText(const char *name) const
{
    const auto it = claims.find(name);
    if (it == claims.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// The header goes first; the query string is searched only when the header is missing or empty,
// and its first apikey item is taken.
QByteArray CallerResolver::apiKeyOf(const HttpRequest &request)
{
    QByteArray key = request.header("apikey");
    if (key.isEmpty()) {
        for (const auto &[name, value] : request.queryItems())
            if (name == QLatin1String("apikey"))
                return value.toUtf8();
    }
    return key.trimmed();
}

// Compares the key only. It does not verify it as a token, so an expired key still passes here but
// not in resolve().
bool CallerResolver::hasValidApiKey(const HttpRequest &request, const Config &config)
{
    const QByteArray key = apiKeyOf(request);
    return sameKey(key, config.anonKey) || sameKey(key, config.serviceKey);
}

CallerResolver::Result CallerResolver::resolveToken(const QByteArray &token, const Config &config,
                                                    qint64 nowSeconds)
{
    QHash<QByteArray, VerifiedToken> &cache = verifiedTokens();
    if (const auto known = cache.constFind(token); known != cache.constEnd() && known->secret == config.jwtSecret) {
        const double now = static_cast<double>(nowSeconds);
        // The expiry second itself is already too late: with exp 1000, a request at 1000 is
        // refused and one at 999 passes. For notBefore the named second is already allowed.
        if (known->expiresAt && *known->expiresAt <= now)
            return {nullptr, Failure::TokenExpired};
        if (known->notBefore && *known->notBefore > now)
            return {nullptr, Failure::TokenInvalid};
        return {known->caller, Failure::None};
    }

    Jwt::Failure why = Jwt::Failure::Malformed;
    auto verified = Jwt::verify(token, config.jwtSecret, nowSeconds, &why);
    // Failures are not cached, so a bad token is verified afresh each time it is sent.
    if (!verified)
        return {nullptr, why == Jwt::Failure::Expired ? Failure::TokenExpired : Failure::TokenInvalid};

    Caller caller;
    const std::string role = verified->claims.value("role", std::string());
    // A user's token must have been issued for this API's users, not for another audience that
    // happens to share the secret.
    if (role == "authenticated" && !hasAudience(verified->claims, "authenticated"))
        return {nullptr, Failure::TokenInvalid};
    if (role == "anon")
        caller.role = Caller::Role::Anon;
    else if (role == "authenticated")
        caller.role = Caller::Role::Authenticated;
    else if (role == "service_role")
        caller.role = Caller::Role::ServiceRole;
    else
        return {nullptr, Failure::TokenInvalid};
    // The role and audience tests read verified->claims, so they must come before this move.
    // claimText() reads caller.claims, so the user id must come after it.
    caller.claims = std::move(verified->claims);
    caller.claimsJson = std::move(verified->claimsJson);
    caller.token = token;
    caller.userId = caller.claimText("sub");
    // Empties the whole cache instead of choosing a victim: token 257 clears the 256 before it and
    // starts again with one entry. Tokens still in use are verified once more and return.
    if (cache.size() >= verifiedTokenLimit)
        cache.clear();
    // Both times are read before the caller is moved into the shared object, which leaves its
    // claims unusable.
    const auto expiresAt = numberClaim(caller.claims, "exp");
    const auto notBefore = numberClaim(caller.claims, "nbf");
    auto shared = std::make_shared<const Caller>(std::move(caller));
    cache.insert(token, VerifiedToken{config.jwtSecret, shared, expiresAt, notBefore});
    return {std::move(shared), Failure::None};
}

CallerResolver::Result CallerResolver::resolve(const HttpRequest &request, const Config &config, qint64 nowSeconds)
{
    // A bearer token takes precedence, and when it is refused there is no fallback to the API key.
    // The size test makes first(7) valid and requires something after the prefix. Another scheme,
    // such as Basic, falls through to the key.
    const QByteArray authorization = request.header("authorization");
    if (authorization.size() > 7 && authorization.first(7).compare("bearer ", Qt::CaseInsensitive) == 0)
        return resolveToken(authorization.mid(7).trimmed(), config, nowSeconds);
    const QByteArray key = apiKeyOf(request);
    if (sameKey(key, config.anonKey) || sameKey(key, config.serviceKey))
        return resolveToken(key, config, nowSeconds);
    return {nullptr, Failure::InvalidApiKey};
}

} // namespace quorvane::backend
