// The related files of an invoice without a backend: names and types, their order, the encoded
// size of a mail, and the downloads (4 at a time, retries 200 and 400 ms apart on a manual clock,
// an empty file given up at once).

#include "core/runtime/AppErrors.h"
#include "finance/documents/RelatedDocuments.h"
#include "finance/tests/FakeEmailSources.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;
using namespace std::chrono_literals;

// Follows the related files of an invoice from names to bytes: collecting turns attachments and
// work orders into descriptors, and downloading turns descriptors into files or into entries of a
// failed list. FakeEmailSources takes the place of the backend through callbacks that each test
// sets. Waits run on a ManualClock, which driveOn moves forward, so retries and parallel reads
// take no real time. The download callbacks hold references to counters local to their test, so a
// task has to be finished before the test returns.
TEST(RelatedDocuments, FileNamesAndTypes)
{
    // Outer spaces are trimmed, letters of any script, digits, dots and hyphens stay, and a run of
    // other characters becomes one underscore: the space and the sign in the third number give a
    // single one. The fallback name is for an empty number; a lone slash still gives an
    // underscore.
    const std::pair<QString, QString> numbers[] = {
        {u"WO 12/3"_qs, u"WO_12_3"_qs}, {u"  2025-001.a "_qs, u"2025-001.a"_qs}, {u"ТП №5"_qs, u"ТП_5"_qs},
        {u""_qs, u"work_order"_qs}, {u" / "_qs, u"_"_qs},
    };
    for (const auto& [number, safe] : numbers)
        EXPECT_EQ(safeWorkOrderNumber(number), safe) << number.toStdString();

    // The number is put in front unless the file name already starts with it, in its raw or its
    // safe form and in any letter case. The match must end at a boundary: 170.pdf does not count
    // as starting with 17 and becomes 17_170.pdf, while 17.pdf is left alone. A blank name becomes
    // "attachment" after the prefix.
    const std::tuple<QString, QString, QString> names[] = {
        {u"WO 12/3"_qs, u"wo 12/3 cmr.jpg"_qs, u"wo 12/3 cmr.jpg"_qs},
        {u"WO 12/3"_qs, u"cmr.jpg"_qs, u"WO_12_3_cmr.jpg"_qs},
        {u"WO 12/3"_qs, u"  "_qs, u"WO_12_3_attachment"_qs},
        {u"WO 12/3"_qs, u"wo_12_3-cmr.pdf"_qs, u"wo_12_3-cmr.pdf"_qs},
        {u"WO 12/3"_qs, u"WO_12_3"_qs, u"WO_12_3"_qs},
        {u"17"_qs, u"170.pdf"_qs, u"17_170.pdf"_qs},
        {u"17"_qs, u"17.pdf"_qs, u"17.pdf"_qs},
    };
    for (const auto& [number, file, expected] : names)
        EXPECT_EQ(workOrderAttachmentFileName(number, file), expected) << file.toStdString();

    // The type is a bare extension in any letter case. A MIME type or an extension with its dot is
    // not recognised and falls back to application/octet-stream.
    const std::pair<QString, QString> types[] = {
        {u"PDF"_qs, u"application/pdf"_qs}, {u"jpg"_qs, u"image/jpeg"_qs}, {u"JPEG"_qs, u"image/jpeg"_qs},
        {u"png"_qs, u"image/png"_qs}, {u"gif"_qs, u"image/gif"_qs}, {u"doc"_qs, u"application/msword"_qs},
        {u"docx"_qs, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_qs},
        {u"txt"_qs, u"text/plain"_qs}, {u"rtf"_qs, u"application/rtf"_qs},
        {u"odt"_qs, u"application/vnd.oasis.opendocument.text"_qs},
        {u"application/pdf"_qs, u"application/octet-stream"_qs}, {u""_qs, u"application/octet-stream"_qs},
        {u".pdf"_qs, u"application/octet-stream"_qs},
    };
    for (const auto& [type, mime] : types)
        EXPECT_EQ(mimeTypeForFileType(type), mime) << type.toStdString();
}

TEST(RelatedDocuments, EncodedSizeOfAMail)
{
    struct Case {
        QList<qint64> sizes;
        QString body;
        qint64 expected;
    };
    // Each mail costs 8192 plus the base64 size of its body in UTF-8. Each file adds its base64
    // size, one more for every started line of 76 characters, and 512. A file of 3 bytes gives 4 +
    // 1 + 512 + 8192 = 8709, and one of 228 bytes gives 304 characters on 4 lines. Sizes of zero
    // or less add nothing, not even the 512.
    const Case cases[] = {
        {{3}, u""_qs, 8709},
        {{}, u""_qs, 8192},
        {{0, -4}, u"abcd"_qs, 8 + 8192},
        {{76 * 3}, u"ab"_qs, 4 + 8192 + 304 + 4 + 512},
        {{1, 2}, u"Ф"_qs, 4 + 8192 + 2 * (4 + 1 + 512)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(estimateMimeMessageSize(c.sizes, c.body), c.expected);

    const InMemoryFile big{QByteArray(20'000'000, 'x'), u"a.pdf"_qs, u"application/pdf"_qs};
    EXPECT_TRUE(emailFitsGmailLimits(1000, u"<p>x</p>"_qs, {}));
    // The first argument counts towards the raw size: 3,000,000 + 20,000,000 + 8192 = 23,008,192,
    // which is still within the limit.
    EXPECT_TRUE(emailFitsGmailLimits(3'000'000, u""_qs, {big}));
    // Raw size: 20,000,000 + 3,991,809 + 8192 > 24,000,000.
    EXPECT_FALSE(emailFitsGmailLimits(3'991'809, u""_qs, {big}));
}

Trip tripWith(const QString& id, const QString& number, std::optional<QString> pdf)
{
    Trip trip;
    trip.id = id;
    trip.tripNumber = number;
    trip.pdfUrl = std::move(pdf);
    return trip;
}

// The path in fileUrl and the one in storagePath differ, so a check of the descriptor can tell
// which of them was taken over.
TripCustomAttachment tripAttachment(const QString& id, const QString& name, const QString& type)
{
    TripCustomAttachment a;
    a.id = id;
    a.fileUrl = u"storage://work_order_documents/c1/"_qs + name;
    a.fileName = name;
    a.fileType = type;
    a.fileSize = 1234;
    a.storageBucket = u"work_order_documents"_qs;
    a.storagePath = u"c1/trips/"_qs + name;
    return a;
}

// Two work orders, t1 and t2, with a PDF and one attachment each. The attachment of t1 lacks the
// work order number in its name and that of t2 already starts with it, so both naming cases occur.
// Each call builds a new service.
std::shared_ptr<testing::FakeEmailSources> fakeSources()
{
    auto service = std::make_shared<testing::FakeEmailSources>();
    // The callbacks are coroutines and take their argument by value, which keeps it alive in the
    // coroutine frame across suspensions.
    service->invoiceAttachments = [](QString invoiceId) -> QCoro::Task<QList<InvoiceCustomAttachment>> {
        InvoiceCustomAttachment a;
        a.id = u"ia1"_qs;
        a.invoiceId = invoiceId;
        a.fileUrl = u"storage://invoice_files/c1/terms.docx"_qs;
        a.fileName = u"terms.docx"_qs;
        a.fileType = u"docx"_qs;
        a.fileSize = 99;
        co_return QList<InvoiceCustomAttachment>{a};
    };
    service->trip = [](QString id) -> QCoro::Task<std::optional<Trip>> {
        if (id == u"t1"_qs)
            co_return tripWith(id, u"WO 12/3"_qs, u"storage://work_order_documents/c1/t1.pdf"_qs);
        if (id == u"t2"_qs)
            co_return tripWith(id, u"WO-2"_qs, u"storage://work_order_documents/c1/t2.pdf"_qs);
        // Stands for a work order that cannot be loaded. The collection has to skip it and go on,
        // not fail as a whole.
        if (id == u"gone"_qs)
            throw StateError(u"no such work order"_qs);
        co_return std::nullopt;
    };
    service->tripAttachments = [](QString id) -> QCoro::Task<QList<TripCustomAttachment>> {
        if (id == u"t1"_qs)
            co_return QList<TripCustomAttachment>{tripAttachment(u"a1"_qs, u"cmr.jpg"_qs, u"jpg"_qs)};
        if (id == u"t2"_qs)
            co_return QList<TripCustomAttachment>{tripAttachment(u"a2"_qs, u"WO-2 cmr.png"_qs, u"png"_qs)};
        co_return QList<TripCustomAttachment>{};
    };
    return service;
}

QStringList keys(const QList<RelatedDocumentDescriptor>& list)
{
    QStringList out;
    for (const auto& d : list)
        out.append(d.key);
    return out;
}

TEST(RelatedDocuments, InvoiceAttachmentsFirstThenEachWorkOrderInOrder)
{
    Invoice invoice;
    invoice.id = u"inv-1"_qs;
    // The failing id sits between the two good ones, so the result also shows that work orders
    // after a failure are still collected, in the order of this list.
    invoice.tripIds = {u"t1"_qs, u"gone"_qs, u"t2"_qs};
    const auto all = runTask(collectInvoiceRelatedDocuments(fakeSources(), invoice));
    EXPECT_EQ(keys(all), (QStringList{u"invoice-attachment:ia1"_qs, u"work-order-pdf:t1"_qs, u"work-order-attachment:a1"_qs,
                             u"work-order-pdf:t2"_qs, u"work-order-attachment:a2"_qs}));
    // The checks below index into the list, so the test has to stop here if the size is wrong.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0].label, u"terms.docx"_qs);
    EXPECT_EQ(all[0].mimeType, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_qs);
    // The file name uses the safe form of the number, while the label shows the number as it was
    // entered.
    EXPECT_EQ(all[1].fileName, u"Work_Order_WO_12_3.pdf"_qs);
    EXPECT_EQ(all[1].label, u"Work Order WO 12/3"_qs);
    EXPECT_EQ(all[1].source, RelatedDocumentSource::workOrderPdf);
    EXPECT_EQ(all[2].fileName, u"WO_12_3_cmr.jpg"_qs);
    EXPECT_EQ(all[2].label, u"cmr.jpg"_qs);
    EXPECT_EQ(all[2].storagePath, u"c1/trips/cmr.jpg"_qs);
    EXPECT_EQ(all[4].fileName, u"WO-2 cmr.png"_qs);

    // The third argument admits the work order PDFs. The fourth admits attachments of both kinds,
    // so switching it off removes the invoice's own attachment too.
    EXPECT_EQ(keys(runTask(collectInvoiceRelatedDocuments(fakeSources(), invoice, false, true))),
        (QStringList{u"invoice-attachment:ia1"_qs, u"work-order-attachment:a1"_qs, u"work-order-attachment:a2"_qs}));
    EXPECT_EQ(keys(runTask(collectInvoiceRelatedDocuments(fakeSources(), invoice, true, false))),
        (QStringList{u"work-order-pdf:t1"_qs, u"work-order-pdf:t2"_qs}));
    EXPECT_TRUE(runTask(collectInvoiceRelatedDocuments(fakeSources(), invoice, false, false)).isEmpty());
    // An invoice without an id has no attachments to look up, and the answer is an empty list
    // rather than an error.
    invoice.id.reset();
    EXPECT_EQ(runTask(collectInvoiceAttachments(fakeSources(), invoice)).size(), 0);
}

// Drives a task on the manual clock: each due timer fires in turn until the task is done.
template <typename T>
T driveOn(testing::ManualClock& clock, QCoro::Task<T> task)
{
    // The limit on turns keeps a task that never finishes from looping here forever.
    for (int turns = 0; !task.isReady() && turns < 10000; ++turns) {
        // Events run before the clock moves, so that resumed coroutines can finish or register
        // their next timer. The task is then checked again, because time must not advance once it
        // is done.
        QCoreApplication::processEvents();
        if (!task.isReady())
            if (const auto due = clock.nextDue())
                clock.setNow(*due);
    }
    return runTask(std::move(task));
}

// Leaves the storage bucket and path unset, so the download has to go by the reference.
RelatedDocumentDescriptor descriptor(int i)
{
    RelatedDocumentDescriptor d;
    d.key = u"k%1"_qs.arg(i);
    d.reference = u"storage://invoice_files/c1/f%1.pdf"_qs.arg(i);
    d.fileName = u"f%1.pdf"_qs.arg(i);
    d.mimeType = u"application/pdf"_qs;
    return d;
}

TEST(RelatedDocuments, DownloadsFourAtATimeInInputOrder)
{
    testing::ManualClock clock;
    int running = 0;
    int most = 0;
    auto service = std::make_shared<testing::FakeEmailSources>();
    service->clock = &clock;
    service->file = [&](QString reference) -> QCoro::Task<QByteArray> {
        // Counted up on entry and down after the wait, before a result or an error leaves the
        // callback, so failed reads do not distort the peak.
        ++running;
        most = std::max(most, running);
        // Later files finish first, so the order of the answer is not the order of completion.
        const int n = reference.mid(reference.lastIndexOf(u"/f"_qs) + 2).section(u'.', 0, 0).toInt();
        // File 0 waits 100 ms and file 9 waits 55 ms. The wait also keeps several reads open at
        // the same time, without which the peak would stay at 1.
        co_await clock.sleep(std::chrono::milliseconds(100 - n * 5));
        --running;
        if (n == 3)
            co_return QByteArray();
        if (n == 7)
            throw StateError(u"Document access denied"_qs);
        co_return reference.toUtf8();
    };
    QList<RelatedDocumentDescriptor> list;
    for (int i = 0; i < 10; ++i)
        list.append(descriptor(i));
    const RelatedDocumentDownload result = driveOn(clock, downloadRelatedDocuments(service, list));
    // Equality shows two things: the limit is kept, and the reads really do overlap.
    EXPECT_EQ(most, 4);
    // Ten files less f3, which is empty, and f7, which keeps throwing. Failures leave no gap in
    // the list, so index 3 holds f4.
    ASSERT_EQ(result.downloaded.size(), 8);
    EXPECT_EQ(result.downloaded[0].fileName, u"f0.pdf"_qs);
    EXPECT_EQ(result.downloaded[3].fileName, u"f4.pdf"_qs);
    EXPECT_EQ(result.downloaded[0].bytes, QByteArray("storage://invoice_files/c1/f0.pdf"));
    ASSERT_EQ(result.failed.size(), 2);
    EXPECT_EQ(result.failed[0].key, u"k3"_qs);
    EXPECT_EQ(result.failed[1].key, u"k7"_qs);

    EXPECT_TRUE(runTask(downloadRelatedDocuments(service, {})).downloaded.isEmpty());
}

TEST(RelatedDocuments, RetriesAfter200And400MillisecondsButNotAnEmptyFile)
{
    testing::ManualClock clock;
    const Instant start = clock.now();
    QList<qint64> attemptsAtMs;
    QStringList readReferences;
    int failuresLeft = 2;
    bool empty = false;
    auto service = std::make_shared<testing::FakeEmailSources>();
    service->clock = &clock;
    service->file = [&](QString reference) -> QCoro::Task<QByteArray> {
        // Records each attempt as milliseconds since the start of the test, which turns the waits
        // into exact numbers.
        attemptsAtMs.append((clock.now().microsSinceEpoch() - start.microsSinceEpoch()) / 1000);
        readReferences.append(reference);
        // Two failures let the third attempt through. The counter goes on below zero afterwards,
        // which does no harm, since only positive values cause a throw.
        if (failuresLeft-- > 0)
            throw StateError(u"network"_qs);
        co_return empty ? QByteArray() : QByteArray("%PDF");
    };
    RelatedDocumentDescriptor d = descriptor(1);
    // Points to a different file than the bucket and path below, so the recorded reference shows
    // which of the two was read. The space in the path has to arrive as %20.
    d.reference = u"storage://invoice_files/c1/other-text.pdf"_qs;
    d.storageBucket = u"work_order_documents"_qs;
    d.storagePath = u"c1/trips/cmr 1.jpg"_qs;

    const auto file = driveOn(clock, downloadRelatedDocument(service, d));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->bytes, QByteArray("%PDF"));
    // The times add up: the second attempt comes 200 ms after the first, and the third 400 ms
    // after that, at 600.
    EXPECT_EQ(attemptsAtMs, (QList<qint64>{0, 200, 600}));
    EXPECT_EQ(readReferences.value(0), u"storage://work_order_documents/c1/trips/cmr%201.jpg"_qs)
        << "the bucket and path are read, not the reference text";

    attemptsAtMs.clear();
    // More failures than there are attempts, so not one attempt can succeed.
    failuresLeft = 5;
    EXPECT_FALSE(driveOn(clock, downloadRelatedDocument(service, d)));
    EXPECT_EQ(attemptsAtMs.size(), 3) << "three attempts, then given up";

    attemptsAtMs.clear();
    // The read now succeeds at once but brings no bytes. That ends the download without a file and
    // without a retry, unlike a thrown error.
    failuresLeft = 0;
    empty = true;
    EXPECT_FALSE(driveOn(clock, downloadRelatedDocument(service, d)));
    EXPECT_EQ(attemptsAtMs.size(), 1) << "an empty file is not asked for again";

    // Without authenticated access every attempt fails.
    auto none = std::make_shared<testing::FakeEmailSources>();
    // The waits between the failing attempts need the manual clock too, or driveOn could not move
    // them forward.
    none->clock = &clock;
    EXPECT_FALSE(driveOn(clock, downloadRelatedDocument(none, d)));
}

} // namespace
} // namespace quorvane
