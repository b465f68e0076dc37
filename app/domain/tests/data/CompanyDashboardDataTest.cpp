// What the dashboards show of the company's fleet, against the real local backend: the dashboard
// filters that keep their truck selection until the vehicles have loaded, the fleet's maintenance
// summaries and the GPS folders of the account's storage scope.

#include "core/auth/AccountProviders.h"
#include "core/models/RecordJson.h"
#include "core/util/PreferenceKeys.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/ServiceDue.h"
#include "domain/gps/GpsFolderProviders.h"
#include "domain/gps/GpsFolders.h"
#include "domain/home/DashboardFilters.h"
#include "domain/home/HomeDashboardProviders.h"
#include "domain/tests/data/CompanyDataFixture.h"
#include "testing/RunTask.h"

#include <QSet>

#include <chrono>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::CompanyDataTest;
using testing::runTask;
using testing::waitUntil;

// A vehicle list that failed to load is empty too, so pruning must depend on hasLoadedList rather
// than on the list's size. The test takes one stored selection through a failed read and then a
// successful one.
TEST_F(CompanyDataTest, DashboardFiltersKeepTheTruckSelectionUntilTheVehiclesLoad)
{
    const Json kept = insert(u"trucks"_qs, {{"plate_number", "CB 3000 KX"}, {"vehicle_type", "truck"}});
    DashboardFilters stored = clearedDashboardFilters();
    // One id has a row in trucks and the other has none, so a correct prune shrinks the set from
    // two to one.
    stored.truckIds = {QString::fromStdString(kept["id"].get<std::string>()), u"a-truck-that-was-deleted"_qs};
    // The key ends in the company's id and must equal the notifier's storageKey, checked below, or
    // the stored selection would not be found.
    const QString key = u"dashboard_filters_"_qs + companyId;
    // This goes straight into the store's values, so the count of writes still stands at zero when
    // the account opens.
    preferences.values.insert(key, QString::fromUtf8(dumpJson(records::toJson(stored))));

    // The first read of the vehicles fails: the list is empty but not loaded, so nothing is dropped.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/trucks"}, {"code", "42501"}, {"times", 1}});
    // The account opens only after the fault is set, because the fault must meet its first read of
    // the trucks.
    ProviderContainer& container = openAccount();
    auto profile = container.listen(currentProfileProvider);
    // The storage key contains the company's id, so the filters are read only once the profile has
    // supplied it.
    ASSERT_TRUE(waitUntil([&] { return container.read(profileCompanyIdProvider) == companyId; }));
    auto filtersListener = container.listen(dashboardFiltersProvider);
    DashboardFiltersNotifier* filters = &container.read(dashboardFiltersProvider);
    EXPECT_EQ(filters->storageKey(), key);
    // isLoaded turns true after a failed read as well; hasLoadedList stays false until a read has
    // brought a list.
    ASSERT_TRUE(waitUntil([&] { return container.read(trucksNotifierProvider).isLoaded(); }));
    runTask(filters->restored());
    // The condition never holds, so this simply runs for 100 milliseconds, giving an unwanted
    // prune or write time to show itself before the checks.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(container.read(trucksNotifierProvider).hasLoadedList());
    EXPECT_EQ(filters->state().truckIds, stored.truckIds);
    EXPECT_EQ(preferences.writes, 0);

    // Once the vehicles have loaded, the deleted truck goes and the pruned selection is stored.
    container.invalidate(trucksNotifierProvider);
    // The fault was set for one request and is used up, so the read that follows the invalidation
    // succeeds.
    ASSERT_TRUE(waitUntil([&] { return container.read(trucksNotifierProvider).hasLoadedList(); }));
    ASSERT_TRUE(waitUntil([&] { return filters->state().truckIds.size() == 1; }));
    // The stored JSON is parsed again to show that the prune reached the preferences and not just
    // the notifier's state.
    EXPECT_EQ(records::fromJson<DashboardFilters>(parseJson(preferences.values.value(key).toString().toUtf8())).truckIds,
        QSet<QString>{QString::fromStdString(kept["id"].get<std::string>())});
}

TEST_F(CompanyDataTest, MaintenanceSummariesOfTheFleet)
{
    // The odometer is the figure the due distance is measured against: 100000 km now, with the
    // service due at 100500.
    const Json truck = insert(u"trucks"_qs, {{"plate_number", "CB 4000 KX"}, {"vehicle_type", "truck"}, {"last_odometer", 100000}});
    const Json schedule = insert(u"maintenance_schedules"_qs, {{"truck_id", truck["id"]}, {"maintenance_type", "oil_change"},
        {"interval_km", 15000}, {"reminders_enabled", true}});
    // The record names its schedule, and its odometer reading is where the 15000 km interval
    // starts.
    insert(u"maintenance_records"_qs, {{"truck_id", truck["id"]}, {"schedule_id", schedule["id"]},
        {"maintenance_type", "oil_change"}, {"service_date", "2025-01-10T08:00:00Z"}, {"odometer_at_service", 85500},
        {"parts_replaced", Json::array({{{"name", "Oil filter"}, {"quantity", 1}}})}});

    ProviderContainer& container = openAccount();
    auto listener = container.listen(fleetMaintenanceSummaryProvider(true));
    // A value may arrive while the list is still empty, so the wait asks for both; front() below
    // relies on it.
    ASSERT_TRUE(waitUntil([&] {
        const auto& value = container.read(fleetMaintenanceSummaryProvider(true));
        return value.hasValue() && !value.value().isEmpty();
    }));
    const ServiceDueSummary summary = container.read(fleetMaintenanceSummaryProvider(true)).value().front();
    EXPECT_EQ(summary.truck.plateNumber, u"CB 4000 KX"_qs);
    ASSERT_EQ(summary.items.size(), 1);
    // 85500 at the last service plus the interval of 15000 gives 100500. With 500 km left the
    // level is already due.
    EXPECT_EQ(summary.items[0].dueKm, 100500);
    EXPECT_EQ(summary.level, MaintenanceAlertLevel::due);
}

TEST_F(CompanyDataTest, GpsFoldersFollowTheStorageScope)
{
    const Json folder = insert(u"gps_folders"_qs, {{"name", "Bulgaria"}, {"sort_order", 1}});
    insert(u"gps_folders"_qs, {{"name", "Empty"}, {"sort_order", 2}});
    // The assignment holds a plain text id for which the test inserts no truck, and the same text
    // comes back as the folder's vehicle key.
    insert(u"truck_folder_assignments"_qs, {{"truck_id", "provider-7"}, {"folder_id", folder["id"]}});
    ProviderContainer& container = openAccount();
    auto profile = container.listen(currentProfileProvider);
    ASSERT_TRUE(waitUntil([&] { return container.read(profileCompanyIdProvider) == companyId; }));
    // The scope key is built from the company and the user, which become known separately, so both
    // are awaited before it is compared.
    ASSERT_TRUE(waitUntil([&] { return container.read(signedInUserIdProvider) == userId; }));
    EXPECT_EQ(container.read(storageScopeKeyProvider), storageScopeKey(companyId, userId));
    const auto folders = runTask(readFuture(container, gpsFolderGroupsListProvider));
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0].vehicleKeys, QList<QString>{u"provider-7"_qs});
    // A folder without assignments is still listed, with no keys, in its sort_order place.
    EXPECT_TRUE(folders[1].vehicleKeys.isEmpty());
}

} // namespace
} // namespace quorvane
