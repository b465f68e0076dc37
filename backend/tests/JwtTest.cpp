/*
 * Signs tokens and verifies them against a fixed clock, checking what a good token gives back and
 * which failure a bad one reports. The verification time is an argument, so results do not depend
 * on the day the tests run. Refusals form a table whose rows pair a token with its expected
 * failure, and one parameterised body checks them, using the same secret and time as the signing
 * of most rows.
 */
#include "core/Jwt.h"

#include <gtest/gtest.h>

namespace quorvane::backend {
namespace {

const QByteArray secret = "test-secret-of-enough-length-0123456789";
constexpr qint64 now = 1'800'000'000;

TEST(Jwt, signedClaimsVerifyAndKeepTheirExactText)
{
    const nlohmann::json claims = {{"sub", "u1"}, {"role", "authenticated"}, {"exp", now + 60}, {"user_metadata", {{"first_name", "Ана"}}}};
    const QByteArray token = Jwt::sign(claims, secret);
    EXPECT_EQ(token.count('.'), 2);
    const auto verified = Jwt::verify(token, secret, now);
    ASSERT_TRUE(verified);
    EXPECT_EQ(verified->claims, claims);
    EXPECT_EQ(verified->claimsJson, QByteArray::fromStdString(claims.dump()));
}

TEST(Jwt, knownVectorOfRfc7515)
{
    // The HS256 example of RFC 7515, appendix A.1.
    const auto key = Jwt::base64UrlDecode("AyM1SysPpbyDfgZld3umj1qzKObwVMkoqQ-EstJQLr_T-1qS0gZH75aKtMN3Yj0iPS4hcgUuTwjAzZr1Z9CAow");
    ASSERT_TRUE(key);
    const QByteArray token = "eyJ0eXAiOiJKV1QiLA0KICJhbGciOiJIUzI1NiJ9.eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6Ly9leGFt"
                             "cGxlLmNvbS9pc19yb290Ijp0cnVlfQ.dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
    Jwt::Failure why{};
    // The expiry second itself already counts as expired: 1300819379 passes, and 1300819380, one
    // second later, does not.
    EXPECT_TRUE(Jwt::verify(token, *key, 1300819379, &why));
    EXPECT_FALSE(Jwt::verify(token, *key, 1300819380, &why));
    EXPECT_EQ(why, Jwt::Failure::Expired);
}

struct BadToken
{
    const char *name;
    QByteArray token;
    Jwt::Failure failure;
};

class JwtRefusal : public ::testing::TestWithParam<BadToken>
{
};

TEST_P(JwtRefusal, isRefusedWithItsReason)
{
    Jwt::Failure why{};
    EXPECT_FALSE(Jwt::verify(GetParam().token, secret, now, &why));
    EXPECT_EQ(why, GetParam().failure);
}

QByteArray withPayload(const QByteArray &token, const QByteArray &payload)
{
    const QList<QByteArray> parts = token.split('.');
    // Header and signature stay as they were, so the signature no longer matches the payload. The
    // token must have three parts, or the indexing goes out of range.
    return parts[0] + '.' + Jwt::base64UrlEncode(payload) + '.' + parts[2];
}

// Needs the secret above to be initialised first, which definition order within one source file
// ensures.
const QByteArray good = Jwt::sign({{"role", "anon"}, {"exp", now + 60}}, secret);

// The first two tokens carry no exp, which alone would be Malformed; expecting BadSignature pins
// the signature check before the claims check. The nbf row has a later exp, so expiry cannot be
// what refuses it.
INSTANTIATE_TEST_SUITE_P(
    Tokens, JwtRefusal,
    ::testing::Values(
        BadToken{"wrong secret", Jwt::sign({{"role", "anon"}}, "other"), Jwt::Failure::BadSignature},
        BadToken{"changed payload", withPayload(good, R"({"role":"service_role"})"), Jwt::Failure::BadSignature},
        BadToken{"expired", Jwt::sign({{"exp", now - 1}}, secret), Jwt::Failure::Expired},
        BadToken{"expires now", Jwt::sign({{"exp", now}}, secret), Jwt::Failure::Expired},
        BadToken{"not yet valid", Jwt::sign({{"nbf", now + 100}, {"exp", now + 200}}, secret), Jwt::Failure::NotYetValid},
        BadToken{"exp not a number", Jwt::sign({{"exp", "soon"}}, secret), Jwt::Failure::Malformed},
        BadToken{"without exp", Jwt::sign({{"role", "anon"}}, secret), Jwt::Failure::Malformed},
        BadToken{"alg none", Jwt::base64UrlEncode(R"({"alg":"none"})") + '.' + Jwt::base64UrlEncode("{}") + '.', Jwt::Failure::Malformed},
        BadToken{"alg HS512", Jwt::base64UrlEncode(R"({"alg":"HS512"})") + '.' + Jwt::base64UrlEncode("{}") + ".x", Jwt::Failure::Malformed},
        BadToken{"two parts", "abc.def", Jwt::Failure::Malformed},
        BadToken{"four parts", good + ".x", Jwt::Failure::Malformed},
        BadToken{"not base64", "a*b.c*d.e*f", Jwt::Failure::Malformed},
        BadToken{"payload not an object", Jwt::sign(nlohmann::json::array(), secret), Jwt::Failure::Malformed}),
    [](const ::testing::TestParamInfo<BadToken> &info) {
        // GoogleTest accepts only letters, digits and underscores here, so "alg HS512" becomes
        // "alg_HS512". Names differing only in punctuation would collide.
        std::string name;
        for (const char *c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

} // namespace
} // namespace quorvane::backend
