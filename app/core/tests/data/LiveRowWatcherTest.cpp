// The live row watcher over a scripted stream and a scripted HTTP read, on the manual clock: the
// first read, live values, a live value beating a slower read, the fallback to polling after a
// failed subscription, a new subscription after the stream ends, and a close that stops it all.

#include "core/backend/RealtimeClient.h"
#include "core/data/LiveRowWatcher.h"
#include "core/runtime/AppErrors.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <coroutine>

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// A stream the test drives by hand.
struct ScriptedStream : LiveRowStream {
    Handlers handlers;
    bool cancelled = false;
    bool failToOpen = false;
    void open(Handlers h) override
    {
        if (failToOpen)
            throw StateError(QStringLiteral("cannot open"));
        handlers = std::move(h);
    }
    void cancel() override { cancelled = true; }
};

// An HTTP read that waits until the test answers it (resumed inside answer() and fail()).
struct ScriptedRead {
    int calls = 0;
    bool pending = false;
    Json next;
    std::exception_ptr failure;
    std::coroutine_handle<> waiting;

    struct Wait {
        ScriptedRead& read;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { read.waiting = handle; }
        void await_resume() const noexcept {}
    };

    QCoro::Task<Json> fetch()
    {
        ++calls;
        pending = true;
        co_await Wait{*this};
        pending = false;
        if (failure)
            std::rethrow_exception(std::exchange(failure, nullptr));
        co_return next;
    }
    void resume()
    {
        if (auto handle = std::exchange(waiting, nullptr))
            handle.resume();
    }
    void answer(Json value)
    {
        next = std::move(value);
        resume();
    }
    void fail(std::exception_ptr error)
    {
        failure = error;
        resume();
    }
};

struct WatcherFixture {
    testing::ManualClock clock;
    ScriptedRead read;
    QList<ScriptedStream*> streams; // owned by the watcher
    bool failNextOpen = false;
    QList<Json> values;
    QList<QString> errors;
    QList<QString> unavailable;
    std::unique_ptr<LiveRowWatcher> watcher;

    WatcherFixture()
    {
        LiveRowWatcher::Config config;
        config.source = std::make_unique<Source>(*this);
        watcher = std::make_unique<LiveRowWatcher>(clock, std::move(config));
        QObject::connect(watcher.get(), &LiveRowWatcher::valueArrived, [this](const Json& v) { values.append(v); });
        QObject::connect(watcher.get(), &LiveRowWatcher::failed, [this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const AppError& error) {
                errors.append(error.message());
            }
        });
        QObject::connect(watcher.get(), &LiveRowWatcher::liveUnavailable,
            [this](const RealtimeSubscriptionError& e) { unavailable.append(e.statusText()); });
    }

    // The scripted read and streams; one row of company "c1" is the watched row.
    struct Source : LiveRowSource {
        explicit Source(WatcherFixture& fixture) : f(fixture) {}
        QCoro::Task<Json> fetch() override { return f.read.fetch(); }
        std::unique_ptr<LiveRowStream> live() override
        {
            auto stream = std::make_unique<ScriptedStream>();
            stream->failToOpen = std::exchange(f.failNextOpen, false);
            f.streams.append(stream.get());
            return stream;
        }
        Json readLive(const Json& rows) override
        {
            if (!rows.is_array() || rows.size() != 1)
                throw StateError(QStringLiteral("one row"));
            return rows[0];
        }
        void accept(const Json& row) override
        {
            if (row.value("company", "") != "c1")
                throw StateError(QStringLiteral("another company"));
        }
        WatcherFixture& f;
    };

    static Json row(int version) { return Json{{"company", "c1"}, {"v", version}}; }
    void settle() { QCoreApplication::processEvents(); }
    ScriptedStream& stream() { return *streams.last(); }
};

TEST(LiveRowWatcher, ReadsFirstThenFollowsLiveValues)
{
    WatcherFixture f;
    f.watcher->start();
    ASSERT_TRUE(testing::waitUntil([&] { return f.read.pending; }));
    EXPECT_TRUE(f.streams.isEmpty()) << "no subscription before the first read ends";
    f.read.answer(WatcherFixture::row(1));
    ASSERT_TRUE(testing::waitUntil([&] { return f.streams.size() == 1; }));
    EXPECT_EQ(f.values, QList<Json>{WatcherFixture::row(1)});

    f.stream().handlers.data(Json::array({WatcherFixture::row(2)}));
    EXPECT_EQ(f.values.size(), 2);
    EXPECT_EQ(f.watcher->liveEventCount(), 1);
    // Live and healthy: no polling.
    f.clock.advance(LiveRowWatcher::kRefreshInterval * 3);
    f.settle();
    EXPECT_EQ(f.read.calls, 1);
    EXPECT_FALSE(f.watcher->isPolling());

    // An event without exactly one row, or another company's row, is an error and starts polling.
    f.stream().handlers.data(Json::array({WatcherFixture::row(3), WatcherFixture::row(4)}));
    EXPECT_EQ(f.errors, QList<QString>{QStringLiteral("one row")});
    EXPECT_TRUE(f.watcher->isPolling());
    ASSERT_TRUE(testing::waitUntil([&] { return f.read.pending; }));
    f.read.answer(WatcherFixture::row(5));
    ASSERT_TRUE(testing::waitUntil([&] { return f.values.size() == 3; }));
    f.stream().handlers.data(Json::array({Json{{"company", "c2"}}}));
    EXPECT_EQ(f.errors.last(), QStringLiteral("another company"));
    EXPECT_EQ(f.values.size(), 3);
    EXPECT_EQ(f.watcher->liveEventCount(), 1);
}

TEST(LiveRowWatcher, ALiveValueBeatsTheSlowerRead)
{
    WatcherFixture f;
    f.watcher->start();
    ASSERT_TRUE(testing::waitUntil([&] { return f.read.pending; }));
    f.read.answer(WatcherFixture::row(1));
    ASSERT_TRUE(testing::waitUntil([&] { return f.streams.size() == 1; }));
    f.stream().handlers.error(std::make_exception_ptr(RealtimeSubscriptionError(RealtimeSubscribeStatus::timedOut)));
    ASSERT_TRUE(testing::waitUntil([&] { return f.read.pending; }));
    // While the read runs, a live value arrives: the read's older answer is dropped, as is its failure.
    f.stream().handlers.data(Json::array({WatcherFixture::row(7)}));
    f.read.answer(WatcherFixture::row(6));
    f.settle();
    EXPECT_EQ(f.values, (QList<Json>{WatcherFixture::row(1), WatcherFixture::row(7)}));
    f.clock.advance(LiveRowWatcher::kRefreshInterval);
    ASSERT_TRUE(testing::waitUntil([&] { return f.read.pending; }));
    f.stream().handlers.data(Json::array({WatcherFixture::row(8)}));
    f.read.fail(std::make_exception_ptr(StateError(QStringLiteral("offline"))));
    f.settle();
    EXPECT_TRUE(f.errors.isEmpty());
    EXPECT_EQ(f.values.last(), WatcherFixture::row(8));
}

TEST(LiveRowWatcher, AFailedSubscriptionPollsWithoutAnErrorToTheListener)
{
    WatcherFixture f;
    f.watcher->start();
    ASSERT_TRUE(testing::waitUntil([&] { return f.read.pending; }));
    f.read.answer(WatcherFixture::row(1));
    ASSERT_TRUE(testing::waitUntil([&] { return f.streams.size() == 1; }));
    f.stream().handlers.error(std::make_exception_ptr(RealtimeSubscriptionError(RealtimeSubscribeStatus::channelError)));
    EXPECT_EQ(f.unavailable, QList<QString>{QStringLiteral("channelError")});
    EXPECT_TRUE(f.errors.isEmpty());
    // One read at once, then one every 30 s, for as long as the watcher lives.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(testing::waitUntil([&] { return f.read.pending; })) << round;
        f.read.answer(WatcherFixture::row(10 + round));
        f.settle();
        EXPECT_EQ(f.read.calls, 2 + round);
        f.clock.advance(LiveRowWatcher::kRefreshInterval - 1ms);
        f.settle();
        EXPECT_FALSE(f.read.pending);
        f.clock.advance(1ms);
    }
    // The error does not reopen the subscription by itself.
    EXPECT_EQ(f.streams.size(), 1);
}

TEST(LiveRowWatcher, AnEndedStreamIsReopenedAfterFiveSeconds)
{
    WatcherFixture f;
    f.watcher->start();
    ASSERT_TRUE(testing::waitUntil([&] { return f.read.pending; }));
    f.read.answer(WatcherFixture::row(1));
    ASSERT_TRUE(testing::waitUntil([&] { return f.streams.size() == 1; }));
    f.failNextOpen = true;
    f.stream().handlers.done();
    EXPECT_TRUE(f.streams[0]->cancelled);
    ASSERT_TRUE(testing::waitUntil([&] { return f.read.pending; }));
    f.read.answer(WatcherFixture::row(2));
    f.clock.advance(LiveRowWatcher::kResubscribeDelay - 1ms);
    EXPECT_EQ(f.streams.size(), 1);
    f.clock.advance(1ms);
    // That attempt cannot open: its failure is an error, and another attempt follows 5 s later.
    ASSERT_EQ(f.streams.size(), 2);
    EXPECT_EQ(f.errors, QList<QString>{QStringLiteral("cannot open")});
    f.settle();
    f.clock.advance(LiveRowWatcher::kResubscribeDelay);
    ASSERT_EQ(f.streams.size(), 3);
    EXPECT_TRUE(f.watcher->isSubscribed());
}

TEST(LiveRowWatcher, CloseStopsEverything)
{
    WatcherFixture f;
    f.watcher->start();
    ASSERT_TRUE(testing::waitUntil([&] { return f.read.pending; }));
    f.read.answer(WatcherFixture::row(1));
    ASSERT_TRUE(testing::waitUntil([&] { return f.streams.size() == 1; }));
    f.stream().handlers.done();
    ASSERT_TRUE(testing::waitUntil([&] { return f.read.pending; }));
    // Closed while a read runs: its answer is dropped, and no timer fires any more.
    f.watcher->close();
    f.read.answer(WatcherFixture::row(2));
    f.settle();
    f.clock.advance(LiveRowWatcher::kRefreshInterval * 4);
    f.settle();
    EXPECT_EQ(f.values.size(), 1);
    EXPECT_EQ(f.read.calls, 2);
    EXPECT_EQ(f.streams.size(), 1);
}

} // namespace
} // namespace quorvane
