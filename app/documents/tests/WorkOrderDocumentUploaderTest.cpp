// Attached files through the resumable protocol against a scripted storage server: chunks at the
// 6 MiB edge, a create that failed and then meets 409, a chunk that never advances, a 409 whose
// offset reached the chunk's end, the metadata and object names, a short registration reply
// rolled back, and an uploader whose account ended while a request of it waited.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/WorkOrderDocumentUploader.h"
#include "testing/FakeHttpServer.h"
#include "testing/Latch.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace quorvane {
namespace {

using testing::HttpAnswer;
using testing::HttpRequest;
using testing::runTask;

// Runs the uploader through a real HTTP client against a scripted server, after checking on their
// own the functions that build object names, file types and metadata. The fixture scripts an
// upload that succeeds: POST hands out an upload address and PATCH confirms each chunk with the
// new offset. Tests that need trouble replace just those answers, so the failure they see comes
// from the one thing they changed. What was sent is read back from the server's recorded requests.
// Where a request must fail or wait before the uploader sees its answer, a send hook takes the
// place of the plain send.
TEST(WorkOrderDocumentNamesTest, ObjectNamesFileTypesAndMetadata)
{
    EXPECT_EQ(workOrderDocumentFileType(u"report.PDF"_qs), u"pdf"_qs);
    // A name without a dot is taken whole as its own type, in lower case, so the type is not
    // empty.
    EXPECT_EQ(workOrderDocumentFileType(u"README"_qs), u"readme"_qs);
    EXPECT_EQ(mimeTypeForFileName(u"report.PDF"_qs), u"application/pdf"_qs);
    EXPECT_EQ(mimeTypeForFileName(u"README"_qs), u"application/octet-stream"_qs);
    EXPECT_EQ(workOrderDocumentObjectPath(u"c"_qs, u"t"_qs, u"b"_qs, u"u"_qs, u"report.PDF"_qs), u"c/t/b/u.pdf"_qs);
    EXPECT_EQ(workOrderDocumentObjectPath(u"c"_qs, u"t"_qs, u"b"_qs, u"u"_qs, u"README"_qs), u"c/t/b/u.readme"_qs);
    // The last dot of "x./../a" is followed by "/a", so that is the type; its slash becomes an
    // underscore and the object ends in "u._a" instead of opening another folder level.
    EXPECT_EQ(workOrderDocumentObjectPath(u"c"_qs, u"t"_qs, u"b"_qs, u"u"_qs, u"x./../a"_qs), u"c/t/b/u._a"_qs)
        << "nothing of a file name can leave the batch folder";
    // The whole header is compared, so the order of the four pairs counts as well: key, space,
    // base64 value, with a comma and no space between pairs.
    EXPECT_EQ(resumableUploadMetadata(u"c/t/b/u.pdf"_qs, u"application/pdf"_qs),
        QByteArray("bucketName ") + QByteArray("work_order_documents").toBase64() + ",objectName " + QByteArray("c/t/b/u.pdf").toBase64()
            + ",contentType " + QByteArray("application/pdf").toBase64() + ",cacheControl " + QByteArray("3600").toBase64());
    // Base64 has no comma in its alphabet, so splitting at commas gives whole pairs and index 1 is
    // objectName. The name must be turned into UTF-8 before it is encoded, or Cyrillic letters
    // would be lost.
    EXPECT_EQ(resumableUploadMetadata(u"c/Фактура.pdf"_qs, u"application/pdf"_qs).split(',')[1],
        QByteArray("objectName ") + u"c/Фактура.pdf"_qs.toUtf8().toBase64());
}

// GoogleTest builds a new fixture for each test, so answers replaced in one test and the byte
// count in `received` don't reach the next.
class ResumableUploadTest : public ::testing::Test {
protected:
    ResumableUploadTest()
        : client(BackendConfig{server.baseUrl(), u"anon"_qs}, std::make_shared<NetworkHttpClient>(), testing::systemClock()),
          storage(client, session, u"u"_qs, u"c"_qs), uploader(client, storage, testing::systemClock())
    {
        // The Location is a path without a host, so the uploader has to resolve it against the
        // server's address; the PATCH and HEAD handlers listen on that same path.
        server.onRequest("POST", u"/storage/v1/upload/resumable"_qs, [](const HttpRequest&) {
            HttpAnswer a = HttpAnswer::empty(201);
            a.headers.append(std::make_pair(QByteArray("Location"), QByteArray("/storage/v1/upload/resumable/one")));
            return a;
        });
        server.onRequest("PATCH", u"/storage/v1/upload/resumable/one"_qs, [this](const HttpRequest& r) {
            received += r.body.size();
            HttpAnswer a = HttpAnswer::empty(204);
            // The new offset is the one the chunk claimed plus its length: a 5-byte chunk sent at
            // 0 is answered with 5.
            a.headers.append(std::make_pair(QByteArray("Upload-Offset"), QByteArray(QByteArray::number(r.header("Upload-Offset").toLongLong() + r.body.size()))));
            return a;
        });
    }

    QList<HttpRequest> patches() const { return server.requestsTo("PATCH", u"/storage/v1/upload/resumable/one"_qs); }

    // The upload's HEAD answered with `status` and the offset the server says it holds.
    void answerOffset(int status, const char* offset)
    {
        // The handler keeps only the pointer, so the text must live as long as the handler does;
        // the callers pass string literals.
        server.onRequest("HEAD", u"/storage/v1/upload/resumable/one"_qs, [status, offset](const HttpRequest&) {
            HttpAnswer a = HttpAnswer::empty(status);
            a.headers.append(std::make_pair(QByteArray("Upload-Offset"), QByteArray(offset)));
            return a;
        });
    }

    // The order of these members matters: the client is built from the server's address, the
    // storage from client and session, and the uploader from client and storage. Members are
    // destroyed in reverse, so the uploader goes before what it refers to.
    testing::FakeHttpServer server;
    BackendClient client;
    DocumentSession session;
    CompanyDocumentStorage storage;
    WorkOrderDocumentUploader uploader;
    qint64 received = 0;
};

TEST_F(ResumableUploadTest, ChunksAtTheSixMebibyteEdge)
{
    // Exactly one full chunk must give one PATCH, with no empty one after it.
    runTask(uploader.uploadFile(u"c"_qs, QByteArray(kResumableChunkBytes, 'a'), u"scan.pdf"_qs, u"t"_qs, u"b"_qs));
    ASSERT_EQ(patches().size(), 1);
    const HttpRequest create = server.requestsTo("POST", u"/storage/v1/upload/resumable"_qs).first();
    EXPECT_EQ(create.header("Tus-Resumable"), "1.0.0");
    EXPECT_EQ(create.header("Upload-Length"), QByteArray::number(kResumableChunkBytes));
    EXPECT_EQ(create.header("x-upsert"), "false");
    EXPECT_TRUE(create.header("Upload-Metadata").startsWith("bucketName "));
    EXPECT_EQ(patches().first().header("Content-Type"), "application/offset+octet-stream");

    // Drops the recorded requests of the first upload so that the counts below cover the second
    // alone; the scripted answers stay in force.
    server.clearRequests();
    received = 0;
    // One byte over the edge: the first PATCH carries 6291456 bytes at offset 0, the second a
    // single byte at offset 6291456, and `received` ends at 6291457.
    runTask(uploader.uploadFile(u"c"_qs, QByteArray(kResumableChunkBytes + 1, 'b'), u"scan.pdf"_qs, u"t"_qs, u"b"_qs));
    ASSERT_EQ(patches().size(), 2);
    EXPECT_EQ(patches()[1].body.size(), 1);
    EXPECT_EQ(patches()[1].header("Upload-Offset"), QByteArray::number(kResumableChunkBytes));
    EXPECT_EQ(received, kResumableChunkBytes + 1);
}

TEST_F(ResumableUploadTest, ACreateThatFailedThenMeets409IsDone)
{
    // The first create times out on the way; the server had made the object all the same.
    int sent = 0;
    WorkOrderDocumentUploaderHooks hooks;
    hooks.send = [&](BackendRequest request) -> QCoro::Task<BackendResponse> {
        // The throw comes before the request is handed to the client, so the server never sees the
        // first create. Just the second call reaches it and gets the 409.
        if (sent++ == 0)
            throw TimeoutException(u"Request timed out"_qs, std::chrono::milliseconds(60000));
        co_return co_await client.sendWithSession(std::move(request));
    };
    WorkOrderDocumentUploader timingOut(client, storage, testing::systemClock(), hooks);
    server.onSequence("POST", u"/storage/v1/upload/resumable"_qs, {HttpAnswer::text("conflict", 409)});
    runTask(timingOut.uploadFile(u"c"_qs, "bytes", u"a.pdf"_qs, u"t"_qs, u"b"_qs));
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(patches().size(), 0) << "the object was there already";

    // Without an earlier failure a 409 is a plain refusal.
    server.onSequence("POST", u"/storage/v1/upload/resumable"_qs, {HttpAnswer::text("conflict", 409)});
    // This goes through the fixture's own uploader, which has no hook, so the 409 is the answer to
    // its very first create.
    try {
        runTask(uploader.uploadFile(u"c"_qs, "bytes", u"a.pdf"_qs, u"t"_qs, u"b"_qs));
        FAIL();
    } catch (const ResumableUploadError& error) {
        EXPECT_EQ(error.message(), u"Resumable upload creation failed"_qs);
        EXPECT_EQ(error.status(), 409);
    }
}

TEST_F(ResumableUploadTest, AChunkThatNeverAdvancesFailsAfterFiveAttempts)
{
    // Each PATCH is refused and HEAD keeps reporting 0 bytes held, so no attempt moves the offset
    // and the uploader must give up instead of looping for ever.
    server.onSequence("PATCH", u"/storage/v1/upload/resumable/one"_qs, {HttpAnswer::empty(503)});
    answerOffset(200, "0");
    try {
        runTask(uploader.uploadFile(u"c"_qs, "bytes", u"a.pdf"_qs, u"t"_qs, u"b"_qs));
        FAIL();
    } catch (const ResumableUploadError& error) {
        EXPECT_EQ(error.message(), u"Chunk upload did not advance after 5 attempts"_qs);
    }
    EXPECT_EQ(patches().size(), 5);
}

TEST_F(ResumableUploadTest, A409WhoseOffsetReachedTheEndCountsAsSent)
{
    server.onSequence("PATCH", u"/storage/v1/upload/resumable/one"_qs, {HttpAnswer::empty(409)});
    // "bytes" is 5 bytes long, so an offset of 5 means the server already holds the whole chunk
    // and it must not be sent again.
    answerOffset(204, "5");
    runTask(uploader.uploadFile(u"c"_qs, "bytes", u"a.pdf"_qs, u"t"_qs, u"b"_qs));
    EXPECT_EQ(patches().size(), 1);

    // The PATCH still answers 409 from the script above; just the reported offset changes. 99 lies
    // past the end of the 5 bytes, so it must be refused and not taken as finished.
    answerOffset(204, "99");
    try {
        runTask(uploader.uploadFile(u"c"_qs, "bytes", u"a.pdf"_qs, u"t"_qs, u"b"_qs));
        FAIL();
    } catch (const ResumableUploadError& error) {
        EXPECT_EQ(error.message(), u"Server returned invalid Upload-Offset 99 for 5 bytes"_qs);
    }
}

// Sends `request` and, when `hold`, keeps its answer until `*released` opens; `*answered` once it came.
QCoro::Task<BackendResponse> sendHeld(BackendClient& client, BackendRequest request, bool hold, bool* answered,
    testing::Latch* released)
{
    // The request really goes out before anything is held, so the server has recorded it by the
    // time `*answered` is set.
    BackendResponse response = co_await client.sendWithSession(std::move(request));
    *answered = *answered || hold;
    if (hold)
        co_await testing::passLatch(*released);
    co_return response;
}

// A sign-out ends the uploader while the answer to its upload's creation, or to its first of two
// chunks, is on its way: once it comes, the upload ends with OwnerGoneError and sends nothing more
// (nor reads the ended uploader: the sanitizer build sees it).
TEST_F(ResumableUploadTest, AnUploaderEndedWhileItsRequestWaitsSendsNothingMore)
{
    const struct {
        const char* what;
        QByteArray held;
        // Number of PATCH requests the server may have seen by the end: none when the creation is
        // held, one when the first chunk is.
        qsizetype chunks;
    } cases[] = {{"at the creation", "POST", 0}, {"at the first chunk", "PATCH", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        bool answered = false;
        testing::Latch released;
        WorkOrderDocumentUploaderHooks hooks;
        // The hook ends with the uploader while its send waits: the coroutine keeps what it reads
        // in its own frame, not in the hook's captures.
        hooks.send = [&, method = c.held](BackendRequest request) {
            // Worked out before the call because `request` is moved in it, and the order in which
            // arguments are evaluated is not fixed.
            const bool hold = request.method == method;
            return sendHeld(client, std::move(request), hold, &answered, &released);
        };
        auto ended = std::make_unique<WorkOrderDocumentUploader>(client, storage, testing::systemClock(), hooks);
        // QCoro tasks start at once, so the upload is already under way before runTask awaits it.
        // The extra byte makes a second chunk, which would show up in the count if the upload went
        // on.
        auto uploading = ended->uploadFile(u"c"_qs, QByteArray(kResumableChunkBytes + 1, 'a'), u"scan.pdf"_qs, u"t"_qs, u"b"_qs);
        ASSERT_TRUE(testing::waitUntil([&] { return answered; }, 15000));
        // The uploader must be gone before the latch opens; the other way round the upload could
        // go on while its owner still lived.
        ended.reset();
        released.open();
        EXPECT_THROW(runTask(std::move(uploading)), OwnerGoneError);
        EXPECT_EQ(patches().size(), c.chunks);
    }
}

TEST_F(ResumableUploadTest, AShortRegistrationReplyRollsTheBatchBack)
{
    server.on("GET", u"/rest/v1/trips"_qs, HttpAnswer::json(Json{{"company_id", "c"}}));
    // Two files are registered but the reply lists no records, which has to count as a failure
    // even though the call itself succeeded.
    server.on("POST", u"/rest/v1/rpc/register_work_order_document_batch"_qs, HttpAnswer::json(Json::array()));
    server.on("POST", u"/rest/v1/rpc/rollback_work_order_document_batch"_qs, HttpAnswer::empty(204));
    QList<PickedAttachmentFile> files{{u"one.pdf"_qs, "1"}, {u"two.jpg"_qs, "2"}};
    try {
        runTask(uploader.uploadFiles(files, false, u"  CMR "_qs, std::nullopt, std::nullopt, u"t"_qs));
        FAIL();
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Failed to save attachment records"_qs);
    }
    const Json registration = server.requestsTo("POST", u"/rest/v1/rpc/register_work_order_document_batch"_qs).first().json();
    ASSERT_EQ(registration["p_attachments"].size(), 2u);
    EXPECT_EQ(registration["p_attachments"][0]["label"], "CMR");
    EXPECT_EQ(registration["p_attachments"][1]["file_type"], "jpg");
    const QString path = QString::fromStdString(registration["p_attachments"][0]["storage_path"].get<std::string>());
    // The two 36-character parts are UUIDs, 32 hex digits and 4 hyphens: the batch folder, then
    // the file's own name.
    EXPECT_TRUE(QRegularExpression(u"^c/t/[0-9a-f-]{36}/[0-9a-f-]{36}\\.pdf$"_qs).match(path).hasMatch()) << path.toStdString();
    const QList<HttpRequest> rollbacks = server.requestsTo("POST", u"/rest/v1/rpc/rollback_work_order_document_batch"_qs);
    ASSERT_EQ(rollbacks.size(), 1);
    // The rollback must name the very batch that was registered, or it would leave these records
    // behind.
    EXPECT_EQ(rollbacks.first().json()["p_upload_batch_id"], registration["p_upload_batch_id"]);
}

} // namespace
} // namespace quorvane
