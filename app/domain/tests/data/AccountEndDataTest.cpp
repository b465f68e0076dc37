// The company's repositories and services while their account ends, against the real local
// backend: a read or a write waits for an answer the test holds until the account's container
// (and the instance in it) is gone, then lets it come. The caller gets the answer or
// OwnerGoneError, and nothing of the ended instance or its account is read on the way (the
// sanitizer build tells; a change told to the ended account would reach its freed container).

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/MaintenanceRepository.h"
#include "domain/gps/GpsFolderProviders.h"
#include "domain/gps/GpsFolders.h"
#include "domain/home/HomeDashboardProviders.h"
#include "domain/home/HomeRecords.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "domain/tests/data/CompanyDataFixture.h"
#include "domain/workers/AdvanceWorkspace.h"
#include "domain/workers/WorkerProviders.h"
#include "domain/workers/WorkersRepository.h"

#include <functional>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::awaited;
using testing::runTask;

class AccountEndDataTest : public testing::CompanyDataTest {
protected:
    // An owner of the company signed in on a client whose answers a case holds, with the
    // company's key in an encryption of its own, and the owner's account on that client.
    void open()
    {
        heldAccount.reset();
        heldApp.reset();
        held = std::make_unique<testing::HeldRequests>();
        own = testing::newBackendClient(held->http());
        const QString ownUser = signIn(*own, companyId, u"owner"_qs);
        ASSERT_TRUE(testing::loadCompanyKey(*own, ownEncryption.service));
        heldApp = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{overrideBackendClient(*own), ownEncryption.override(),
                localPreferenceStoreProvider.overrideWithValue(preferences.factory())},
            testing::systemClock());
        heldAccount = std::make_unique<ProviderContainer>(*heldApp, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(ownUser)});
    }

    QString endWhileWaiting(const testing::HeldRequest& request,
        const std::function<QCoro::Task<QString>(ProviderContainer&)>& call)
    {
        ProviderContainer& opened = *heldAccount;
        return held->endWhileHeld(request, [&] { return call(opened); }, [this] { heldAccount.reset(); });
    }

    testing::TestEncryption ownEncryption;
    std::unique_ptr<testing::HeldRequests> held;
    std::unique_ptr<BackendClient> own;
    std::unique_ptr<ProviderContainer> heldApp;
    std::unique_ptr<ProviderContainer> heldAccount;
};

VehicleValues truckValues(const QString& plate)
{
    VehicleValues values;
    values.plateNumber = plate;
    values.vehicleType = u"truck"_qs;
    values.make = u"Volvo"_qs;
    return values;
}

// Each call waits for an answer held until the account ended. The reads and writes that only
// decrypt, stamp or parse what came answer on what they took into their frame; the service due of
// a truck, which would go on to the ended maintenance repository for the latest records, and a
// maintenance record, whose service would write it through that repository, end with
// OwnerGoneError; a record written straight through the repository answers without telling the
// ended account of the change.
TEST_F(AccountEndDataTest, ACallWhoseAccountEndedWhileItWaitedAnswersOrEndsWithOwnerGone)
{
    const Json driver = insert(u"workers"_qs, {{"name", "Advance Driver"}});
    seed.exec(u"update public.company_settings set driver_advances_enabled = true where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"insert into public.driver_advances (company_id, worker_id, issued_on, amount_cents, note) "
              "values ($1, $2, '2025-03-07', 125000, $3)"_qs,
        nlohmann::json::array({companyId.toStdString(), driver["id"], encryption.service.encryptNow(u"Plovdiv"_qs).toStdString()}));
    const Truck truck = runTask(TrucksRepository(*client, encryption.fields).createTruck(truckValues(u"CB 4000 AE"_qs)));
    MaintenanceRecord record;
    record.truckId = truck.id;
    record.companyId = companyId;
    record.maintenanceType = MaintenanceType::oilChange;
    record.serviceDate = testing::systemClock().now();
    record.odometerAtService = 120000;
    MaintenanceRecordInput input;
    input.maintenanceType = MaintenanceType::oilChange;
    input.serviceDate = testing::systemClock().now();
    input.odometerAtService = 121000;
    const testing::HeldRequest schedulesRead{"GET", u"/rest/v1/maintenance_schedules"_qs};
    const testing::HeldCallCase<ProviderContainer> cases[] = {
        {"the trucks", {"GET", u"/rest/v1/trucks"_qs},
            [](ProviderContainer& a) { return awaited(a.read(trucksRepositoryProvider).fetchTrucks()); }, u"answered"_qs},
        {"a new truck", {{}, u"/rest/v1/rpc/create_fleet_vehicle"_qs},
            [](ProviderContainer& a) { return awaited(a.read(trucksRepositoryProvider).createTruck(truckValues(u"CB 4001 AE"_qs))); },
            u"answered"_qs},
        {"a truck's service due", schedulesRead,
            [&](ProviderContainer& a) {
                return awaited(a.read(maintenanceServiceProvider).loadTruckServiceDue(truck, 130000, QDate(2026, 6, 1)));
            },
            u"gone"_qs},
        {"a maintenance record", schedulesRead,
            [&](ProviderContainer& a) {
                return awaited(a.read(maintenanceServiceProvider).recordMaintenance(companyId, truck.id, input));
            },
            u"gone"_qs},
        {"a record written straight", {"POST", u"/rest/v1/maintenance_records"_qs},
            [&](ProviderContainer& a) { return awaited(a.read(maintenanceRepositoryProvider).insertRecord(record)); },
            u"answered"_qs},
        {"the workers", {"GET", u"/rest/v1/workers"_qs},
            [](ProviderContainer& a) { return awaited(a.read(workersRepositoryProvider).fetchWorkers()); }, u"answered"_qs},
        {"a new worker", {"POST", u"/rest/v1/workers"_qs},
            [](ProviderContainer& a) {
                return awaited(a.read(workersRepositoryProvider).createWorker(u"Late Driver"_qs, u"Driver"_qs, std::nullopt,
                    u"+359 888 000 000"_qs));
            },
            u"answered"_qs},
        {"the advances", {{}, u"/rest/v1/rpc/driver_advance_workspace"_qs},
            [](ProviderContainer& a) { return awaited(a.read(advancesRepositoryProvider).loadWorkspace()); }, u"answered"_qs},
        {"the company's currency", {"GET", u"/rest/v1/profiles"_qs},
            [](ProviderContainer& a) { return awaited(a.read(homeRecordsRepositoryProvider).fetchCompanyCurrency()); },
            u"answered"_qs},
        {"the GPS folders", {"GET", u"/rest/v1/gps_folders"_qs},
            [](ProviderContainer& a) { return awaited(a.read(gpsFoldersRepositoryProvider).loadFoldersWithVehicles()); },
            u"answered"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        EXPECT_EQ(endWhileWaiting(c.held, c.call), c.ended);
    }
    // The writes that answered are stored; the service's record was never written.
    const nlohmann::json company = nlohmann::json::array({companyId.toStdString()});
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trucks where company_id = $1 and plate_number = 'CB 4001 AE'"_qs, company),
        u"1"_qs);
    EXPECT_EQ(seed.value(u"select string_agg(odometer_at_service::int::text, ',') from public.maintenance_records "
                         "where truck_id = $1"_qs,
                  nlohmann::json::array({truck.id.toStdString()})),
        u"120000"_qs);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.workers where company_id = $1 and name = 'Late Driver'"_qs, company),
        u"1"_qs);
}

} // namespace
} // namespace quorvane
