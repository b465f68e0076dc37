// Document references and locations, stored extensions, content types and the attachment chooser's
// size limit.

#include "core/runtime/AppErrors.h"
#include "documents/api/AttachmentFiles.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentLocation.h"
#include "documents/api/DocumentSession.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Runs the document functions over tables of inputs and compares each result, or the message of
// the error thrown, with a written expectation. A DocumentLocation links several tests: create()
// builds it from a bucket and a decoded path, toReference() writes it out,
// parseDocumentReference() reads it back and signedDocumentUrl() puts it into an address. The
// origin below is the storage server whose http addresses a reference may name. The attachment
// test works on real files in a temporary directory, and the session test steps one
// DocumentSession through begin and end.
const QString kOrigin = u"http://127.0.0.1:54321"_qs;

TEST(DocumentRulesTest, ReferencesResolveOrAreRefusedBeforeAnyCall)
{
    // A row fills either bucket and path or error. The loop branches on bucket and reads only the
    // fields of that branch, so the null ones are never turned into text.
    struct Case {
        const char* reference;
        const char* bucket; // nullptr: refused
        const char* path;
        const char* error;
    };
    // Accepted paths are compared decoded: "a%20b.pdf" comes back as "a b.pdf". The encoded
    // refusals need a check of each segment: "C%2fa.pdf" decoded as a whole would look like the
    // valid path "C/a.pdf", and "%2E%2e" is ".." once decoded. The row with the foreign host has a
    // valid bucket and path, so the host alone causes its own message.
    const Case cases[] = {
        {"storage://truck_documents/C/a.pdf", "truck_documents", "C/a.pdf", nullptr},
        {"supabase://truck_documents/C/a%20b.pdf", "truck_documents", "C/a b.pdf", nullptr},
        {"http://127.0.0.1:54321/storage/v1/object/sign/truck_documents/C/a.pdf?token=x.y", "truck_documents", "C/a.pdf", nullptr},
        {"http://127.0.0.1:54321/storage/v1/object/public/invoices/C/x.pdf", "invoices", "C/x.pdf", nullptr},
        {"storage://truck_documents/C/../D/a.pdf", nullptr, nullptr, "Unsupported document location"},
        {"storage://truck_documents/C/%2E%2e/a.pdf", nullptr, nullptr, "Unsupported document location"},
        {"storage://truck_documents/C/./a.pdf", nullptr, nullptr, "Unsupported document location"},
        {"storage://truck_documents/C%2fa.pdf", nullptr, nullptr, "Unsupported document location"},
        {"storage://truck_documents/C%5Ca.pdf", nullptr, nullptr, "Unsupported document location"},
        {"storage://truck_documents/C//a.pdf", nullptr, nullptr, "Unsupported document location"},
        {"storage://truck_documents/C/", nullptr, nullptr, "Unsupported document location"},
        {"storage://truck_documents:80/C/a.pdf", nullptr, nullptr, "Unsupported document location"},
        {"storage://truck_documents/C/a.pdf?x=1", nullptr, nullptr, "Unsupported document location"},
        {"storage://avatars/C/a.png", nullptr, nullptr, "Unsupported document location"},
        {"storage://user@truck_documents/C/a.pdf", nullptr, nullptr, "Unsupported document location"},
        {"https://elsewhere.example/storage/v1/object/public/invoices/C/x.pdf", nullptr, nullptr, "Unsupported document host"},
        {"http://127.0.0.1:54321/storage/v1/object/public/invoices", nullptr, nullptr, "Unsupported document location"},
        {"file:///etc/passwd", nullptr, nullptr, "Unsupported document location"},
        {"C/a.pdf", nullptr, nullptr, "Unsupported document location"},
    };
    for (const Case& c : cases) {
        const QString reference = QString::fromUtf8(c.reference);
        if (c.bucket) {
            const DocumentLocation location = parseDocumentReference(reference, kOrigin);
            EXPECT_EQ(location.bucket(), QString::fromUtf8(c.bucket)) << c.reference;
            EXPECT_EQ(location.path(), QString::fromUtf8(c.path)) << c.reference;
        } else {
            try {
                parseDocumentReference(reference, kOrigin);
                // ADD_FAILURE records the row and lets the loop go on; FAIL would return from the
                // test and leave the later rows unchecked.
                ADD_FAILURE() << c.reference << " was accepted";
            } catch (const FormatError& error) {
                EXPECT_EQ(error.message(), QString::fromUtf8(c.error)) << c.reference;
            }
        }
    }
    EXPECT_EQ(DocumentLocation::create(u"truck_documents"_qs, u"C/a b.pdf"_qs).toReference(),
        u"storage://truck_documents/C/a%20b.pdf"_qs);
    // create() refuses the control character itself, so a location built without parsing a
    // reference keeps the same rule.
    EXPECT_THROW(DocumentLocation::create(u"truck_documents"_qs, u"C/a\u0001.pdf"_qs), FormatError);
}

TEST(DocumentRulesTest, LocationsAcceptOnlyDocumentBucketsAndWholeSafeSegments)
{
    struct Case {
        const char* bucket;
        QString path;
        bool accepted;
    };
    const Case cases[] = {
        {"cmr_photos", u"c/a.pdf"_qs, true},
        {"tacho-files", u"c/a.ddd"_qs, true},
        {"Invoices", u"c/a.pdf"_qs, false},
        {"cmr-photos", u"c/a.pdf"_qs, false},
        {"avatars", u"c/a.png"_qs, false},
        {"invoices", u""_qs, false},
        {"invoices", u"/a.pdf"_qs, false},
        {"invoices", u"a.pdf/"_qs, false},
        {"invoices", u"a//b.pdf"_qs, false},
        {"invoices", u"a/./b.pdf"_qs, false},
        {"invoices", u"a/../b.pdf"_qs, false},
        {"invoices", u"a\\b.pdf"_qs, false},
        {"invoices", u"a\tb.pdf"_qs, false},
        {"invoices", u"a\nb.pdf"_qs, false},
        {"invoices", u"a\u007fb.pdf"_qs, false},
        {"invoices", u"a..b/c.pdf"_qs, true},
        {"invoices", u".hidden"_qs, true},
    };
    for (const Case& c : cases) {
        const QString bucket = QString::fromUtf8(c.bucket);
        if (c.accepted) {
            // The path must come back unchanged: create() neither encodes nor tidies what it
            // accepts.
            EXPECT_EQ(DocumentLocation::create(bucket, c.path).path(), c.path) << c.bucket << " " << c.path.toStdString();
            continue;
        }
        try {
            DocumentLocation::create(bucket, c.path);
            ADD_FAILURE() << c.bucket << " " << c.path.toStdString() << " was accepted";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), u"Unsupported document location"_qs);
        }
    }
}

TEST(DocumentRulesTest, EncodedPathsAndReferencesRoundTrip)
{
    struct Case {
        const char* bucket;
        QString path;
        const char* encoded;
    };
    // Encoding works on the UTF-8 bytes, so "Ф" becomes the two bytes "%D0%A4". In the last row
    // "%2e%2e" is a literal file name: its percent signs become "%25", and one decoding gives the
    // name back. Decoding twice would turn it into "..".
    const Case cases[] = {
        {"payroll_files", u"c1/payrolls/w1/x y.pdf"_qs, "c1/payrolls/w1/x%20y.pdf"},
        {"invoice_files", u"reports/May 2024/a#1.pdf"_qs, "reports/May%202024/a%231.pdf"},
        {"invoice_files", u"work_orders/WO 1.pdf"_qs, "work_orders/WO%201.pdf"},
        // "@", ":" and the sub-delimiters stay; "%", "?" and non-ASCII letters are encoded.
        {"invoices", u"c/a@b:c!$&'()*+,;=.pdf"_qs, "c/a@b:c!$&'()*+,;=.pdf"},
        {"invoices", u"c/100%?.pdf"_qs, "c/100%25%3F.pdf"},
        {"invoices", u"c/Фактура.pdf"_qs, "c/%D0%A4%D0%B0%D0%BA%D1%82%D1%83%D1%80%D0%B0.pdf"},
        {"invoices", u"c/%2e%2e"_qs, "c/%252e%252e"},
    };
    for (const Case& c : cases) {
        const DocumentLocation location = DocumentLocation::create(QString::fromUtf8(c.bucket), c.path);
        EXPECT_EQ(location.encodedPath(), QString::fromUtf8(c.encoded)) << c.path.toStdString();
        const QString reference = location.toReference();
        EXPECT_EQ(reference, u"storage://"_qs + QString::fromUtf8(c.bucket) + u'/' + QString::fromUtf8(c.encoded));
        // Closes the circle: the parser must undo exactly the encoding that toReference() applied,
        // or a stored reference would lead to another object.
        EXPECT_EQ(parseDocumentReference(reference, kOrigin), location) << reference.toStdString();
    }
    // Written by hand, an encoded dot segment is still refused.
    EXPECT_THROW(parseDocumentReference(u"storage://payroll_files/a/%2e%2e/b"_qs, kOrigin), FormatError);
    // Origin, bucket and path are acceptable here; the refusal comes from "list" standing where
    // the accepted addresses have "sign" or "public".
    EXPECT_THROW(parseDocumentReference(u"http://127.0.0.1:54321/storage/v1/object/list/invoice_files/a.pdf"_qs, kOrigin),
        FormatError);
}

TEST(DocumentRulesTest, StoredExtensionsAndContentTypes)
{
    // The text after the last dot counts, in lower case: "a.b.jpeg" gives "jpeg". When it is
    // missing, empty or holds a character such as "/" or "-", the result falls back to "bin", so
    // nothing from the name can add a path segment.
    const std::pair<const char*, const char*> extensions[] = {{"scan.PDF", "pdf"}, {"a.b.jpeg", "jpeg"},
        {"noext", "bin"}, {"evil.p/hp", "bin"}, {"x.tar-gz", "bin"}, {"trailing.", "bin"}, {"x.Mp4", "mp4"}};
    for (const auto& [name, extension] : extensions)
        EXPECT_EQ(storedObjectExtension(QString::fromUtf8(name)), QString::fromUtf8(extension)) << name;
    EXPECT_EQ(mimeTypeForFileName(u"Policy.PDF"_qs), u"application/pdf"_qs);
    // A bare extension without a dot is accepted too.
    EXPECT_EQ(mimeTypeForFileName(u"jpg"_qs), u"image/jpeg"_qs);
    EXPECT_EQ(mimeTypeForFileName(u"x.exe"_qs), u"application/octet-stream"_qs);
}

TEST(DocumentRulesTest, DocumentTypesForExtractionComeFromTheBytesFirst)
{
    const QByteArray pdf("%PDF-1.7 body");
    const QByteArray jpeg("\xFF\xD8\xFF", 3);
    // The full PNG signature has eight bytes; the table cuts it to seven to show that an
    // incomplete signature counts as unrecognised.
    const QByteArray png("\x89PNG\r\n\x1A\n", 8);
    const QByteArray random("0123456789");
    struct Case {
        QByteArray bytes;
        QString name;
        const char* detected;
    };
    // Recognised bytes win over the name: JPEG bytes called "x.pdf" stay "image/jpeg". The name
    // decides only when the bytes say nothing, as for the shortened PNG called "x.jpg" or for
    // empty content. With neither, the general binary type is left.
    const Case cases[] = {
        {pdf, u"scan"_qs, "application/pdf"},
        {jpeg + "rest", u"x.pdf"_qs, "image/jpeg"},
        {jpeg, QString(), "image/jpeg"},
        {png.left(7), u"x.jpg"_qs, "image/jpeg"},
        {png.left(7), QString(), "application/octet-stream"},
        {png, u"photo.TIFF"_qs, "image/png"},
        {random, u"photo.TIFF"_qs, "image/tiff"},
        {random, u"scan.tif"_qs, "image/tiff"},
        {random, u"PDF"_qs, "application/pdf"},
        {random, u"notes.txt"_qs, "application/octet-stream"},
        {QByteArray(), u"a.JPEG"_qs, "image/jpeg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectDocumentMimeType(c.bytes, c.name), QString::fromUtf8(c.detected)) << c.name.toStdString();

    // This function gets no name. Three unrecognised bytes stay unknown while ten are taken for a
    // PDF; a recognised signature still keeps its own type.
    EXPECT_EQ(pdfTextHintMimeType(QByteArray("abc")), u"application/octet-stream"_qs);
    EXPECT_EQ(pdfTextHintMimeType(random), u"application/pdf"_qs);
    EXPECT_EQ(pdfTextHintMimeType(jpeg + "x"), u"image/jpeg"_qs);
    EXPECT_EQ(pdfTextHintMimeType(pdf), u"application/pdf"_qs);

    // Only the last extension is replaced, so "archive.tar.gz" keeps ".tar". A leading dot starts
    // a name and not an extension, and a trailing dot is not doubled.
    const std::pair<const char*, const char*> names[] = {{"scan.jpeg", "scan.pdf"}, {"archive.tar.gz", "archive.tar.pdf"},
        {".hidden", ".hidden.pdf"}, {"noext", "noext.pdf"}, {"a.", "a.pdf"}};
    for (const auto& [name, pdfName] : names)
        EXPECT_EQ(pdfFileNameFor(QString::fromUtf8(name)), QString::fromUtf8(pdfName)) << name;
}

TEST(DocumentRulesTest, PickedFilesAreReadAndALargeOneFailsTheChoice)
{
    testing::TempDir dir;
    const auto write = [&](const QString& name, qsizetype size) {
        QFile file(dir.path() + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // A PDF by its first bytes too: a chosen file is taken by its content as well as its name.
        QByteArray content(size, 'x');
        // Five bytes replace five, so the file keeps exactly the requested size, which the limit
        // check depends on. A size below 5 would grow to 5.
        content.replace(0, 5, "%PDF-");
        file.write(content);
        return file.fileName();
    };
    const QString small = write(u"small.pdf"_qs, 10);
    // The limit is inclusive: 10 * 1024 * 1024 = 10485760 bytes are accepted, and one byte more is
    // refused.
    const QString exact = write(u"exact.pdf"_qs, 10 * 1024 * 1024);
    const QString large = write(u"large.pdf"_qs, 10 * 1024 * 1024 + 1);
    QStringList offered;
    // Stands in for the file dialog: it notes the extensions asked for and answers with a fixed
    // choice. The inner lambda is a coroutine whose captures live in the lambda object and not in
    // the coroutine frame, so that object must outlive the running task.
    const auto chooser = [&offered](QStringList chosen) {
        return [chosen, &offered](QStringList extensions, bool) -> QCoro::Task<QStringList> {
            offered = extensions;
            co_return chosen;
        };
    };
    const auto files = testing::runTask(pickAttachmentFiles(chooser({small, exact})));
    // ASSERT stops the test here on a wrong count, as the lines below index into the list.
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].name, u"small.pdf"_qs);
    EXPECT_EQ(files[1].content.size(), 10 * 1024 * 1024);
    EXPECT_EQ(offered.size(), 8);
    try {
        // One file over the limit fails the whole choice; the small file beside it is not
        // returned. The message names the file without its folder.
        testing::runTask(pickAttachmentFiles(chooser({small, large})));
        FAIL() << "the large file was accepted";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), u"large.pdf exceeds the 10 MB limit."_qs);
    }
    // Choosing nothing is an empty result and not an error.
    EXPECT_TRUE(testing::runTask(pickAttachmentFiles(chooser({}))).isEmpty());
}

TEST(DocumentRulesTest, TheSessionGenerationGrowsWhenASessionEnds)
{
    DocumentSession session;
    const auto start = session.generation();
    session.begin(u"u"_qs, u"c"_qs);
    // Repeating begin() for the same user and company keeps the generation, so work already under
    // way stays valid.
    session.begin(u"u"_qs, u"c"_qs);
    EXPECT_EQ(session.generation(), start);
    // Another company under the same user ends the previous session, which counts one step.
    session.begin(u"u"_qs, u"d"_qs);
    EXPECT_EQ(session.generation(), start + 1);
    session.end();
    // The second end() finds no session and does not count: one step for the change of company and
    // one for the first end make start + 2.
    session.end();
    EXPECT_EQ(session.generation(), start + 2);
    EXPECT_FALSE(session.isCurrent(u"u"_qs, u"d"_qs));
}

TEST(DocumentRulesTest, SignedAddressesKeepOnlyTheTokenOnTheLocationsPath)
{
    const DocumentLocation location = DocumentLocation::create(u"invoice_files"_qs, u"c1/invoices/Invoice 17.pdf"_qs);
    const QUrl base(kOrigin + u"/"_qs);
    const std::pair<QString, QString> cases[] = {
        {u"http://127.0.0.1:54321/storage/v1/object/sign/invoice_files/c1/invoices/x.pdf?token=abc.DEF_1-2"_qs,
            u"http://127.0.0.1:54321/storage/v1/object/sign/invoice_files/c1/invoices/Invoice%2017.pdf?token=abc.DEF_1-2"_qs},
        // Other parameters, a fragment and another path in the answer are not passed on.
        {u"http://elsewhere.test/evil?x=1&token=t0k&download=1#frag"_qs,
            u"http://127.0.0.1:54321/storage/v1/object/sign/invoice_files/c1/invoices/Invoice%2017.pdf?token=t0k"_qs},
        {u"/object/sign/a?token=t#x"_qs,
            u"http://127.0.0.1:54321/storage/v1/object/sign/invoice_files/c1/invoices/Invoice%2017.pdf?token=t"_qs},
    };
    // FullyEncoded keeps "%20" in the text; the default form of toString() would show a blank and
    // miss the expected address.
    for (const auto& [answer, expected] : cases)
        EXPECT_EQ(signedDocumentUrl(location, QUrl(answer), base).toString(QUrl::FullyEncoded), expected) << answer.toStdString();

    // The parameter must be called exactly "token" and hold a value of permitted characters.
    // "mytoken=abc" contains the text "token=abc", so a plain text search would wrongly take it.
    for (const QString& refused : {u"http://h/x?token=a~b"_qs, u"http://h/x?token="_qs, u"http://h/x?tok=abc"_qs,
             u"http://h/x?mytoken=abc"_qs, u"http://h/x"_qs}) {
        try {
            signedDocumentUrl(location, QUrl(refused), base);
            ADD_FAILURE() << refused.toStdString();
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), u"Document signing failed"_qs);
        }
    }
}

} // namespace
} // namespace quorvane
