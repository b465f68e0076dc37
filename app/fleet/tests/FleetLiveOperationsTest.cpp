// The fleet operations snapshot follows the backend: a row written into an operations table
// reaches the snapshot through the company's realtime channel, and a repair job also moves the
// maintenance revision; the repository's refresh moves the operations, maintenance and trips revisions.

#include "domain/common/DomainRevisions.h"
#include "domain/fleet/FleetLiveLists.h"
#include "fleet/logic/FleetOperations.h"
#include "fleet/logic/FleetOperationsRepository.h"
#include "fleet/tests/FleetScreensFixture.h"

namespace quorvane {
namespace fleettest {
namespace {

TEST_F(FleetScreensTest, TheOperationsSnapshotFollowsTheCompanysChanges)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 7000 KX"_qs)));
    auto watching = account().listen(fleetOperationsSnapshotProvider);
    const auto snapshot = [&]() -> const FleetOperationsSnapshot* {
        return account().read(fleetOperationsSnapshotProvider).valueOrNull();
    };
    // The list holds the truck and the channel is subscribed once the count has moved.
    ASSERT_TRUE(eventually([&] {
        return snapshot() && account().read(fleetChangesProvider) > 0 && !account().read(fleetTrucksStreamProvider).isLoading();
    }));
    ASSERT_TRUE(eventually([&] { return account().read(fleetOperationsSnapshotProvider).hasValue(); }));
    const qint64 maintenance = account().read(maintenanceRevisionProvider);

    const nlohmann::json ids = nlohmann::json::array({companyId.toStdString(), truck.id.toStdString()});
    seed.exec(u"insert into public.fleet_defects (company_id, truck_id, summary, severity) values ($1, $2, 'Brake leak', 'major')"_qs, ids);
    EXPECT_TRUE(eventually([&] { return snapshot() && snapshot()->defectsOf(truck.id).size() == 1; }));
    EXPECT_EQ(account().read(maintenanceRevisionProvider), maintenance) << "a defect is no maintenance change";

    seed.exec(u"insert into public.fleet_repair_jobs (company_id, truck_id, description) values ($1, $2, 'Brakes')"_qs, ids);
    EXPECT_TRUE(eventually([&] { return snapshot() && snapshot()->repairsOf(truck.id).size() == 1; }));
    EXPECT_GT(account().read(maintenanceRevisionProvider), maintenance);

    seed.exec(u"update public.fleet_defects set summary = 'Brake leak, rear' where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    EXPECT_TRUE(eventually([&] { return snapshot() && snapshot()->defectsOf(truck.id).value(0).summary == u"Brake leak, rear"; }));
}

TEST_F(FleetScreensTest, TheOperationsRefreshMovesTheThreeRevisionsAndTheSnapshotReadsAgain)
{
    runTask(trucks().createTruck(vehicle(u"CB 7001 KX"_qs)));
    auto watching = account().listen(fleetOperationsSnapshotProvider);
    ASSERT_TRUE(eventually([&] {
        const FleetOperationsSnapshot* snapshot = account().read(fleetOperationsSnapshotProvider).valueOrNull();
        return snapshot && !account().read(fleetTrucksStreamProvider).isLoading()
            && account().read(fleetTrucksStreamProvider).valueOrNull()->size() == 1;
    }));
    const qint64 operations = account().read(fleetOperationsRevisionProvider);
    const qint64 maintenance = account().read(maintenanceRevisionProvider);
    const qint64 trips = account().read(tripsRevisionProvider);

    account().read(fleetOperationsRepositoryProvider).refresh();
    EXPECT_EQ(account().read(fleetOperationsRevisionProvider), operations + 1);
    EXPECT_EQ(account().read(maintenanceRevisionProvider), maintenance + 1);
    EXPECT_EQ(account().read(tripsRevisionProvider), trips + 1);
    // The snapshot follows the revision and arrives again.
    EXPECT_TRUE(eventually([&] { return account().read(fleetOperationsSnapshotProvider).hasValue(); }));
}

} // namespace
} // namespace fleettest
} // namespace quorvane
