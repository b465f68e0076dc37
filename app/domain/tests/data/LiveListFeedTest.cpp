// The live list feed: an older read that ends late never replaces a newer list, the first failure
// stands in as the policy says, later failures keep the last list, and nothing reaches a gone owner.

#include "domain/fleet/LiveListFeed.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;

class LiveListFeedTest : public ::testing::Test {
protected:
    // Each read answers after its delay with its value, or fails for a negative value.
    LiveListFeed<int>::Load scriptedLoads()
    {
        return [this]() -> QCoro::Task<QList<int>> {
            const auto [delay, value] = script.takeFirst();
            co_await clock.sleep(delay);
            if (value < 0)
                throw std::runtime_error("read failed");
            co_return QList<int>{value};
        };
    }
    LiveListFeed<int>::Publish recorder()
    {
        return [this](AsyncValue<QList<int>> value) { published.append(std::move(value)); };
    }

    ManualClock clock;
    QList<std::pair<std::chrono::milliseconds, int>> script;
    QList<AsyncValue<QList<int>>> published;
};

TEST_F(LiveListFeedTest, AnOlderReadEndingLateIsDroppedAndEveryNewerOnePublishes)
{
    QObject owner;
    LiveListFeed<int> feed(u"t"_qs, scriptedLoads(), recorder(), AsyncGuard::ticketFor(&owner), FirstFailure::emptyList);
    script = {{3s, 1}, {1s, 2}, {2s, 3}};
    feed.reload();
    feed.reload();
    feed.reload();
    clock.advance(1s); // the second read ends first
    clock.advance(1s); // then the third
    clock.advance(1s); // the first, oldest one ends last
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(published[0].value(), QList<int>{2});
    EXPECT_EQ(published[1].value(), QList<int>{3});
}

TEST_F(LiveListFeedTest, FailuresByPolicyAndLaterFailuresKeepTheList)
{
    struct Case {
        FirstFailure policy;
        bool firstIsError;
    };
    for (const Case c : {Case{FirstFailure::emptyList, false}, Case{FirstFailure::error, true}}) {
        published.clear();
        QObject owner;
        LiveListFeed<int> feed(u"t"_qs, scriptedLoads(), recorder(), AsyncGuard::ticketFor(&owner), c.policy);
        script = {{1s, -1}, {1s, 7}, {1s, -1}};
        feed.reload();
        clock.advance(1s);
        ASSERT_EQ(published.size(), 1);
        EXPECT_EQ(published[0].hasError(), c.firstIsError);
        if (!c.firstIsError) {
            EXPECT_TRUE(published[0].value().isEmpty());
        }
        feed.reload();
        clock.advance(1s);
        feed.reload();
        clock.advance(1s);
        ASSERT_EQ(published.size(), 2) << "a failed re-read publishes nothing";
        EXPECT_EQ(published[1].value(), QList<int>{7});
    }
}

TEST_F(LiveListFeedTest, NothingReachesAnOwnerThatIsGone)
{
    auto owner = std::make_unique<QObject>();
    auto feed = std::make_unique<LiveListFeed<int>>(u"t"_qs, scriptedLoads(), recorder(),
        AsyncGuard::ticketFor(owner.get()), FirstFailure::emptyList);
    script = {{1s, 1}, {1s, 2}};
    feed->reload();
    owner.reset();
    clock.advance(1s);
    feed = std::make_unique<LiveListFeed<int>>(u"t"_qs, scriptedLoads(), recorder(), AsyncGuard::Ticket(),
        FirstFailure::emptyList);
    feed->reload();
    feed.reset();
    clock.advance(1s);
    EXPECT_TRUE(published.isEmpty());
}

} // namespace
} // namespace quorvane
