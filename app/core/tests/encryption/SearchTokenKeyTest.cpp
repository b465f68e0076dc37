// The search token key and its tokens: a fixed derivation (every client of a company must make
// the same tokens), and keys of different companies make different tokens of the same text.

#include "core/encryption/EncryptionService.h"
#include "core/encryption/SearchTokenKey.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

QByteArray countingKey(int start)
{
    QByteArray key(32, Qt::Uninitialized);
    for (int i = 0; i < 32; ++i)
        key[i] = char(start + i);
    return key;
}

// Worked out independently (Python's hmac): HMAC-SHA-256 under the derived key of the kind byte
// and the piece as UTF-16LE, the first four bytes read big-endian as a signed number.
TEST(SearchTokenKeyTest, TokensFollowTheFixedDerivation)
{
    const QByteArray tokenKey = deriveSearchTokenKey(countingKey(0));
    EXPECT_EQ(tokenKey.toHex(), QByteArray("236dc7c688bdf715bed2fbcdd49a5ba431dd7135b227e4d48c8fa33aa36ee2ca"));
    SearchTokenHasher hasher(tokenKey);
    const struct {
        char kind;
        QString piece;
        qint32 token;
    } cases[] = {
        {'t', u"abc"_qs, 1989215592},
        {'p', u"CB1"_qs, 415897496},
        {'t', u"бал"_qs, 1000495409},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece.toStdString());
        EXPECT_EQ(hasher.token(c.kind, c.piece), c.token);
        // The context starts again from its key each time: the same piece, the same token.
        EXPECT_EQ(hasher.token(c.kind, c.piece), c.token);
    }
    EXPECT_NE(hasher.token('t', u"abc"_qs), hasher.token('p', u"abc"_qs)) << "the kind is part of the token";
    EXPECT_THROW(deriveSearchTokenKey(QByteArray()), std::invalid_argument);
}

TEST(SearchTokenKeyTest, AnotherCompanysKeyMakesOtherTokensAndOnlyTheHeldCompanyGetsOne)
{
    SearchTokenHasher first(deriveSearchTokenKey(countingKey(0)));
    SearchTokenHasher second(deriveSearchTokenKey(countingKey(1)));
    int equal = 0;
    for (const QString& piece : {u"acm"_qs, u"cme"_qs, u"me "_qs, u"CB1"_qs, u"111"_qs})
        equal += first.token('t', piece) == second.token('t', piece) ? 1 : 0;
    EXPECT_EQ(equal, 0);

    EncryptionService service;
    EXPECT_FALSE(companySearchTokenKey(service, u"c1"_qs)) << "no key held";
    service.initialize(countingKey(0), u"c1"_qs, u"u1"_qs);
    EXPECT_EQ(companySearchTokenKey(service, u"c1"_qs), deriveSearchTokenKey(countingKey(0)));
    EXPECT_FALSE(companySearchTokenKey(service, u"c2"_qs)) << "the key of another company";
    EXPECT_FALSE(companySearchTokenKey(service, QString()));
}

} // namespace
} // namespace quorvane
