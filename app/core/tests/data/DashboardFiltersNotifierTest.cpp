/*
 * Checks how a dashboard filter holder restores its saved filters, drops selected ids that no
 * longer exist and writes changes back. Tests that need saved filters plant JSON text in the
 * in-memory store first, build the holder second, then compare its state with the stored text and
 * the write count. Two tests put a gated store in between, which keeps the load suspended until
 * the test opens it, so that calls made before the load ends can be observed.
 */
#include "core/data/DashboardFilters.h"
#include "core/data/DashboardFiltersNotifier.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::runTask;

namespace {

// A store that becomes ready only when the test opens it.
class GatedStore {
public:
    // Keeps a reference, so the wrapped store has to outlive this object.
    explicit GatedStore(PreferenceStore& store) : m_store(store) {}

    // The lambda holds a bare pointer to this object, which therefore has to outlive every call of
    // the factory and every coroutine still waiting at the gate.
    PreferenceStoreFactory factory()
    {
        // The coroutine takes the store as a parameter: a lambda's captures live in its closure,
        // which may be gone by the time the coroutine resumes.
        return [this] { return openWhenReady(this); };
    }
    void open()
    {
        // Set before the loop, so a coroutine that asks for the store while being resumed passes
        // straight through. The exchange empties the list first: a handle added meanwhile cannot
        // disturb the iteration, and none is resumed twice.
        m_open = true;
        for (auto waiting : std::exchange(m_waiting, {}))
            waiting.resume();
    }

private:
    static QCoro::Task<std::shared_ptr<PreferenceStore>> openWhenReady(GatedStore* self)
    {
        // A local of the coroutine lives in its frame, so the gate survives the suspension.
        Gate gate(*self);
        co_await gate;
        // The deleter does nothing, because the store belongs to the fixture and is merely lent
        // here.
        co_return std::shared_ptr<PreferenceStore>(&self->m_store, [](PreferenceStore*) {});
    }

    class Gate {
    public:
        explicit Gate(GatedStore& store) : m_gated(store) {}
        bool await_ready() const noexcept { return m_gated.m_open; }
        // Returning void means the coroutine stays suspended and control goes back to its caller;
        // the handle is resumed later, inside open().
        void await_suspend(std::coroutine_handle<> h) { m_gated.m_waiting.push_back(h); }
        void await_resume() const noexcept {}

    private:
        GatedStore& m_gated;
    };

    PreferenceStore& m_store;
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

class DashboardFiltersNotifierTest : public ::testing::Test {
protected:
    std::unique_ptr<DashboardFiltersNotifier> holder(const QString& key = u"dashboard_filters_c1"_qs)
    {
        auto notifier = std::make_unique<DashboardFiltersNotifier>(key, store.factory(), clock);
        // Without this wait a test could look at the state before the stored filters have been
        // applied.
        runTask(notifier->restored());
        return notifier;
    }
    void storeSelection(const QSet<QString>& trucks, const QSet<QString>& customers)
    {
        DashboardFilters filters = clearedDashboardFilters();
        filters.truckIds = trucks;
        filters.customerIds = customers;
        // Goes straight into the map instead of through a write, so the write counts that the
        // tests check are the notifier's own.
        store.values.insert(u"dashboard_filters_c1"_qs, QString::fromUtf8(dumpJson(dashboardFiltersToJson(filters))));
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
    // Of the selection {A, B} the known list {B, C} leaves {B}; C is not added, since the call
    // just removes.
    runTask(filters->dropUnknownCustomers({u"B"_qs, u"C"_qs}));
    EXPECT_EQ(filters->state().customerIds, QSet<QString>{u"B"_qs});
    EXPECT_EQ(store.writes, 1);
    // The selection's customers plus others: nothing to drop, nothing written.
    runTask(filters->dropUnknownCustomers({u"B"_qs, u"C"_qs, u"D"_qs}));
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(dashboardFiltersFromJson(parseJson(store.values.value(u"dashboard_filters_c1"_qs).toString().toUtf8())).customerIds,
        QSet<QString>{u"B"_qs});
    // An empty list removes every selected customer.
    runTask(filters->dropUnknownCustomers({}));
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
    // The task is kept and awaited after open(). Waiting for it here could not end, because the
    // load it depends on is still at the gate.
    auto cleanup = filters.dropUnknownTrucks({u"t2"_qs});
    EXPECT_TRUE(filters.state().truckIds.isEmpty());
    gated.open();
    runTask(std::move(cleanup));
    EXPECT_EQ(filters.state().truckIds, QSet<QString>{u"t2"_qs});
}

TEST_F(DashboardFiltersNotifierTest, ADiscardedHolderWritesNothing)
{
    storeSelection({u"t1"_qs}, {u"A"_qs});
    GatedStore gated(store);
    {
        DashboardFiltersNotifier filters(u"dashboard_filters_c1"_qs, gated.factory(), clock);
        filters.dropUnknownCustomers({});
        // Disposal and the end of the scope both come before the gate opens, so the load resumes
        // when its notifier is already gone. Applied to the stored {A}, the empty list would have
        // caused a write.
        filters.dispose();
    }
    gated.open();
    EXPECT_EQ(store.writes, 0);
}

TEST_F(DashboardFiltersNotifierTest, UnreadableTextKeepsDefaultsAndTheNextWriteReplacesIt)
{
    store.values.insert(u"dashboard_filters_c1"_qs, u"{not json"_qs);
    auto filters = holder();
    EXPECT_EQ(filters->state(), defaultDashboardFilters(clock));
    // Not awaited, yet the next statement reads the store: with this in-memory store the write has
    // landed by the time the setter returns.
    filters->setTruckIds({u"t9"_qs});
    EXPECT_EQ(dashboardFiltersFromJson(parseJson(store.values.value(u"dashboard_filters_c1"_qs).toString().toUtf8())).truckIds,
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
    // The refused write left no entry behind, while the change in memory stands.
    EXPECT_FALSE(store.values.contains(u"dashboard_filters_c1"_qs));
}

} // namespace
