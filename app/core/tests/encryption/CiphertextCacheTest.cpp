/*
 * Checks the two-way cache between plaintexts and their encrypted envelopes: lookups in both
 * directions, the size limit, the order of eviction and the emptying when the service is cleared.
 * The small tests pin one rule at a time. The last one drives the real cache and a slow, plain
 * model with the same random calls and compares answers and sizes after every step.
 */
#include "EncryptionTestKeys.h"

#include "core/util/InsertionOrderedMap.h"

#include <gtest/gtest.h>

#include <random>

using namespace quorvane;
using quorvane::testing::testKey;

namespace {

class CiphertextCacheTest : public ::testing::Test {
protected:
    EncryptionService service;
    // Refers into the service, so it has to be declared after it.
    CiphertextCache& cache = service.cache();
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
    // Entries are counted by envelope: remembering {e} twice leaves one.
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(CiphertextCacheTest, HoldsAtMost4096AndEvictsTheOldestFirst)
{
    // The bound is inclusive, so one pair more than the limit goes in and exactly one, the first,
    // has to leave.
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
    // The cache is full but nothing has been evicted yet. This hit moves {e0} to the newest place,
    // which leaves {e1} as the oldest when the late pair arrives.
    ASSERT_TRUE(cache.plaintextFor(u"{e0}"_qs));
    cache.remember(u"late"_qs, u"{late}"_qs);
    EXPECT_EQ(cache.plaintextFor(u"{e0}"_qs), u"p0"_qs);
    EXPECT_EQ(cache.plaintextFor(u"{e1}"_qs), std::nullopt);
}

TEST_F(CiphertextCacheTest, EmptiedWhenTheKeyEpochChanges)
{
    service.initialize(testKey(), u"c"_qs, u"u"_qs);
    cache.remember(u"plain"_qs, u"{env}"_qs);
    service.clear();
    EXPECT_EQ(cache.plaintextFor(u"{env}"_qs), std::nullopt);
    EXPECT_EQ(cache.ciphertextFor(u"plain"_qs), std::nullopt);
}

// The cache's rules written plainly over an insertion-ordered map, to hold the real one to.
class ReferenceCache {
public:
    std::optional<QString> plaintextFor(const QString& envelope)
    {
        const auto it = forward.find(envelope);
        if (it == forward.end())
            return std::nullopt;
        // Copied before the erase, which destroys the entry that the iterator points to. Erasing
        // and inserting again moves the entry to the end.
        const QString plaintext = it->second;
        forward.erase(it);
        forward.insertOrAssign(envelope, plaintext);
        return plaintext;
    }
    // The newest envelope of the plaintext.
    std::optional<QString> ciphertextFor(const QString& plaintext)
    {
        // The scan runs from oldest to newest and the last match wins. With {e1} and then {e2} for
        // one plaintext it gives {e2}; after a read of {e1} the order is {e2}, {e1} and it gives
        // {e1}.
        std::optional<QString> envelope;
        for (const auto& [e, p] : forward) {
            if (p == plaintext)
                envelope = e;
        }
        if (envelope) {
            forward.erase(*envelope);
            forward.insertOrAssign(*envelope, plaintext);
        }
        return envelope;
    }
    void remember(const QString& plaintext, const QString& envelope)
    {
        forward.erase(envelope);
        forward.insertOrAssign(envelope, plaintext);
        // The front is the entry unused for longest. A call adds at most one entry, so at most one
        // is evicted.
        while (forward.size() > CiphertextCache::kMaxEntries)
            forward.erase(forward.begin());
    }
    InsertionOrderedMap<QString, QString> forward;
};

TEST_F(CiphertextCacheTest, BehavesAsItsRulesSayOverLongMixedUse)
{
    ReferenceCache reference;
    // The fixed seed repeats the same sequence on each run, so a reported step can be reached
    // again.
    std::mt19937 random(20250101);
    // 6001 possible envelopes are more than the cache may hold, so evictions occur, and the far
    // fewer plaintexts make many envelopes share one.
    std::uniform_int_distribution<int> envelopes(0, 6000);
    std::uniform_int_distribution<int> plaintexts(0, 700);
    std::uniform_int_distribution<int> operation(0, 9);
    // Texts of every length class: short ones, and ones too long to be kept beside each other.
    std::uniform_int_distribution<int> padding(0, 9);
    const auto padded = [&](QString text) {
        const int pad = padding(random);
        // A pad of 8 adds 320 characters and 9 adds 360, so the same number can yield three
        // different plaintexts.
        return pad >= 8 ? text + QString(pad * 40, u'x') : text;
    };
    for (int step = 0; step < 60000; ++step) {
        const int n = envelopes(random);
        // The length depends on n alone, so the same n gives the same envelope and later lookups
        // can hit: 14 carries 250 extra characters, 15 none.
        const QString envelope = QStringLiteral("{\"ct\":\"%1%2\"}").arg(QString(n % 7 == 0 ? 250 : 0, u'y')).arg(n);
        const QString plaintext = padded(QStringLiteral("p%1").arg(plaintexts(random)));
        switch (operation(random)) {
        case 0:
        case 1:
            // A hit reorders entries, so both caches must receive the same lookup or their later
            // evictions would differ.
            ASSERT_EQ(cache.plaintextFor(envelope), reference.plaintextFor(envelope)) << step;
            break;
        case 2:
            ASSERT_EQ(cache.ciphertextFor(plaintext), reference.ciphertextFor(plaintext)) << step;
            break;
        default:
            cache.remember(plaintext, envelope);
            reference.remember(plaintext, envelope);
        }
        ASSERT_EQ(cache.size(), reference.forward.size()) << step;
    }
}

} // namespace
