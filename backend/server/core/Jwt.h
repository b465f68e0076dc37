#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvane::backend {

// HS256 JSON Web Tokens (RFC 7519 with the RFC 7518 HMAC-SHA256 algorithm), the only kind the
// backend issues and accepts. Any other "alg", "none" included, is refused.
class Jwt
{
public:
    enum class Failure { Malformed, BadSignature, Expired, NotYetValid };

    struct Verified
    {
        nlohmann::json claims;
        QByteArray claimsJson; // the payload exactly as it was signed
    };

    // Signs the claims with the secret; the header is {"alg":"HS256","typ":"JWT"}.
    static QByteArray sign(const nlohmann::json &claims, const QByteArray &secret);

    // Checks the signature, the required "exp" and, when present, "nbf" against nowSeconds (epoch
    // seconds).
    // On failure, failure (when given) says why.
    static std::optional<Verified> verify(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds,
                                          Failure *failure = nullptr);

    static QByteArray base64UrlEncode(const QByteArray &data);
    static std::optional<QByteArray> base64UrlDecode(const QByteArray &text);
};

} // namespace quorvane::backend
