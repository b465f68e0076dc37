// The two schedulers on the manual clock: shared requests and their result cache, and history
// chunks with their cache, joined requests, live tail, slots under provider pressure, failures,
// cancelling and resets.

#include "core/backend/BackendErrorClassification.h"
#include "core/backend/BackendErrors.h"
#include "gps/history/GpsHistoryCoordinator.h"
#include "gps/history/GpsRequestCoordinator.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// --- request coordinator -------------------------------------------------------------------------

// A request that answers `value`, as it is by then, a second after it is asked.
std::function<QCoro::Task<int>()> slowRequest(testing::ManualClock& clock, const int& value)
{
    // Both the clock and `value` are held by reference, so they must outlive every request still
    // sleeping. Reading `value` after the sleep lets a test change what a later refresh answers; a
    // copy would fix the answer when the request is built.
    return [&clock, &value]() -> QCoro::Task<int> {
        co_await clock.sleep(1s);
        co_return value;
    };
}

TEST(GpsRequestCoordinator, OverlappingRequestsReachTheProviderOnce)
{
    testing::ManualClock clock;
    GpsRequestCoordinator coordinator(u"advance"_s, clock);
    int calls = 0;
    bool fail = false;
    // `calls` goes up before the sleep and so counts requests started, while `fail` is read after
    // it. The answer is built from `calls`, which shows how many runs took place: one run gives
    // 10.
    std::function<QCoro::Task<int>()> request = [&]() -> QCoro::Task<int> {
        ++calls;
        co_await clock.sleep(1s);
        if (fail)
            throw std::runtime_error("provider down");
        co_return calls * 10;
    };
    // QCoro tasks start at once, so the first request is already asleep when the second call comes
    // with the same key. The clock has not moved, so the two are sure to overlap.
    auto first = coordinator.run<int>(u"vehicles"_s, request);
    auto second = coordinator.run<int>(u"vehicles"_s, request);
    clock.advance(1s);
    // Had both calls reached the provider, `calls` would be 2 by the time the sleeps ended and
    // both would answer 20.
    EXPECT_EQ(testing::runTask(std::move(first)), 10);
    EXPECT_EQ(testing::runTask(std::move(second)), 10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(coordinator.counters().coalesced, 1);

    // The success above was not kept, so the same key runs the request again. The failure reaches
    // both callers, yet `calls` goes only from 1 to 2 and `failed` counts the shared run once, not
    // once per caller.
    fail = true;
    auto failing = coordinator.run<int>(u"vehicles"_s, request);
    auto joined = coordinator.run<int>(u"vehicles"_s, request);
    clock.advance(1s);
    EXPECT_THROW(testing::runTask(std::move(failing)), std::runtime_error);
    EXPECT_THROW(testing::runTask(std::move(joined)), std::runtime_error);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(coordinator.counters().failed, 1);
}

TEST(GpsRequestCoordinator, KeptResultsFollowTheScope)
{
    testing::ManualClock clock;
    GpsRequestCoordinator coordinator(u"advance"_s, clock);
    int value = 1;
    const std::function<QCoro::Task<int>()> request = slowRequest(clock, value);
    // Finishing after a reset keeps nothing.
    auto late = coordinator.run<int>(u"k"_s, request, true);
    // The reset comes while the request sleeps. Its caller still gets the answer 1, but the result
    // must not enter the cache, as it belongs to the state before the reset.
    coordinator.reset();
    clock.advance(1s);
    EXPECT_EQ(testing::runTask(std::move(late)), 1);
    EXPECT_EQ(coordinator.keptResults(), 0);

    coordinator.rescope(u"acc-1"_s);
    // Taken after the first rescope, so the checks below measure only the two that follow: the
    // same scope leaves results and generation alone, another scope drops the results and raises
    // the generation by one.
    const int generation = coordinator.generation();
    auto kept = coordinator.run<int>(u"k"_s, request, true);
    clock.advance(1s);
    testing::runTask(std::move(kept));
    coordinator.rescope(u"acc-1"_s);
    EXPECT_EQ(coordinator.keptResults(), 1);
    EXPECT_EQ(coordinator.generation(), generation);
    coordinator.rescope(u"acc-2"_s);
    EXPECT_EQ(coordinator.keptResults(), 0);
    EXPECT_EQ(coordinator.generation(), generation + 1);

    // Each run raises `value`, so a change in it shows that the request ran and an unchanged one
    // that the cache answered.
    std::function<QCoro::Task<int>()> instant = [&]() -> QCoro::Task<int> { co_return value++; };
    // The change of scope left the cache empty. The keys run from key-0 to key-96, one more than
    // the 96 results it holds, so only key-0 is pushed out.
    for (int i = 0; i < 97; ++i)
        testing::runTask(coordinator.run<int>(u"key-"_s + QString::number(i), instant, true));
    EXPECT_EQ(coordinator.keptResults(), 96);
    // The oldest went: asking for it runs the request again.
    const int before = value;
    testing::runTask(coordinator.runCached<int>(u"key-0"_s, instant, 60s));
    EXPECT_EQ(value, before + 1);
    // The clock has not moved since key-96 was kept, so it is well within the 60 s. This is the
    // one cache hit counted; the call for key-0 was a miss.
    testing::runTask(coordinator.runCached<int>(u"key-96"_s, instant, 60s));
    EXPECT_EQ(value, before + 1);
    EXPECT_EQ(coordinator.counters().cacheHits, 1);
}

TEST(GpsRequestCoordinator, StaleValuesAreServedWhileTheRefreshRuns)
{
    testing::ManualClock clock;
    GpsRequestCoordinator coordinator(u"eurowag"_s, clock);
    int value = 1;
    const std::function<QCoro::Task<int>()> request = slowRequest(clock, value);
    // The last argument allows a value past its 300 s to be answered while a new one is fetched.
    auto first = coordinator.runCached<int>(u"drivers"_s, request, 300s, true);
    clock.advance(1s);
    EXPECT_EQ(testing::runTask(std::move(first)), 1);
    // One second past the maximum age, so the kept 1 is now stale.
    clock.advance(301s);
    value = 2;
    // The clock stands still here, so a call that waited for the one-second refresh could not end.
    // Getting 1 back shows that the refresh was left to run behind the answer.
    EXPECT_EQ(testing::runTask(coordinator.runCached<int>(u"drivers"_s, request, 300s, true)), 1);
    EXPECT_EQ(coordinator.counters().staleHits, 1);
    // The second lets the background refresh wake, and processing events lets it finish and store
    // its result. The next call then finds the fresh 2.
    clock.advance(1s);
    QCoreApplication::processEvents();
    EXPECT_EQ(testing::runTask(coordinator.runCached<int>(u"drivers"_s, request, 300s, true)), 2);
}

// --- history coordinator -------------------------------------------------------------------------

const Instant kNow = Instant::fromUtcMicros(1735689600LL * 1000000); // the manual clock's start

GpsHistoryInterval range(Instant start, Instant end)
{
    GpsHistoryInterval r;
    r.start = start;
    r.end = end;
    return r;
}

// Hour-long chunks.
QList<GpsHistoryInterval> hours(Instant from, Instant to)
{
    QList<GpsHistoryInterval> out;
    // Both ends of a chunk belong to it, so the next starts one microsecond later. From 00:30 to
    // 01:59:59.999999 gives 00:30 to 01:29:59.999999 and 01:30 to 01:59:59.999999: chunks count
    // from `from`, not from the whole hour. When `to` lies before `from` the list is empty, and
    // when they are equal it holds one chunk of a single instant.
    for (Instant s = from; s <= to;) {
        const Instant e = std::min(s.addSecs(3600).addMicros(-1), to);
        out.append(range(s, e));
        s = e.addMicros(1);
    }
    return out;
}

struct HistoryFixture {
    // Members are built in the order they are declared, so the clock must stay above the
    // coordinator that takes it. The 3 is the number of chunk requests that may run together.
    testing::ManualClock clock;
    GpsHistoryCoordinator coordinator{u"range"_s, 3, clock};
    QList<GpsHistoryInterval> asked;
    QSet<qint64> failing; // chunk starts in seconds
    QSet<qint64> aborted; // chunk starts whose request the client aborts
    int running = 0;
    // The highest `running` has been. It never falls by itself, so a test that measures a second
    // load must set it back to 0 first.
    int mostRunning = 0;

    GpsHistoryCoordinator::ChunkFetch fetch()
    {
        return [this](GpsHistoryInterval chunk) -> QCoro::Task<QList<GpsHistoryPoint>> {
            // Logged before the sleep, so `asked` holds each chunk as soon as it gets a slot, even
            // if it later fails.
            asked.append(chunk);
            mostRunning = std::max(mostRunning, ++running);
            co_await clock.sleep(1s);
            // Lowered before either throw, so a failing chunk does not go on counting as running.
            --running;
            if (failing.contains(chunk.start.microsSinceEpoch() / 1000000))
                throw std::runtime_error("chunk failed");
            if (aborted.contains(chunk.start.microsSinceEpoch() / 1000000))
                throw HttpClientException(HttpClientException::Kind::Aborted, u"Request aborted"_s, QUrl());
            QList<GpsHistoryPoint> points;
            // One point a minute inside the chunk.
            const qint64 first = (chunk.start.microsSinceEpoch() + 59999999) / 60000000 * 60;
            // `first` is the chunk's start rounded up to a whole minute, in seconds. An hour
            // starting on the minute gives 60 points, at 0, 60 and so on to 3540; the one at 3600
            // falls a microsecond past the end and goes to the next chunk.
            for (qint64 s = first; s * 1000000 <= chunk.end.microsSinceEpoch(); s += 60) {
                GpsHistoryPoint p;
                p.happens = Instant::fromUtcMicros(s * 1000000);
                p.position = LatLng{42.0, 23.0 + double(s % 3600) / 3600.0};
                points.append(p);
            }
            co_return points;
        };
    }
    QCoro::Task<GpsHistoryProgress> load(Instant from, Instant to, QList<GpsHistoryProgress>* events = nullptr,
        GpsHistoryListening listening = {})
    {
        if (events)
            listening.onProgress = [events](const GpsHistoryProgress& e) { events->append(e); };
        // Every load through this helper uses the same key, which is what lets separate loads find
        // each other's chunks, both cached and running.
        return coordinator.streamHistory(from, to, u"dev-1:default:false"_s, fetch(), hours, listening);
    }
    // Runs the clock until the task ends.
    GpsHistoryProgress finish(QCoro::Task<GpsHistoryProgress> task)
    {
        std::optional<GpsHistoryProgress> last;
        std::exception_ptr failure;
        // Named: a temporary closure would die before its coroutine.
        auto body = [&]() -> QCoro::Task<void> {
            // The failure is carried out as an exception pointer, so that the loop below can stop
            // on it and the caller gets the original exception, type included.
            try {
                last = co_await std::move(task);
            } catch (...) {
                failure = std::current_exception();
            }
        };
        auto watcher = body();
        // A load that has already ended moves the clock by nothing. The limit keeps a stuck load
        // from hanging the test; the largest load here, 140 chunks over three slots, needs at
        // least 47 of these steps.
        for (int i = 0; i < 200 && !last && !failure; ++i) {
            clock.advance(1s);
            QCoreApplication::processEvents();
        }
        if (failure)
            std::rethrow_exception(failure);
        EXPECT_TRUE(last.has_value());
        return last.value_or(GpsHistoryProgress{});
    }
};

TEST(GpsHistoryCoordinator, ACachedPastRangeAnswersAtOnceAndARangeEndingNowReadsItsTail)
{
    HistoryFixture f;
    const Instant from = kNow.addSecs(-6 * 3600);
    // The range ends a microsecond before the hour, which makes exactly four chunks of 60 points.
    // Ending on the hour would add a fifth chunk holding that single instant.
    const Instant to = kNow.addSecs(-2 * 3600).addMicros(-1);
    QList<GpsHistoryProgress> events;
    const GpsHistoryProgress first = f.finish(f.load(from, to, &events));
    EXPECT_EQ(first.totalChunks, 4);
    EXPECT_EQ(first.completedChunks, 4);
    EXPECT_TRUE(first.isComplete);
    EXPECT_EQ(first.points.size(), 240);
    EXPECT_EQ(f.asked.size(), 4);
    EXPECT_EQ(events.size(), 4);

    events.clear();
    f.asked.clear();
    const GpsHistoryProgress again = f.finish(f.load(from, to, &events));
    EXPECT_TRUE(f.asked.isEmpty());
    // A range that is wholly cached reports once, already complete, instead of once per chunk. The
    // hit is also counted per load: four cached chunks make one.
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].isComplete);
    EXPECT_EQ(again.points.size(), 240);
    EXPECT_EQ(f.coordinator.counters().cacheHits, 1);

    // A range ending now: loaded, then 10 s later only its last 30 s again.
    const Instant liveFrom = f.clock.now().addSecs(-3600);
    f.finish(f.load(liveFrom, f.clock.now()));
    f.asked.clear();
    f.clock.advance(10s);
    const Instant liveTo = f.clock.now();
    const GpsHistoryProgress tail = f.finish(f.load(liveFrom, liveTo));
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(f.asked.isEmpty());
    // The bound adds the 30 s tail, the 10 s just advanced and the 1 s the first load took on the
    // clock. A chunk starting earlier would mean that cached history was fetched again.
    for (const GpsHistoryInterval& chunk : f.asked)
        EXPECT_GE(chunk.start, liveTo.addSecs(-30 - 10 - 1)) << chunk.start.toIsoUtc().toStdString();
    EXPECT_TRUE(tail.isComplete);
}

TEST(GpsHistoryCoordinator, OverlappingLoadsShareTheirChunksAndOnlyGapsAreFetched)
{
    HistoryFixture f;
    const Instant from = kNow.addSecs(-10 * 3600);
    auto a = f.load(from, from.addSecs(3 * 3600).addMicros(-1));
    // Started before the clock moves, so the first load's three requests are still running and
    // hold all three slots. The first three chunks of this load have the same bounds and join
    // them; its other two have to wait.
    auto b = f.load(from, from.addSecs(5 * 3600).addMicros(-1));
    const GpsHistoryProgress lastB = f.finish(std::move(b));
    const GpsHistoryProgress lastA = f.finish(std::move(a));
    EXPECT_EQ(f.asked.size(), 5); // three shared, two of the second load only
    EXPECT_GE(f.coordinator.counters().coalesced, 1);
    EXPECT_EQ(lastA.completedChunks, 3);
    EXPECT_EQ(lastB.completedChunks, 5);

    // Half cached: the first event already carries the cached half.
    QList<GpsHistoryProgress> events;
    f.asked.clear();
    // Hours 3 and 4 are cached from the load above and hours 5 and 6 are not, so the first event
    // has two chunks done and 120 points before anything is fetched.
    f.finish(f.load(from.addSecs(3 * 3600), from.addSecs(7 * 3600).addMicros(-1), &events));
    EXPECT_EQ(f.asked.size(), 2);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events[0].completedChunks, 2);
    EXPECT_EQ(events[0].points.size(), 120);
}

TEST(GpsHistoryCoordinator, FailedChunksAreReportedAndDuplicatesShowOnce)
{
    HistoryFixture f;
    const Instant from = kNow.addSecs(-10 * 3600);
    // The load starts at 1800 s, so its chunks start at 1800, 5400 and 9000. This fails the middle
    // one; the start must match a chunk's exactly or nothing fails.
    f.failing.insert(from.addSecs(5400).microsSinceEpoch() / 1000000);
    const GpsHistoryProgress last = f.finish(f.load(from.addSecs(1800), from.addSecs(3 * 3600).addMicros(-1)));
    // Complete means that every chunk has settled, not that every chunk arrived: here two
    // succeeded and one is listed as failed.
    EXPECT_TRUE(last.isComplete);
    EXPECT_EQ(last.totalChunks, 3);
    EXPECT_EQ(last.completedChunks, 2);
    ASSERT_EQ(last.failedRanges.size(), 1);
    EXPECT_EQ(last.failedRanges[0].start, from.addSecs(5400));
    EXPECT_EQ(f.coordinator.counters().failures, 1);
    // The same points cached twice (overlapping chunks) show once.
    f.failing.clear();
    const Instant elsewhere = kNow.addSecs(-30 * 3600);
    // The splitter returns two chunks that overlap, from 0 and from 600 s, both up to 3599 s. They
    // bring 60 and 50 points, and the 50 are the same moments again, so the merged list must hold
    // 60 and not 110.
    auto overlapping = f.coordinator.streamHistory(elsewhere, elsewhere.addSecs(3599), u"dev-1:default:false"_s, f.fetch(),
        [](Instant a, Instant b) { return QList<GpsHistoryInterval>{range(a, b), range(a.addSecs(600), b)}; }, {});
    const GpsHistoryProgress combined = f.finish(std::move(overlapping));
    EXPECT_EQ(combined.points.size(), 60);
    QSet<QString> keys;
    for (const GpsHistoryPoint& p : combined.points)
        keys.insert(QString::number(p.happens.microsSinceEpoch()));
    EXPECT_EQ(keys.size(), combined.points.size());
}

TEST(GpsHistoryCoordinator, AChunkItsClientAbortedEndsTheLoadAsAbortedWithoutAMissingRange)
{
    HistoryFixture f;
    const Instant from = kNow.addSecs(-10 * 3600);
    f.aborted.insert(from.addSecs(5400).microsSinceEpoch() / 1000000);
    QList<GpsHistoryProgress> events;
    std::exception_ptr failure;
    // Caught by hand because the exception itself is examined below, not only the fact that
    // something was thrown.
    try {
        f.finish(f.load(from.addSecs(1800), from.addSecs(3 * 3600).addMicros(-1), &events));
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure) << "the load ended as if it were whole";
    EXPECT_TRUE(isAbortedRequestError(failure));
    // The chunks around the aborted one may still report progress, but no event may show the
    // aborted range as failed.
    for (const GpsHistoryProgress& event : events)
        EXPECT_TRUE(event.failedRanges.isEmpty()) << "an abort reported as missing history";
}

TEST(GpsHistoryCoordinator, SlotsShrinkUnderPressureAndCancelledWaitsAreAbandoned)
{
    HistoryFixture f;
    const Instant from = kNow.addSecs(-20 * 3600);
    // Six chunks over three slots, so the limit is reached and the peak equals it.
    f.finish(f.load(from, from.addSecs(6 * 3600).addMicros(-1)));
    EXPECT_EQ(f.mostRunning, 3);

    f.mostRunning = 0;
    f.coordinator.notePressure();
    f.finish(f.load(from.addSecs(6 * 3600), from.addSecs(12 * 3600).addMicros(-1)));
    // One note of pressure takes one slot away: six chunks again, but never more than two at a
    // time.
    EXPECT_EQ(f.mostRunning, 2);
    EXPECT_EQ(f.coordinator.counters().pressureEvents, 1);

    // Cancelled while chunks wait for a slot: the waiting ones are never asked and nothing fails.
    f.clock.advance(31s);
    f.asked.clear();
    GpsHistoryListening listening;
    QList<GpsHistoryProgress> events;
    listening.onProgress = [&events](const GpsHistoryProgress& e) { events.append(e); };
    auto cancelled = f.coordinator.streamHistory(from.addSecs(12 * 3600), from.addSecs(18 * 3600).addMicros(-1),
        u"dev-1:default:false"_s, f.fetch(), hours, listening);
    // Nothing has moved the clock since the call, so these three are the ones that got a slot at
    // once. That it is three again shows that the slot lost to pressure has come back.
    EXPECT_EQ(f.asked.size(), 3);
    *listening.cancelled = true;
    // The three running requests still get their time to end. The load must then finish without
    // throwing, as `finish` would pass the exception on.
    f.finish(std::move(cancelled));
    EXPECT_EQ(f.asked.size(), 3);
    // Not even the three chunks that did answer are reported once the load is cancelled.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(f.coordinator.counters().failures, 0);
}

TEST(GpsHistoryCoordinator, AResetDropsWhatArrivesAfterIt)
{
    HistoryFixture f;
    const Instant from = kNow.addSecs(-10 * 3600);
    auto loading = f.load(from, from.addSecs(2 * 3600).addMicros(-1));
    // Both chunks are asleep at this point. Their load still ends normally, but what they bring is
    // neither shown nor cached, so one account's history cannot turn up under another.
    f.coordinator.rescope(u"another-account"_s);
    const GpsHistoryProgress last = f.finish(std::move(loading));
    EXPECT_TRUE(last.isComplete);
    EXPECT_TRUE(last.points.isEmpty());
    EXPECT_EQ(f.coordinator.cacheEntries(), 0);
    f.asked.clear();
    f.finish(f.load(from, from.addSecs(2 * 3600).addMicros(-1)));
    // Both chunks are asked again, since nothing of the first load was kept.
    EXPECT_EQ(f.asked.size(), 2);

    // At most 128 chunks are kept, the oldest going first.
    f.finish(f.load(kNow.addSecs(-200 * 3600), kNow.addSecs(-60 * 3600).addMicros(-1)));
    // The last load has 140 chunks and two were cached before it, so the limit has to push out 14.
    EXPECT_EQ(f.coordinator.cacheEntries(), 128);
}

} // namespace
} // namespace quorvane
