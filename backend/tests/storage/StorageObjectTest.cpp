// The object API against a running server: upload, upsert, replace, downloads, signed URLs,
// listing, removal and the refusals of bad names, sizes and types.
#include "StorageTestSupport.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace quorvane::backend::testing;
using namespace quorvane::backend::testing::StorageTest;
using Json = nlohmann::json;

namespace {

// Stores, reads, signs, lists and removes objects over HTTP, as signed-in users and as clients
// without a user or a key. A test first uploads what it needs and then looks at it through further
// requests, so it checks what the server kept and not just what it answered. Two tests also count
// the files on disk, to see that replaced and removed contents do not stay behind; these counts
// hold only while nothing else writes to the same server. The backend's clock outlives a test, so
// the fixture resets it before and after each one.
class StorageObjects : public ::testing::Test
{
protected:
    void SetUp() override { hooks.resetClock(); }
    void TearDown() override { hooks.resetClock(); }

    StandinHooks hooks{Sample::backend()};
    std::unique_ptr<BackendClient> userA = as(Sample::userA);
    std::unique_ptr<BackendClient> userA2 = as(Sample::userA2);
    std::unique_ptr<BackendClient> userB = as(Sample::userB);
};

TEST_F(StorageObjects, UploadAndDownloadKeepBytesAndHeaders)
{
    // Cyrillic letters, a space, a number sign and parentheses need percent-encoding in the URL,
    // while the Key in the answer holds the plain name.
    const QString name = folderIn(Sample::companyA) + QStringLiteral("/Фактура №1 (copy).pdf");
    // 70,011 bytes in all. The last piece is given its length of 2, since a QByteArray built from
    // the bare literal would stop at the zero byte and lose both bytes.
    const QByteArray bytes = QByteArray("%PDF-1.7\n") + QByteArray(70'000, '\x01') + QByteArray("\x00\xff", 2);
    const TestResponse stored = upload(*userA, QStringLiteral("invoice_files"), name, bytes, "application/pdf",
                                       {{"cache-control", "31536000"}, {"x-upsert", "false"}});
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    EXPECT_EQ(stored.json()["Key"], ("invoice_files/" + name).toStdString());
    // 36 characters is the length of a UUID written with its hyphens.
    EXPECT_EQ(stored.json()["Id"].get<std::string>().size(), 36u);

    // The second reader did not upload the file: reading is not limited to the uploader.
    for (BackendClient *reader : {userA.get(), userA2.get()}) {
        const TestResponse got = download(*reader, QStringLiteral("invoice_files"), name);
        ASSERT_EQ(got.status, 200) << got.body.constData();
        EXPECT_EQ(got.body, bytes);
        EXPECT_EQ(got.header("content-type"), "application/pdf");
        EXPECT_EQ(got.header("cache-control"), "max-age=31536000");
        EXPECT_EQ(got.header("content-length"), QByteArray::number(bytes.size()));
        // The ETag is the MD5 of the content in hex, and the double quotes are part of the value.
        EXPECT_EQ(got.header("etag"), '"' + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() + '"');
    }
    // The route with "authenticated" in its path must lead to the same object as the plain one.
    const TestResponse viaAuthenticated = userA->get("/storage/v1/object/authenticated/invoice_files/" + encodedPath(name));
    EXPECT_EQ(viaAuthenticated.body, bytes);
    const TestResponse head = userA->request("HEAD", objectUrl(QStringLiteral("invoice_files"), name));
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
    // The ETag goes back exactly as received, quotes included; a match is answered with 304
    // instead of the content.
    const QByteArray etag = download(*userA, QStringLiteral("invoice_files"), name).header("etag");
    EXPECT_EQ(userA->request("GET", objectUrl(QStringLiteral("invoice_files"), name), {{"If-None-Match", etag}}).status, 304);
    EXPECT_EQ(download(*userA, QStringLiteral("invoice_files"), name + QStringLiteral(".missing")).status, 404);
}

TEST_F(StorageObjects, UpsertReplacesAndASecondPlainUploadIsADuplicate)
{
    const QString name = folderIn(Sample::companyA) + QStringLiteral("/tacho.ddd");
    ASSERT_EQ(upload(*userA, QStringLiteral("tacho-files"), name, "one", "application/octet-stream").status, 200);
    // Counted after the first upload, so the number already includes one file for this object.
    // Taken earlier, it would be one short for the comparison at the end.
    const int files = filesOnDisk(hooks.backend());

    const TestResponse again = upload(*userA, QStringLiteral("tacho-files"), name, "two", "application/octet-stream",
                                      {{"x-upsert", "false"}});
    EXPECT_EQ(again.status, 409);
    // The body repeats the status as a string, not as a number.
    EXPECT_EQ(again.json()["statusCode"], "409");
    EXPECT_TRUE(again.json()["message"].get<std::string>().find("already exists") != std::string::npos);
    // The refused upload must not have touched the stored content.
    EXPECT_EQ(download(*userA, QStringLiteral("tacho-files"), name).body, "one");

    EXPECT_EQ(upload(*userA, QStringLiteral("tacho-files"), name, "three", "application/octet-stream", {{"x-upsert", "true"}}).status,
              200);
    EXPECT_EQ(download(*userA, QStringLiteral("tacho-files"), name).body, "three");
    // PUT replaces without x-upsert, and the new content type takes the place of the old one.
    const TestResponse replaced =
        userA->request("PUT", objectUrl(QStringLiteral("tacho-files"), name), {{"Content-Type", "text/plain"}}, "four");
    EXPECT_EQ(replaced.status, 200) << replaced.body.constData();
    const TestResponse got = download(*userA, QStringLiteral("tacho-files"), name);
    EXPECT_EQ(got.body, "four");
    EXPECT_EQ(got.header("content-type"), "text/plain");
    EXPECT_EQ(filesOnDisk(hooks.backend()), files) << "a replaced version leaves no file behind";

    // PUT does not create: a name without an object gives 404.
    const TestResponse missing = userA->request("PUT", objectUrl(QStringLiteral("tacho-files"), name + QStringLiteral("x")),
                                                {{"Content-Type", "text/plain"}}, "x");
    EXPECT_EQ(missing.status, 404);
}

TEST_F(StorageObjects, MultipartFormUploads)
{
    const QString name = folderIn(Sample::companyA) + QStringLiteral("/scan.png");
    // The content holds a line "--data--" that looks like a delimiter but lacks the boundary XyZ,
    // so the part must not end there. The line break before "--XyZ--" belongs to the delimiter and
    // is not stored. The escape \x89 ends before the P because P is no hex digit.
    const QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
                            "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"scan.png\"\r\n"
                            "Content-Type: image/png\r\n\r\n\x89PNG\r\n--data--\r\n--XyZ--\r\n";
    const TestResponse stored = userA->request("POST", objectUrl(QStringLiteral("cmr_photos"), name),
                                               {{"Content-Type", "multipart/form-data; boundary=XyZ"}}, body);
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    const TestResponse got = download(*userA, QStringLiteral("cmr_photos"), name);
    EXPECT_EQ(got.body, QByteArray("\x89PNG\r\n--data--"));
    // Comes from the header of the file part; the request's own type is multipart/form-data.
    EXPECT_EQ(got.header("content-type"), "image/png");
    // Comes from the cacheControl field of the form, as no cache-control header is sent here.
    EXPECT_EQ(got.header("cache-control"), "max-age=3600");

    // The closing delimiter never comes, so the body is refused instead of being stored as far as
    // it goes.
    const TestResponse broken = userA->request("POST", objectUrl(QStringLiteral("cmr_photos"), name + QStringLiteral("2")),
                                               {{"Content-Type", "multipart/form-data; boundary=XyZ"}}, "--XyZ\r\nno end");
    EXPECT_EQ(broken.status, 400);
}

TEST_F(StorageObjects, PublicBucketsServeWithoutAuthAndCheckSizeTypeAndOwner)
{
    // In this bucket the file name itself says whose picture it is: the user's id and an
    // extension, optionally below signatures/ or stamps/.
    const QString avatar = Sample::userA + QStringLiteral(".png");
    ASSERT_EQ(upload(*userA, QStringLiteral("avatars"), avatar, "png-bytes", "image/png",
                     {{"x-upsert", "true"}, {"cache-control", "31536000"}})
                  .status,
              200);
    // An empty key makes a client that sends no credentials of its own.
    BackendClient anyone(QStringLiteral("127.0.0.1"), hooks.backend().port(), QByteArray());
    // The extra v parameter must not affect which object is found.
    const TestResponse publicGet = anyone.get("/storage/v1/object/public/avatars/" + encodedPath(avatar) + "?v=1712345678901");
    ASSERT_EQ(publicGet.status, 200) << publicGet.body.constData();
    EXPECT_EQ(publicGet.body, "png-bytes");
    EXPECT_EQ(publicGet.header("cache-control"), "max-age=31536000");

    struct Case
    {
        const char *name;
        QString path;
        QByteArray bytes;
        QByteArray type;
        int status;
    };
    // 2 MiB is 2 * 1024 * 1024 = 2,097,152 bytes: that size passes and one byte more gives 413.
    // The size and type rows use names the user may write, and the 403 rows use a small PNG, so
    // each status has one cause.
    const Case cases[] = {
        {"signature of one's own", QStringLiteral("signatures/") + Sample::userA + QStringLiteral(".jpg"), "x", "image/jpeg", 200},
        {"exactly 2 MiB", QStringLiteral("stamps/") + Sample::userA + QStringLiteral(".gif"), QByteArray(2'097'152, 'g'), "image/gif", 200},
        {"over 2 MiB", Sample::userA + QStringLiteral(".jpg"), QByteArray(2'097'153, 'j'), "image/jpeg", 413},
        {"not an image type", Sample::userA + QStringLiteral(".bmp"), "x", "image/bmp", 415},
        {"another user's avatar", Sample::userB + QStringLiteral(".png"), "x", "image/png", 403},
        {"outside the avatar names", QStringLiteral("other/") + Sample::userA + QStringLiteral(".png"), "x", "image/png", 403},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TestResponse r = upload(*userA, QStringLiteral("avatars"), c.path, c.bytes, c.type, {{"x-upsert", "true"}});
        EXPECT_EQ(r.status, c.status) << r.body.constData();
        // Only refusals carry statusCode, again as a string: 413 comes back as "413".
        if (c.status != 200) {
            EXPECT_EQ(r.json()["statusCode"], std::to_string(c.status));
        }
    }
    // Here the first folder, not the file name, carries the owner's id, so the same user is
    // refused below another user's id.
    const QString logo = Sample::userA + QStringLiteral("/logo_1712345678901.png");
    EXPECT_EQ(upload(*userA, QStringLiteral("company-logos"), logo, "logo", "image/png").status, 200);
    EXPECT_EQ(upload(*userA, QStringLiteral("company-logos"), Sample::userB + QStringLiteral("/logo_1.png"), "x", "image/png").status, 403);
    EXPECT_EQ(anyone.get("/storage/v1/object/public/company-logos/" + encodedPath(logo)).body, "logo");

    // Private buckets have no public address.
    const QString privateName = folderIn(Sample::companyA) + QStringLiteral("/p.pdf");
    ASSERT_EQ(upload(*userA, QStringLiteral("invoice_files"), privateName, "secret").status, 200);
    // The object exists and its name is right, so the 404 comes from the bucket not being public.
    EXPECT_EQ(anyone.get("/storage/v1/object/public/invoice_files/" + encodedPath(privateName)).status, 404);
}

TEST_F(StorageObjects, SignedUrlsWorkWithoutAuthUntilTheyExpire)
{
    // The space in the name checks that the signed URL comes back percent-encoded, which the
    // startsWith below compares.
    const QString name = folderIn(Sample::companyA) + QStringLiteral("/payslip 01.pdf");
    ASSERT_EQ(upload(*userA, QStringLiteral("payroll_files"), name, "payslip").status, 200);
    const QByteArray signUrl = "/storage/v1/object/sign/payroll_files/" + encodedPath(name);
    const TestResponse signedAnswer = userA->post(signUrl, Json{{"expiresIn", 300}});
    ASSERT_EQ(signedAnswer.status, 200) << signedAnswer.body.constData();
    // The URL starts at /object, so the caller has to put /storage/v1 in front before following
    // it.
    const QString signedUrl = QString::fromStdString(signedAnswer.json()["signedURL"].get<std::string>());
    EXPECT_TRUE(signedUrl.startsWith(QStringLiteral("/object/sign/payroll_files/") + QString::fromLatin1(encodedPath(name))
                                     + QStringLiteral("?token=")));

    BackendClient anyone(QStringLiteral("127.0.0.1"), hooks.backend().port(), QByteArray());
    const QByteArray target = "/storage/v1" + signedUrl.toUtf8();
    EXPECT_EQ(anyone.get(target).body, "payslip");

    // 6 is the length of "token=", so the rest of the string is the token alone.
    const QByteArray token = signedUrl.mid(signedUrl.indexOf(QLatin1String("token=")) + 6).toUtf8();
    // A token signs one object only, and user tokens are no signatures.
    EXPECT_EQ(anyone.get(QByteArray(signUrl).replace("payslip", "other") + "?token=" + token).status, 400);
    // A user's access token is valid elsewhere on this backend but must not open a signed URL.
    EXPECT_EQ(anyone.get("/storage/v1/object/sign/payroll_files/" + encodedPath(name) + "?token=" +
                         hooks.backend().userToken(Sample::userA))
                  .status,
              400);
    // Without a token this route is refused, even for an object that can be signed.
    EXPECT_EQ(anyone.get("/storage/v1/object/sign/payroll_files/" + encodedPath(name)).status, 400);

    // One second past the 300 that were asked for. The checks that need a live signature have to
    // stand above this line.
    hooks.advanceClock(301);
    const TestResponse expired = anyone.get(target);
    EXPECT_EQ(expired.status, 400);
    EXPECT_EQ(expired.json()["message"], "jwt expired");

    // A lifetime of 0 is refused instead of giving a URL that is already dead.
    EXPECT_EQ(userA->post("/storage/v1/object/sign/payroll_files/" + encodedPath(name), Json{{"expiresIn", 0}}).status, 400);
    // Signing looks for the object first, so a missing one gives 404 and no URL.
    EXPECT_EQ(userA->post("/storage/v1/object/sign/payroll_files/" + encodedPath(name + QStringLiteral("x")),
                          Json{{"expiresIn", 60}})
                  .status,
              404);
}

TEST_F(StorageObjects, ListShowsFilesAndFoldersUnderAPrefix)
{
    const QString folder = folderIn(Sample::companyA);
    // b.pdf is stored before a.pdf, so the sorted results below cannot come from the order of
    // upload.
    for (const QString &file : {QStringLiteral("b.pdf"), QStringLiteral("a.pdf"), QStringLiteral("sub/c.pdf"), QStringLiteral("sub/d.pdf")})
        ASSERT_EQ(upload(*userA, QStringLiteral("invoice_files"), folder + QLatin1Char('/') + file, "x").status, 200);
    // Collects the names in the order of the answer. A folder has a null id and gets a "/" here,
    // so the expected lists can tell it from a file.
    const auto names = [&](const Json &body) {
        const TestResponse r = userA->post("/storage/v1/object/list/invoice_files", body);
        EXPECT_EQ(r.status, 200) << r.body.constData();
        std::vector<std::string> out;
        for (const auto &item : r.json())
            out.push_back(item["name"].get<std::string>() + (item["id"].is_null() ? "/" : ""));
        return out;
    };
    using Names = std::vector<std::string>;
    // The two files below sub appear as one entry, and names are relative to the prefix.
    EXPECT_EQ(names(Json{{"prefix", folder.toStdString()}}), (Names{"a.pdf", "b.pdf", "sub/"}));
    // Offset 1 skips a.pdf and limit 1 stops before sub. The prefix ends in a slash here and must
    // mean the same folder as without it.
    EXPECT_EQ(names(Json{{"prefix", (folder + QStringLiteral("/")).toStdString()}, {"limit", 1}, {"offset", 1}}), (Names{"b.pdf"}));
    EXPECT_EQ(names(Json{{"prefix", folder.toStdString()}, {"sortBy", {{"column", "name"}, {"order", "desc"}}}}),
              (Names{"sub/", "b.pdf", "a.pdf"}));
    EXPECT_EQ(names(Json{{"prefix", (folder + QStringLiteral("/sub")).toStdString()}}), (Names{"c.pdf", "d.pdf"}));
    // The search ignores case but matches from the start of a name: "B" finds b.pdf and not sub,
    // although sub contains a b.
    EXPECT_EQ(names(Json{{"prefix", folder.toStdString()}, {"search", "B"}}), (Names{"b.pdf"}));
    const TestResponse item = userA->post("/storage/v1/object/list/invoice_files", Json{{"prefix", folder.toStdString()}, {"limit", 1}});
    // The first entry is a.pdf, whose content is the single byte "x".
    EXPECT_EQ(item.json()[0]["metadata"]["size"], 1);
    // Another company's folder lists empty.
    EXPECT_EQ(names(Json{{"prefix", Sample::companyB.toStdString()}}), Names{});
    // A sort column that is not accepted and a limit of 0 are both errors; neither is quietly
    // replaced by a default.
    EXPECT_EQ(userA->post("/storage/v1/object/list/invoice_files", Json{{"sortBy", {{"column", "name; drop"}}}}).status, 400);
    EXPECT_EQ(userA->post("/storage/v1/object/list/invoice_files", Json{{"limit", 0}}).status, 400);
}

TEST_F(StorageObjects, RemoveReturnsWhatWasRemovedAndDeletesTheFiles)
{
    const QString folder = folderIn(Sample::companyA);
    const QString one = folder + QStringLiteral("/one.pdf");
    const QString two = folder + QStringLiteral("/two words.pdf");
    ASSERT_EQ(upload(*userA, QStringLiteral("truck_documents"), one, "1").status, 200);
    ASSERT_EQ(upload(*userA, QStringLiteral("truck_documents"), two, "2").status, 200);
    // Taken after both uploads, so removing them must lower it by exactly 2.
    const int files = filesOnDisk(hooks.backend());

    // Despite the key "prefixes" the entries are full object names. The third has no object and is
    // left out of the answer without making the request fail.
    const TestResponse removed = userA->request(
        "DELETE", "/storage/v1/object/truck_documents", {{"Content-Type", "application/json"}},
        QByteArray::fromStdString(Json{{"prefixes", {one.toStdString(), two.toStdString(), (folder + "/none.pdf").toStdString()}}}.dump()));
    ASSERT_EQ(removed.status, 200) << removed.body.constData();
    // A set, so the test does not depend on the order in which the removed objects are listed.
    std::set<std::string> names;
    for (const auto &item : removed.json()) {
        names.insert(item["name"].get<std::string>());
        EXPECT_EQ(item["bucket_id"], "truck_documents");
    }
    EXPECT_EQ(names, (std::set<std::string>{one.toStdString(), two.toStdString()}));
    EXPECT_EQ(filesOnDisk(hooks.backend()), files - 2);
    EXPECT_EQ(download(*userA, QStringLiteral("truck_documents"), one).status, 404);
    // Removing the same name again is no error; the answer is an empty array, not null.
    const TestResponse none = userA->request("DELETE", "/storage/v1/object/truck_documents", {{"Content-Type", "application/json"}},
                                             QByteArray::fromStdString(Json{{"prefixes", {one.toStdString()}}}.dump()));
    EXPECT_EQ(none.json(), Json::array());
}

TEST_F(StorageObjects, BadNamesBucketsAndTokensAreRefused)
{
    struct Case
    {
        const char *name;
        QByteArray target;
        int status;
        const char *error;
    };
    const QByteArray company = Sample::companyA.toLatin1();
    // The encoded rows need the check to run on the decoded path: %2e%2e is "..", %2F a slash, %5C
    // a backslash and %0A a line feed.
    const Case cases[] = {
        {"parent segment", "/storage/v1/object/invoice_files/" + company + "/../x.pdf", 400, "InvalidKey"},
        {"encoded parent segment", "/storage/v1/object/invoice_files/" + company + "/%2e%2e/x.pdf", 400, "InvalidKey"},
        {"encoded slash and parent", "/storage/v1/object/invoice_files/" + company + "%2F..%2F..%2Fx", 400, "InvalidKey"},
        {"empty segment", "/storage/v1/object/invoice_files/" + company + "//x.pdf", 400, "InvalidKey"},
        {"control character", "/storage/v1/object/invoice_files/" + company + "/a%0Ab.pdf", 400, "InvalidKey"},
        {"backslash", "/storage/v1/object/invoice_files/" + company + "/a%5C..%5Cb.pdf", 400, "InvalidKey"},
        {"no object name", "/storage/v1/object/invoice_files", 400, "InvalidKey"},
        {"unknown bucket", "/storage/v1/object/no_such_bucket/" + company + "/x.pdf", 404, "Bucket not found"},
        {"bucket name with a quote", "/storage/v1/object/inv'oices/" + company + "/x.pdf", 400, "InvalidBucketName"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Type and body are valid, so the target is all that can be refused.
        const TestResponse r = userA->request("POST", c.target, {{"Content-Type", "application/pdf"}}, "x");
        EXPECT_EQ(r.status, c.status) << r.body.constData();
        // Eight of the nine rows expect 400, so only the error code shows which check refused the
        // request.
        EXPECT_EQ(storageError(r), c.error) << r.body.constData();
    }
    // Having the three parts of a JWT is not enough. A bearer that fails the check is reported as
    // such and not treated as an anonymous request.
    auto badToken = hooks.client("eyJhbGciOiJIUzI1NiJ9.e30.bad");
    EXPECT_EQ(storageError(upload(*badToken, QStringLiteral("invoice_files"), Sample::companyA + QStringLiteral("/x.pdf"), "x")),
              "InvalidJWT");
    BackendClient keyless(QStringLiteral("127.0.0.1"), hooks.backend().port(), QByteArray());
    // No key at all gives 401, while the anon key below is accepted as a key and then refused with
    // 403 for lack of rights.
    EXPECT_EQ(upload(keyless, QStringLiteral("invoice_files"), Sample::companyA + QStringLiteral("/x.pdf"), "x").status, 401);
    auto anon = Sample::anon();
    EXPECT_EQ(upload(*anon, QStringLiteral("invoice_files"), Sample::companyA + QStringLiteral("/x.pdf"), "x").status, 403);
    // The type lacks the slash between type and subtype, so the request is refused although the
    // user and the name are in order.
    EXPECT_EQ(storageError(userA->request("POST", objectUrl(QStringLiteral("invoice_files"), Sample::companyA + QStringLiteral("/x.pdf")),
                                          {{"Content-Type", "text plain"}}, "x")),
              "InvalidRequest");
}

} // namespace
