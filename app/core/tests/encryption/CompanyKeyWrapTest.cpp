/*
 * Checks how wrap keys are derived and how a 32-byte company key is sealed under one. The
 * derivation functions turn an id, and for user keys also a token, into a wrap key, with which
 * CompanyKeyStore seals or opens the company key. A wrong wrap key surfaces as an authentication
 * error, an impossible length as a format error.
 */
#include "core/encryption/CompanyKeyStore.h"
#include "core/encryption/EncryptionErrors.h"
#include "core/encryption/WrapKeyDerivation.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

TEST(WrapKeyDerivationTest, HkdfMatchesRfc5869EmptySaltVector)
{
    // RFC 5869, test case 3: SHA-256, zero-length salt and info.
    const QByteArray okm = hkdfSha256(QByteArray(22, '\x0b'), {}, 42);
    // 42 bytes is more than one 32-byte SHA-256 block, so the expansion needs a second round, cut
    // to 10 bytes.
    EXPECT_EQ(okm.toHex(), QByteArray("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"));
}

TEST(WrapKeyDerivationTest, KeysDependOnTheirInputsAndTheDeploymentLabels)
{
    const KeyWrapSettings defaults;
    KeyWrapSettings other;
    other.distributionLabel = u"another-deployment"_qs;
    EXPECT_EQ(deriveDistributionWrapKey(u"c1"_qs, defaults).size(), 32);
    EXPECT_EQ(deriveDistributionWrapKey(u"c1"_qs, defaults), deriveDistributionWrapKey(u"c1"_qs, defaults));
    EXPECT_NE(deriveDistributionWrapKey(u"c1"_qs, defaults), deriveDistributionWrapKey(u"c2"_qs, defaults));
    EXPECT_NE(deriveDistributionWrapKey(u"c1"_qs, defaults), deriveDistributionWrapKey(u"c1"_qs, other));
    EXPECT_NE(deriveAccountWrapKey(u"u1"_qs, defaults), deriveUserWrapKey(u"u1"_qs, u"token"_qs, defaults));
    EXPECT_NE(deriveUserWrapKey(u"u1"_qs, u"token-a"_qs, defaults), deriveUserWrapKey(u"u1"_qs, u"token-b"_qs, defaults));
}

TEST(WrapKeyDerivationTest, WrappedKeyIs80Base64CharactersAndUnwrapsOnlyWithItsWrapKey)
{
    const QByteArray key(32, '\x5a');
    const QByteArray wrapKey = deriveDistributionWrapKey(u"company"_qs);
    const QString wrapped = CompanyKeyStore::wrapKey(key, wrapKey);
    // 32 key bytes plus 28 bytes of nonce and tag make 60, and 60 / 3 * 4 = 80 digits without
    // padding.
    EXPECT_EQ(wrapped.size(), 80);
    EXPECT_EQ(CompanyKeyStore::unwrapKey(wrapped, wrapKey), key);
    EXPECT_THROW(CompanyKeyStore::unwrapKey(wrapped, deriveDistributionWrapKey(u"other"_qs)), CipherAuthenticationError);
}

TEST(WrapKeyDerivationTest, WrappedKeyLengthLimits)
{
    const QByteArray wrapKey = deriveDistributionWrapKey(u"company"_qs);
    try {
        CompanyKeyStore::unwrapKey(QString::fromLatin1(QByteArray(27, 'x').toBase64()), wrapKey);
        FAIL() << "no failure";
    } catch (const EncryptionFormatError& error) {
        EXPECT_EQ(error.message(), u"Invalid wrapped key: too short"_qs);
    }
    // 28 bytes meet the minimum but leave no room for a key, so the failure moves from the length
    // check to the tag.
    EXPECT_THROW(CompanyKeyStore::unwrapKey(QString::fromLatin1(QByteArray(28, 'x').toBase64()), wrapKey),
        CipherAuthenticationError);
}

} // namespace
