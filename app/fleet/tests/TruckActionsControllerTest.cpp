// The truck actions controller against the real local backend: each operation passes through
// loading to its outcome, returns it and never throws; a duplicate plate and a vehicle that is not
// there end in error with the failure's text.

#include "fleet/tests/FleetScreensFixture.h"

#include "fleet/logic/TruckActionsController.h"

#include <QSignalSpy>

namespace quorvane {
namespace fleettest {
namespace {

using Kind = TruckState::Kind;

TEST_F(FleetScreensTest, TruckActionsEndInTheirOutcomeAndNeverThrow)
{
    TruckActionsController& actions = account().read(truckActionsControllerProvider);
    EXPECT_EQ(actions.state().kind, Kind::initial);
    QList<Kind> seen;
    QObject::connect(&actions, &TruckActionsController::stateChanged, [&] { seen.append(actions.state().kind); });

    const TruckState created = runTask(actions.create(vehicle(u"CB 8080 KX"_qs)));
    ASSERT_EQ(created.kind, Kind::success);
    ASSERT_TRUE(created.truck);
    EXPECT_EQ(created.truck->plateNumber, u"CB 8080 KX"_qs);
    EXPECT_EQ(seen, (QList<Kind>{Kind::loading, Kind::success}));
    EXPECT_EQ(actions.state().truck, created.truck);

    const TruckState duplicate = runTask(actions.create(vehicle(u"CB 8080 KX"_qs)));
    EXPECT_EQ(duplicate.kind, Kind::error);
    EXPECT_TRUE(duplicate.message.contains(u"already exists in your fleet"_qs)) << duplicate.message.toStdString();
    EXPECT_EQ(actions.state().kind, Kind::error);

    VehicleValues changed = vehicle(u"CB 8080 KX"_qs);
    changed.model = u"FM"_qs;
    const TruckState updated = runTask(actions.update(created.truck->id, changed));
    ASSERT_EQ(updated.kind, Kind::success);
    EXPECT_EQ(updated.truck->model, u"FM"_qs);

    EXPECT_EQ(runTask(actions.deleteTruck(created.truck->id)).kind, Kind::deleted);
    const TruckState again = runTask(actions.deleteTruck(created.truck->id));
    EXPECT_EQ(again.kind, Kind::error) << "nothing left to delete";
    EXPECT_FALSE(again.message.isEmpty());
    EXPECT_EQ(seen.size(), 10);
}

} // namespace
} // namespace fleettest
} // namespace quorvane
