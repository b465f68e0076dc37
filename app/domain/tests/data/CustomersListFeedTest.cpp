// The live customer list: only the newest load publishes, failures are published as errors, and
// nothing reaches an owner that is gone.

#include "domain/customers/CustomersListFeed.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;

// The id is the name in lower case, so "Fast" becomes a customer with id "fast".
Customer customerNamed(const QString& name)
{
    Customer customer;
    customer.id = name.toLower();
    customer.name = name;
    return customer;
}

class CustomersListFeedTest : public ::testing::Test {
protected:
    // Each load answers after its delay with its customer, or fails for an empty name.
    CustomersListFeed::Load scriptedLoads()
    {
        return [this]() -> QCoro::Task<QList<Customer>> {
            // The entry is taken before the wait, so script entries go to loads in the order they
            // start, not the order they end. The script must hold one entry for each reload before
            // that reload is called.
            const auto [delay, name] = script.takeFirst();
            co_await clock.sleep(delay);
            if (name.isEmpty())
                throw std::runtime_error("load failed");
            co_return QList<Customer>{customerNamed(name)};
        };
    }
    CustomersListFeed::Publish recorder()
    {
        // Values are kept in order of arrival, so the list's size counts publications and its last
        // element is the newest.
        return [this](AsyncValue<QList<Customer>> value) { published.append(std::move(value)); };
    }

    ManualClock clock;
    QList<std::pair<std::chrono::milliseconds, QString>> script;
    QList<AsyncValue<QList<Customer>>> published;
};

TEST_F(CustomersListFeedTest, OnlyTheNewestLoadPublishesWhicheverEndsFirst)
{
    QObject owner;
    CustomersListFeed feed(scriptedLoads(), recorder(), AsyncGuard::ticketFor(&owner));
    // Slow would end at 2s and Fast at 1s, so the load started second finishes first. Late and the
    // empty name serve the two later reloads, which makes three publications in total: Fast, Late
    // and the error.
    script = {{2s, u"Slow"_qs}, {1s, u"Fast"_qs}, {1s, u"Late"_qs}, {1s, QString()}};
    feed.reload();
    feed.reload(); // a realtime event while the first load runs
    clock.advance(1s);
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published[0].value()[0].name, u"Fast"_qs);
    clock.advance(1s);
    EXPECT_EQ(published.size(), 1) << "the overtaken load is dropped";

    feed.reload();
    clock.advance(1s);
    EXPECT_EQ(published.last().value()[0].name, u"Late"_qs);
    feed.reload();
    clock.advance(1s);
    ASSERT_EQ(published.size(), 3);
    EXPECT_TRUE(published.last().hasError()) << "a failure reaches the listeners as the list's error";
}

TEST_F(CustomersListFeedTest, NothingReachesAnOwnerThatIsGoneOrAFeedThatEnded)
{
    auto owner = std::make_unique<QObject>();
    auto feed = std::make_unique<CustomersListFeed>(scriptedLoads(), recorder(), AsyncGuard::ticketFor(owner.get()));
    script = {{1s, u"Gone"_qs}, {1s, u"Ended"_qs}};
    feed->reload();
    // The owner goes while the load still waits on the clock, although the feed itself lives on.
    owner.reset();
    clock.advance(1s);
    EXPECT_TRUE(published.isEmpty());

    QObject second;
    feed = std::make_unique<CustomersListFeed>(scriptedLoads(), recorder(), AsyncGuard::ticketFor(&second));
    feed->reload();
    // Here the owner stays alive and the feed ends with its load pending; that load took the
    // second entry, "Ended".
    feed.reset();
    clock.advance(1s);
    EXPECT_TRUE(published.isEmpty());
}

} // namespace
} // namespace quorvane
