#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace quorvane::backend {

struct Config;
struct HttpRequest;

// Who sent a request: the database role it runs as and the JWT claims that policies see.
struct Caller
{
    enum class Role { Anon, Authenticated, ServiceRole };

    Role role = Role::Anon;
    nlohmann::json claims = nlohmann::json::object();
    QByteArray claimsJson = "{}"; // request.jwt.claims, exactly as signed
    QByteArray token;             // the bearer token (or the API key when there was none)
    QString userId;               // "sub", empty when absent

    bool isAnon() const { return role == Role::Anon; }
    bool isServiceRole() const { return role == Role::ServiceRole; }
    QByteArray roleName() const;
    QString claimText(const char *name) const; // a string claim, empty when absent
};

// How the API key and bearer token of a request resolve to a caller.
class CallerResolver
{
public:
    enum class Failure { None, InvalidApiKey, TokenExpired, TokenInvalid };

    struct Result
    {
        // Shared with the thread's cache of verified tokens: a request reads its caller, it
        // never changes it, and copying the claims for every request costs more than the rest
        // of resolving a known token.
        std::shared_ptr<const Caller> caller;
        Failure failure = Failure::None;
    };

    // True when the request carries the anon or the service key, in the "apikey" header or,
    // for clients that cannot set headers (WebSocket), the "apikey" query parameter.
    static bool hasValidApiKey(const HttpRequest &request, const Config &config);

    // Resolves the caller from "Authorization: Bearer <jwt>", else from the API key. A token
    // whose role is not anon, authenticated or service_role is invalid.
    static Result resolve(const HttpRequest &request, const Config &config, qint64 nowSeconds);

    // Resolves a bare token (for example a realtime access_token).
    static Result resolveToken(const QByteArray &token, const Config &config, qint64 nowSeconds);

    static QByteArray apiKeyOf(const HttpRequest &request);
};

} // namespace quorvane::backend
