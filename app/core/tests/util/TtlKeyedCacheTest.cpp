/*
 * Drives the cache with a hand-moved clock and a loader that numbers its answers, so a returned
 * value tells which load produced it. A load can be held open, which lets the tests place a second
 * caller or an invalidation in the middle of it without threads or real waiting.
 */
#include "core/util/TtlKeyedCache.h"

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

using Cache = TtlKeyedCache<QString, int>;

// Counts its loads and, while `hold` is set, keeps each answer until the test releases it.
struct Loads {
    int count = 0;
    int next = 1;
    bool hold = false;
    bool fail = false;
    std::vector<std::coroutine_handle<>> held;

    struct Hold {
        Loads* owner;
        bool await_ready() const noexcept { return !owner->hold; }
        void await_suspend(std::coroutine_handle<> h) { owner->held.push_back(h); }
        void await_resume() const noexcept {}
    };
    // The value and the failure flag are read before the wait, so changing `fail` later does not
    // alter a load already held.
    static QCoro::Task<int> answer(Loads* self)
    {
        ++self->count;
        const int value = self->next++;
        const bool fail = self->fail;
        co_await Hold{self};
        if (fail)
            throw std::runtime_error("backend down");
        co_return value;
    }
    Cache::Loader loader()
    {
        // The loader keeps a bare pointer to this object, which must outlive every load it starts.
        return [this] { return answer(this); };
    }
    void releaseAll()
    {
        // The list is emptied before anything resumes, because a resumed coroutine may start
        // another load and add to `held` during the loop.
        const auto waiting = std::move(held);
        held.clear();
        for (const auto h : waiting)
            h.resume();
    }
};

TEST(TtlKeyedCacheTest, KeepsAValueForItsTimeAndNoLonger)
{
    ManualClock clock;
    Cache cache(clock, 300s);
    Loads loads;
    EXPECT_EQ(runTask(cache.get(u"q"_qs, loads.loader())), 1);
    clock.advance(300s);
    EXPECT_EQ(runTask(cache.get(u"q"_qs, loads.loader())), 1) << "exactly as old as the limit is still kept";
    clock.advance(1ms);
    EXPECT_EQ(runTask(cache.get(u"q"_qs, loads.loader())), 2);
    EXPECT_EQ(loads.count, 2);
}

TEST(TtlKeyedCacheTest, KeepsTheNewestKeysUpToItsLimit)
{
    ManualClock clock;
    Cache cache(clock, 300s, 32);
    Loads loads;
    // Keys 0 to 32 are 33 entries for 32 places, so the last insertion pushes out "0".
    for (int i = 0; i < 33; ++i)
        runTask(cache.get(QString::number(i), loads.loader()));
    EXPECT_EQ(cache.entryCount(), 32u);
    // These two hits are checked before "0" is asked for again, since storing that key needs a
    // place of its own.
    runTask(cache.get(u"32"_qs, loads.loader()));
    runTask(cache.get(u"1"_qs, loads.loader()));
    EXPECT_EQ(loads.count, 33);
    runTask(cache.get(u"0"_qs, loads.loader()));
    EXPECT_EQ(loads.count, 34) << "the first key was pushed out";
}

TEST(TtlKeyedCacheTest, CallersShareOneLoadAndAFailureIsNotKept)
{
    ManualClock clock;
    Cache cache(clock, 300s);
    Loads loads;
    loads.hold = true;
    loads.fail = true;
    // A QCoro task runs at once up to its first suspension, so the load is already counted before
    // anyone awaits it.
    auto first = cache.get(u"q"_qs, loads.loader());
    auto second = cache.get(u"q"_qs, loads.loader());
    EXPECT_EQ(loads.count, 1);
    loads.releaseAll();
    EXPECT_THROW(runTask(std::move(first)), std::runtime_error);
    EXPECT_THROW(runTask(std::move(second)), std::runtime_error);
    loads.hold = false;
    loads.fail = false;
    // The failed load used up the number 1, so a 2 proves that a new load ran.
    EXPECT_EQ(runTask(cache.get(u"q"_qs, loads.loader())), 2);
}

TEST(TtlKeyedCacheTest, LoadFinishingAfterInvalidationAnswersButIsNotKept)
{
    ManualClock clock;
    Cache cache(clock, 300s);
    Loads loads;
    loads.hold = true;
    auto waiting = cache.get(u"q"_qs, loads.loader());
    cache.invalidate();
    loads.releaseAll();
    EXPECT_EQ(runTask(std::move(waiting)), 1);
    EXPECT_EQ(cache.entryCount(), 0u);
    loads.hold = false;
    EXPECT_EQ(runTask(cache.get(u"q"_qs, loads.loader())), 2);
}

} // namespace
