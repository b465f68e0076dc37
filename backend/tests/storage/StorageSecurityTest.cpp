// Two companies: no object of one is readable, writable, signable, listable or removable by a
// member of the other, through any storage route. Within a company, drivers reach the buckets
// of every member and none of the office's.
#include "StorageTestSupport.h"
#include "harness/TemplateStandIn.h"
#include "db/PgConnection.h"
#include "db/PgError.h"

#include <map>

#include <gtest/gtest.h>

using namespace quorvane::backend::testing;
using namespace quorvane::backend::testing::StorageTest;
using Json = nlohmann::json;

namespace {

// Sends storage requests to the sample backend as users of two companies, drivers and signed-out
// callers, and checks both the answer and what is left afterwards. The isolation fixture stores
// one object as userA before each of its tests, and those tests then try to reach it as somebody
// else. The later tests stand outside the fixture and insert the drivers, trips and files they
// need, with driverA() shared between two of them. Since many refusals look like a missing object
// or an empty list, the tests read again through a caller who has access to prove that nothing
// changed.
class StorageIsolation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is random for each test, so files left by other tests cannot turn up in the
        // listing or in the planted.pdf check.
        folder = folderIn(Sample::companyA);
        secret = folder + QStringLiteral("/contract.pdf");
        ASSERT_EQ(upload(*userA, QStringLiteral("invoice_files"), secret, "company A only").status, 200);
    }

    void expectUntouched()
    {
        // Reads as the owner, because a caller without access gets 404 whether the object is still
        // there or not.
        const TestResponse got = download(*userA, QStringLiteral("invoice_files"), secret);
        EXPECT_EQ(got.status, 200);
        EXPECT_EQ(got.body, "company A only");
    }

    // Members are built in the order they are declared and destroyed in reverse, so the hooks
    // exist before userA's client and outlive it.
    StandinHooks hooks{Sample::backend()};
    std::unique_ptr<BackendClient> userA = as(Sample::userA);
    QString folder;
    QString secret;
};

TEST_F(StorageIsolation, AnotherCompanyCannotReachAnObject)
{
    // Names the object that already exists, for the resumable overwrite; newTusMetadata names a
    // free place beside it.
    const QByteArray tusMetadata = "bucketName " + QByteArray("invoice_files").toBase64() + ",objectName " +
                                   secret.toUtf8().toBase64() + ",contentType " + QByteArray("application/pdf").toBase64();
    const QByteArray newTusMetadata = "bucketName " + QByteArray("invoice_files").toBase64() + ",objectName " +
                                      (folder + QStringLiteral("/planted.pdf")).toUtf8().toBase64();
    // The "prefixes" list holds the full object name here, so the request aims at this one object.
    const QByteArray removeBody = QByteArray::fromStdString(Json{{"prefixes", {secret.toStdString()}}}.dump());
    const QByteArray listBody = QByteArray::fromStdString(Json{{"prefix", folder.toStdString()}}.dump());
    struct Case
    {
        const char *name;
        QByteArray method;
        QByteArray target;
        BackendClient::Headers headers;
        QByteArray body;
        int status;
    };
    // Reading, signing and replacing answer 404, as if the object did not exist. Creating answers
    // 403, and it does so for the taken name as well as for the free one beside it, so the status
    // does not tell the caller which names are in use.
    const Case cases[] = {
        {"download", "GET", objectUrl(QStringLiteral("invoice_files"), secret), {}, {}, 404},
        {"download, authenticated form", "GET", "/storage/v1/object/authenticated/invoice_files/" + encodedPath(secret), {}, {}, 404},
        {"public address of a private object", "GET", "/storage/v1/object/public/invoice_files/" + encodedPath(secret), {}, {}, 404},
        {"sign", "POST", "/storage/v1/object/sign/invoice_files/" + encodedPath(secret),
         {{"Content-Type", "application/json"}}, R"({"expiresIn":300})", 404},
        {"upload beside it", "POST", objectUrl(QStringLiteral("invoice_files"), folder + QStringLiteral("/planted.pdf")),
         {{"Content-Type", "application/pdf"}}, "planted", 403},
        {"overwrite by upsert", "POST", objectUrl(QStringLiteral("invoice_files"), secret),
         {{"Content-Type", "application/pdf"}, {"x-upsert", "true"}}, "overwritten", 403},
        {"overwrite without upsert", "POST", objectUrl(QStringLiteral("invoice_files"), secret),
         {{"Content-Type", "application/pdf"}}, "overwritten", 403},
        {"replace", "PUT", objectUrl(QStringLiteral("invoice_files"), secret), {{"Content-Type", "application/pdf"}}, "replaced", 404},
        {"resumable create beside it", "POST", "/storage/v1/upload/resumable",
         {{"Tus-Resumable", "1.0.0"}, {"Upload-Length", "4"}, {"Upload-Metadata", newTusMetadata}}, {}, 403},
        {"resumable overwrite", "POST", "/storage/v1/upload/resumable",
         {{"Tus-Resumable", "1.0.0"}, {"Upload-Length", "4"}, {"Upload-Metadata", tusMetadata}, {"x-upsert", "true"}}, {}, 403},
    };
    for (const QString &intruder : {Sample::userB, Sample::userNobody}) {
        auto client = as(intruder);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " as " + intruder.toStdString());
            const TestResponse r = client->request(c.method, c.target, c.headers, c.body);
            EXPECT_EQ(r.status, c.status) << r.body.constData();
            // A right status is not enough: an error body must not carry the content either.
            EXPECT_FALSE(r.body.contains("company A only"));
        }
        // Removal does not fail for a caller without access. It answers 200 with an empty array,
        // meaning that nothing was removed, so the status alone would prove little.
        const TestResponse removed = client->request("DELETE", "/storage/v1/object/invoice_files",
                                                     {{"Content-Type", "application/json"}}, removeBody);
        EXPECT_EQ(removed.status, 200);
        EXPECT_EQ(removed.json(), Json::array());
        const TestResponse listed = client->request("POST", "/storage/v1/object/list/invoice_files",
                                                    {{"Content-Type", "application/json"}}, listBody);
        EXPECT_EQ(listed.json(), Json::array());
        // Runs once per caller, so damage done by the first is found before the second starts.
        expectUntouched();
    }
    // Read by a member of the company, so 404 means that neither the plain nor the resumable
    // attempt created the file.
    EXPECT_EQ(download(*userA, QStringLiteral("invoice_files"), folder + QStringLiteral("/planted.pdf")).status, 404);

    // Signed out: nothing to see, nothing to remove, nothing to write.
    auto anon = Sample::anon();
    const TestResponse anonGet = download(*anon, QStringLiteral("invoice_files"), secret);
    EXPECT_EQ(anonGet.status, 404);
    // The error code agrees with the status and gives no hint that the object exists.
    EXPECT_EQ(storageError(anonGet), "not_found");
    EXPECT_EQ(anon->request("DELETE", "/storage/v1/object/invoice_files", {{"Content-Type", "application/json"}}, removeBody).json(),
              Json::array());
    EXPECT_EQ(anon->request("POST", "/storage/v1/object/list/invoice_files", {{"Content-Type", "application/json"}}, listBody).json(),
              Json::array());
    EXPECT_EQ(upload(*anon, QStringLiteral("invoice_files"), secret, "x", "application/pdf", {{"x-upsert", "true"}}).status, 403);
    expectUntouched();

    // The data API never exposes the storage schema.
    EXPECT_EQ(as(Sample::userB)->get("/rest/v1/objects?select=name").status, 404);
}

TEST_F(StorageIsolation, EachCompanyWritesItsOwnFolderOnly)
{
    auto userB = as(Sample::userB);
    const QString mine = folderIn(Sample::companyB) + QStringLiteral("/b.pdf");
    // The same user who was refused in company A's folder may write here, so the refusals depend
    // on whose folder it is and not on the bucket or the user.
    EXPECT_EQ(upload(*userB, QStringLiteral("invoice_files"), mine, "B").status, 200);
    EXPECT_EQ(download(*userA, QStringLiteral("invoice_files"), mine).status, 404);
    // A name whose first segment is not a company folder belongs to nobody.
    EXPECT_EQ(upload(*userB, QStringLiteral("invoice_files"), QStringLiteral("loose.pdf"), "x").status, 403);
    // The company id must be the whole first segment. This folder starts with company B's id but
    // has an "x" after it, so a check that only compared the beginning would let it through.
    EXPECT_EQ(upload(*userB, QStringLiteral("invoice_files"), Sample::companyB + QStringLiteral("x/b.pdf"), "x").status, 403);
    // Driver recovery documents come from the driver app only.
    EXPECT_EQ(upload(*userB, QStringLiteral("driver_recovery_documents"), folderIn(Sample::companyB) + QStringLiteral("/r.pdf"), "x").status,
              403);
}


// A driver of company A, made once for the tests that need one.
const QString &driverA()
{
    // A static local is initialised on the first call only, so the user and the membership are
    // inserted once and later calls return the same id.
    static const QString id = [] {
        const QString user = Sample::newId();
        // The address contains the new id, so it does not clash with that of another driver.
        Sample::sql("INSERT INTO auth.users (id, email) VALUES (" + Sample::quotedId(user) + ", 'driver-" + user.toLatin1() +
                    "@example.test'); INSERT INTO public.company_members (company_id, user_id, role) VALUES (" +
                    Sample::quotedId(Sample::companyA) + ", " + Sample::quotedId(user) + ", 'driver')");
        return user;
    }();
    return id;
}

TEST(DriverBuckets, DriversReachTheBucketsOfEveryMemberAndNoneOfTheOffices)
{
    struct Case
    {
        const char *bucket;
        bool driversToo;
    };
    // driversToo decides the expectations below. For true the driver reads and signs with 200,
    // lists one file and writes with 200; for false these become 404, 404, none and 403.
    const Case cases[] = {
        {"payroll_files", false},
        {"worker-documents", false},
        {"tacho-files", false},
        {"invoices", false},
        {"invoice_files", false},
        {"invoice_custom_attachments", false},
        {"recurring_invoice_templates", false},
        {"driver_documents", false},
        {"driver_recovery_documents", false},
        {"truck_documents", true},
        {"work_order_documents", true},
        {"trip_custom_attachments", true},
        {"cmr_photos", true},
    };
    auto owner = as(Sample::userA);
    auto driver = as(driverA());
    auto service = Sample::service();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bucket);
        const QString bucket = QString::fromLatin1(c.bucket);
        // A new folder for each bucket keeps the listing down to the one file stored below.
        const QString folder = folderIn(Sample::companyA);
        const QString office = folder + QStringLiteral("/kept.pdf");
        // Recovery scans arrive through the server only.
        // Templates are held to what the recurring job can fill: a real (small) one is stored there.
        const QByteArray bytes = bucket == QLatin1String("recurring_invoice_templates") ? recurringTemplateStandIn("kept")
                                                                                          : QByteArray("kept");
        // Ends the test if the file cannot be stored. Without it the driver's 404 and empty
        // listing would pass merely because there was nothing to find.
        ASSERT_EQ(upload(bucket == QLatin1String("driver_recovery_documents") ? *service : *owner, bucket, office, bytes).status, 200);

        const TestResponse read = download(*driver, bucket, office);
        EXPECT_EQ(read.status, c.driversToo ? 200 : 404);
        EXPECT_EQ(read.body.contains("kept"), c.driversToo);
        const TestResponse listed = driver->post("/storage/v1/object/list/" + bucket.toUtf8(), Json{{"prefix", folder.toStdString()}});
        // Has to come before the driver uploads new.pdf, which would raise the count to 2 in a
        // bucket open to drivers.
        EXPECT_EQ(listed.json().size(), c.driversToo ? 1u : 0u) << listed.body.constData();
        EXPECT_EQ(driver->post("/storage/v1/object/sign/" + bucket.toUtf8() + '/' + encodedPath(office), Json{{"expiresIn", 60}}).status,
                  c.driversToo ? 200 : 404);
        const bool writable = c.driversToo;
        EXPECT_EQ(upload(*driver, bucket, folder + QStringLiteral("/new.pdf"), "new").status, writable ? 200 : 403);
        EXPECT_EQ(upload(*driver, bucket, office, "overwritten", "application/pdf", {{"x-upsert", "true"}}).status,
                  writable ? 200 : 403);
        // Puts the same question to the database function through the data API. Its answer is a
        // bare true or false and has to agree with what the download showed.
        const TestResponse authorised = driver->post(
            "/rest/v1/rpc/authorize_company_document",
            Json{{"p_bucket", c.bucket}, {"p_path", office.toStdString()}, {"p_operation", "read"},
                 {"p_company_id", Sample::companyA.toStdString()}});
        // The answer for the recovery bucket is not compared; the other twelve are.
        if (bucket != QLatin1String("driver_recovery_documents")) {
            EXPECT_EQ(authorised.json(), Json(c.driversToo)) << authorised.body.constData();
        }
        // Limited to the closed buckets, because in an open one the driver has just replaced the
        // file by upsert and its bytes would no longer match.
        if (!c.driversToo) {
            const TestResponse removed = driver->request("DELETE", "/storage/v1/object/" + bucket.toUtf8(),
                                                         {{"Content-Type", "application/json"}},
                                                         QByteArray::fromStdString(Json{{"prefixes", {office.toStdString()}}}.dump()));
            EXPECT_EQ(removed.json(), Json::array());
            // The office still has its file, untouched.
            const TestResponse kept = download(bucket == QLatin1String("driver_recovery_documents") ? *service : *owner, bucket, office);
            EXPECT_EQ(kept.body, bytes);
            // For the recovery bucket the line above read as the service, so this one shows that
            // the company's owner can read the scan too, though the service uploaded it.
            EXPECT_EQ(download(*owner, bucket, office).status, 200);
        }
    }
}


// A driver removes the work-order files that driver uploaded, and no one else's: not the office's
// objects or attachment rows, not another driver's. The office removes any; another company none.
TEST(WorkOrderFileRemoval, ADriverRemovesOnlyWhatThatDriverUploaded)
{
    // A second user with the same role in the same company. Only the identity differs from
    // driverA(), so a refusal between the two cannot come from role or company.
    const QString otherDriver = Sample::newId();
    Sample::sql("INSERT INTO auth.users (id, email) VALUES (" + Sample::quotedId(otherDriver) + ", 'driver-" +
                otherDriver.toLatin1() + "@example.test'); INSERT INTO public.company_members (company_id, user_id, role) "
                "VALUES (" + Sample::quotedId(Sample::companyA) + ", " + Sample::quotedId(otherDriver) + ", 'driver')");
    // One trip serves all the cases, since the attachment rows below need a trip_id. Its number
    // takes the first eight characters of the new id to keep it distinct.
    const QString trip = Sample::newId();
    Sample::sql("INSERT INTO public.trips (id, company_id, trip_number) VALUES (" + Sample::quotedId(trip) + ", " +
                Sample::quotedId(Sample::companyA) + ", 'WO-" + trip.left(8).toLatin1() + "')");
    auto office = as(Sample::userA);
    auto driver = as(driverA());
    auto colleague = as(otherDriver);
    auto stranger = as(Sample::userB);
    // Holds plain pointers. The four unique_ptrs above own the clients and must live as long as
    // the map is used.
    std::map<QString, BackendClient *> clients{{QStringLiteral("office"), office.get()},
                                               {QStringLiteral("driver"), driver.get()},
                                               {QStringLiteral("other driver"), colleague.get()},
                                               {QStringLiteral("other company"), stranger.get()}};
    struct Case
    {
        const char *uploader;
        const char *remover;
        bool removed;
    };
    // Read each row as uploader, remover, result: {"driver", "office", true} means that the office
    // removes a driver's file. A driver succeeds only in the row where both names are "driver".
    const Case cases[] = {
        {"office", "driver", false},       {"other driver", "driver", false}, {"driver", "driver", true},
        {"driver", "office", true},        {"office", "office", true},        {"driver", "other company", false},
        {"office", "other company", false},
    };
    for (const QString& bucket : {QStringLiteral("work_order_documents"), QStringLiteral("trip_custom_attachments")}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.uploader) + " uploads, " + c.remover + " removes, in " + bucket.toStdString());
            BackendClient &uploader = *clients.at(QString::fromLatin1(c.uploader));
            BackendClient &remover = *clients.at(QString::fromLatin1(c.remover));
            // folderIn gives a new folder for each case, so a file that stays after a refused
            // removal is not in the way of the next upload.
            const QString name = folderIn(Sample::companyA) + QStringLiteral("/scan.pdf");
            ASSERT_EQ(upload(uploader, bucket, name, "scan").status, 200);
            // The same client uploads the object and posts the row, so both belong to one
            // uploader. In both bucket rounds the row goes to this one table.
            const TestResponse row = uploader.post("/rest/v1/trip_custom_attachments",
                                                   Json{{"trip_id", trip.toStdString()}, {"file_url", "storage://x"},
                                                        {"file_name", "scan.pdf"}, {"file_type", "application/pdf"}},
                                                   {{"Prefer", "return=representation"}});
            ASSERT_EQ(row.status, 201) << row.body.constData();
            // The row comes back only because of the Prefer header; its id is needed for the
            // delete and the count below.
            const std::string id = row.json()[0]["id"].get<std::string>();

            const TestResponse objects = remover.request("DELETE", "/storage/v1/object/" + bucket.toUtf8(),
                                                         {{"Content-Type", "application/json"}},
                                                         QByteArray::fromStdString(Json{{"prefixes", {name.toStdString()}}}.dump()));
            EXPECT_EQ(objects.json().size(), c.removed ? 1u : 0u) << objects.body.constData();
            // The office can read in all seven cases, so 404 here means the object is really gone
            // and not just hidden from the reader.
            EXPECT_EQ(download(*office, bucket, name).status, c.removed ? 404 : 200);
            // A delete that is not allowed matches no row instead of failing, so the test counts
            // the rows returned: 1 when removed, 0 when kept.
            const TestResponse rows = remover.request("DELETE", "/rest/v1/trip_custom_attachments?id=eq." + QByteArray::fromStdString(id),
                                                      {{"Prefer", "return=representation"}});
            EXPECT_EQ(rows.json().size(), c.removed ? 1u : 0u) << rows.body.constData();
            // Counts with SQL, so the result does not depend on what the remover may see through
            // the API.
            EXPECT_EQ(Sample::countRows("SELECT count(*) FROM public.trip_custom_attachments WHERE id = " +
                                        Sample::quotedId(QString::fromStdString(id))),
                      c.removed ? 0 : 1);
        }
    }
    // The uploader is the caller's own, whatever the client names.
    const TestResponse named = driver->post("/rest/v1/trip_custom_attachments",
                                            Json{{"trip_id", trip.toStdString()}, {"file_url", "storage://x"}, {"file_name", "n.pdf"},
                                                 {"file_type", "application/pdf"}, {"uploaded_by", Sample::userA.toStdString()}},
                                            {{"Prefer", "return=representation"}});
    ASSERT_EQ(named.status, 201) << named.body.constData();
    // The post succeeds, but the stored uploader is the driver and not the userA named in the
    // body. Without this a caller could record a row under another user's name.
    EXPECT_EQ(named.json()[0]["uploaded_by"], driverA().toStdString());
}

// Signed out, a caller holds no right on the storage tables and the two helpers once granted to it
// by name; the signed-out flows (sign-up, sign-in, public files, the storage API's answers) work.
TEST(SignedOutCallers, HoldNoRightOnTheStorageTablesOrTheHelpersAndTheirFlowsStillWork)
{
    // WHERE false matches no row, yet PostgreSQL checks the DELETE right before it runs the
    // statement, so the refusal can be tested without putting data at risk.
    const char *refused[] = {
        "SELECT count(*) FROM storage.objects",
        "SELECT count(*) FROM storage.buckets",
        "DELETE FROM storage.objects WHERE false",
        "SELECT app.has_columns('public.trips', ARRAY['id'])",
        "SELECT app.is_rate_map('{}'::jsonb)",
    };
    // A superuser may take on any role, which lets this one connection run the statements as anon
    // and later as authenticated.
    const auto superuser = Sample::backend().superuser();
    quorvane::backend::PgConnection &db = *superuser;
    for (const char *statement : refused) {
        SCOPED_TRACE(statement);
        QByteArray state;
        try {
            // SET LOCAL lasts until the transaction ends, so the ROLLBACK also gives the
            // connection its own role back.
            db.execScript(QByteArray("BEGIN; SET LOCAL ROLE anon; ") + statement + "; ROLLBACK;");
        } catch (const quorvane::backend::PgError &error) {
            state = error.sqlState();
            // The error stops the script before its own ROLLBACK and leaves the transaction
            // aborted. Without this line the next statement in the list would be refused for that
            // reason and not for a missing right.
            db.execScript("ROLLBACK");
        }
        // 42501 is PostgreSQL's code for insufficient privilege. A statement that succeeds leaves
        // state empty, and one that fails for another reason, such as a missing table, gives
        // another code; both fail here.
        EXPECT_EQ(state, "42501");
    }
    // Members keep what they use.
    db.execScript("BEGIN; SET LOCAL ROLE authenticated; SELECT app.has_columns('public.trips', ARRAY['id']), "
                  "app.is_rate_map('{}'::jsonb), (SELECT count(*) FROM storage.buckets); ROLLBACK;");

    // The storage API answers a signed-out caller as before: nothing found, listed or removed,
    // no upload; the public buckets serve their files.
    auto owner = as(Sample::userA);
    auto anon = Sample::anon();
    const QString secret = folderIn(Sample::companyA) + QStringLiteral("/private.pdf");
    ASSERT_EQ(upload(*owner, QStringLiteral("invoice_files"), secret, "private").status, 200);
    EXPECT_EQ(download(*anon, QStringLiteral("invoice_files"), secret).status, 404);
    EXPECT_EQ(anon->post("/storage/v1/object/sign/invoice_files/" + encodedPath(secret), Json{{"expiresIn", 60}}).status, 404);
    // The prefix is the whole company folder, wider than the one test folder, and still nothing is
    // listed.
    EXPECT_EQ(anon->post("/storage/v1/object/list/invoice_files", Json{{"prefix", Sample::companyA.toStdString()}}).json(),
              Json::array());
    EXPECT_EQ(anon->request("DELETE", "/storage/v1/object/invoice_files", {{"Content-Type", "application/json"}},
                            QByteArray::fromStdString(Json{{"prefixes", {secret.toStdString()}}}.dump()))
                  .json(),
              Json::array());
    EXPECT_EQ(upload(*anon, QStringLiteral("invoice_files"), secret, "x", "application/pdf", {{"x-upsert", "true"}}).status, 403);
    // Read by the owner, this shows that neither the removal nor the upsert above touched the
    // file.
    EXPECT_EQ(download(*owner, QStringLiteral("invoice_files"), secret).body, "private");
    // Avatars are named after the user and not placed in a company folder. As that name is the
    // same on each run, the upload uses upsert so that an avatar stored earlier does not matter.
    const QString avatar = Sample::userA + QStringLiteral(".png");
    ASSERT_EQ(upload(*owner, QStringLiteral("avatars"), avatar, "png", "image/png", {{"x-upsert", "true"}}).status, 200);
    const TestResponse shown = anon->get("/storage/v1/object/public/avatars/" + encodedPath(avatar));
    EXPECT_EQ(shown.status, 200);
    EXPECT_EQ(shown.body, "png");

    // Sign-up, with its mail, and sign-in.
    StandinHooks hooks{Sample::backend()};
    // A new address means that the outbox count below covers the mail of this sign-up and no
    // other.
    const QString email = StandinHooks::uniqueEmail(QStringLiteral("signed-out"));
    const TestResponse signedUp = anon->post("/auth/v1/signup", Json{{"email", email.toStdString()}, {"password", "secret-1-long"}});
    EXPECT_EQ(signedUp.status, 200) << signedUp.body.constData();
    EXPECT_EQ(hooks.outbox(email).size(), 1u);
    const QString member = StandinHooks::uniqueEmail(QStringLiteral("signed-in"));
    // Sign-in uses a second user, made through the hooks, so it does not depend on the state in
    // which the sign-up above left its account.
    hooks.createUser(member, QStringLiteral("secret-2-long"));
    EXPECT_EQ(hooks.passwordGrant(member, QStringLiteral("secret-2-long")).status, 200);
}

} // namespace
