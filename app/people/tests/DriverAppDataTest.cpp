// The dispatcher's side of the driver app against the real local backend: the attention list and
// its two actions, a work order's driver status with its stop actions and contacts, the scans for
// review, the phone locations, the live reloads, and the refusals of drivers and other companies.

#include "people/DriverAppProviders.h"
#include "people/tests/DriverAppSeed.h"
#include "people/tests/PeopleBackendTest.h"

#include "core/auth/AccountProviders.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/models/RecordJson.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/backend/StorageClient.h"
#include "core/runtime/FutureProvider.h"
#include "documents/api/DocumentLocation.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

// Runs the dispatcher's loaders, actions and providers against the real local backend and checks
// both what they return and what the tables hold afterwards. SetUp makes a company, signs `client`
// in to it and seeds the driver-app rows, whose ids the tests take from `rows`. Calls under test
// go through `client`, while `seed` writes rows directly to play the phone, and `stored` reads
// back the result. Refusals are compared as error codes through code(). The later tests open a
// ProviderContainer and watch its lists reload, first by a hand-moved clock and then by realtime
// table changes. Steps inside a test build on each other, so their order matters.
class DriverAppDataTest : public testing::PeopleBackendTest {
protected:
    // The company comes first because both the sign-in and the seeded rows take its id.
    void SetUp() override
    {
        companyId = seed.createCompany(u"Driver App Transport"_qs);
        userId = signIn(*client, companyId);
        rows = testing::DriverAppSeed::create(seed, companyId, u"202612-00042"_qs);
    }

    // Pins the company id to the seeded company before handing over to the base fixture, so the
    // providers work on the same company that `client` is signed in to.
    ProviderContainer& openAccount()
    {
        std::vector<ProviderOverride> overrides;
        overrides.push_back(profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId)));
        return PeopleBackendTest::openAccount(std::move(overrides));
    }

    // Turns the outcome of a call into one string: "ok" when it returns, otherwise the code of the
    // BackendException. That lets one table mix accepted and refused input, as the arrival radius
    // check does with 49 giving "22023" and 50 giving "ok". Other exception types are not caught
    // here and fail the test.
    QString code(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const BackendException& error) {
            return error.code();
        }
        return u"ok"_qs;
    }

    testing::DriverAppSeed rows;
};

TEST_F(DriverAppDataTest, AttentionListAndItsActions)
{
    // The rows are joined as kind/state so that one comparison covers content and order. A row
    // without a state leaves the part after the slash empty, as in "sync/".
    const QList<DriverAttentionRow> list = runTask(loadDriverAttention(*client));
    QStringList kinds;
    for (const DriverAttentionRow& row : list) {
        kinds.append(row.kind() + u'/' + row.state());
        EXPECT_EQ(row.tripId(), rows.tripId);
        EXPECT_EQ(row.tripNumber(), rows.tripNumber);
        EXPECT_EQ(row.workerName(), u"Ivan Driverov"_qs);
        EXPECT_TRUE(row.occurredAt()) << row.kind().toStdString();
    }
    // Oldest first; the old version's unlock request and the cancelled and completed assignments
    // are left out.
    EXPECT_EQ(kinds, (QStringList{u"sync/"_qs, u"acknowledgement/fetched"_qs, u"document/pending"_qs, u"document/retake"_qs,
                         u"document/pending"_qs, u"unlock/pending"_qs, u"unlock/pending"_qs, u"problem/breakdown"_qs,
                         u"finance/failed"_qs}));

    // The text is eight characters long with its spaces but only four without them, and it is
    // still refused with 22023 (invalid parameter value), so padding does not help a short
    // resolution through. The refusal must leave the problem open, because the next call resolves
    // the same one.
    EXPECT_EQ(code([&] { runTask(resolveDriverProblem(*client, rows.problemId, u"  Tyre  "_qs)); }), u"22023"_qs);
    runTask(resolveDriverProblem(*client, rows.problemId, u"  Roadside service changed the tyre  "_qs));
    EXPECT_EQ(stored(u"select status || '|' || resolution from public.driver_problems where id = $1"_qs, rows.problemId),
        u"resolved|Roadside service changed the tyre"_qs);
    // This resolution is long enough, so the refusal comes from the state of the problem: once
    // resolved it is no longer found (P0002), and the first resolution cannot be overwritten.
    EXPECT_EQ(code([&] { runTask(resolveDriverProblem(*client, rows.problemId, u"Second time"_qs)); }), u"P0002"_qs);

    // A retry moves the follow-up from failed to pending. The second call then finds no failed row
    // and gets P0002, so pressing retry twice cannot queue it twice.
    runTask(retryDriverFinanceFollowup(*client, rows.financeId));
    EXPECT_EQ(stored(u"select status from public.driver_finance_followups where id = $1"_qs, rows.financeId), u"pending"_qs);
    EXPECT_EQ(code([&] { runTask(retryDriverFinanceFollowup(*client, rows.financeId)); }), u"P0002"_qs) << "not failed";

    // The two actions affect the list differently: a resolved problem leaves it, while a retried
    // follow-up stays on it as pending.
    QStringList after;
    for (const DriverAttentionRow& row : runTask(loadDriverAttention(*client)))
        after.append(row.kind() + u'/' + row.state());
    EXPECT_FALSE(after.contains(u"problem/breakdown"_qs));
    EXPECT_TRUE(after.contains(u"finance/pending"_qs));
}

TEST_F(DriverAppDataTest, DriversAndOtherCompaniesAreRefusedOrSeeNothing)
{
    // Two kinds of stranger are needed. The driver belongs to the right company but has the wrong
    // role; the outsider has an office sign-in but belongs to another company. The first is
    // refused with 42501 (insufficient privilege), the second is treated as if the rows did not
    // exist.
    auto driver = testing::newBackendClient();
    signIn(*driver, companyId, u"driver"_qs);
    auto outsider = testing::newBackendClient();
    const QString otherCompany = seed.createCompany(u"Elsewhere Haulage"_qs);
    signIn(*outsider, otherCompany);
    const Json trip{{"p_trip_id", rows.tripId.toStdString()}};
    const Json assignment{{"p_assignment_id", rows.assignmentId.toStdString()}};
    struct Call {
        const char* procedure;
        Json arguments;
    };
    // The order of this list matters. The first three entries return lists, which are simply empty
    // for the outsider; the entries from index 3 on name one particular row and must fail. The
    // loop for the outsider starts at 3, so a new list procedure belongs before that point and the
    // start index must move with it.
    const QList<Call> calls{{"get_driver_attention", Json::object()}, {"get_driver_live_locations", Json::object()},
        {"get_work_order_driver_documents", trip}, {"get_driver_contacts", trip}, {"get_driver_operation_status", assignment},
        {"resolve_driver_problem", {{"p_id", rows.problemId.toStdString()}, {"p_resolution", "Taken over"}}},
        {"retry_driver_finance_followup", {{"p_id", rows.financeId.toStdString()}}},
        {"override_driver_stop", {{"p_assignment_id", rows.assignmentId.toStdString()},
            {"p_route_version_id", rows.currentVersionId.toStdString()}, {"p_stop_id", "stop-a"}, {"p_reason", "Taken over"}}},
        {"set_driver_stop_arrival_radius", {{"p_assignment_id", rows.assignmentId.toStdString()},
            {"p_route_version_id", rows.currentVersionId.toStdString()}, {"p_stop_id", "stop-a"}, {"p_radius_m", 100}}},
        {"review_driver_document", {{"p_upload_id", rows.pendingScanId.toStdString()}, {"p_approve", true}}}};
    // The arguments carry ids of real rows in the driver's own company, so 42501 can only come
    // from the role and not from a missing row.
    for (const Call& call : calls) {
        EXPECT_EQ(code([&] { runTask(driver->rpc(QString::fromLatin1(call.procedure), call.arguments).execute()); }), u"42501"_qs)
            << "driver: " << call.procedure;
    }
    // Another company's dispatcher: empty lists, and nothing of the first company found or changed.
    EXPECT_TRUE(runTask(loadDriverAttention(*outsider)).isEmpty());
    EXPECT_TRUE(runTask(loadDriverLiveLocations(*outsider)).isEmpty());
    DriverDocumentsRepository outsiderScans(*outsider);
    EXPECT_TRUE(runTask(outsiderScans.loadWorkOrderDriverDocuments(rows.tripId)).isEmpty());
    EXPECT_TRUE(runTask(loadWorkOrderDriverStatus(*outsider, rows.tripId)).isEmpty());
    // P0002 is the answer for a row that is not there, so the outsider cannot tell another
    // company's id from one that does not exist.
    for (qsizetype i = 3; i < calls.size(); ++i) {
        EXPECT_EQ(code([&] { runTask(outsider->rpc(QString::fromLatin1(calls[i].procedure), calls[i].arguments).execute()); }),
            u"P0002"_qs) << "outsider: " << calls[i].procedure;
    }
    // Reading a table directly is not an error for either account. Row filtering leaves an empty
    // result, which is why this checks for emptiness and not for a code.
    for (const char* table : {"driver_assignments", "driver_route_versions", "driver_stop_confirmations",
             "driver_stop_unlock_requests", "driver_document_uploads", "driver_locations", "driver_problems",
             "driver_finance_followups", "driver_trip_contacts"}) {
        EXPECT_TRUE(runTask(outsider->from(QString::fromLatin1(table)).select(u"*"_qs).execute()).empty()) << table;
        EXPECT_TRUE(runTask(driver->from(QString::fromLatin1(table)).select(u"*"_qs).execute()).empty()) << table;
    }
    // Office clients never write these tables directly.
    EXPECT_ANY_THROW(runTask(client->from(u"driver_problems"_qs).update(Json{{"status", "resolved"}})
                                 .eq(u"id"_qs, rows.problemId).execute()));
    // Still open after everything above: the driver's and the outsider's attempts to resolve this
    // problem, and the direct update by the office client, all left the row alone.
    EXPECT_EQ(stored(u"select status from public.driver_problems where id = $1"_qs, rows.problemId), u"open"_qs);
}

TEST_F(DriverAppDataTest, WorkOrderDriverStatusAndStopActions)
{
    // The loader returns raw JSON rows, and the model is built from them further down. The keys
    // are checked first, because a parsed model could not show whether last_synced_at was missing
    // or null.
    const QList<Json> list = runTask(loadWorkOrderDriverStatus(*client, rows.tripId));
    ASSERT_EQ(list.size(), 2) << "the cancelled assignment is left out";
    EXPECT_EQ(QString::fromStdString(list[0]["id"].get<std::string>()), rows.assignmentId) << "newest first";
    EXPECT_EQ(list[1]["status"], "completed");
    ASSERT_TRUE(list[0].contains("last_synced_at"));
    EXPECT_FALSE(list[1].contains("last_synced_at")) << "only the first row asks the server's status";

    const DriverAssignmentStatus status = records::fromJson<DriverAssignmentStatus>(list[0]);
    EXPECT_EQ(status.driverName, u"Ivan Driverov"_qs);
    EXPECT_EQ(status.versionNumber, 2);
    ASSERT_TRUE(status.lastSyncedAt);
    // The phone has fetched the current route version but not acknowledged it.
    // ProvidersReloadOnAssignmentChanges sets the acknowledged version to the current one and sees
    // this line change to acknowledged.
    EXPECT_EQ(status.routeLine(), DriverAssignmentStatus::RouteLine::fetchedPending);
    ASSERT_EQ(status.stops.size(), 3) << "the old version's stop is ignored";
    // Stop numbers shown to people start at 1, so the stop at index 0 has number 1. The arrival
    // radius belongs to the single stop: 2000 for the first and 750 for the third.
    EXPECT_EQ(status.stops[0].stopId, u"stop-a"_qs);
    EXPECT_EQ(status.stops[0].number(), 1);
    EXPECT_EQ(status.stops[0].arrivalRadiusM, 2000);
    EXPECT_EQ(status.stops[2].arrivalRadiusM, 750);
    // These are the two unlock/pending rows of the attention list. Unlocking stop-a below answers
    // one of them and leaves one.
    EXPECT_EQ(status.pendingUnlockRequests, 2);

    const QString assignment = rows.assignmentId;
    const QString version = rows.currentVersionId;
    // Four letters after trimming are refused, as with a problem's resolution. The stop has to
    // stay locked here, since the next call unlocks it with a proper reason.
    EXPECT_EQ(code([&] { runTask(unlockDriverStop(*client, assignment, version, u"stop-a"_qs, u" Gate "_qs)); }), u"22023"_qs);
    runTask(unlockDriverStop(*client, assignment, version, u"stop-a"_qs, u"  Gate code given by phone  "_qs));
    // Joining the columns checks the whole row at once. In SQL a null in any joined column makes
    // the entire text null, so a missing reason or source would fail the comparison too.
    EXPECT_EQ(stored(u"select state || '|' || arrival_source || '|' || override_reason || '|' || (overridden_by is not null) "
                     "from public.driver_stop_confirmations where route_version_id = $1 and stop_id = 'stop-a'"_qs, version),
        u"ready|dispatcher_override|Gate code given by phone|true"_qs);
    EXPECT_EQ(stored(u"select count(*)::text from public.driver_stop_unlock_requests where route_version_id = $1 "
                     "and status = 'pending'"_qs, version), u"1"_qs) << "the stop's request is answered";
    // The reason is long enough this time, so 55000 (object not in the required state) comes from
    // the stop itself, which the first unlock already made ready.
    EXPECT_EQ(code([&] { runTask(unlockDriverStop(*client, assignment, version, u"stop-a"_qs, u"Once more please"_qs)); }),
        u"55000"_qs) << "no longer locked";

    // Both edges are tried from each side: 49 and 5001 are refused, 50 and 5000 are accepted. The
    // accepted 5000 comes last because the stored value is compared with it afterwards.
    for (const auto& [radius, expected] : std::vector<std::pair<int, QString>>{{49, u"22023"_qs}, {5001, u"22023"_qs},
             {50, u"ok"_qs}, {5000, u"ok"_qs}}) {
        EXPECT_EQ(code([&] { runTask(setDriverStopArrivalRadius(*client, assignment, version, u"stop-c"_qs, radius)); }), expected)
            << radius;
    }
    EXPECT_EQ(stored(u"select arrival_radius_m::text from public.driver_stop_confirmations where route_version_id = $1 "
                     "and stop_id = 'stop-c'"_qs, version), u"5000"_qs);

    // Before the first save there is no dispatch phone at all, which differs from the empty text
    // that a cleared phone leaves behind.
    DriverContacts contacts = runTask(loadDriverContacts(*client, rows.tripId));
    EXPECT_FALSE(contacts.dispatchPhone);
    EXPECT_TRUE(contacts.stopPhones.isEmpty());
    // Spaces around both numbers are dropped on saving. The second save names only stop-c, and the
    // number of stop-a must survive it, so stop phones are merged one by one and not replaced as a
    // set.
    runTask(saveDriverContacts(*client, rows.tripId, u" +359 2 111 222 "_qs, u"stop-a"_qs, u" +359 888 000 111 "_qs));
    runTask(saveDriverContacts(*client, rows.tripId, u""_qs, u"stop-c"_qs, u"+40 700 000"_qs));
    contacts = runTask(loadDriverContacts(*client, rows.tripId));
    EXPECT_EQ(contacts.dispatchPhone, u""_qs) << "a cleared phone is kept as empty text";
    EXPECT_EQ(contacts.stopPhones.value(u"stop-a"_qs), u"+359 888 000 111"_qs);
    EXPECT_EQ(contacts.stopPhones.value(u"stop-c"_qs), u"+40 700 000"_qs);
    runTask(saveDriverContacts(*client, rows.tripId, u"+359 2 111 222"_qs, u"stop-a"_qs, u"  "_qs));
    contacts = runTask(loadDriverContacts(*client, rows.tripId));
    EXPECT_FALSE(contacts.stopPhones.contains(u"stop-a"_qs)) << "an empty stop phone removes it";
    // A dispatch phone of 41 digits is refused with 22023. No stop is named, so the length of this
    // number is the only thing that can be at fault.
    EXPECT_EQ(code([&] { runTask(saveDriverContacts(*client, rows.tripId, QString(41, u'1'), std::nullopt, {})); }), u"22023"_qs);
}

TEST_F(DriverAppDataTest, ScansForReview)
{
    DriverDocumentsRepository scans(*client);
    // Three scans cover the cases the reviewer meets: one waiting for review, one already sent
    // back with a note, and a recovery scan that is also evidence for a problem.
    const QList<DriverDocumentUpload> list = runTask(scans.loadWorkOrderDriverDocuments(rows.tripId));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].id, rows.pendingScanId);
    EXPECT_EQ(list[0].stopNumber, 1);
    EXPECT_TRUE(list[0].canOpen());
    EXPECT_EQ(list[1].reviewStatus, u"retake"_qs);
    EXPECT_EQ(list[1].stopNumber, 0);
    EXPECT_EQ(list[1].reviewNote, u"The page is blurred"_qs);
    EXPECT_TRUE(list[2].isRecovery && list[2].isProblemEvidence);
    // The reference is the bucket followed by the object path, and that path begins with the
    // company id and then the trip id. The folder checks at the end of this test rely on this
    // shape.
    EXPECT_EQ(driverScanLocation(list[0], companyId).toReference(),
        u"storage://driver_documents/"_qs + companyId + u'/' + rows.tripId + u"/cmr-1.pdf"_qs);

    // The scan itself is readable from the company's folder.
    runTask(client->storage().from(u"driver_documents"_qs).upload(list[0].objectPath, QByteArray("%PDF-1.4 scan")));
    EXPECT_EQ(runTask(client->storage().from(u"driver_documents"_qs).download(list[0].objectPath)), QByteArray("%PDF-1.4 scan"));

    EXPECT_EQ(code([&] { runTask(scans.reviewDriverScanRecovery(rows.pendingScanId, true, std::nullopt)); }), u"P0002"_qs)
        << "an ordinary scan is not reviewed as a recovery scan";
    // Sending a scan back needs a note, and one made only of spaces counts as none. The scan stays
    // pending after this refusal, so the next call can still review it.
    EXPECT_EQ(code([&] { runTask(scans.reviewDriverDocument(rows.pendingScanId, false, u"   "_qs)); }), u"22023"_qs);
    runTask(scans.reviewDriverDocument(rows.pendingScanId, false, u"Signature is cut off"_qs));
    EXPECT_EQ(stored(u"select review_status || '|' || review_note from public.driver_document_uploads where id = $1"_qs,
                  rows.pendingScanId), u"retake|Signature is cut off"_qs);
    // The scan exists but already has its review, hence 55000 and not P0002. Even an approval
    // cannot replace an earlier request for a retake.
    EXPECT_EQ(code([&] { runTask(scans.reviewDriverDocument(rows.pendingScanId, true, std::nullopt)); }), u"55000"_qs);
    // Approving needs no note, unlike a retake. This goes through the recovery method, which
    // turned down the ordinary scan above.
    runTask(scans.reviewDriverScanRecovery(rows.recoveryScanId, true, std::nullopt));
    EXPECT_EQ(stored(u"select review_status || '|' || (reviewed_by is not null) from public.driver_document_uploads "
                     "where id = $1"_qs, rows.recoveryScanId), u"approved|true"_qs);

    // Asks the database function directly whether the caller may read a path, without fetching a
    // file.
    const auto canRead = [&](BackendClient& c, const QString& path) {
        return runTask(c.rpc(u"can_read_driver_recovery_document"_qs, Json{{"p_path", path.toStdString()}}).execute());
    };
    const QString recoveryPath = companyId + u'/' + rows.tripId + u"/damage.pdf"_qs;
    EXPECT_EQ(canRead(*client, recoveryPath), Json(true));
    // One extra letter gives a path that no recovery scan has. The right company folder alone is
    // therefore not enough; the path must match.
    EXPECT_EQ(canRead(*client, recoveryPath + u"x"_qs), Json(false));
    auto driver = testing::newBackendClient();
    signIn(*driver, companyId, u"driver"_qs);
    // The driver is in the same company and asks for the exact path, so only the role makes the
    // answer false.
    EXPECT_EQ(canRead(*driver, recoveryPath), Json(false));

    // Only the two driver buckets under the company's folder are read.
    DriverDocumentUpload bad = list[0];
    // The first case has a good path in the wrong bucket, the second a good bucket with another
    // company's folder. The remaining four all begin with the right company id, so a plain prefix
    // check would let them through: a parent step, a backslash, an empty segment and a line break.
    for (const auto& [bucket, path] : std::vector<std::pair<QString, QString>>{{u"worker-documents"_qs, list[0].objectPath},
             {u"driver_documents"_qs, u"other-company/scan.pdf"_qs}, {u"driver_documents"_qs, companyId + u"/../x.pdf"_qs},
             {u"driver_documents"_qs, companyId + u"\\x.pdf"_qs}, {u"driver_documents"_qs, companyId + u"//x.pdf"_qs},
             {u"driver_documents"_qs, companyId + u"/x\n.pdf"_qs}}) {
        bad.bucket = bucket;
        bad.objectPath = path;
        EXPECT_ANY_THROW(driverScanLocation(bad, companyId)) << bucket.toStdString() << " " << path.toStdString();
    }
}

TEST_F(DriverAppDataTest, PhoneLocations)
{
    // The account has to exist before the worker can point to it. Quiet Petrov gets no account and
    // is still listed, through his location row alone.
    auto linked = seed.createUser(testing::uniqueEmail(u"phone"_qs), kTestPassword);
    seed.exec(u"update public.workers set user_id = $2 where id = $1"_qs,
        nlohmann::json::array({rows.workerId.toStdString(), linked.toStdString()}));
    const QString quiet = *seed.value(u"insert into public.workers (company_id, name) values ($1, 'Quiet Petrov') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // Ivan has a position captured a minute ago, while the other driver has sharing off and no
    // position. Both rows share the company in $3.
    seed.exec(u"insert into public.driver_locations (worker_id, company_id, enabled, latitude, longitude, accuracy_meters, "
              "captured_at, received_at) values ($1, $3, true, 42.6977, 23.3219, 8.4, now() - interval '1 minute', now()), "
              "($2, $3, false, null, null, null, null, null)"_qs,
        nlohmann::json::array({rows.workerId.toStdString(), quiet.toStdString(), companyId.toStdString()}));
    const QList<DriverLiveLocation> list = runTask(loadDriverLiveLocations(*client));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].workerName, u"Ivan Driverov"_qs);
    EXPECT_TRUE(list[0].hasPosition());
    // The system clock is used because the capture time was written with the database's now(); a
    // clock set to some other time would make the age meaningless.
    EXPECT_TRUE(list[0].isFresh(testing::systemClock().now()));
    EXPECT_EQ(list[0].accuracyMeters, 8.4);
    EXPECT_FALSE(list[1].enabled);
    EXPECT_FALSE(list[1].hasPosition());

    // The same list through the provider. The listener is held while the future is awaited, so the
    // provider stays in use until its value arrives.
    ProviderContainer& container = openAccount();
    auto listener = container.listen(driverLiveLocationsProvider);
    const auto loaded = runTask(readFuture(container, driverLiveLocationsProvider));
    EXPECT_EQ(loaded.size(), 2);
}

TEST_F(DriverAppDataTest, ListsReloadOnTheirOwnWhileWatched)
{
    // The clock must be replaced before openAccount, so the container is built with it. It starts
    // at the present time to agree with the timestamps the database writes.
    testing::ManualClock manual(testing::systemClock().now());
    clock = &manual;
    ProviderContainer& container = openAccount();
    auto attention = container.listen(driverAttentionProvider);
    // Gives -1 while there is no value, so that a list still loading is not taken for an empty
    // one. The locations check below depends on this, since it waits for a size of exactly 0.
    const auto attentionSize = [&] {
        const auto* list = container.read(driverAttentionProvider).valueOrNull();
        return list ? list->size() : -1;
    };
    ASSERT_TRUE(waitUntil([&] { return attentionSize() == 9; }));
    seed.exec(u"insert into public.driver_problems (company_id, trip_id, worker_id, reason_code) values ($1, $2, $3, 'waiting')"_qs,
        nlohmann::json::array({companyId.toStdString(), rows.tripId.toStdString(), rows.workerId.toStdString()}));
    // Stops one second short of the reload. Events are processed so that a reload started too
    // early would have a chance to show; the single second after that completes the 30.
    manual.advance(std::chrono::seconds(29));
    QCoreApplication::processEvents();
    EXPECT_EQ(attentionSize(), 9) << "not before 30 s";
    manual.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return attentionSize() == 10; })) << attentionSize() << " " << manual.pendingTimers();

    auto locations = container.listen(driverLiveLocationsProvider);
    const auto locationsSize = [&] {
        const auto* list = container.read(driverLiveLocationsProvider).valueOrNull();
        return list ? list->size() : -1;
    };
    ASSERT_TRUE(waitUntil([&] { return locationsSize() == 0; }));
    seed.exec(u"insert into public.driver_locations (worker_id, company_id, enabled) values ($1, $2, true)"_qs,
        nlohmann::json::array({rows.workerId.toStdString(), companyId.toStdString()}));
    // The locations also reload after 30 seconds. The new row has no coordinates, yet it raises
    // the size from 0 to 1.
    manual.advance(std::chrono::seconds(30));
    ASSERT_TRUE(waitUntil([&] { return locationsSize() == 1; })) << locationsSize() << " "
        << container.read(driverLiveLocationsProvider).isLoading();

    auto status = container.listen(workOrderDriverStatusProvider(rows.tripId));
    // Takes the time from the first row, the only one that carries last_synced_at. An empty or
    // unloaded list gives nullopt.
    const auto synced = [&] {
        const auto* list = container.read(workOrderDriverStatusProvider(rows.tripId)).valueOrNull();
        return list && !list->isEmpty() ? records::fromJson<DriverAssignmentStatus>(list->first()).lastSyncedAt : std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return synced().has_value(); }));
    // The old value stays readable until the reload, so the final wait has to compare with this
    // one and not merely look for a value.
    const Instant before = *synced();
    seed.exec(u"update public.driver_assignments set last_synced_at = now() where id = $1"_qs,
        nlohmann::json::array({rows.assignmentId.toStdString()}));
    manual.advance(std::chrono::seconds(60));
    ASSERT_TRUE(waitUntil([&] { return synced() && *synced() > before; }));
}

TEST_F(DriverAppDataTest, ProvidersReloadOnAssignmentChanges)
{
    // The keeper runs before any provider is listened to, and so before the first channel is
    // opened.
    RealtimeTokenKeeper keeper;
    keeper.start(*client);
    ProviderContainer& container = openAccount();
    auto documents = container.listen(workOrderDriverDocumentsProvider(rows.tripId));
    auto status = container.listen(workOrderDriverStatusProvider(rows.tripId));
    auto attention = container.listen(driverAttentionProvider);
    ASSERT_TRUE(waitUntil([&] {
        return container.read(workOrderDriverDocumentsProvider(rows.tripId)).hasValue()
            && container.read(workOrderDriverStatusProvider(rows.tripId)).hasValue()
            && container.read(driverAttentionProvider).hasValue();
    }));
    EXPECT_EQ(container.read(workOrderDriverDocumentsProvider(rows.tripId)).value().size(), 3);
    EXPECT_EQ(container.read(driverAttentionProvider).value().size(), 9);
    // Three providers are watched but only two channels join: the attention list opens none.
    // Waiting for the join is essential, because a change made earlier would not be delivered to
    // the channels and the reloads below might never come.
    ASSERT_TRUE(waitUntil([&] {
        int joined = 0;
        for (RealtimeChannel* channel : client->realtime().channels())
            joined += channel->state() == RealtimeChannel::State::joined ? 1 : 0;
        return joined == 2;
    }));

    // The phone app acknowledges the route: both followers read again.
    seed.exec(u"update public.driver_assignments set acknowledged_route_version_id = current_route_version_id where id = $1"_qs,
        nlohmann::json::array({rows.assignmentId.toStdString()}));
    // A superseded scan drops out of the list, which takes it from three to two.
    seed.exec(u"update public.driver_document_uploads set review_status = 'superseded' where id = $1"_qs,
        nlohmann::json::array({rows.pendingScanId.toStdString()}));
    ASSERT_TRUE(waitUntil([&] {
        const auto* list = container.read(workOrderDriverStatusProvider(rows.tripId)).valueOrNull();
        return list && !list->isEmpty()
            && records::fromJson<DriverAssignmentStatus>(list->first()).routeLine() == DriverAssignmentStatus::RouteLine::acknowledged;
    }));
    ASSERT_TRUE(waitUntil([&] {
        const auto* list = container.read(workOrderDriverDocumentsProvider(rows.tripId)).valueOrNull();
        return list && list->size() == 2;
    }));

    // Dropping the last listener removes the channels.
    documents.reset();
    // The attention listener is still alive here, and the channels disappear all the same, so both
    // belonged to the documents and the status.
    status.reset();
    ASSERT_TRUE(waitUntil([&] { return client->realtime().channels().isEmpty(); }));
}

} // namespace
} // namespace quorvane
