// The workers feature against the real local backend: workers created, edited and deleted with
// their envelopes, the shared outcome holder, the live list and count, documents stored with their
// rows and followed live, the expiring-documents list that now sees worker papers, the primary
// truck with its history, the driver-app switch's role check, the people hub's counts, and a
// second company that sees and changes nothing.

#include "core/backend/RealtimeClient.h"
#include "domain/fleet/FleetRepositories.h"
#include "people/api/PeopleProviders.h"
#include "people/data/DriverAppAccess.h"
#include "people/tests/PeopleBackendTest.h"

#include "core/auth/CompanyController.h"
#include "core/auth/CompanyRepository.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/EncryptionService.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include "domain/workers/WorkersRepository.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

// Runs the workers' repositories, controllers and providers end to end and compares what they
// answer with what SQL finds in the tables. Setup creates a company, signs a user in to it, loads
// the company key and begins the document session, each step using the one before. Tests that need
// providers open an account container on top; the others call the repositories or server functions
// directly. Further clients, signed in to the same company with other roles or to a second
// company, show where the server refuses or returns nothing.
class WorkersDataTest : public testing::PeopleBackendTest {
protected:
    void SetUp() override
    {
        companyId = seed.createCompany(u"People Transport"_qs);
        userId = signIn(*client, companyId);
        ASSERT_TRUE(testing::loadCompanyKey(*client, encryption.service));
        session.begin(userId, companyId);
    }

    // Hides the base version and hands it one extra override, so documents go through this
    // fixture's client and session. The storage is built inside the override's callback, which
    // refers to the fixture; the container must not outlive it.
    ProviderContainer& openAccount()
    {
        std::vector<ProviderOverride> accountOverrides;
        accountOverrides.push_back(companyDocumentStorageProvider.overrideWith([this](Ref&) {
            return std::make_unique<CompanyDocumentStorage>(*client, session, userId, companyId);
        }));
        return PeopleBackendTest::openAccount(std::move(accountOverrides));
    }

    // These are constructed before SetUp runs, so they hold the client and the field cipher while
    // nobody is signed in yet. That works because sign-in and key loading change the same objects,
    // which are used only when a call is made.
    WorkersRepository workers{*client, encryption.fields};
    TrucksRepository trucks{*client, encryption.fields};
    DocumentSession session;
};

TEST_F(WorkersDataTest, CreateEditDeleteThroughTheSharedOutcome)
{
    WorkerMutationController controller(workers);
    QList<WorkerMutationState> seen;
    // Each published state is copied, because the controller keeps only the latest and the loading
    // state is gone once the call returns.
    QObject::connect(&controller, &WorkerMutationController::stateChanged, [&] { seen.append(controller.state()); });

    runTask(controller.createWorker(u"Ivan Petrov"_qs, std::nullopt, std::nullopt, std::nullopt));
    // One request publishes two states, loading and then the outcome. A failed save would fill
    // errorMessage instead of savedWorker, which is why the message is printed.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].isLoading);
    ASSERT_TRUE(seen[1].savedWorker) << seen[1].errorMessage.value_or(QString()).toStdString();
    const Worker bare = *seen[1].savedWorker;
    EXPECT_TRUE(bare.isActive);
    // Values that were not given come back absent, not as empty texts.
    EXPECT_FALSE(bare.jobTitle || bare.email || bare.phone || bare.truckId);
    EXPECT_TRUE(bare.createdAt.isUtc());

    runTask(controller.createWorker(u"Maria"_qs, u"Driver"_qs, u"maria@example.com"_qs, u"+359 888 123 456"_qs));
    const Worker maria = *controller.state().savedWorker;
    EXPECT_EQ(maria.phone, u"+359 888 123 456"_qs) << "read back decrypted";
    // Plain SQL goes round the repository's decryption and shows what is really stored. A column
    // name cannot be bound as a parameter, so it is joined into the text from this fixed list.
    for (const char* column : {"job_title", "email", "phone"}) {
        EXPECT_TRUE(isEncryptedEnvelope(*stored(u"select "_qs + QString::fromLatin1(column) + u" from public.workers where id = $1"_qs,
            maria.id))) << column;
    }

    // Absent values keep what is stored; the rates are plain.
    WorkerEdit edit{maria.id, u"Maria Ivanova"_qs, std::nullopt, std::nullopt, std::nullopt, 0.42, std::nullopt, 55.0};
    // The edit carries only a name and two rates. The e-mail is sent as absent and must survive,
    // so an absent value cannot be used to clear a field.
    runTask(controller.updateWorker(edit));
    ASSERT_TRUE(controller.state().savedWorker) << controller.state().errorMessage.value_or(QString()).toStdString();
    const Worker edited = *controller.state().savedWorker;
    EXPECT_EQ(edited.name, u"Maria Ivanova"_qs);
    EXPECT_EQ(edited.email, u"maria@example.com"_qs);
    EXPECT_EQ(edited.perKmRate, 0.42);
    EXPECT_EQ(edited.perDayRate, 55.0);
    EXPECT_GT(edited.updatedAt, maria.updatedAt);

    // A request adds two states, loading and outcome; a name refused beforehand adds only the
    // outcome. Counting from here tells the two apart.
    const qsizetype before = seen.size();
    edit.name = u"   "_qs;
    runTask(controller.updateWorker(edit));
    EXPECT_EQ(controller.state().errorMessage, u"Failed to update worker: Please enter a name"_qs);
    EXPECT_EQ(seen.size(), before + 1) << "refused without a request";
    EXPECT_EQ(stored(u"select name from public.workers where id = $1"_qs, maria.id), u"Maria Ivanova"_qs);

    // This id is well formed but has no row, so the request is made and nothing is found. The
    // message has two prefixes because the controller puts its own before the repository's text.
    edit.id = u"00000000-0000-4000-8000-000000000000"_qs;
    edit.name = u"Ghost"_qs;
    runTask(controller.updateWorker(edit));
    EXPECT_EQ(controller.state().errorMessage,
        u"Failed to update worker: Failed to update worker - worker not found with ID: 00000000-0000-4000-8000-000000000000"_qs);

    // Ivan and Maria; the two refused edits added no row.
    EXPECT_EQ(runTask(workers.countWorkers()), 2);
    runTask(controller.deleteWorker(bare.id));
    EXPECT_TRUE(controller.state().isDeleted);
    // An id the database cannot read as a uuid ends in errorMessage and not in an exception, so
    // the awaited call still returns normally.
    runTask(controller.deleteWorker(u"not-a-uuid"_qs));
    ASSERT_TRUE(controller.state().errorMessage);
    EXPECT_TRUE(controller.state().errorMessage->startsWith(u"Failed to delete worker: "_qs));
    EXPECT_EQ(runTask(workers.countWorkers()), 1);
}

TEST_F(WorkersDataTest, LiveListsOfWorkersAndDocuments)
{
    RealtimeTokenKeeper keeper;
    keeper.start(*client);
    ProviderContainer& container = openAccount();
    auto list = container.listen(workersStreamProvider);
    // Gives -1 until the list has loaded, so waiting for 0 proves that an empty list arrived and
    // not merely that nothing has.
    const auto size = [&] {
        const auto* value = container.read(workersStreamProvider).valueOrNull();
        return value ? value->size() : -1;
    };
    ASSERT_TRUE(waitUntil([&] { return size() == 0; }));
    // The channel must be joined before the colleague writes. Otherwise the insert could fall
    // between the first load and the subscription and the wait below would depend on timing.
    ASSERT_TRUE(waitUntil([&] {
        const QList<RealtimeChannel*> channels = client->realtime().channels();
        return channels.size() == 1 && channels[0]->state() == RealtimeChannel::State::joined;
    }));

    // Another member's insert shows up without any action.
    auto colleague = testing::newBackendClient();
    // The colleague has a separate client and session but shares the fixture's field cipher, so
    // the job title written here can be decrypted by the container.
    signIn(*colleague, companyId, u"member"_qs);
    WorkersRepository colleagueWorkers(*colleague, encryption.fields);
    const Worker ivan = runTask(colleagueWorkers.createWorker(u"Ivan"_qs, u"Driver"_qs, std::nullopt, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return size() == 1; }));
    EXPECT_EQ(container.read(workersStreamProvider).value()[0].jobTitle, u"Driver"_qs) << "decrypted";
    EXPECT_EQ(runTask(readFuture(container, workerCountProvider)), 1);

    // Documents: stored under the company's folder with their row, followed live, removed whole.
    auto documents = container.listen(workerDocumentsProvider(ivan.id));
    // Same convention as above: -1 means not loaded yet, 0 means loaded and empty.
    const auto documentCount = [&] {
        const auto* value = container.read(workerDocumentsProvider(ivan.id)).valueOrNull();
        return value ? value->size() : -1;
    };
    ASSERT_TRUE(waitUntil([&] { return documentCount() == 0; }));
    // The documents bring a second channel, found at index 1 after the workers' one, and it too
    // must be joined before the uploads.
    ASSERT_TRUE(waitUntil([&] {
        const QList<RealtimeChannel*> channels = client->realtime().channels();
        return channels.size() == 2 && channels[1]->state() == RealtimeChannel::State::joined;
    }));
    WorkerDocumentsRepository& repository = container.read(workerDocumentsRepositoryProvider);
    // The custom name is given on purpose with a fixed type and must be dropped on saving. The
    // capital extension checks that the stored file name ends in lower case.
    WorkerDocumentUpload upload{ivan.id, WorkerDocumentType::drivingLicense, u"ignored for fixed types"_qs,
        QDate(2027, 1, 10), u"Licence.JPG"_qs, QByteArray("\xff\xd8 jpeg")};
    const WorkerDocument licence = runTask(repository.uploadWorkerDocument(upload));
    EXPECT_TRUE(licence.fileUrl.startsWith(u"storage://worker-documents/"_qs + companyId + u'/' + ivan.id + u'/'));
    EXPECT_TRUE(licence.fileUrl.endsWith(u".jpg"_qs));
    EXPECT_FALSE(licence.customTypeName);
    // From 9 January to 10 January is one day, so the expiry day itself would count as 0.
    EXPECT_EQ(daysUntilExpiry(licence, QDate(2027, 1, 9)), 1);
    // The same upload value is changed into a custom paper: its name now counts, it has no expiry
    // date, and a file name without an extension is stored as ".bin".
    upload.type = WorkerDocumentType::custom;
    upload.customTypeName = u"ADR"_qs;
    upload.expiryDate = std::nullopt;
    upload.fileName = u"adr"_qs;
    const WorkerDocument adr = runTask(repository.uploadWorkerDocument(upload));
    EXPECT_TRUE(adr.fileUrl.endsWith(u".bin"_qs));
    ASSERT_TRUE(waitUntil([&] { return documentCount() == 2; }));
    EXPECT_EQ(container.read(workerDocumentsProvider(ivan.id)).value()[0].id, adr.id) << "newest first";

    // The dashboard's expiring list now sees worker papers.
    const Json expiring = runTask(client->rpc(u"get_expiring_documents"_qs,
        Json{{"p_company_id", companyId.toStdString()}, {"p_days_ahead", 400}}).execute());
    // Two papers exist, but only the licence has an expiry date, so one row comes back.
    ASSERT_EQ(expiring.size(), 1u) << expiring.dump();
    EXPECT_EQ(expiring[0]["entity_type"], "worker");
    EXPECT_EQ(expiring[0]["document_type"], "drivingLicense");
    // The name column is stored plain, unlike the job title and the contacts, so a database
    // function can return it readable.
    EXPECT_EQ(expiring[0]["entity_name"], "Ivan");

    // A row that cannot be written takes its file away again.
    upload.workerId = u"00000000-0000-4000-8000-000000000000"_qs;
    // Everything but the worker's id is unchanged from the upload that just succeeded. Objects are
    // counted over the whole bucket, so a file left behind under any path would show.
    const qint64 objectsBefore = seed.value(u"select count(*) from storage.objects where bucket_id = 'worker-documents'"_qs)
                                     ->toLongLong();
    EXPECT_ANY_THROW(runTask(repository.uploadWorkerDocument(upload)));
    EXPECT_EQ(seed.value(u"select count(*) from storage.objects where bucket_id = 'worker-documents'"_qs)->toLongLong(),
        objectsBefore);

    // Needs both the row's id and the file's address, because the two are removed from different
    // places. The checks below cover each: the list shrinks to one and the download fails.
    runTask(repository.deleteWorkerDocument(licence.id, licence.fileUrl));
    ASSERT_TRUE(waitUntil([&] { return documentCount() == 1; }));
    EXPECT_EQ(runTask(repository.loadWorkerDocuments(ivan.id)).size(), 1);
    CompanyDocumentStorage& storage = container.read(companyDocumentStorageProvider);
    EXPECT_ANY_THROW(runTask(storage.downloadDocument(licence.fileUrl)));

    runTask(colleagueWorkers.deleteWorker(ivan.id));
    ASSERT_TRUE(waitUntil([&] { return size() == 0; }));
}

// A document's upload and deletion and a worker's save through the shared outcome wait for an
// answer held until their account ended. The upload writes its row through the client and the
// company it took and answers; the deletion, whose file would go through the ended account's
// storage, ends with OwnerGoneError after its row; the save answers without publishing to the
// ended controller.
TEST_F(WorkersDataTest, ACallWhoseAccountEndedWhileItWaitedAnswersOrEndsWithOwnerGone)
{
    // The worker is created through the fixture's own client, which is not held. The same goes for
    // the document uploaded next, which the deletion case later removes.
    const Worker ivan = runTask(workers.createWorker(u"Ivan"_qs, u"Driver"_qs, std::nullopt, std::nullopt));
    const WorkerDocumentUpload upload{ivan.id, WorkerDocumentType::drivingLicense, std::nullopt, QDate(2027, 1, 10),
        u"Licence.pdf"_qs, QByteArray("%PDF-1.4 licence")};
    const WorkerDocument kept = runTask(openAccount().read(workerDocumentsRepositoryProvider).uploadWorkerDocument(upload));

    // The order of the members matters: they are destroyed from the last to the first, so the
    // account container goes before the app container, and both before the session, cipher, client
    // and request holder they use.
    struct HeldAccount {
        testing::HeldRequests http;
        std::unique_ptr<BackendClient> client;
        testing::TestEncryption encryption;
        DocumentSession session;
        std::unique_ptr<ProviderContainer> app;
        std::unique_ptr<ProviderContainer> account;
    };
    // Builds a complete second sign-in for one case. It is kept behind a pointer so that its
    // address stays the same when returned, as the storage override below keeps that address.
    const auto open = [&] {
        auto held = std::make_unique<HeldAccount>();
        // The client sends its requests through the holder, which can then keep back the answer to
        // a chosen one.
        held->client = testing::newBackendClient(held->http.http());
        const QString user = signIn(*held->client, companyId);
        EXPECT_TRUE(testing::loadCompanyKey(*held->client, held->encryption.service));
        held->session.begin(user, companyId);
        held->app = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{overrideBackendClient(*held->client), held->encryption.override(),
                localPreferenceStoreProvider.overrideWithValue(preferences.factory())},
            testing::systemClock());
        HeldAccount* raw = held.get();
        // The account container is a child of the app container. A case ends only the child, so
        // the client and cipher underneath outlive the account, as they do when a user signs out.
        held->account = std::make_unique<ProviderContainer>(*held->app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(user),
                companyDocumentStorageProvider.overrideWith([raw, user, this](Ref&) {
                    return std::make_unique<CompanyDocumentStorage>(*raw->client, raw->session, user, companyId);
                })});
        return held;
    };
    // Each case names the request to hold, the call that sends it and how that call must end:
    // "answered" for a normal result, "gone" for OwnerGoneError.
    const testing::HeldCallCase<ProviderContainer> cases[] = {
        {"a document's upload", {"POST", u"/rest/v1/worker_documents"_qs},
            [&](ProviderContainer& a) {
                // The shared upload is const and used by the setup too, so a copy gets its own
                // file name, which the final query looks for.
                WorkerDocumentUpload late = upload;
                late.fileName = u"Late.pdf"_qs;
                return testing::awaited(a.read(workerDocumentsRepositoryProvider).uploadWorkerDocument(std::move(late)));
            },
            u"answered"_qs},
        {"a document's deletion", {"DELETE", u"/rest/v1/worker_documents"_qs},
            [&](ProviderContainer& a) {
                return testing::awaited(a.read(workerDocumentsRepositoryProvider).deleteWorkerDocument(kept.id, kept.fileUrl));
            },
            u"gone"_qs},
        {"a worker's save", {"POST", u"/rest/v1/workers"_qs},
            [](ProviderContainer& a) {
                return testing::awaited(
                    a.read(workerMutationProvider).createWorker(u"Late Worker"_qs, std::nullopt, std::nullopt, std::nullopt));
            },
            u"answered"_qs},
    };
    // A new account is opened for each case because the case before has ended its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<HeldAccount> held = open();
        ProviderContainer& opened = *held->account;
        // The last callback runs while the answer is held back; destroying the container is what
        // ends the account.
        EXPECT_EQ(held->http.endWhileHeld(c.held, [&] { return c.call(opened); }, [&] { held->account.reset(); }), c.ended);
    }
    const nlohmann::json worker = nlohmann::json::array({ivan.id.toStdString()});
    // One query settles two cases: "Late.pdf" shows that the late upload wrote its row, and the
    // absence of "Licence.pdf" shows that the deletion removed its row before ending.
    EXPECT_EQ(seed.value(u"select string_agg(file_name, ',') from public.worker_documents where worker_id = $1"_qs, worker),
        u"Late.pdf"_qs);
    // The row exists although the controller that asked for it was gone by the time the answer
    // came.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.workers where company_id = $1 and name = 'Late Worker'"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_qs);
}

TEST_F(WorkersDataTest, PrimaryTruckFromEitherSideKeepsItsHistory)
{
    const Worker ivan = runTask(workers.createWorker(u"Ivan"_qs, std::nullopt, std::nullopt, std::nullopt));
    VehicleValues values;
    values.plateNumber = u"CB 1234 AB"_qs;
    const Truck truck = runTask(trucks.createTruck(values));

    // One call sets the link on both tables, so the worker's truckId and the truck's workerId are
    // checked against each other.
    runTask(trucks.assignWorkerToTruck(truck.id, ivan.id));   // from the worker's side
    EXPECT_EQ(runTask(workers.fetchWorker(ivan.id))->truckId, truck.id);
    EXPECT_EQ(runTask(trucks.fetchTruck(truck.id))->workerId, ivan.id);
    runTask(trucks.assignWorkerToTruck(truck.id, std::nullopt)); // "Unassigned" from the truck's side
    EXPECT_FALSE(runTask(workers.fetchWorker(ivan.id))->truckId);
    // The link is already gone by now, so this call has nothing left to end. The history must
    // still hold one row and not gain a second.
    runTask(trucks.assignWorkerToTruck(std::nullopt, ivan.id));  // and again from the worker's
    const Json history = runTask(client->from(u"worker_truck_assignments"_qs).select(u"*"_qs)
                                     .eq(u"worker_id"_qs, ivan.id).execute());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_FALSE(history[0]["effective_until"].is_null()) << "the ended link stays dated";
}

TEST_F(WorkersDataTest, DriverAppSwitchIsForOwnersAndAdminsOnly)
{
    // Reads the switch with SQL through the seed, so the value does not depend on what the role
    // under test may see.
    const auto enabled = [&] { return seed.value(u"select driver_app_enabled::text from public.companies where id = $1"_qs,
                                   nlohmann::json::array({companyId.toStdString()})); };
    EXPECT_TRUE(runTask(client->rpc(u"set_driver_app_enabled"_qs, Json{{"p_enabled", true}}).execute()).get<bool>());
    EXPECT_EQ(enabled(), u"true"_qs);
    for (const char* role : {"admin", "member", "driver"}) {
        auto other = testing::newBackendClient();
        signIn(*other, companyId, QString::fromLatin1(role));
        const bool isAdmin = QByteArray(role) == "admin";
        try {
            // The admin asks for off and the others for on. After the admin's turn the switch is
            // off, so a member or driver who got through would leave it on and fail the last
            // check.
            runTask(other->rpc(u"set_driver_app_enabled"_qs, Json{{"p_enabled", !isAdmin}}).execute());
            // Reached only when the call did not throw, which is right for the admin alone.
            EXPECT_TRUE(isAdmin) << role << " changed the switch";
        } catch (const BackendException& error) {
            EXPECT_FALSE(isAdmin) << role;
            // The code is compared as well, so a failure for some other reason does not pass as a
            // refusal.
            EXPECT_EQ(error.code(), u"42501"_qs) << role;
        }
    }
    EXPECT_EQ(enabled(), u"false"_qs) << "only the admin's change took";
}

TEST_F(WorkersDataTest, PeopleHubCountsWorkOrdersAndAnotherCompanySeesNothing)
{
    const Worker ivan = runTask(workers.createWorker(u"Ivan"_qs, std::nullopt, std::nullopt, std::nullopt));
    const Worker idle = runTask(workers.createWorker(u"Idle"_qs, std::nullopt, std::nullopt, std::nullopt));
    const QString customer = *seed.value(u"insert into public.customers (company_id, name) values ($1, 'Acme') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // Ivan drives all three work orders for the one customer, T-0 to T-2, so each ranking has a
    // single entry with a count of 3. The idle worker exists only to be left out.
    for (int i = 0; i < 3; ++i) {
        seed.exec(u"insert into public.trips (company_id, trip_number, driver_id, customer_id) values ($1, $2, $3, $4)"_qs,
            nlohmann::json::array({companyId.toStdString(), "T-" + std::to_string(i), ivan.id.toStdString(), customer.toStdString()}));
    }
    const QList<TopWorkerCount> top{{u"Ivan"_qs, 3}};
    EXPECT_EQ(runTask(loadTopWorkersByWorkOrders(*client)), top) << "a worker without work orders is left out";
    const QList<TopCustomerCount> customers{{u"Acme"_qs, 3}};
    EXPECT_EQ(runTask(loadTopCustomersByWorkOrders(*client)), customers);
    Q_UNUSED(idle);

    auto outsider = testing::newBackendClient();
    signIn(*outsider, seed.createCompany(u"Outside Transport"_qs));
    runTask(outsider->from(u"worker_documents"_qs).select(u"*"_qs).execute());
    // The queries carry no company filter, so an empty answer comes from the server's own rules
    // and not from the question asked.
    for (const char* table : {"workers", "worker_documents"})
        EXPECT_TRUE(runTask(outsider->from(QString::fromLatin1(table)).select(u"*"_qs).execute()).empty()) << table;
    // Without naming a company the ranking is simply empty for the outsider. The loop below passes
    // the first company's id outright, and that has to fail instead of returning an empty list.
    EXPECT_TRUE(runTask(loadTopWorkersByWorkOrders(*outsider)).isEmpty());
    for (const char* procedure : {"dashboard_people_top_workers_by_work_orders", "dashboard_people_top_customers_by_work_orders"}) {
        EXPECT_ANY_THROW(runTask(outsider->rpc(QString::fromLatin1(procedure),
            Json{{"p_company_id", companyId.toStdString()}, {"p_limit", 5}}).execute())) << procedure;
    }
    // A document row pointing at the first company's worker is refused.
    EXPECT_ANY_THROW(runTask(outsider->from(u"worker_documents"_qs)
                                 .insert(Json{{"worker_id", ivan.id.toStdString()}, {"type", "custom"},
                                     {"file_url", "storage://x/y"}, {"file_name", "y"}})
                                 .execute()));
    WorkersRepository outsiderWorkers(*outsider, encryption.fields);
    // Deleting a row the caller cannot reach raises no error, so the return proves nothing; only
    // the first company's own read shows that Ivan is still there.
    runTask(outsiderWorkers.deleteWorker(ivan.id));
    EXPECT_TRUE(runTask(workers.fetchWorker(ivan.id))) << "another company's delete touches nothing";
}

TEST_F(WorkersDataTest, DriverInvitationsAreDecidedByTheServer)
{
    const Worker ivan = runTask(workers.createWorker(u"Ivan"_qs, std::nullopt, std::nullopt, std::nullopt));
    const Worker petar = runTask(workers.createWorker(u"Petar"_qs, std::nullopt, std::nullopt, std::nullopt));
    // Turns a reply and a refusal alike into an HTTP status, so each role can be compared by
    // number. A refusal must also carry an "error" entry in its body.
    const auto status = [&](BackendClient& c, const Json& body) {
        try {
            return runTask(c.functions().invoke(u"invite-driver"_qs, body)).status;
        } catch (const FunctionException& error) {
            EXPECT_TRUE(error.body().contains("error")) << error.body().dump();
            return error.httpStatus();
        }
    };
    // The body is built by hand and sent straight to the server function, so the statuses below
    // are the server's decision and owe nothing to the app's own invite call.
    const auto inviteBody = [](const Worker& w, const char* email) {
        return Json{{"action", "invite"}, {"worker_id", w.id.toStdString()}, {"email", email}};
    };

    // The switch first: off, nobody may invite; the failure reads as the server's text.
    EXPECT_EQ(status(*client, inviteBody(ivan, "a@b.example")), 403);
    // The app's call must throw here; returning normally is recorded as a failure.
    try {
        runTask(inviteDriverToApp(*client, u"a@b.example"_qs, ivan.id));
        ADD_FAILURE() << "invited with the driver app off";
    } catch (const StateError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), u"The driver app is not enabled for this company"_qs);
    }
    CompanyRepository companies(*client);
    EXPECT_TRUE(runTask(companies.setDriverAppEnabled(true)));

    // Members, drivers and other companies are refused; owners and admins invite.
    for (const char* role : {"member", "driver"}) {
        // The switch is on by now, so these refusals come from the role alone. Revoking is tried
        // too, since it is a separate action of the same function.
        auto other = testing::newBackendClient();
        signIn(*other, companyId, QString::fromLatin1(role));
        EXPECT_EQ(status(*other, inviteBody(petar, "petar@drivers.example")), 403) << role;
        EXPECT_EQ(status(*other, Json{{"action", "revoke"}, {"worker_id", petar.id.toStdString()}}), 403) << role;
    }
    auto stranger = testing::newBackendClient();
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    signIn(*stranger, otherCompany);
    // The other company gets its own switch turned on first. Without that the 403 could be about
    // the switch and would say nothing about whose worker it is.
    runTask(CompanyRepository(*stranger).setDriverAppEnabled(true));
    EXPECT_EQ(status(*stranger, inviteBody(petar, "petar@drivers.example")), 403) << "another company's worker";
    auto admin = testing::newBackendClient();
    signIn(*admin, companyId, u"admin"_qs);
    EXPECT_EQ(status(*admin, inviteBody(petar, "petar@drivers.example")), 200);
    // This caller is allowed to invite, so the answer is 400 for the address and not 403.
    EXPECT_EQ(status(*client, inviteBody(ivan, "not an address")), 400);

    // The address goes in with blanks around it and mixed capitals; it comes back trimmed and in
    // lower case, and is stored that way.
    const DriverInviteResult invited = runTask(inviteDriverToApp(*client, u"  Ivan.Driver@Example.COM "_qs, ivan.id));
    EXPECT_EQ(invited.email, u"ivan.driver@example.com"_qs);
    ASSERT_TRUE(invited.expiresAt);
    // Joins the stored address and the test for the inviter into one text, so a single comparison
    // covers both columns.
    EXPECT_EQ(seed.value(u"select driver_account_email || '|' || (driver_invited_by::text = $2)::text from public.workers where id = $1"_qs,
                  nlohmann::json::array({ivan.id.toStdString(), userId.toStdString()})),
        u"ivan.driver@example.com|true"_qs);

    // Following the mailed link signs the driver in and links the worker with a driver membership.
    const QString link = seed.hooks().lastLink(u"ivan.driver@example.com"_qs);
    ASSERT_FALSE(link.isEmpty());
    // Requests the link as the mailed driver would, with a client that has no part in the inviting
    // user's session.
    const auto followed = seed.hooks().client()->get(backend::testing::StandinHooks::targetOf(link));
    // A page and a redirect are both accepted; what the visit did is proved by the tables
    // afterwards.
    EXPECT_TRUE(followed.status == 200 || followed.status == 302 || followed.status == 303) << followed.status;
    const auto driverId = seed.value(u"select id::text from auth.users where email = 'ivan.driver@example.com'"_qs);
    ASSERT_TRUE(driverId);
    // The worker row now points at the account made for the invited address, and that account has
    // joined as a driver.
    EXPECT_EQ(stored(u"select user_id::text from public.workers where id = $1"_qs, ivan.id), *driverId);
    EXPECT_EQ(stored(u"select role from public.company_members where user_id = $1"_qs, *driverId), u"driver"_qs);

    // Revoking ends the link, the invitation and the membership; the account stays.
    runTask(revokeDriverAppAccess(*client, ivan.id));
    // An empty user_id reads as "none" and an empty address adds nothing, so exactly "none" means
    // both are cleared. Had the address stayed, it would follow the word.
    EXPECT_EQ(stored(u"select coalesce(user_id::text, 'none') || coalesce(driver_account_email, '') from public.workers where id = $1"_qs, ivan.id),
        u"none"_qs);
    EXPECT_EQ(stored(u"select count(*)::text from public.company_members where user_id = $1"_qs, *driverId), u"0"_qs);
    EXPECT_EQ(stored(u"select count(*)::text from auth.users where id = $1"_qs, *driverId), u"1"_qs);
    // With no session row left, the driver is signed out as well as unlinked.
    EXPECT_EQ(stored(u"select count(*)::text from auth.sessions where user_id = $1"_qs, *driverId), u"0"_qs);
}

TEST_F(WorkersDataTest, CompanySwitchFollowsTheStoredValueAndRollsBack)
{
    CompanyRepository repository(*client);
    CompanyController controller(repository);
    // The controller loads the company by itself after construction, so the test waits for a value
    // before reading the switch, which is off for a new company.
    ASSERT_TRUE(waitUntil([&] { return controller.company().has_value(); }));
    EXPECT_FALSE(controller.company()->driverAppEnabled);
    runTask(controller.updateDriverAppEnabled(true));
    EXPECT_TRUE(controller.company()->driverAppEnabled);

    // A member is refused by the server: the state taken before the change is put back.
    auto member = testing::newBackendClient();
    signIn(*member, companyId, u"member"_qs);
    CompanyRepository memberRepository(*member);
    CompanyController memberController(memberRepository);
    // This controller loads after the switch was turned on, so true is the state it must return
    // to.
    ASSERT_TRUE(waitUntil([&] { return memberController.company().has_value(); }));
    try {
        // The member asks for the opposite of the stored value; asking for the same one could not
        // show whether anything was put back.
        runTask(memberController.updateDriverAppEnabled(false));
        ADD_FAILURE() << "a member changed the switch";
    } catch (const StateError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(u"Failed to update driver app access: "_qs)) << error.what();
    }
    EXPECT_TRUE(memberController.company()->driverAppEnabled);
}

} // namespace
} // namespace quorvane
