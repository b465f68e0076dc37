// The fleet data layer against the real local backend: vehicles created whole (trailer, driver and
// default service plan in one transaction), duplicate and blank plates refused, a trailer on one
// truck at a time, driver assignments with their history, the live lists following realtime with
// the trailer filter, and a second company that sees and changes nothing of the first.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/RoutingEnums.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/LiveListFeed.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/CompanyKeySignIn.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

// Runs the fleet repository, its live lists and the database procedures behind them against a real
// backend, with a fresh company for each test. Two paths lead to the same tables: client and
// repository act as the signed-in member and see what a member may see, while seed runs SQL
// directly, to put rows in or to check what is really stored. Encrypted fields need the company
// key, so SetUp signs in and loads it before a test body touches the repository. The company tests
// add a second client, signed in to another company.
class FleetDataTest : public ::testing::Test {
protected:
    // The order matters: the member needs a company to join, and the key can only be loaded by a
    // signed-in client. A failed ASSERT here keeps the test body from running, so no test works
    // without its key.
    void SetUp() override
    {
        companyId = seed.createCompany(u"Fleet Transport"_qs);
        userId = signIn(*client, companyId);
        ASSERT_TRUE(testing::loadCompanyKey(*client, encryption.service));
    }

    // Takes the client as a parameter so that a second client can be signed in to another company.
    // The returned user id is what openAccount later gives the account container.
    QString signIn(BackendClient& c, const QString& company)
    {
        return seed.signInMember(c, company, u"fleet"_qs, u"Fleet"_qs);
    }

    // Inserts as the signed-in member, not through seed, and the row names no company. The id
    // comes back from the same request through select and single.
    QString insertWorker(const QString& name)
    {
        const Json row = runTask(client->from(u"workers"_qs).insert(Json{{"name", name.toStdString()}}).select(u"id"_qs).single().execute());
        return row["id"].get<QString>();
    }

    // Sets just these four fields; the others keep the defaults of VehicleValues, so a test adds
    // the trailer, driver or enums it is about. The fixed make gives the encryption checks a known
    // plain text.
    static VehicleValues vehicle(const QString& plate, const QString& type = u"truck"_qs)
    {
        VehicleValues values;
        values.plateNumber = plate;
        values.vehicleType = type;
        values.make = u"Volvo"_qs;
        values.model = u"FH"_qs;
        return values;
    }

    // A missing value counts as 0, and so does text that is not a number, because toLongLong
    // returns 0 for it.
    qint64 count(const QString& sql, const nlohmann::json& params)
    {
        return seed.value(sql, params).value_or(u"0"_qs).toLongLong();
    }

    // Builds two nested containers: app carries the backend, encryption and preference overrides,
    // and account sits on top of it with the user id. SetUp must have filled userId first. The
    // fixture owns both, so the returned reference holds until the test ends. Call it once per
    // test, since app is replaced before the account that rests on it.
    ProviderContainer& openAccount()
    {
        std::vector<ProviderOverride> list;
        list.push_back(overrideBackendClient(*client));
        list.push_back(encryption.override());
        list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
        app = std::make_unique<ProviderContainer>(std::move(list), testing::systemClock());
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId)});
        return *account;
    }

    // The order of these members is part of the setup: client is built from http, and repository
    // from client and encryption, so each must come after what it uses. Destruction runs the other
    // way round, which ends the containers before the client and key they were given.
    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    // Wraps the real HTTP chain and records the URL of each request, so tests can prove that a
    // read did or did not happen. It is shared because a test may put a second client on the same
    // counter.
    std::shared_ptr<testing::CountingHttpClient> http =
        std::make_shared<testing::CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
    std::unique_ptr<BackendClient> client = testing::newBackendClient(http);
    TrucksRepository repository{*client, encryption.fields};
    testing::MemoryPreferenceStore preferences;
    QString companyId;
    QString userId;
    // Declared before account, so that the child container is destroyed before its parent.
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
};

TEST_F(FleetDataTest, CreatingVehiclesIsWholeAndRefusesDuplicateAndBlankPlates)
{
    const Truck trailer = runTask(repository.createTruck(vehicle(u"CB 0001 EE"_qs, u"trailer"_qs)));
    const QString driver = insertWorker(u"Ivan"_qs);
    VehicleValues values = vehicle(u"  CB 1000 KX  "_qs);
    values.trailerId = trailer.id;
    values.workerId = driver;
    values.workerName = u"ignored: the server names the driver"_qs;
    values.emissionClass = EmissionClass::euro5;
    values.axleCount = AxleCount::three;
    const Truck truck = runTask(repository.createTruck(values));
    EXPECT_EQ(truck.plateNumber, u"CB 1000 KX"_qs) << "trimmed, otherwise as typed";
    EXPECT_EQ(truck.make, u"Volvo"_qs);
    EXPECT_EQ(truck.workerName, u"Ivan"_qs);
    EXPECT_EQ(truck.emissionClass, EmissionClass::euro5);
    EXPECT_EQ(truck.axleCount, AxleCount::three);
    // Read through seed, the column shows its stored form: an encrypted envelope, although the
    // repository returned the make as plain text above.
    EXPECT_TRUE(isEncryptedEnvelope(*seed.value(u"select make from public.trucks where id = $1"_qs,
        nlohmann::json::array({truck.id.toStdString()}))));

    const auto schedules = seed.rows(u"select maintenance_type, interval_km, interval_days from public.maintenance_schedules "
                                     "where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    ASSERT_EQ(schedules.size(), 1u) << "one plan for the truck, none for the trailer";
    EXPECT_EQ(schedules[0]["maintenance_type"], "full_service");
    // Rows from seed carry their values as text, hence the quoted numbers.
    EXPECT_EQ(schedules[0]["interval_km"], "25000");
    EXPECT_EQ(schedules[0]["interval_days"], "180");
    // The link is stored on the trailer's row, whose truck_id names the truck. The trailerId of a
    // Truck is the same link seen from the other end.
    EXPECT_EQ(seed.value(u"select truck_id::text from public.trucks where id = $1"_qs, nlohmann::json::array({trailer.id.toStdString()})),
        truck.id);
    EXPECT_EQ(seed.value(u"select truck_id::text from public.workers where id = $1"_qs, nlohmann::json::array({driver.toStdString()})),
        truck.id);

    const std::optional<Truck> read = runTask(repository.fetchTruck(truck.id));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->trailerPlateNumber, u"CB 0001 EE"_qs);
    // An unknown id gives an empty optional when reading, while updating one throws, as checked
    // below.
    EXPECT_FALSE(runTask(repository.fetchTruck(u"00000000-0000-4000-8000-000000000000"_qs)));

    try {
        runTask(repository.createTruck(vehicle(u"CB 1000 KX"_qs)));
        FAIL() << "a duplicate plate was saved";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), u"A truck with plate number \"CB 1000 KX\" already exists in your fleet. Please use a "
                                   "different plate number or check your existing trucks."_qs);
    }
    // This plate belongs to the trailer, so the edit shows that trucks and trailers share one set
    // of plates.
    VehicleValues edit = vehicle(u"CB 0001 EE"_qs);
    try {
        runTask(repository.updateTruck(truck.id, edit));
        FAIL() << "a duplicate plate was saved";
    } catch (const ArgumentError& error) {
        EXPECT_TRUE(error.message().endsWith(u"Please use a different plate number."_qs));
    }
    // Three spaces are trimmed to nothing, so this counts as a blank plate.
    EXPECT_THROW(runTask(repository.createTruck(vehicle(u"   "_qs))), ArgumentError);
    // The plate is in use by the truck, yet the unknown id decides the outcome: StateError for a
    // missing vehicle, not ArgumentError for a duplicate.
    edit.plateNumber = u"CB 1000 KX"_qs;
    EXPECT_THROW(runTask(repository.updateTruck(u"00000000-0000-4000-8000-000000000000"_qs, edit)), StateError);
    // The two rows are the trailer and the truck; none of the refused calls left a row behind.
    EXPECT_EQ(count(u"select count(*) from public.trucks where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()})), 2);

    EXPECT_TRUE(runTask(repository.plateExists(u"CB 1000 KX"_qs)));
    // The check compares the plate as stored: other letter case and missing spaces make it a
    // different plate.
    EXPECT_FALSE(runTask(repository.plateExists(u"cb1000kx"_qs)));
}

TEST_F(FleetDataTest, ConnectionsMoveTheTrailerAndRecordTheDriverHistory)
{
    const Truck trailer = runTask(repository.createTruck(vehicle(u"TR 1"_qs, u"trailer"_qs)));
    const Truck first = runTask(repository.createTruck(vehicle(u"T 1"_qs)));
    const Truck second = runTask(repository.createTruck(vehicle(u"T 2"_qs)));
    const QString ivan = insertWorker(u"Ivan"_qs);
    const QString petar = insertWorker(u"Petar"_qs);

    // One call sets both links. The second call names the same trailer and driver for another
    // truck, so it must release them from the first truck as well as attach them.
    runTask(repository.updateTruckConnections(first.id, trailer.id, ivan));
    runTask(repository.updateTruckConnections(second.id, trailer.id, ivan));
    const QList<Truck> vehicles = runTask(repository.fetchVehicles());
    ASSERT_EQ(vehicles.size(), 3);
    EXPECT_EQ(vehicles[0].id, second.id) << "newest first";
    EXPECT_EQ(vehicles[0].trailerId, trailer.id);
    EXPECT_EQ(vehicles[0].workerName, u"Ivan"_qs);
    EXPECT_FALSE(vehicles[1].trailerId) << "attaching the trailer took it off the first truck";
    EXPECT_FALSE(vehicles[1].workerId) << "the driver left the first truck";
    EXPECT_EQ(runTask(repository.fetchTrailers()).at(0).id, trailer.id);
    // fetchTrucks leaves the trailer out: of the three vehicles it returns two.
    EXPECT_EQ(runTask(repository.fetchTrucks()).size(), 2);

    // An empty trailer id detaches the trailer, and the new driver takes the place of the old one
    // in the same call.
    runTask(repository.updateTruckConnections(second.id, std::nullopt, petar));
    runTask(repository.updateTruckConnections(second.id, std::nullopt, petar)); // unchanged: no new row
    const auto history = seed.rows(u"select worker_id::text, truck_id::text, effective_until is null as open "
                                   "from public.worker_truck_assignments where company_id = $1 order by effective_from, id"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // Three rows follow from four calls: Ivan on the first truck, closed when he moves; Ivan on
    // the second, closed when Petar replaces him; Petar on the second, still open. PostgreSQL
    // writes the boolean as "t" or "f".
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0]["truck_id"], first.id.toStdString());
    EXPECT_EQ(history[0]["open"], "f");
    EXPECT_EQ(history[1]["truck_id"], second.id.toStdString());
    EXPECT_EQ(history[1]["open"], "f");
    EXPECT_EQ(history[2]["worker_id"], petar.toStdString());
    EXPECT_EQ(history[2]["open"], "t");
    // An empty result here means the column is null: neither Ivan nor the trailer is tied to a
    // truck any more.
    EXPECT_FALSE(seed.value(u"select truck_id::text from public.workers where id = $1"_qs, nlohmann::json::array({ivan.toStdString()})));
    EXPECT_FALSE(seed.value(u"select truck_id::text from public.trucks where id = $1"_qs, nlohmann::json::array({trailer.id.toStdString()})));

    // The history is read-only to members, and a trailer takes no driver.
    EXPECT_ANY_THROW(runTask(client->from(u"worker_truck_assignments"_qs).remove().eq(u"company_id"_qs, companyId).execute()));
    EXPECT_ANY_THROW(runTask(client->rpc(u"assign_worker_to_truck"_qs,
        Json{{"p_truck_id", trailer.id.toStdString()}, {"p_worker_id", petar.toStdString()}}).execute()));
}

TEST_F(FleetDataTest, LiveListsFollowRealtimeAndTheTrailerListOnlyTrailers)
{
    RealtimeTokenKeeper keeper;
    keeper.start(*client);
    ProviderContainer& container = openAccount();
    // Both subscriptions are held to the end of the test, so the lists stay live while vehicles
    // are created.
    auto vehicles = container.listen(fleetTrucksStreamProvider);
    auto trailers = container.listen(fleetTrailersStreamProvider);
    // Returns -1 while there is no value yet. Waiting for 0 therefore waits for the first read to
    // finish and does not mistake loading for an empty list.
    const auto size = [&](const Provider<AsyncValue<QList<Truck>>>& provider) {
        const auto* list = container.read(provider).valueOrNull();
        return list ? list->size() : -1;
    };
    ASSERT_TRUE(waitUntil([&] { return size(fleetTrucksStreamProvider) == 0 && size(fleetTrailersStreamProvider) == 0; }));
    // Vehicles are created only after both channels have joined, since a change made earlier might
    // not be delivered. The size is checked too, because all_of is true for an empty list.
    ASSERT_TRUE(waitUntil([&] {
        const QList<RealtimeChannel*> channels = client->realtime().channels();
        return channels.size() == 2 && std::all_of(channels.begin(), channels.end(),
            [](RealtimeChannel* c) { return c->state() == RealtimeChannel::State::joined; });
    }));

    runTask(repository.createTruck(vehicle(u"T 1"_qs)));
    // Waiting here lets the truck's change arrive before the trailer is created, which the read
    // count at the end depends on.
    ASSERT_TRUE(waitUntil([&] { return size(fleetTrucksStreamProvider) == 1; }));
    runTask(repository.createTruck(vehicle(u"TR 1"_qs, u"trailer"_qs)));
    ASSERT_TRUE(waitUntil([&] { return size(fleetTrucksStreamProvider) == 2 && size(fleetTrailersStreamProvider) == 1; }));
    EXPECT_TRUE(container.read(fleetTrailersStreamProvider).value()[0].make == u"Volvo"_qs) << "decrypted";
    // The trailer list read once at the start and once for the trailer: the truck's change, which
    // reached the same socket before the trailer's, did not make it read.
    const auto trailerReads = std::count_if(http->urls.begin(), http->urls.end(), [](const QUrl& url) {
        return url.path().endsWith(u"/rest/v1/trucks"_qs) && url.query().contains(u"vehicle_type=eq.trailer"_qs);
    });
    EXPECT_EQ(trailerReads, 2);
}

TEST_F(FleetDataTest, FeedersAddOneReadToAnOpenSinkAndAnEmptyListForAFailedRead)
{
    runTask(repository.createTruck(vehicle(u"FD 1"_qs)));
    runTask(repository.createTruck(vehicle(u"FD TR"_qs, u"trailer"_qs)));
    QList<AsyncValue<QList<Truck>>> added;
    const auto record = [&](AsyncValue<QList<Truck>> value) { added.append(std::move(value)); };
    // The sink's ticket is tied to this object, so destroying it closes the sink.
    auto owner = std::make_unique<QObject>();
    runTask(repository.emitTrucks(LiveListSink<Truck>(AsyncGuard::ticketFor(owner.get()), record)));
    runTask(repository.emitTrailers(LiveListSink<Truck>(AsyncGuard::ticketFor(owner.get()), record)));
    ASSERT_EQ(added.size(), 2);
    // The feed of the full list includes the trailer, unlike fetchTrucks, so it holds two vehicles
    // and the trailer feed one.
    EXPECT_EQ(added[0].value().size(), 2);
    ASSERT_EQ(added[1].value().size(), 1);
    EXPECT_EQ(added[1].value()[0].plateNumber, u"FD TR"_qs);

    // Closed while the read was on its way: the read ends and adds nothing.
    auto running = repository.emitTrucks(LiveListSink<Truck>(AsyncGuard::ticketFor(owner.get()), record));
    owner.reset();
    runTask(std::move(running));
    // Closed before: not even a read.
    const auto requests = http->urls.size();
    // A default ticket has no owner and counts as closed from the start. The unchanged request
    // count proves that the feeder checks the sink before it reads.
    runTask(repository.emitTrailers(LiveListSink<Truck>(AsyncGuard::Ticket(), record)));
    EXPECT_EQ(http->urls.size(), requests);
    EXPECT_EQ(added.size(), 2);

    // Without a session no company key can be loaded, so the read fails.
    testing::TestEncryption noKey;
    // A separate encryption object is needed, because the fixture's one already holds the key. The
    // failure reaches the sink as a value with an empty list, not as an error.
    std::unique_ptr<BackendClient> signedOut = testing::newBackendClient(http);
    TrucksRepository failing{*signedOut, noKey.fields};
    QObject open;
    runTask(failing.emitTrucks(LiveListSink<Truck>(AsyncGuard::ticketFor(&open), record)));
    ASSERT_EQ(added.size(), 3);
    EXPECT_TRUE(added[2].hasValue() && added[2].value().isEmpty());
}

TEST_F(FleetDataTest, AnotherCompanySeesAndChangesNothing)
{
    // This setup leaves at least one row in each of the four tables read below, the maintenance
    // plan coming with the truck. An empty answer to the outsider then means hidden rows, not
    // missing ones.
    const QString driver = insertWorker(u"Ivan"_qs);
    const Truck truck = runTask(repository.createTruck(vehicle(u"T 1"_qs)));
    runTask(repository.updateTruckConnections(truck.id, std::nullopt, driver));
    runTask(client->from(u"truck_documents"_qs)
                .insert(Json{{"truck_id", truck.id.toStdString()}, {"document_type", "insurance"}, {"title", "Policy"}})
                .execute());

    auto outsider = testing::newBackendClient();
    signIn(*outsider, seed.createCompany(u"Outside Transport"_qs));
    for (const char* table : {"trucks", "truck_documents", "worker_truck_assignments", "maintenance_schedules"})
        EXPECT_TRUE(runTask(outsider->from(QString::fromLatin1(table)).select(u"*"_qs).execute()).empty()) << table;
    EXPECT_ANY_THROW(runTask(outsider->rpc(u"assign_worker_to_truck"_qs,
        Json{{"p_truck_id", truck.id.toStdString()}, {"p_worker_id", nullptr}}).execute()));
    EXPECT_ANY_THROW(runTask(outsider->rpc(u"update_truck_connections"_qs,
        Json{{"p_truck_id", truck.id.toStdString()}, {"p_trailer_id", nullptr}, {"p_worker_id", nullptr}}).execute()));
    // An outsider's document row cannot point at this company's truck.
    EXPECT_ANY_THROW(runTask(outsider->from(u"truck_documents"_qs)
                                 .insert(Json{{"truck_id", truck.id.toStdString()}, {"document_type", "insurance"}, {"title", "X"}})
                                 .execute()));
    // A null worker would have cleared the driver, so the name still being there shows that the
    // refused calls changed nothing.
    EXPECT_EQ(seed.value(u"select worker_name from public.trucks where id = $1"_qs, nlohmann::json::array({truck.id.toStdString()})),
        u"Ivan"_qs);
}

TEST_F(FleetDataTest, TheOperationsSnapshotHoldsOnlyTheCallersVehicles)
{
    const Truck truck = runTask(repository.createTruck(vehicle(u"T 1"_qs)));
    const nlohmann::json ids = nlohmann::json::array({companyId.toStdString(), truck.id.toStdString()});
    // The operations rows go in through seed, because members may not write these tables, as the
    // last check shows. Open and finished rows are mixed so that the snapshot has something to
    // leave out.
    seed.exec(u"insert into public.fleet_vehicle_states (company_id, truck_id, state) values ($1, $2, 'in_workshop')"_qs, ids);
    seed.exec(u"insert into public.fleet_defects (company_id, truck_id, summary, severity) values ($1, $2, 'Brake noise', 'major')"_qs, ids);
    seed.exec(u"insert into public.fleet_defects (company_id, truck_id, summary, severity, status) "
              "values ($1, $2, 'Old', 'minor', 'resolved')"_qs, ids);
    seed.exec(u"insert into public.fleet_repair_jobs (company_id, truck_id, description) values ($1, $2, 'Brakes')"_qs, ids);
    seed.exec(u"insert into public.fleet_repair_jobs (company_id, truck_id, description, status) "
              "values ($1, $2, 'Done', 'completed')"_qs, ids);
    seed.exec(u"insert into public.fleet_downtime (company_id, truck_id) values ($1, $2)"_qs, ids);
    // A booked expense is one that came from an invoice.
    seed.exec(u"insert into public.maintenance_records (company_id, truck_id, maintenance_type, service_date, odometer_at_service, cost, "
              "source_invoice_id) values ($1, $2, 'full_service', now(), 1000, 250, gen_random_uuid())"_qs, ids);

    const auto snapshot = [&](BackendClient& c, const Json& truckIds) {
        return runTask(c.rpc(u"fleet_operations_snapshot"_qs, Json{{"p_truck_ids", truckIds}}).execute());
    };
    // The malformed id is passed over and does not fail the call, so the valid one beside it still
    // gets its rows.
    const Json mine = snapshot(*client, Json::array({truck.id.toStdString(), "not-a-uuid"}));
    EXPECT_EQ(mine["states"].size(), 1u);
    EXPECT_EQ(mine["states"][0]["state"], "in_workshop");
    EXPECT_EQ(mine["defects"].size(), 1u) << "only open defects";
    EXPECT_EQ(mine["repairs"].size(), 1u) << "only current repair jobs";
    EXPECT_EQ(mine["downtime"].size(), 1u);
    EXPECT_TRUE(mine["inspections"].empty());
    // All 101 entries name the same vehicle, and the list is still refused: repeats do not make it
    // short enough.
    Json tooMany = Json::array();
    for (int i = 0; i < 101; ++i)
        tooMany.push_back(truck.id.toStdString());
    EXPECT_ANY_THROW(snapshot(*client, tooMany));
    EXPECT_EQ(runTask(client->rpc(u"fleet_booked_repair_expenses"_qs, Json{{"p_truck_id", truck.id.toStdString()}}).execute()).size(), 1u);

    auto outsider = testing::newBackendClient();
    signIn(*outsider, seed.createCompany(u"Outside Transport"_qs));
    // Asking about another company's truck is not an error here, unlike the changing procedures:
    // each list simply comes back empty.
    const Json theirs = snapshot(*outsider, Json::array({truck.id.toStdString()}));
    for (const char* key : {"states", "defects", "repairs", "inspections", "downtime"})
        EXPECT_TRUE(theirs[key].empty()) << key;
    EXPECT_TRUE(runTask(outsider->rpc(u"fleet_booked_repair_expenses"_qs, Json{{"p_truck_id", truck.id.toStdString()}}).execute()).empty());
    EXPECT_TRUE(runTask(outsider->from(u"fleet_vehicle_states"_qs).select(u"*"_qs).execute()).empty());
    EXPECT_ANY_THROW(runTask(client->from(u"fleet_vehicle_states"_qs).update(Json{{"state", "available"}}).eq(u"truck_id"_qs, truck.id).execute()))
        << "members read the operations, procedures write them";
}

} // namespace
} // namespace quorvane
