// The shared upload rules: transient failures, the direct storage address and the resumable
// endpoint, the one authorisation header, the reported offset, the metadata items, labels and
// references of uploaded attachments, deferred files and the payment-term day.

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "documents/api/UploadHelpers.h"
#include "documents/api/WorkOrderDocumentUploader.h"
#include "testing/TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

TEST(UploadHelpersTest, OnlyTimeOutsBrokenConnectionsAndRecordFailuresAreRetried)
{
    using Kind = HttpClientException::Kind;
    // Each error is thrown for real, because the function under test works on a caught exception
    // and tells the types apart.
    struct Case {
        const char* what;
        std::function<void()> raise;
        bool transient;
    };
    // Time-outs and socket failures count by type alone. TLS, general and aborted client errors
    // count only if their text contains a known marker, in any case; "unexpected eof" with a blank
    // is a marker for general client errors but not for TLS. A certificate failure is final even
    // with a marker in its text, and so are storage, protocol, format and state errors.
    const Case cases[] = {
        {"time-out", [] { throw TimeoutException(u"slow"_qs, std::chrono::milliseconds(10)); }, true},
        {"time limit", [] { throw TimeoutError(u"slow"_qs, std::chrono::milliseconds(10)); }, true},
        {"socket", [] { throw HttpClientException(Kind::Socket, u"Host unreachable"_qs); }, true},
        {"tls marker lower case", [] { throw TlsException(u"ssl: unexpected_eof while reading"_qs); }, true},
        {"tls bad record", [] { throw TlsException(u"SSL BAD_RECORD_MAC"_qs); }, true},
        {"tls other", [] { throw TlsException(u"handshake failure"_qs); }, false},
        {"tls eof with a blank", [] { throw TlsException(u"unexpected eof"_qs); }, false},
        {"certificate", [] { throw TlsException(u"connection reset: UNEXPECTED_EOF"_qs, true); }, false},
        {"http connection closed", [] { throw HttpClientException(Kind::General, u"Connection Closed by peer"_qs); }, true},
        {"http broken pipe", [] { throw HttpClientException(Kind::General, u"broken pipe"_qs); }, true},
        {"http unexpected eof", [] { throw HttpClientException(Kind::General, u"Unexpected EOF"_qs); }, true},
        {"aborted with a marker", [] { throw HttpClientException(Kind::Aborted, u"write failed"_qs); }, true},
        {"aborted", [] { throw HttpClientException(Kind::Aborted, u"Request aborted"_qs); }, false},
        {"http other", [] { throw HttpClientException(Kind::General, u"Protocol error"_qs); }, false},
        {"storage 409", [] { throw StorageException(u"connection reset"_qs, 409); }, false},
        {"storage 503", [] { throw StorageException(u"busy"_qs, 503); }, false},
        {"protocol step", [] { throw ResumableUploadError(u"Chunk upload failed"_qs, 400); }, false},
        {"format", [] { throw FormatError(u"connection reset"_qs); }, false},
        {"state", [] { throw StateError(u"timeout"_qs); }, false},
    };
    for (const Case& c : cases) {
        std::exception_ptr caught;
        try {
            c.raise();
        } catch (...) {
            // The pointer keeps the exception alive after the handler has ended, so it can be
            // examined outside.
            caught = std::current_exception();
        }
        EXPECT_EQ(isTransientUploadError(caught), c.transient) << c.what;
    }
    // No exception at all is no transient failure.
    EXPECT_FALSE(isTransientUploadError(std::exception_ptr()));
    // This check is narrower than the one above: a general client error with "connection reset" in
    // its text does not pass it.
    EXPECT_TRUE(isTransientConnectionError(HttpClientException(Kind::Socket, u"x"_qs)));
    EXPECT_FALSE(isTransientConnectionError(HttpClientException(Kind::General, u"connection reset"_qs)))
        << "a general client failure is no connection failure of its own";
}

TEST(UploadHelpersTest, DirectStorageAddressesAndTheResumableEndpoint)
{
    const QString domain = u"hosted.example"_qs;
    // The first label of the host is the project and is kept, "storage" is put behind it, and a
    // region label such as "eu" is dropped. Port, path and query stay. Addresses that are already
    // direct, local, without a project, only containing the domain in the middle, or not parseable
    // come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"https://proj.hosted.example/storage/v1", "https://proj.storage.hosted.example/storage/v1"},
        {"https://proj.eu.hosted.example:8443/storage/v1?x=1", "https://proj.storage.hosted.example:8443/storage/v1?x=1"},
        {"https://proj.storage.hosted.example/storage/v1", "https://proj.storage.hosted.example/storage/v1"},
        {"http://127.0.0.1:54321/storage/v1", "http://127.0.0.1:54321/storage/v1"},
        {"https://hosted.example/storage/v1", "https://hosted.example/storage/v1"},
        {"https://proj.hosted.example.evil.test/storage/v1", "https://proj.hosted.example.evil.test/storage/v1"},
        {"http://[::1", "http://[::1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(directStorageUrl(QString::fromUtf8(in), domain), QString::fromUtf8(out)) << in;
    EXPECT_EQ(directStorageUrl(u"https://proj.hosted.example/x"_qs, QString()), u"https://proj.hosted.example/x"_qs)
        << "a self-hosted backend has no hosted domain";
    // Trailing slashes are removed before the path is added, however many there are, so the result
    // has no double slash.
    EXPECT_EQ(resumableUploadUrl(u"http://127.0.0.1:54321/storage/v1//"_qs, QString()),
        u"http://127.0.0.1:54321/storage/v1/upload/resumable"_qs);
    // The host is changed to the direct one as well, so callers pass the ordinary storage address.
    EXPECT_EQ(resumableUploadUrl(u"https://proj.hosted.example/storage/v1/"_qs, domain),
        u"https://proj.storage.hosted.example/storage/v1/upload/resumable"_qs);
}

TEST(UploadHelpersTest, ExactlyOneAuthorizationLeaves)
{
    // Finds the header in any spelling but insists on "Authorization" in the result, so a second
    // copy under another spelling would show up as an extra value.
    const auto authorizations = [](const HttpHeaders& headers) {
        QList<QByteArray> values;
        for (const auto& [name, value] : headers) {
            if (name.toLower() == "authorization") {
                EXPECT_EQ(name, QByteArray("Authorization"));
                values.append(value);
            }
        }
        return values;
    };
    // Both sets contain an authorisation, spelled differently. Merging them by exact name would
    // send two.
    const HttpHeaders storage{{"authorization", "Bearer stale"}, {"apikey", "anon"}, {"x-storage", "1"}};
    const HttpHeaders auth{{"AUTHORIZATION", "Basic own"}, {"apikey", "auth-key"}};

    // The session token replaces both existing values; other headers are merged, with the
    // authentication set taking precedence over the storage set.
    const HttpHeaders withToken = uploadAuthHeaders(u"tok"_qs, auth, storage);
    EXPECT_EQ(authorizations(withToken), QList<QByteArray>{"Bearer tok"});
    EXPECT_EQ(headerValue(withToken, "apikey"), QByteArray("auth-key")) << "the authentication headers win";
    EXPECT_EQ(headerValue(withToken, "x-storage"), QByteArray("1"));

    EXPECT_EQ(authorizations(uploadAuthHeaders(std::nullopt, auth, storage)), QList<QByteArray>{"Basic own"});
    // An empty token counts as no token and does not produce an empty Bearer value.
    EXPECT_EQ(authorizations(uploadAuthHeaders(QString(), auth, {})), QList<QByteArray>{"Basic own"});
    // The storage headers do carry a Bearer value here, but it is not enough alone: without a
    // token or an authorisation in the authentication headers the call throws.
    for (const std::optional<QString>& token : {std::optional<QString>(), std::optional<QString>(QString())}) {
        try {
            uploadAuthHeaders(token, {{"apikey", "a"}}, storage);
            ADD_FAILURE() << "an upload without authorisation went on";
        } catch (const StateError& error) {
            EXPECT_EQ(error.message(), u"An authenticated Supabase session is required to upload documents"_qs);
        }
    }
}

TEST(UploadHelpersTest, ReportedOffsetsAreReadOrFallBackAndMustFitTheFile)
{
    struct Case {
        std::optional<QByteArray> header;
        qint64 expected; // -100: refused
        const char* error;
    };
    // 7 is the fallback and 20 the file size. A missing or unreadable header gives 7. A number is
    // read with surrounding blanks, a plus sign or a 0x prefix, and 20 is allowed because it means
    // the file is complete. A readable number outside 0 to 20 is refused instead of being replaced
    // by the fallback.
    const Case cases[] = {
        {std::nullopt, 7, nullptr},
        {QByteArray("many"), 7, nullptr},
        {QByteArray(""), 7, nullptr},
        {QByteArray(" 12 "), 12, nullptr},
        {QByteArray("+12"), 12, nullptr},
        {QByteArray("0x10"), 16, nullptr},
        {QByteArray("20"), 20, nullptr},
        {QByteArray("0"), 0, nullptr},
        {QByteArray("21"), -100, "Server returned invalid Upload-Offset 21 for 20 bytes"},
        {QByteArray("-1"), -100, "Server returned invalid Upload-Offset -1 for 20 bytes"},
    };
    for (const Case& c : cases) {
        HttpHeaders headers;
        if (c.header)
            headers.append({"upload-offset", *c.header});
        const std::string label = c.header ? c.header->toStdString() : "(none)";
        // -100 is the table's mark for a refusal. It cannot collide with a real result, since a
        // negative offset is never returned.
        if (c.expected != -100) {
            EXPECT_EQ(validatedUploadOffset(headers, 7, 20), c.expected) << label;
            continue;
        }
        try {
            validatedUploadOffset(headers, 7, 20);
            ADD_FAILURE() << label << " was accepted";
        } catch (const ResumableUploadError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.error));
            // Status 0 says that the error did not come from a response status, and the text then
            // leaves out the bracketed number.
            EXPECT_EQ(error.status(), 0);
            EXPECT_EQ(QString::fromUtf8(error.what()), u"ResumableStorageUploadException: "_qs + QString::fromUtf8(c.error));
        }
    }
    EXPECT_EQ(QString::fromUtf8(ResumableUploadError(u"Chunk upload failed"_qs, 400, u"bad"_qs).what()),
        u"ResumableStorageUploadException (400): Chunk upload failed: bad"_qs);
    // An empty body adds nothing, not even the colon.
    EXPECT_EQ(QString::fromUtf8(ResumableUploadError(u"x"_qs, 500, QString()).what()),
        u"ResumableStorageUploadException (500): x"_qs);
}

TEST(UploadHelpersTest, BodiesMetadataLabelsAndReferences)
{
    EXPECT_EQ(readUtf8Body(u"Грешка"_qs.toUtf8()), u"Грешка"_qs);
    // These bytes are not valid UTF-8. Reading them must throw rather than put replacement
    // characters into the text.
    EXPECT_THROW(readUtf8Body(QByteArray("\xff\xfe bad", 6)), FormatError);
    // The name stays plain, followed by one blank and the Base64 of the value's UTF-8 bytes, so
    // letters outside ASCII can travel in a header.
    EXPECT_EQ(tusMetadataPair(u"objectName"_qs, u"c/Ф.pdf"_qs), QByteArray("objectName ") + u"c/Ф.pdf"_qs.toUtf8().toBase64());
    EXPECT_EQ(tusMetadataPair(u"k"_qs, u"a"_qs), QByteArray("k YQ==")) << "padded";

    EXPECT_EQ(attachmentLabelOrNull(u"  CMR  "_qs), std::optional<QString>(u"CMR"_qs));
    // A label of blanks only counts as no label.
    EXPECT_EQ(attachmentLabelOrNull(u" \t "_qs), std::nullopt);
    EXPECT_EQ(attachmentLabelOrNull(std::nullopt), std::nullopt);

    // The bucket in the reference is always work_order_documents, whatever bucket the object
    // names. The blank in the path is percent-encoded, while the slashes remain as separators.
    EXPECT_EQ(uploadedAttachmentReference(UploadedDocumentObject{u"elsewhere"_qs, u"c/t/b/u 1.pdf"_qs}),
        std::optional<QString>(u"storage://work_order_documents/c/t/b/u%201.pdf"_qs));
    EXPECT_EQ(uploadedAttachmentReference(std::nullopt), std::nullopt);
}

TEST(UploadHelpersTest, DeferredFilesAreReadAtEveryCallAndNeverCountedUnread)
{
    testing::TempDir dir;
    const QString path = dir.path() + u"/grows.pdf"_qs;
    // Truncating makes the file exactly as long as asked. The ASSERT leaves only this lambda, not
    // the test, when the file cannot be opened.
    const auto write = [&](qsizetype size) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(size, 'x'));
    };
    write(10);
    // The third argument is the limit, here 20 bytes. Sizes 10 and 20 pass, and 21 is the first to
    // be refused.
    const PickedAttachmentFile deferred = PickedAttachmentFile::deferred(path, u"grows.pdf"_qs, 20);
    EXPECT_TRUE(deferred.isDeferred());
    EXPECT_EQ(deferred.bytes().size(), 10);
    write(20);
    EXPECT_EQ(deferred.bytes().size(), 20) << "read again, not remembered";
    write(21);
    try {
        deferred.bytes();
        ADD_FAILURE() << "a file above the limit was read";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), u"grows.pdf exceeds the 0 MB limit."_qs);
    }
    // The limit belongs to the object and not to the path: the same 21 bytes are read under a
    // limit of 10 MB.
    EXPECT_EQ(PickedAttachmentFile::deferred(path, u"grows.pdf"_qs, 10'485'760).bytes().size(), 21);

    // A file that holds more when read than its length said (it grew between the two): a kernel
    // file states no length and reads its text, so the check on the read itself refuses it.
    const PickedAttachmentFile growing = PickedAttachmentFile::deferred(u"/proc/self/status"_qs, u"status.pdf"_qs, 16);
    // The case depends on this. If the file stated its length, the earlier size check would refuse
    // it with the other message.
    ASSERT_EQ(QFileInfo(u"/proc/self/status"_qs).size(), 0);
    try {
        growing.bytes();
        ADD_FAILURE() << "more than the limit was handed out";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), u"status.pdf exceeds the file size limit."_qs);
    }

    const QList<PickedAttachmentFile> read{{u"a.pdf"_qs, QByteArray(3, 'a'), {}}, {u"b.pdf"_qs, QByteArray(4, 'b'), {}}};
    // An empty list is a valid sum of 0.
    EXPECT_EQ(pickedFilesTotalBytes({}), 0);
    EXPECT_EQ(pickedFilesTotalBytes(read), 7);
    try {
        // Adding a deferred file must fail even though the other two are readable, since a total
        // without its bytes would come out too low.
        pickedFilesTotalBytes(read + QList<PickedAttachmentFile>{deferred});
        ADD_FAILURE() << "an unread file was counted";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Use readBytes for a deferred import."_qs);
    }
}

TEST(UploadHelpersTest, PaymentTermDayFollowsTheChoice)
{
    using Choice = InvoiceAttachmentPaymentTermOverrideChoice;
    // The current day is handed in, so the result does not depend on the clock of the machine.
    const QDate today(2026, 12, 30);
    const QDate picked(2027, 1, 15);
    struct Case {
        Choice choice;
        std::optional<QDate> picked;
        std::optional<QDate> expected;
    };
    // Only changeDate looks at the picked day, and it falls back to today when none was picked.
    // keepExisting gives no date at all, even if one was picked earlier, which leaves the existing
    // term alone.
    const Case cases[] = {
        {Choice::keepExisting, picked, std::nullopt},
        {Choice::keepExisting, std::nullopt, std::nullopt},
        {Choice::today, picked, today},
        {Choice::changeDate, std::nullopt, today},
        {Choice::changeDate, picked, picked},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolvePaymentTermDate(c.choice, c.picked, today), c.expected) << int(c.choice);
}

} // namespace
} // namespace quorvane
