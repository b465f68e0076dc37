/*
 * Checks the canonical JSON text byte for byte, then the fingerprint as the SHA-256 of that text
 * in hex, so equal values must give equal fingerprints whatever order their keys were added in.
 */
#include "routing/clients/CanonicalJson.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace quorvane;

TEST(CanonicalJson, RealsInTheirShortestForm)
{
    // The rows sit on both sides of each switch to exponent form: 1e20 is written out but 1e21 is
    // not, and 0.000001 is written out but 1e-7 is not.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {40.0, "40.0"}, {1e-7, "1e-7"}, {1e21, "1e+21"}, {1e20, "100000000000000000000.0"}, {0.000001, "0.000001"},
        {1.5e-7, "1.5e-7"}, {123.456, "123.456"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {0.0, "0.0"}, {-0.0, "-0.0"},
        {42.69771234, "42.69771234"}, {1.2345e22, "1.2345e+22"}, {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
        {100.0, "100.0"}, {0.30000000000000004, "0.30000000000000004"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canonicalRealText(c.value), QByteArray(c.text)) << c.text;
}

TEST(CanonicalJson, KeysSortedTextCompactAndHashed)
{
    Json a = Json::object();
    a["b"] = 1;
    a["a"] = Json::array({40.0, 1e-7, 1e21, "x\"\\\n\x01é", true, nullptr});
    a["c"] = Json{{"z", 1}, {"y", 2}};
    Json b = Json::object();
    b["c"] = Json{{"y", 2}, {"z", 1}};
    b["a"] = a["a"];
    b["b"] = 1;
    EXPECT_EQ(canonicalJsonText(a), QByteArray("{\"a\":[40.0,1e-7,1e+21,\"x\\\"\\\\\\n\\u0001\xc3\xa9\",true,null],\"b\":1,\"c\":{\"y\":2,\"z\":1}}"));
    EXPECT_EQ(canonicalJsonFingerprint(a), canonicalJsonFingerprint(b));
    EXPECT_EQ(canonicalJsonFingerprint(a),
        QString::fromLatin1(QCryptographicHash::hash(canonicalJsonText(a), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(canonicalJsonFingerprint(a).size(), 64);
    // A list in another order is another value; integers and reals differ too.
    EXPECT_NE(canonicalJsonFingerprint(Json::array({1, 2})), canonicalJsonFingerprint(Json::array({2, 1})));
    // The texts differ, 40 against 40.0, so the hashes do too.
    EXPECT_NE(canonicalJsonFingerprint(Json(40)), canonicalJsonFingerprint(Json(40.0)));
    // Keys in code-unit order: an astral character sorts below U+FFFD in UTF-16.
    Json keys = Json::object();
    // U+1F600 starts with the surrogate D83D, which is below FFFD; sorting by UTF-8 bytes would
    // put EF before F0 and reverse the pair.
    keys["\xef\xbf\xbd"] = 1;
    keys["\xf0\x9f\x98\x80"] = 2;
    EXPECT_EQ(canonicalJsonText(keys), QByteArray("{\"\xf0\x9f\x98\x80\":2,\"\xef\xbf\xbd\":1}"));
    EXPECT_EQ(canonicalizeJson(b).dump(), canonicalizeJson(a).dump());
}
