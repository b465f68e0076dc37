#include "core/Jwt.h"

#include "core/JsonLimits.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace quorvane::backend {

namespace {

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outLength = 0;
    if (!HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char *>(data.constData()), static_cast<size_t>(data.size()), out,
              &outLength))
        return {};
    return QByteArray(reinterpret_cast<const char *>(out), static_cast<qsizetype>(outLength));
}

const QByteArray &encodedHeader()
{
    static const QByteArray header = Jwt::base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    return header;
}

} // namespace

QByteArray Jwt::base64UrlEncode(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> Jwt::base64UrlDecode(const QByteArray &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding |
                                                            QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QByteArray Jwt::sign(const nlohmann::json &claims, const QByteArray &secret)
{
    const std::string payload = claims.dump();
    QByteArray signingInput = encodedHeader();
    signingInput += '.';
    signingInput += base64UrlEncode(QByteArray::fromStdString(payload));
    const QByteArray signature = hmacSha256(secret, signingInput);
    signingInput += '.';
    signingInput += base64UrlEncode(signature);
    return signingInput;
}

std::optional<Jwt::Verified> Jwt::verify(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds,
                                         Failure *failure)
{
    auto fail = [failure](Failure why) -> std::optional<Verified> {
        if (failure)
            *failure = why;
        return std::nullopt;
    };
    const qsizetype firstDot = token.indexOf('.');
    const qsizetype secondDot = firstDot < 0 ? -1 : token.indexOf('.', firstDot + 1);
    if (firstDot <= 0 || secondDot < 0 || token.indexOf('.', secondDot + 1) >= 0)
        return fail(Failure::Malformed);

    const auto header = base64UrlDecode(token.left(firstDot));
    if (!header)
        return fail(Failure::Malformed);
    // Token parts are small and flat; nothing from an unverified token is walked deeply.
    constexpr JsonLimits tokenLimits{32, 10000};
    if (!jsonLimitError(*header, tokenLimits).isEmpty())
        return fail(Failure::Malformed);
    const auto headerJson = nlohmann::json::parse(header->constBegin(), header->constEnd(), nullptr, false);
    if (!headerJson.is_object() || headerJson.value("alg", std::string()) != "HS256")
        return fail(Failure::Malformed);

    const auto signature = base64UrlDecode(token.mid(secondDot + 1));
    const QByteArray expected = hmacSha256(secret, token.left(secondDot));
    if (!signature || expected.isEmpty() || signature->size() != expected.size() ||
        CRYPTO_memcmp(signature->constData(), expected.constData(), static_cast<size_t>(expected.size())) != 0)
        return fail(Failure::BadSignature);

    auto payload = base64UrlDecode(token.mid(firstDot + 1, secondDot - firstDot - 1));
    if (!payload)
        return fail(Failure::Malformed);
    if (!jsonLimitError(*payload, tokenLimits).isEmpty())
        return fail(Failure::Malformed);
    auto claims = nlohmann::json::parse(payload->constBegin(), payload->constEnd(), nullptr, false);
    if (!claims.is_object())
        return fail(Failure::Malformed);
    // A token without an expiry would be good for ever once it leaks.
    const auto exp = claims.find("exp");
    if (exp == claims.end() || !exp->is_number())
        return fail(Failure::Malformed);
    if (exp->get<double>() <= static_cast<double>(nowSeconds))
        return fail(Failure::Expired);
    if (auto nbf = claims.find("nbf"); nbf != claims.end()) {
        if (!nbf->is_number())
            return fail(Failure::Malformed);
        if (nbf->get<double>() > static_cast<double>(nowSeconds))
            return fail(Failure::NotYetValid);
    }
    return Verified{std::move(claims), std::move(*payload)};
}

} // namespace quorvane::backend
