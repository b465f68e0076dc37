// The work-order lists in the account's container against the real local backend: the company's
// list loading itself and reloading on the refresh counter, the GPS actuals emptied with it, the
// table's page records, by-id reads and column filter options; the stored table filters and other
// clients' changes through the realtime feed.

#include "core/auth/AccountProviders.h"
#include "core/util/PreferenceKeys.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/repository/TripGpsActualsCache.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"

namespace quorvane {
namespace {

using testing::WorkOrderListPagesTest;
using testing::numbersOf;
using testing::runTask;
using testing::waitUntil;

// The providers: the table's page records follow the page's rows and the refresh counter.
TEST_F(WorkOrderListPagesTest, ListProvidersInTheAccountContainer)
{
    openAccount();
    ProviderContainer& account = *this->account;
    // The GPS actuals of work orders: kept until they expire, emptied with the work orders' caches.
    TripGpsActualsCache timed(clock);
    timed.put(u"W-1"_qs, 812.5, std::chrono::seconds(300));
    EXPECT_EQ(timed.get<double>(u"W-1"_qs), 812.5);
    EXPECT_FALSE(timed.get<int>(u"W-1"_qs)) << "another type";
    clock.advance(std::chrono::seconds(300));
    EXPECT_FALSE(timed.get<double>(u"W-1"_qs)) << "expired";
    TripGpsActualsCache& actuals = account.read(tripGpsActualsCacheProvider);
    actuals.put(u"W-1"_qs, 812.5, std::chrono::seconds(300));
    insertBehindTheBack("X-1");
    invalidateAllTrips(account);
    EXPECT_EQ(actuals.size(), 0);

    const WorkOrderListQuery byNumber = query(TripSortOption::tripNumberAsc, 0, 2);
    const WorkOrderPageRecords records = runTask(readFuture(account, workOrderListPageTripsProvider(byNumber)));
    EXPECT_EQ(records.totalCount, 5);
    EXPECT_EQ(numbersOf(records.trips), (QStringList{u"W-1"_qs, u"W-2"_qs}));
    const std::optional<Trip> one = runTask(readFuture(account, workOrderByIdProvider(records.trips[1].id)));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->tripNumber, u"W-2"_qs);

    // The column filter options of a search part: one set for every table filter and page of it,
    // narrowed by the search, and worked out again after a refresh.
    WorkOrderListQuery completed = query(TripSortOption::newestFirst);
    completed.search.showOnlyCompleted = true;
    const auto optionsOf = [&](const WorkOrderListQuery& q) {
        const QList<std::pair<QString, QStringList>> all = runTask(readFuture(account, workOrderColumnFilterOptionsProvider(q)));
        QMap<QString, QStringList> out;
        for (const auto& [column, values] : all)
            out.insert(column, values);
        return out;
    };
    QMap<QString, QStringList> options = optionsOf(byNumber);
    EXPECT_EQ(options.size(), 11);
    EXPECT_EQ(options.value(u"tripNumber"_qs), (QStringList{u"W-1"_qs, u"W-2"_qs, u"W-3"_qs, u"W-4"_qs, u"X-1"_qs}));
    EXPECT_EQ(options.value(u"status"_qs), (QStringList{u"active"_qs, u"completed"_qs}));
    const QStringList parties = options.value(u"supplier"_qs);
    EXPECT_EQ(parties.count(u"Acme Logistics"_qs), 1) << "distinct";
    EXPECT_LT(parties.indexOf(u"Acme Logistics"_qs), parties.indexOf(u"Danube Freight"_qs)) << "sorted";
    WorkOrderListQuery filtered = completed;
    filtered.table.columnFilters.append({u"status"_qs, {u"active"_qs}});
    filtered.pagination = ListPagination{50, 50};
    EXPECT_EQ(optionsOf(filtered).value(u"tripNumber"_qs), QStringList{u"W-2"_qs}) << "the search part alone";
    WorkOrderListQuery searched = byNumber;
    searched.search.searchQuery = u"danube"_qs;
    EXPECT_EQ(optionsOf(searched).value(u"tripNumber"_qs), QStringList{u"W-4"_qs});
    // The open lists follow other clients' changes through the realtime feed, which may clear the
    // cached options at any moment after this insert; the refresh is what this checks.
    insertBehindTheBack("X-2");
    invalidateAllTrips(account);
    EXPECT_EQ(optionsOf(byNumber).value(u"tripNumber"_qs).size(), 6);
}

// The table opens with its stored filters, and another client's change reaches the loaded lists
// through the realtime feed.
TEST_F(WorkOrderListPagesTest, StoredTableFiltersAndOtherClientsChangesReachTheLoadedLists)
{
    // Under the keys of this account (company and user).
    preferences.values.insert(scopedPreferenceKey(u"work_orders_table_filters", storageScopeKey(companyId, userId)),
                              u"[\"status:completed\"]"_qs);
    openAccount();
    ProviderContainer& account = *this->account;
    TripListController& list = account.read(tripListProvider);
    ASSERT_TRUE(waitUntil([&] { return list.state().items.size() == 4; }));
    ASSERT_TRUE(waitUntil([&] { return account.read(tripsRepositoryProvider).isInvalidationFeedReady(); }));

    ASSERT_TRUE(waitUntil([&] { return account.read(storageScopeKeyProvider) == storageScopeKey(companyId, userId); }))
        << account.read(storageScopeKeyProvider).toStdString();
    EXPECT_TRUE(runTask(readFuture(account, workOrderListRestoreProvider)));
    const WorkOrderListQuery restored = account.read(workOrderListQueryProvider).query();
    ASSERT_TRUE(restored.table.filterOf(u"status"_qs));
    EXPECT_EQ(*restored.table.filterOf(u"status"_qs), QSet<QString>{u"completed"_qs});
    EXPECT_EQ(numbersOf(runTask(readFuture(account, workOrderListPageProvider(restored))).rows), QStringList{u"W-2"_qs});

    insertBehindTheBack("X-1");
    ASSERT_TRUE(waitUntil([&] { return account.read(tripListProvider).state().items.size() == 5; }))
        << "another client's work order reaches the loaded list";
    EXPECT_TRUE(waitUntil([&] { return account.read(tripListProvider).state().totalCount == 5; }));
}

} // namespace
} // namespace quorvane
