// tus 1.0.0 resumable uploads against a running server: an upload interrupted and resumed, the
// object appearing only whole, and the refusals of the protocol.
#include "StorageTestSupport.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace quorvane::backend::testing;
using namespace quorvane::backend::testing::StorageTest;
using Json = nlohmann::json;

namespace {

// Talks to the resumable upload endpoint with hand-built headers, so a test can send a correct
// exchange as well as a wrong one. Creation announces the length and the metadata and answers with
// a location; chunks are then sent to that location with the offset they start at, and a HEAD
// request reads back how far the server has got. The object can be downloaded only after the last
// byte has arrived. The clock belongs to the running backend and not to a test, so the fixture
// resets it on both sides of each test.
QByteArray metadataHeader(const QString &bucket, const QString &name, const QByteArray &type = "application/pdf")
{
    // Pairs are joined by commas, each a key, a space and the base64 of its value: 3600 becomes
    // "cacheControl MzYwMA==". The encoding keeps commas, spaces and non-ASCII letters of an
    // object name from breaking the header.
    return "bucketName " + bucket.toUtf8().toBase64() + ",objectName " + name.toUtf8().toBase64() + ",contentType " +
           type.toBase64() + ",cacheControl " + QByteArray("3600").toBase64();
}

// Sends no body, so a new upload starts at offset 0 and its bytes follow through patch().
TestResponse create(BackendClient &client, qint64 length, const QByteArray &metadata, const QByteArray &upsert = "false")
{
    return client.request("POST", "/storage/v1/upload/resumable",
                          {{"Tus-Resumable", "1.0.0"}, {"Upload-Length", QByteArray::number(length)},
                           {"Upload-Metadata", metadata}, {"x-upsert", upsert}, {"x-quorvane-client-build", "test"}});
}

// The offset is the caller's claim of where the bytes belong. The server compares it with what it
// holds and answers 409 when they differ.
TestResponse patch(BackendClient &client, const QByteArray &location, qint64 offset, const QByteArray &bytes,
                   const QByteArray &type = "application/offset+octet-stream")
{
    return client.request("PATCH", location,
                          {{"Tus-Resumable", "1.0.0"}, {"Upload-Offset", QByteArray::number(offset)}, {"Content-Type", type}},
                          bytes);
}

// Asks for the state of an upload; the answer is in the headers Upload-Offset and Upload-Length. A
// client that lost its connection starts here.
TestResponse head(BackendClient &client, const QByteArray &location)
{
    return client.request("HEAD", location, {{"Tus-Resumable", "1.0.0"}});
}

class ResumableUploads : public ::testing::Test
{
protected:
    void SetUp() override { hooks.resetClock(); }
    void TearDown() override { hooks.resetClock(); }

    // Uses EXPECT because ASSERT works only in functions returning void. After a refused creation
    // the test therefore runs on, so callers that depend on the location check it or the next
    // answer.
    QByteArray createdLocation(const QString &name, qint64 length)
    {
        const TestResponse created = create(*userA, length, metadataHeader(QStringLiteral("work_order_documents"), name));
        EXPECT_EQ(created.status, 201) << created.body.constData();
        EXPECT_EQ(created.header("tus-resumable"), "1.0.0");
        return created.header("location");
    }

    StandinHooks hooks{Sample::backend()};
    std::unique_ptr<BackendClient> userA = as(Sample::userA);
};

TEST_F(ResumableUploads, AnInterruptedUploadResumesAndTheObjectAppearsWhole)
{
    const QString name = folderIn(Sample::companyA) + QStringLiteral("/batch-1/scan.pdf");
    // 3,145,745 bytes: three full pieces of 1 MiB and a last one of 17 bytes, so the end of the
    // upload does not fall on a piece boundary. The loop below sets each byte, which is why the
    // array may start uninitialized.
    QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // The pattern repeats every 251 bytes, which does not divide 1 MiB. Byte 0 is 0 but byte
    // 1,048,576 is 39, so pieces stored in the wrong order would change the result.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7) % 251);
    const QByteArray location = createdLocation(name, bytes.size());
    // The location is used as a request target below, so it has to be a path and not a full URL.
    ASSERT_TRUE(location.startsWith("/storage/v1/upload/resumable/"));

    const qint64 first = 1024 * 1024;
    const TestResponse chunk = patch(*userA, location, 0, bytes.left(first));
    ASSERT_EQ(chunk.status, 204) << chunk.body.constData();
    EXPECT_EQ(chunk.header("upload-offset"), QByteArray::number(first));
    EXPECT_EQ(download(*userA, QStringLiteral("work_order_documents"), name).status, 404) << "not visible before the last byte";

    // The connection breaks halfway through the next chunk: nothing of it is kept.
    {
        // A raw socket can announce 1,048,576 bytes in Content-Length and send only 100,000 of
        // them. The headers, with key and bearer, are written out by hand for the same reason.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), hooks.backend().port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        const QByteArray partial = bytes.mid(first, 1024 * 1024);
        socket.write("PATCH " + location + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + hooks.backend().anonKey() +
                     "\r\nAuthorization: Bearer " + hooks.backend().userToken(Sample::userA) +
                     "\r\nTus-Resumable: 1.0.0\r\nUpload-Offset: " + QByteArray::number(first) +
                     "\r\nContent-Type: application/offset+octet-stream\r\nContent-Length: " +
                     QByteArray::number(partial.size()) + "\r\n\r\n" + partial.left(100'000));
        // Needed before abort(), which discards whatever is still in the socket's write buffer;
        // the server might otherwise see no request at all.
        ASSERT_TRUE(socket.waitForBytesWritten(5000));
        socket.abort();
    }

    auto resumed = as(Sample::userA); // a new connection, as after a restart
    const TestResponse offset = head(*resumed, location);
    ASSERT_EQ(offset.status, 200) << offset.body.constData();
    EXPECT_EQ(offset.header("upload-offset"), QByteArray::number(first));
    EXPECT_EQ(offset.header("upload-length"), QByteArray::number(bytes.size()));
    // A cached answer would give a resuming client an old offset.
    EXPECT_EQ(offset.header("cache-control"), "no-store");

    // The server stands at 1 MiB, so a chunk for offset 0 is refused, and the 409 carries the
    // offset to go on from.
    const TestResponse stale = patch(*resumed, location, 0, bytes.left(10));
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(stale.header("upload-offset"), QByteArray::number(first));

    // Continues from the offset the server reported, not from what the test believes it sent. The
    // steps are 1,048,576, 2,097,152, 3,145,728 and 3,145,745; mid() cuts the last piece to 17
    // bytes.
    qint64 at = offset.header("upload-offset").toLongLong();
    while (at < bytes.size()) {
        const QByteArray piece = bytes.mid(at, 1024 * 1024);
        const TestResponse sent = patch(*resumed, location, at, piece);
        ASSERT_EQ(sent.status, 204) << sent.body.constData();
        at += piece.size();
        EXPECT_EQ(sent.header("upload-offset"), QByteArray::number(at));
    }
    const TestResponse whole = download(*userA, QStringLiteral("work_order_documents"), name);
    ASSERT_EQ(whole.status, 200);
    // Compared with == so that a failure does not print two bodies of 3 MiB.
    EXPECT_TRUE(whole.body == bytes);
    // Type and cache time were given only in the metadata at creation, so they must have been kept
    // until the upload finished.
    EXPECT_EQ(whole.header("content-type"), "application/pdf");
    EXPECT_EQ(whole.header("cache-control"), "max-age=3600");
    EXPECT_EQ(head(*resumed, location).status, 404) << "a finished upload is gone";

    // Creating it again finds the object: the client counts that as done.
    const TestResponse again = create(*userA, bytes.size(), metadataHeader(QStringLiteral("work_order_documents"), name));
    EXPECT_EQ(again.status, 409);
    EXPECT_TRUE(again.body.contains("already exists"));
    // With x-upsert the existing object no longer stands in the way of a creation.
    EXPECT_EQ(create(*userA, 3, metadataHeader(QStringLiteral("work_order_documents"), name), "true").status, 201);
}

TEST_F(ResumableUploads, ProtocolRefusals)
{
    const QString name = folderIn(Sample::companyA) + QStringLiteral("/r.pdf");
    const QByteArray location = createdLocation(name, 10);
    // Valid metadata for a second object, so that the creation rows using it fail for their own
    // mistake.
    const QByteArray good = metadataHeader(QStringLiteral("work_order_documents"), name + QStringLiteral("2"));
    struct Case
    {
        const char *name;
        QByteArray method;
        QByteArray target;
        BackendClient::Headers headers;
        QByteArray body;
        int status;
    };
    // The rows aim at one mistake each. "past the length" sends 11 bytes at offset 0 to an upload
    // of 10.
    const Case cases[] = {
        {"no Tus-Resumable", "POST", "/storage/v1/upload/resumable", {{"Upload-Length", "5"}, {"Upload-Metadata", good}}, {}, 412},
        {"no Upload-Length", "POST", "/storage/v1/upload/resumable", {{"Tus-Resumable", "1.0.0"}, {"Upload-Metadata", good}}, {}, 400},
        {"negative Upload-Length", "POST", "/storage/v1/upload/resumable",
         {{"Tus-Resumable", "1.0.0"}, {"Upload-Length", "-5"}, {"Upload-Metadata", good}}, {}, 400},
        {"deferred length", "POST", "/storage/v1/upload/resumable",
         {{"Tus-Resumable", "1.0.0"}, {"Upload-Defer-Length", "1"}, {"Upload-Metadata", good}}, {}, 400},
        {"malformed metadata", "POST", "/storage/v1/upload/resumable",
         {{"Tus-Resumable", "1.0.0"}, {"Upload-Length", "5"}, {"Upload-Metadata", "bucketName !!!"}}, {}, 400},
        {"no object name", "POST", "/storage/v1/upload/resumable",
         {{"Tus-Resumable", "1.0.0"}, {"Upload-Length", "5"}, {"Upload-Metadata", "bucketName " + QByteArray("invoices").toBase64()}}, {}, 400},
        {"traversing object name", "POST", "/storage/v1/upload/resumable",
         {{"Tus-Resumable", "1.0.0"}, {"Upload-Length", "5"},
          {"Upload-Metadata", metadataHeader(QStringLiteral("work_order_documents"), Sample::companyA + QStringLiteral("/../x"))}}, {}, 400},
        {"other company's folder", "POST", "/storage/v1/upload/resumable",
         {{"Tus-Resumable", "1.0.0"}, {"Upload-Length", "5"},
          {"Upload-Metadata", metadataHeader(QStringLiteral("work_order_documents"), Sample::companyB + QStringLiteral("/x.pdf"))}}, {}, 403},
        {"unknown bucket", "POST", "/storage/v1/upload/resumable",
         {{"Tus-Resumable", "1.0.0"}, {"Upload-Length", "5"},
          {"Upload-Metadata", metadataHeader(QStringLiteral("nope"), Sample::companyA + QStringLiteral("/x.pdf"))}}, {}, 404},
        {"wrong chunk type", "PATCH", location,
         {{"Tus-Resumable", "1.0.0"}, {"Upload-Offset", "0"}, {"Content-Type", "application/pdf"}}, "12345", 415},
        {"no offset", "PATCH", location,
         {{"Tus-Resumable", "1.0.0"}, {"Content-Type", "application/offset+octet-stream"}}, "12345", 400},
        {"past the length", "PATCH", location,
         {{"Tus-Resumable", "1.0.0"}, {"Upload-Offset", "0"}, {"Content-Type", "application/offset+octet-stream"}},
         "12345678901", 400},
        {"unknown upload", "PATCH", "/storage/v1/upload/resumable/00000000-0000-4000-8000-000000000000",
         {{"Tus-Resumable", "1.0.0"}, {"Upload-Offset", "0"}, {"Content-Type", "application/offset+octet-stream"}}, "1", 404},
        {"not an upload id", "HEAD", "/storage/v1/upload/resumable/..%2F..%2Fetc", {{"Tus-Resumable", "1.0.0"}}, {}, 404},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TestResponse r = userA->request(c.method, c.target, c.headers, c.body);
        EXPECT_EQ(r.status, c.status) << r.body.constData();
        // The version header is expected on refusals too, even when the request came without it.
        EXPECT_EQ(r.header("tus-resumable"), "1.0.0");
    }
    // The PATCH rows share one upload; this holds only because a refused chunk does not move the
    // offset.
    EXPECT_EQ(head(*userA, location).header("upload-offset"), "0") << "refused chunks leave nothing";
    const TestResponse options = userA->request("OPTIONS", "/storage/v1/upload/resumable");
    EXPECT_EQ(options.status, 204);
    EXPECT_EQ(options.header("tus-version"), "1.0.0");
}

TEST_F(ResumableUploads, OnlyTheCreatorContinuesAnUpload)
{
    const QByteArray location = createdLocation(folderIn(Sample::companyA) + QStringLiteral("/mine.pdf"), 4);
    // Other users get 404 and not 403, so the answer does not reveal that the upload exists.
    for (const QString &other : {Sample::userA2, Sample::userB}) {
        auto client = as(other);
        EXPECT_EQ(head(*client, location).status, 404);
        EXPECT_EQ(patch(*client, location, 0, "abcd").status, 404);
    }
    auto anon = Sample::anon();
    const TestResponse anonPatch = patch(*anon, location, 0, "abcd");
    EXPECT_EQ(anonPatch.status, 404) << anonPatch.body.constData();
    // Has to come last: four bytes complete the upload, after which its location is gone for the
    // creator as well. Success at offset 0 also shows that the refused attempts stored nothing.
    EXPECT_EQ(patch(*userA, location, 0, "abcd").status, 204);
}

TEST_F(ResumableUploads, ExpiredUploadsAreGoneAndCleanedUp)
{
    // A token that outlives the clock's jump.
    userA = hooks.client(hooks.backend().userToken(Sample::userA, nlohmann::json::object(), 7 * 24 * 3600));
    const QByteArray location = createdLocation(folderIn(Sample::companyA) + QStringLiteral("/old.pdf"), 4);
    // Two of four bytes, so the upload stays unfinished and can expire.
    ASSERT_EQ(patch(*userA, location, 0, "ab").status, 204);
    hooks.advanceClock(23 * 3600);
    EXPECT_EQ(head(*userA, location).status, 200) << "valid for at least 24 hours";
    // This jump alone is longer than 24 hours, so the upload is expired even if the HEAD request
    // above had renewed it.
    hooks.advanceClock(24 * 3600 + 1);
    EXPECT_EQ(head(*userA, location).status, 410);
    // Offset 2 is the right one, so the refusal comes from the expiry. Until the job below has run
    // the answer is 410, afterwards 404.
    EXPECT_EQ(patch(*userA, location, 2, "cd").status, 410);
    const TestResponse job = hooks.service().post("/_standin/jobs/storage-expired-uploads", Json::object());
    ASSERT_EQ(job.status, 200) << job.body.constData();
    // At least one, because unfinished uploads of other tests on the same server may expire with
    // the same jump.
    EXPECT_GE(job.json()["result"]["removed"].get<int>(), 1);
    EXPECT_EQ(head(*userA, location).status, 404);
}

TEST_F(ResumableUploads, AnEmptyUploadCompletesAtCreation)
{
    const QString name = folderIn(Sample::companyA) + QStringLiteral("/empty.txt");
    // With a length of 0 there is no chunk to send, so the creation itself must produce the
    // object.
    const TestResponse created =
        create(*userA, 0, metadataHeader(QStringLiteral("work_order_documents"), name, "text/plain"));
    ASSERT_EQ(created.status, 201) << created.body.constData();
    const TestResponse got = download(*userA, QStringLiteral("work_order_documents"), name);
    EXPECT_EQ(got.status, 200);
    EXPECT_TRUE(got.body.isEmpty());
}

} // namespace
