// The active work order of a GPS vehicle follows the stop completions, against the real local
// backend: a completion here that ends the work order, and a colleague's ending of it seen around
// a failed toggle, both leave the listened-to vehicle without it.

#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/common/DomainRevisions.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"

namespace quorvane {
namespace {

using testing::WorkOrderListPagesTest;
using testing::runTask;

TEST_F(WorkOrderListPagesTest, AVehiclesActiveWorkOrderIsLookedUpAgainAfterStopCompletions)
{
    // The plate key is what the client writes beside the plate; the lookup compares it.
    const auto seedActive = [&](const char* number, const char* plate, const char* key) {
        return *seed.value(u"insert into public.trips (company_id, trip_number, status, truck_plate_number, truck_plate_dashboard_key, "
                           "activities) values ($1, $2, 'active', $3, $4, '[{\"type\":\"unloading\",\"dateTime\":\"2026-12-21T08:00:00\",\"timeType\":\"fixed\",\"address\":\"Varna\",\"isCompleted\":false}]') "
                           "returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), number, plate, key}));
    };
    const QString finishing = seedActive("G-1", "PB 1111 GG", "PB1111GG");
    const QString endedElsewhere = seedActive("G-2", "PB 2222 GG", "PB2222GG");
    openAccount();
    ProviderContainer& account = *this->account;
    const auto vehicleOf = [](const char* plate) {
        GpsVehicle vehicle;
        vehicle.plate = QString::fromUtf8(plate);
        return vehicle;
    };
    // A map of the vehicles keeps listening, so the answers stay kept between the reads.
    std::vector<std::unique_ptr<ProviderSubscription>> shown;
    for (const char* plate : {"PB-1111-GG", "PB2222GG"})
        shown.push_back(account.listen(activeTripForGpsVehicleProvider(vehicleOf(plate)), [] {}));
    const auto activeFor = [&](const char* plate) {
        const std::optional<Trip> found = runTask(readFuture(account, activeTripForGpsVehicleProvider(vehicleOf(plate))));
        return found ? found->tripNumber : QString();
    };
    ASSERT_EQ(activeFor("PB-1111-GG"), u"G-1"_qs);
    ASSERT_EQ(activeFor("PB2222GG"), u"G-2"_qs);
    TripController& controller = account.read(tripControllerProvider);

    // Completing the only stop completes the work order.
    const qint64 counted = account.read(workOrderChangeCounterProvider);
    EXPECT_TRUE(runTask(controller.setActivityCompleted(finishing, 0, true)));
    EXPECT_EQ(activeFor("PB-1111-GG"), QString());
    EXPECT_GT(account.read(workOrderChangeCounterProvider), counted);

    // A colleague completed the other one; this toggle fails (the stop is not there), and the
    // vehicle's work order is still read again.
    seed.exec(u"update public.trips set status = 'completed' where id = $1::uuid"_qs, nlohmann::json::array({endedElsewhere.toStdString()}));
    EXPECT_FALSE(runTask(controller.setActivityCompleted(endedElsewhere, 5, true)));
    EXPECT_EQ(activeFor("PB2222GG"), QString());
}

} // namespace
} // namespace quorvane
