#include "core/util/TtlLookupCache.h"

#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <coroutine>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::testing::ManualClock;
using quorvane::testing::runTask;

namespace {

using LookupCache = TtlLookupCache<QString, int>;
using Result = LookupCache::Result;

// A loader whose answers the test releases by hand, so that requests overlap deterministically.
// It knows the keys in `known` (value = key length) and records every call.
class FakeLoader {
public:
    QHash<QString, int> known{{"a", 1}, {"bb", 2}, {"ccc", 3}, {"dddd", 4}, {"eeeee", 5}};
    std::vector<QStringList> calls;
    bool holdAnswers = false;
    bool fail = false;

    LookupCache::Loader loader()
    {
        return [this](QList<QString> keys) { return answer(this, std::move(keys)); };
    }

    // Releases the oldest held call.
    void releaseNext()
    {
        ASSERT_FALSE(m_held.empty());
        const auto waiting = m_held.front();
        m_held.erase(m_held.begin());
        waiting.resume();
    }
    std::size_t heldCount() const { return m_held.size(); }

private:
    struct Hold {
        FakeLoader* owner;
        bool await_ready() const noexcept { return !owner->holdAnswers; }
        void await_suspend(std::coroutine_handle<> h) { owner->m_held.push_back(h); }
        void await_resume() const noexcept {}
    };

    static QCoro::Task<Result> answer(FakeLoader* self, QList<QString> keys)
    {
        self->calls.push_back(keys);
        const bool fail = self->fail;
        co_await Hold{self};
        if (fail)
            throw std::runtime_error("backend down");
        Result found;
        for (const QString& key : keys) {
            if (self->known.contains(key))
                found.insert(key, self->known.value(key));
        }
        co_return found;
    }

    std::vector<std::coroutine_handle<>> m_held;
};

class TtlLookupCacheTest : public ::testing::Test {
protected:
    ManualClock clock;
    FakeLoader fake;
};

} // namespace

TEST_F(TtlLookupCacheTest, RemembersFoundAndMissingKeysForTheTimeToLive)
{
    LookupCache cache(clock);
    EXPECT_EQ(runTask(cache.getMany({"a", "zz", "a"}, fake.loader())), (Result{{"a", 1}}));
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0], (QStringList{"a", "zz"})); // distinct, first-seen order

    clock.advance(300s); // an age of exactly the time to live is still fresh
    EXPECT_EQ(runTask(cache.getMany({"zz", "a"}, fake.loader())), (Result{{"a", 1}}));
    EXPECT_EQ(fake.calls.size(), 1u);

    clock.advance(1us);
    fake.known.insert("zz", 9);
    EXPECT_EQ(runTask(cache.getMany({"zz", "a"}, fake.loader())), (Result{{"a", 1}, {"zz", 9}}));
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[1], (QStringList{"zz", "a"}));
}

TEST_F(TtlLookupCacheTest, OverlappingRequestsShareTheLoadOfACommonKey)
{
    LookupCache cache(clock);
    fake.holdAnswers = true;
    auto first = cache.getMany({"a", "bb"}, fake.loader());
    auto second = cache.getMany({"bb", "ccc"}, fake.loader());
    auto third = cache.getMany({"ccc", "a"}, fake.loader());
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[0], (QStringList{"a", "bb"}));
    EXPECT_EQ(fake.calls[1], (QStringList{"ccc"}));

    fake.releaseNext();
    EXPECT_FALSE(second.isReady()); // still waits for "ccc"
    fake.releaseNext();
    EXPECT_EQ(runTask(std::move(first)), (Result{{"a", 1}, {"bb", 2}}));
    EXPECT_EQ(runTask(std::move(second)), (Result{{"bb", 2}, {"ccc", 3}}));
    EXPECT_EQ(runTask(std::move(third)), (Result{{"ccc", 3}, {"a", 1}}));
    EXPECT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(cache.entryCount(), 3u);
}

TEST_F(TtlLookupCacheTest, InvalidateDuringALoadAnswersButCachesNothing)
{
    LookupCache cache(clock);
    fake.holdAnswers = true;
    auto before = cache.getMany({"a"}, fake.loader());
    cache.invalidate();
    auto after = cache.getMany({"a"}, fake.loader()); // a new load: the old one no longer counts
    ASSERT_EQ(fake.calls.size(), 2u);

    fake.releaseNext(); // the stale load ends first
    EXPECT_EQ(runTask(std::move(before)), (Result{{"a", 1}}));
    EXPECT_EQ(cache.entryCount(), 0u);
    auto joining = cache.getMany({"a"}, fake.loader()); // joins the current load
    EXPECT_EQ(fake.calls.size(), 2u);

    fake.releaseNext();
    EXPECT_EQ(runTask(std::move(after)), (Result{{"a", 1}}));
    EXPECT_EQ(runTask(std::move(joining)), (Result{{"a", 1}}));
    EXPECT_EQ(cache.entryCount(), 1u);
}

TEST_F(TtlLookupCacheTest, ALoaderFailureFailsEveryWaiterAndLeavesNothingInFlight)
{
    LookupCache cache(clock);
    fake.holdAnswers = true;
    fake.fail = true;
    auto first = cache.getMany({"a"}, fake.loader());
    fake.fail = false;
    auto second = cache.getMany({"a", "bb"}, fake.loader());
    ASSERT_EQ(fake.calls.size(), 2u);
    fake.releaseNext(); // "a" fails
    fake.releaseNext(); // "bb" succeeds
    EXPECT_THROW(runTask(std::move(first)), std::runtime_error);
    EXPECT_THROW(runTask(std::move(second)), std::runtime_error);

    fake.holdAnswers = false;
    EXPECT_EQ(runTask(cache.getMany({"a", "bb"}, fake.loader())), (Result{{"a", 1}, {"bb", 2}}));
    ASSERT_EQ(fake.calls.size(), 3u);
    EXPECT_EQ(fake.calls[2], (QStringList{"a"})); // "bb" was cached by its own load
}

TEST_F(TtlLookupCacheTest, AnAnswerGivenAtOnceAndAThrowingLoaderAreHandled)
{
    LookupCache cache(clock);
    EXPECT_EQ(runTask(cache.getMany({"bb"}, fake.loader())), (Result{{"bb", 2}}));
    fake.fail = true;
    EXPECT_THROW(runTask(cache.getMany({"ccc"}, fake.loader())), std::runtime_error);
    EXPECT_THROW(runTask(cache.getMany({"dddd"}, LookupCache::Loader())), std::bad_function_call);
    EXPECT_EQ(runTask(cache.getMany({}, fake.loader())), Result());
    EXPECT_EQ(cache.entryCount(), 1u);
}

TEST_F(TtlLookupCacheTest, SizeIsBoundedWithTheOldestInsertedEvictedFirst)
{
    LookupCache cache(clock, 300s, 3);
    EXPECT_EQ(runTask(cache.getMany({"a", "bb"}, fake.loader())).size(), 2);
    clock.advance(1s);
    EXPECT_EQ(runTask(cache.getMany({"ccc", "dddd", "eeeee"}, fake.loader())).size(), 3);
    EXPECT_EQ(cache.entryCount(), 3u);

    fake.calls.clear();
    runTask(cache.getMany({"a", "bb", "ccc", "dddd", "eeeee"}, fake.loader()));
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0], (QStringList{"a", "bb"}));
    EXPECT_LE(cache.entryCount(), 3u);
}

TEST_F(TtlLookupCacheTest, ACacheDestroyedDuringALoadStillAnswersItsCaller)
{
    fake.holdAnswers = true;
    auto cache = std::make_unique<LookupCache>(clock);
    auto pending = cache->getMany({"a", "zz"}, fake.loader());
    cache.reset();
    fake.releaseNext();
    EXPECT_EQ(runTask(std::move(pending)), (Result{{"a", 1}}));
}

namespace {

// A value that counts its copies (moves are free), standing for a large record.
struct Counted {
    static inline int copies = 0;
    QString text;
    Counted() = default;
    explicit Counted(QString t) : text(std::move(t)) {}
    Counted(const Counted& other) : text(other.text) { ++copies; }
    Counted& operator=(const Counted& other)
    {
        text = other.text;
        ++copies;
        return *this;
    }
    Counted(Counted&&) noexcept = default;
    Counted& operator=(Counted&&) noexcept = default;
};

// Read without a copy (QHash::value copies).
QString textOf(const QHash<QString, Counted>& hash, const QString& key)
{
    const auto it = hash.constFind(key);
    return it == hash.cend() ? QString() : it->text;
}

} // namespace

// Values may be large: a load stores each once and every answer, from a load or from the
// cache, costs one copy per key.
TEST_F(TtlLookupCacheTest, EachAnswerCopiesAValueOnce)
{
    using Cache = TtlLookupCache<QString, Counted>;
    Cache cache(clock);
    int loads = 0;
    const Cache::Loader loader = [&loads](QList<QString> keys) -> QCoro::Task<QHash<QString, Counted>> {
        ++loads;
        QHash<QString, Counted> found;
        for (const QString& key : keys) {
            if (key != u"missing"_qs)
                found.emplace(key, Counted(key + u"!"_qs)); // no copy
        }
        co_return found;
    };
    Counted::copies = 0;

    // Cold, two callers sharing one load: three keys answered, three copies.
    auto first = cache.getMany({u"a"_qs, u"b"_qs, u"missing"_qs}, loader);
    auto second = cache.getMany({u"b"_qs}, loader);
    const QHash<QString, Counted> one = runTask(std::move(first));
    const QHash<QString, Counted> two = runTask(std::move(second));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(textOf(one, u"a"_qs), u"a!"_qs);
    EXPECT_EQ(textOf(one, u"b"_qs), u"b!"_qs);
    EXPECT_FALSE(one.contains(u"missing"_qs));
    EXPECT_EQ(textOf(two, u"b"_qs), u"b!"_qs);
    EXPECT_EQ(Counted::copies, 3);

    // Held: one copy per key, the missing one remembered without a load.
    const QHash<QString, Counted> again = runTask(cache.getMany({u"a"_qs, u"b"_qs, u"missing"_qs}, loader));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(textOf(again, u"b"_qs), u"b!"_qs);
    EXPECT_FALSE(again.contains(u"missing"_qs));
    EXPECT_EQ(Counted::copies, 5);
}

// A loader that keeps the answer it gives (a shared hash) keeps it intact while the cache
// takes its values.
TEST_F(TtlLookupCacheTest, ALoadersKeptAnswerIsLeftIntact)
{
    using Cache = TtlLookupCache<QString, Counted>;
    Cache cache(clock);
    QHash<QString, Counted> kept;
    kept.insert(u"a"_qs, Counted(u"first"_qs));
    const Cache::Loader loader = [&kept](QList<QString>) -> QCoro::Task<QHash<QString, Counted>> { co_return kept; };
    const QHash<QString, Counted> answer = runTask(cache.getMany({u"a"_qs}, loader));
    EXPECT_EQ(textOf(answer, u"a"_qs), u"first"_qs);
    EXPECT_EQ(textOf(kept, u"a"_qs), u"first"_qs);
    EXPECT_EQ(textOf(runTask(cache.getMany({u"a"_qs}, loader)), u"a"_qs), u"first"_qs);
}

// Held answers share the cache's values: a load's values are never copied, a request made only
// of its own load's keys gets that load's answer, and a request that joins the load takes the
// same values. A loader's stray keys and null values are neither answered nor held.
TEST_F(TtlLookupCacheTest, HeldAnswersShareTheLoadedValues)
{
    using Cache = TtlLookupCache<QString, Counted>;
    Cache cache(clock);
    int loads = 0;
    bool hold = true;
    std::vector<std::coroutine_handle<>> held;
    struct Gate {
        bool* hold;
        std::vector<std::coroutine_handle<>>* waiting;
        bool await_ready() const noexcept { return !*hold; }
        void await_suspend(std::coroutine_handle<> h) { waiting->push_back(h); }
        void await_resume() const noexcept {}
    };
    const Cache::HeldLoader loader = [&](QList<QString> keys) -> QCoro::Task<Cache::HeldResult> {
        ++loads;
        co_await Gate{&hold, &held};
        Cache::HeldResult found;
        for (const QString& key : keys) {
            if (key == u"null"_qs)
                found.insert(key, nullptr);
            else if (key != u"missing"_qs)
                found.insert(key, std::make_shared<const Counted>(Counted(key + u"!"_qs)));
        }
        if (!keys.contains(u"stray"_qs))
            found.insert(u"stray"_qs, std::make_shared<const Counted>(Counted(u"not asked"_qs)));
        co_return found;
    };
    Counted::copies = 0;

    auto own = cache.getManyHeld({u"a"_qs, u"b"_qs, u"missing"_qs, u"null"_qs, u"a"_qs}, loader);
    auto joining = cache.getManyHeld({u"b"_qs, u"c"_qs}, loader);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(loads, 2) << "the joining request loads only the key no load holds";
    hold = false;
    for (const auto waiting : std::exchange(held, {}))
        waiting.resume();
    const Cache::HeldResult first = runTask(std::move(own));
    const Cache::HeldResult second = runTask(std::move(joining));
    EXPECT_EQ(QSet<QString>(first.keyBegin(), first.keyEnd()), (QSet<QString>{u"a"_qs, u"b"_qs}));
    ASSERT_TRUE(second.contains(u"b"_qs) && second.contains(u"c"_qs));
    EXPECT_EQ(second.size(), 2);
    EXPECT_EQ(first.value(u"b"_qs).get(), second.value(u"b"_qs).get()) << "one value, shared";
    EXPECT_EQ(first.value(u"a"_qs)->text, u"a!"_qs);

    // From the cache: the same values, the missing, null and stray keys not found.
    const Cache::HeldResult again = runTask(cache.getManyHeld({u"a"_qs, u"missing"_qs, u"null"_qs, u"stray"_qs}, loader));
    EXPECT_EQ(loads, 3) << "only the stray key, never asked before, is loaded";
    EXPECT_EQ(again.size(), 2);
    EXPECT_EQ(again.value(u"a"_qs).get(), first.value(u"a"_qs).get());
    EXPECT_EQ(again.value(u"stray"_qs)->text, u"stray!"_qs);
    EXPECT_EQ(Counted::copies, 0);

    // A plain answer still copies each value once and leaves the held one intact.
    const QHash<QString, Counted> copied = runTask(cache.getMany({u"a"_qs, u"b"_qs}, Cache::Loader()));
    EXPECT_EQ(textOf(copied, u"a"_qs), u"a!"_qs);
    EXPECT_EQ(Counted::copies, 2);
    EXPECT_EQ(first.value(u"a"_qs)->text, u"a!"_qs);
}
