/*
 * Runs the dashboard filters' holder over an in-memory preference store and a manual clock, and
 * checks what it restores, what it writes and when. Tests put a selection into the store as JSON,
 * build a holder on the same key, and compare its state with the stored text and the count of
 * writes. Where the order of loading and changing matters, a gated store holds the load back until
 * the test opens it. The last test works without a holder and checks the default date range
 * against fixed moments.
 */
#include "domain/home/DashboardFilters.h"
#include "core/models/RecordJson.h"
#include "domain/home/DashboardFiltersNotifier.h"
#include "testing/GatedPreferenceStore.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::runTask;

namespace {

using GatedStore = quorvane::testing::GatedPreferenceStore;

class DashboardFiltersNotifierTest : public ::testing::Test {
protected:
    // The holder is returned only after its restore has finished, so a test that uses it sees the
    // stored filters, not the defaults that stand in while loading. Tests about the loading phase
    // build the notifier themselves.
    std::unique_ptr<DashboardFiltersNotifier> holder(const QString& key = u"dashboard_filters_c1"_qs)
    {
        auto notifier = std::make_unique<DashboardFiltersNotifier>(key, store.factory(), clock);
        runTask(notifier->restored());
        return notifier;
    }
    void storeSelection(const QSet<QString>& trucks, const QSet<QString>& customers)
    {
        // Starting from the cleared filters stores the all-time preset, which lets a test tell
        // restored filters from the 30-day range of a fresh holder.
        DashboardFilters filters = clearedDashboardFilters();
        filters.truckIds = trucks;
        filters.customerIds = customers;
        // The text goes straight into the store's map and does not count as a write, so the tests
        // can expect exact write counts afterwards.
        store.values.insert(u"dashboard_filters_c1"_qs, QString::fromUtf8(dumpJson(records::toJson(filters))));
    }

    quorvane::testing::MemoryPreferenceStore store;
    quorvane::testing::ManualClock clock;
};

TEST_F(DashboardFiltersNotifierTest, RestoresWithoutWritingBack)
{
    storeSelection({u"t1"_qs}, {});
    auto filters = holder();
    EXPECT_EQ(filters->state().truckIds, QSet<QString>{u"t1"_qs});
    EXPECT_EQ(filters->state().datePreset, DateRangePreset::allTime);
    EXPECT_EQ(store.writes, 0);
}

TEST_F(DashboardFiltersNotifierTest, UnknownCustomersAreDroppedAndWrittenOnce)
{
    storeSelection({}, {u"A"_qs, u"B"_qs});
    auto filters = holder();
    // The argument is the list of known customers: {A, B} against {B, C} leaves {B}. C is known
    // but was not selected, so it is not added.
    runTask(filters->dropUnknownCustomers({u"B"_qs, u"C"_qs}));
    EXPECT_EQ(filters->state().customerIds, QSet<QString>{u"B"_qs});
    EXPECT_EQ(store.writes, 1);
    // The selection's customers plus others: nothing to drop, nothing written.
    runTask(filters->dropUnknownCustomers({u"B"_qs, u"C"_qs, u"D"_qs}));
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(records::fromJson<DashboardFilters>(parseJson(store.values.value(u"dashboard_filters_c1"_qs).toString().toUtf8())).customerIds,
        QSet<QString>{u"B"_qs});
    // An empty list removes every selected customer.
    runTask(filters->dropUnknownCustomers({}));
    // An empty list means that no customer exists, not that the list is still loading, so B goes
    // too and the second write follows.
    EXPECT_TRUE(filters->state().customerIds.isEmpty());
    EXPECT_EQ(store.writes, 2);
}

TEST_F(DashboardFiltersNotifierTest, NoSelectionMeansNoWrite)
{
    auto filters = holder();
    runTask(filters->dropUnknownCustomers({u"X"_qs}));
    runTask(filters->dropUnknownTrucks({u"X"_qs}));
    EXPECT_EQ(store.writes, 0);
}

TEST_F(DashboardFiltersNotifierTest, CleanupWaitsForTheStoredFilters)
{
    storeSelection({u"t1"_qs, u"t2"_qs}, {});
    // The store opens only after the cleanup was asked for: the cleanup applies to the loaded filters.
    GatedStore gated(store);
    DashboardFiltersNotifier filters(u"dashboard_filters_c1"_qs, gated.factory(), clock);
    auto cleanup = filters.dropUnknownTrucks({u"t2"_qs});
    // The gate is still closed, so t1 and t2 are not in the state yet and the cleanup has nothing
    // to work on. Applied now, it would be lost when the stored filters arrive.
    EXPECT_TRUE(filters.state().truckIds.isEmpty());
    gated.open();
    runTask(std::move(cleanup));
    EXPECT_EQ(filters.state().truckIds, QSet<QString>{u"t2"_qs});
}

TEST_F(DashboardFiltersNotifierTest, AChangeMadeWhileTheStoredFiltersLoadWinsOverThem)
{
    struct Case {
        const char* what;
        std::function<void(DashboardFiltersNotifier&)> change;
        DashboardFilters expected;
    };
    DashboardFilters chosen = clearedDashboardFilters();
    chosen.truckIds = {u"t9"_qs};
    // The truck selection keeps the other defaults of a fresh holder.
    DashboardFilters selected = defaultDashboardFilters(clock);
    // Only the truck ids differ from the defaults; the stored customer A must not be merged in
    // from the overtaken load.
    selected.truckIds = {u"t9"_qs};
    const Case cases[] = {
        {"a new truck selection", [](DashboardFiltersNotifier& f) { f.setTruckIds({u"t9"_qs}); }, selected},
        {"Clear All", [](DashboardFiltersNotifier& f) { f.clearAll(); }, clearedDashboardFilters()},
    };
    for (const Case& c : cases) {
        // The previous case left its own change under this key, so the old selection is stored
        // again for each case.
        storeSelection({u"t1"_qs}, {u"A"_qs});
        GatedStore gated(store);
        DashboardFiltersNotifier filters(u"dashboard_filters_c1"_qs, gated.factory(), clock);
        c.change(filters);
        gated.open();
        runTask(filters.restored());
        EXPECT_EQ(filters.state(), c.expected) << c.what;
        // Restoring may end before the change has been written, so the stored text is waited for
        // and not read once.
        EXPECT_TRUE(quorvane::testing::waitUntil([&] {
            return records::fromJson<DashboardFilters>(parseJson(store.values.value(u"dashboard_filters_c1"_qs).toString().toUtf8()))
                == c.expected;
        })) << c.what << ": the change is what is stored";
    }
}

TEST_F(DashboardFiltersNotifierTest, ADiscardedHolderWritesNothing)
{
    storeSelection({u"t1"_qs}, {u"A"_qs});
    GatedStore gated(store);
    {
        DashboardFiltersNotifier filters(u"dashboard_filters_c1"_qs, gated.factory(), clock);
        // Left alive, this cleanup would remove customer A and write once after the gate opens;
        // disposing first is what keeps the count at 0.
        auto pruning = filters.dropUnknownCustomers({});
        filters.dispose();
    }
    gated.open();
    EXPECT_EQ(store.writes, 0);
}

TEST_F(DashboardFiltersNotifierTest, UnreadableTextKeepsDefaultsAndTheNextWriteReplacesIt)
{
    store.values.insert(u"dashboard_filters_c1"_qs, u"{not json"_qs);
    auto filters = holder();
    // The defaults depend on the current time. The manual clock stands still, so computing them a
    // second time gives an equal value.
    EXPECT_EQ(filters->state(), defaultDashboardFilters(clock));
    filters->setTruckIds({u"t9"_qs});
    EXPECT_EQ(records::fromJson<DashboardFilters>(parseJson(store.values.value(u"dashboard_filters_c1"_qs).toString().toUtf8())).truckIds,
        QSet<QString>{u"t9"_qs});
    filters->clearAll();
    EXPECT_EQ(filters->state(), clearedDashboardFilters());
}

TEST_F(DashboardFiltersNotifierTest, RefusedWritesKeepTheFiltersInMemory)
{
    store.failWrites = true;
    auto filters = holder();
    filters->setTruckIds({u"t1"_qs});
    EXPECT_EQ(filters->state().truckIds, QSet<QString>{u"t1"_qs});
    EXPECT_FALSE(store.values.contains(u"dashboard_filters_c1"_qs));
}

} // namespace

// The default range ends at the start of the Sofia day: late in the evening UTC that is already
// the next day's midnight, whatever the computer's zone.
TEST(DashboardFilters, DefaultRangeEndsAtTheStartOfTheSofiaDay)
{
    // Sofia is two hours ahead of UTC in winter and three in summer. 23:30Z on 4 January is 01:30
    // on the 5th there, and that day began at 22:00Z on the 4th; 21:30Z on 10 July is 00:30 on the
    // 11th, begun at 21:00Z. In the third case it is 23:30 on the 4th, so the day's start is
    // 22:00Z on the 3rd.
    const struct {
        const char* now;
        const char* end;
    } cases[] = {{"2027-01-04T23:30:00Z", "2027-01-04T22:00:00Z"}, {"2026-07-10T21:30:00Z", "2026-07-10T21:00:00Z"},
        {"2027-01-04T21:30:00Z", "2027-01-03T22:00:00Z"}};
    for (const auto& c : cases) {
        quorvane::testing::ManualClock clock(*Instant::parseIso(QString::fromLatin1(c.now)));
        const DashboardFilters filters = defaultDashboardFilters(clock);
        ASSERT_TRUE(filters.dateRange) << c.now;
        EXPECT_EQ(filters.dateRange->end, *Instant::parseIso(QString::fromLatin1(c.end))) << c.now;
        // The start lies exactly 720 hours before the end. The product exceeds 32 bits, so it is
        // computed as long long.
        EXPECT_EQ(filters.dateRange->end.microsSinceEpoch() - filters.dateRange->start.microsSinceEpoch(),
            30LL * 24 * 3600 * 1000000) << c.now;
    }
}
