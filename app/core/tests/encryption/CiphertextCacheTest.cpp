#include "EncryptionTestKeys.h"

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::testKey;

namespace {

class CiphertextCacheTest : public ::testing::Test {
protected:
    quorvane::testing::KeyHolderReset reset;
    CiphertextCache& cache = CiphertextCache::instance();
};

TEST_F(CiphertextCacheTest, AnswersInBothDirections)
{
    cache.remember(u"plain"_qs, u"{env}"_qs);
    EXPECT_EQ(cache.plaintextFor(u"{env}"_qs), u"plain"_qs);
    EXPECT_EQ(cache.ciphertextFor(u"plain"_qs), u"{env}"_qs);
    EXPECT_EQ(cache.plaintextFor(u"{other}"_qs), std::nullopt);
    EXPECT_EQ(cache.ciphertextFor(u"other"_qs), std::nullopt);
}

TEST_F(CiphertextCacheTest, NewerEnvelopeOfAPlaintextWinsTheReverseDirection)
{
    cache.remember(u"plain"_qs, u"{e1}"_qs);
    cache.remember(u"plain"_qs, u"{e2}"_qs);
    EXPECT_EQ(cache.ciphertextFor(u"plain"_qs), u"{e2}"_qs);
    EXPECT_EQ(cache.plaintextFor(u"{e1}"_qs), u"plain"_qs);
    // Reading the older envelope makes it the one written back.
    EXPECT_EQ(cache.ciphertextFor(u"plain"_qs), u"{e1}"_qs);
}

TEST_F(CiphertextCacheTest, EnvelopeRememberedWithAnotherPlaintextDropsTheStaleReverseEntry)
{
    cache.remember(u"old"_qs, u"{e}"_qs);
    cache.remember(u"new"_qs, u"{e}"_qs);
    EXPECT_EQ(cache.plaintextFor(u"{e}"_qs), u"new"_qs);
    EXPECT_EQ(cache.ciphertextFor(u"old"_qs), std::nullopt);
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(CiphertextCacheTest, HoldsAtMost4096AndEvictsTheOldestFirst)
{
    for (int i = 0; i <= int(CiphertextCache::kMaxEntries); ++i)
        cache.remember(QStringLiteral("p%1").arg(i), QStringLiteral("{e%1}").arg(i));
    EXPECT_EQ(cache.size(), CiphertextCache::kMaxEntries);
    EXPECT_EQ(cache.plaintextFor(u"{e0}"_qs), std::nullopt);
    EXPECT_EQ(cache.ciphertextFor(u"p0"_qs), std::nullopt);
    EXPECT_EQ(cache.plaintextFor(u"{e1}"_qs), u"p1"_qs);
}

TEST_F(CiphertextCacheTest, AHitKeepsAnEntryFromEviction)
{
    for (int i = 0; i < int(CiphertextCache::kMaxEntries); ++i)
        cache.remember(QStringLiteral("p%1").arg(i), QStringLiteral("{e%1}").arg(i));
    ASSERT_TRUE(cache.plaintextFor(u"{e0}"_qs));
    cache.remember(u"late"_qs, u"{late}"_qs);
    EXPECT_EQ(cache.plaintextFor(u"{e0}"_qs), u"p0"_qs);
    EXPECT_EQ(cache.plaintextFor(u"{e1}"_qs), std::nullopt);
}

TEST_F(CiphertextCacheTest, EmptiedWhenTheKeyEpochChanges)
{
    EncryptionService::instance().initialize(testKey(), u"c"_qs, u"u"_qs);
    cache.remember(u"plain"_qs, u"{env}"_qs);
    EncryptionService::instance().clear();
    EXPECT_EQ(cache.plaintextFor(u"{env}"_qs), std::nullopt);
    EXPECT_EQ(cache.ciphertextFor(u"plain"_qs), std::nullopt);
}

} // namespace
