/*
 * Runs the recent records list against an in-memory store and a clock moved by hand, from opening
 * a record to what is kept, written or reported as an error. Changes and loads are asynchronous,
 * so the tests run settled() or refresh() to its end before they look at the resulting records,
 * error or stored text. User u1 and company c1 lead to the key recent_records_v1_u1_c1, under
 * which some tests plant text for a load to read.
 */
#include "domain/home/RecentRecordsNotifier.h"
#include "testing/GatedPreferenceStore.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::runTask;

namespace {

class RecentRecordsNotifierTest : public ::testing::Test {
protected:
    // Without a store the factory stays an empty optional, which stands for having no company. The
    // first load has ended when this returns, so text meant for that load must be planted before
    // the call.
    std::unique_ptr<RecentRecordsNotifier> notifier(bool withStore = true)
    {
        std::optional<RecentRecordsStoreFactory> factory;
        if (withStore) {
            factory = [this]() -> QCoro::Task<std::shared_ptr<RecentRecordsStore>> {
                // The empty deleter keeps the shared pointer from deleting the store, which is a
                // member of the fixture and outlives the notifiers held in a test body.
                co_return std::make_shared<RecentRecordsStore>(
                    std::shared_ptr<PreferenceStore>(&store, [](PreferenceStore*) {}), u"u1"_qs, u"c1"_qs);
            };
        }
        auto n = std::make_unique<RecentRecordsNotifier>(factory, clock);
        runTask(n->settled());
        return n;
    }

    quorvane::testing::MemoryPreferenceStore store;
    quorvane::testing::ManualClock clock;
};

TEST_F(RecentRecordsNotifierTest, ReopeningMovesTheRecordToTheFrontAndTwentyAreKept)
{
    auto recent = notifier();
    recent->record(HomeRecordType::invoice, u"i1"_qs);
    clock.advance(std::chrono::seconds(5));
    recent->record(HomeRecordType::workOrder, u"w1"_qs);
    clock.advance(std::chrono::seconds(5));
    recent->record(HomeRecordType::invoice, u"i1"_qs);
    runTask(recent->settled());
    ASSERT_EQ(recent->records()->size(), 2);
    EXPECT_EQ(recent->records()->front().key(), u"invoice:i1"_qs);
    // The clock has not moved since the third record() call, so this shows that reopening i1 also
    // replaced its opening time from ten seconds earlier.
    EXPECT_EQ(recent->records()->front().openedAt, clock.now());

    // Two records are already listed and 21 more arrive with ids 0 to 20, which makes 23. The
    // newest 20 stay, ids 20 down to 1, so 0, i1 and w1 drop off and the last key is 1.
    for (int i = 0; i < 21; ++i)
        recent->record(HomeRecordType::creditNote, QString::number(i));
    runTask(recent->settled());
    EXPECT_EQ(recent->records()->size(), 20);
    EXPECT_EQ(recent->records()->back().key(), u"credit_note:1"_qs);
    EXPECT_TRUE(store.values.contains(u"recent_records_v1_u1_c1"_qs));

    recent->forget({u"credit_note:20"_qs});
    runTask(recent->settled());
    EXPECT_EQ(recent->records()->front().key(), u"credit_note:19"_qs);
}

TEST_F(RecentRecordsNotifierTest, NothingIsStoredWithoutACompanyOrAnId)
{
    auto recent = notifier(false);
    recent->record(HomeRecordType::invoice, u"i1"_qs);
    runTask(recent->settled());
    EXPECT_TRUE(recent->records()->isEmpty());
    auto stored = notifier();
    stored->record(HomeRecordType::invoice, QString());
    runTask(stored->settled());
    // The one counter covers both cases, no factory and a null id with a working store: neither
    // may write, not even an empty list.
    EXPECT_EQ(store.writes, 0);
}

TEST_F(RecentRecordsNotifierTest, UnreadableListOrRefusedWriteIsAnError)
{
    // This is well-formed JSON, but its type is not accepted, and that single entry turns the load
    // into an error.
    store.values.insert(u"recent_records_v1_u1_c1"_qs, u"[{\"type\":\"memo\",\"id\":\"x\",\"opened_at\":\"2025-01-01T00:00:00Z\"}]"_qs);
    EXPECT_TRUE(notifier()->error());

    store.values.clear();
    auto recent = notifier();
    store.failWrites = true;
    recent->record(HomeRecordType::invoice, u"i1"_qs);
    runTask(recent->settled());
    ASSERT_TRUE(recent->error());
    try {
        std::rethrow_exception(recent->error());
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Could not save recent records");
    }
}

TEST_F(RecentRecordsNotifierTest, ChangesIssuedDuringALoadApplyAfterItOnTheListItRead)
{
    store.values.insert(u"recent_records_v1_u1_c1"_qs,
        u"[{\"type\":\"invoice\",\"id\":\"old\",\"opened_at\":\"2025-01-01T00:00:00Z\"}]"_qs);
    quorvane::testing::GatedPreferenceStore gated(store);
    PreferenceStoreFactory open = gated.factory();
    RecentRecordsStoreFactory factory = [open]() -> QCoro::Task<std::shared_ptr<RecentRecordsStore>> {
        auto preferences = co_await open();
        co_return std::make_shared<RecentRecordsStore>(std::move(preferences), u"u1"_qs, u"c1"_qs);
    };
    RecentRecordsNotifier recent(factory, clock);
    // The gate is still closed, so both changes are issued before the stored list is known.
    // Applied to an empty list instead, they would lose the old invoice. The forgotten key matches
    // no entry and removes nothing.
    recent.record(HomeRecordType::workOrder, u"w1"_qs);
    recent.forget({u"invoice:none"_qs});
    EXPECT_TRUE(recent.isLoading());
    gated.open();
    runTask(recent.settled());
    ASSERT_TRUE(recent.records());
    ASSERT_EQ(recent.records()->size(), 2);
    EXPECT_EQ(recent.records()->at(0).key(), u"work_order:w1"_qs);
    EXPECT_EQ(recent.records()->at(1).key(), u"invoice:old"_qs);
}

TEST_F(RecentRecordsNotifierTest, AFailedWriteThenAGoodOnePublishesTheListAgain)
{
    auto recent = notifier();
    store.failWrites = true;
    recent->record(HomeRecordType::invoice, u"i1"_qs);
    runTask(recent->settled());
    ASSERT_TRUE(recent->error());
    store.failWrites = false;
    recent->record(HomeRecordType::debitNote, u"d1"_qs);
    runTask(recent->settled());
    EXPECT_FALSE(recent->error());
    ASSERT_TRUE(recent->records());
    // The refused write's change stays in memory, and is stored with the next one.
    EXPECT_EQ(recent->records()->size(), 2);
    EXPECT_TRUE(store.values.value(u"recent_records_v1_u1_c1"_qs).toString().contains(u"i1"_qs));
}

TEST_F(RecentRecordsNotifierTest, RefreshReadsAStoreThatWasUnreadableBefore)
{
    store.values.insert(u"recent_records_v1_u1_c1"_qs, u"not json"_qs);
    auto recent = notifier();
    ASSERT_TRUE(recent->error());
    store.values.insert(u"recent_records_v1_u1_c1"_qs,
        u"[{\"type\":\"credit_note\",\"id\":\"c7\",\"opened_at\":\"2025-01-01T00:00:00Z\"}]"_qs);
    runTask(recent->refresh());
    EXPECT_FALSE(recent->error());
    ASSERT_TRUE(recent->records());
    ASSERT_EQ(recent->records()->size(), 1);
    EXPECT_EQ(recent->records()->front().key(), u"credit_note:c7"_qs);

    // Without a company there is nothing to read: an empty list.
    auto none = notifier(false);
    runTask(none->refresh());
    EXPECT_TRUE(none->records() && none->records()->isEmpty());
}

} // namespace
