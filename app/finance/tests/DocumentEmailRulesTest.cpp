// The rules of a document e-mail without a backend: the review dialog's size against the Gmail
// limits and its warnings, fitting a selection, the edited message put back into the mail, the
// review text of optimised files, and the re-rendering of image-only PDFs (what must stay as it
// is, what shrinks, and only until the message fits).

#include "finance/documents/DocumentEmail.h"
#include "finance/documents/PdfBundling.h"
#include "finance/documents/ScanOptimisation.h"
#include "settings/api/EmailHtml.h"
#include "testing/RunTask.h"
#include "testing/SamplePdf.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPdfDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Feeds made-up requests, mails and PDFs to the e-mail rules and compares the texts, selections
// and bytes that come back with values worked out by hand. requestOf and allIds serve the size and
// fitting tests, scannedPdf the re-rendering ones, whose coroutines runTask runs to their end.
// requestOf numbers its files in one run through both lists, so after a single primary p1 the
// supporting files are s2, s3 and so on, and the fitting test relies on those ids. Sizes alone
// matter there: no file content exists behind a request.
DocumentEmailRequest requestOf(QList<qint64> primary, QList<std::pair<qint64, const char*>> supporting)
{
    DocumentEmailRequest request;
    int n = 0;
    for (qint64 size : primary)
        request.primary.append({u"p%1"_qs.arg(++n), u"Invoice.pdf"_qs, u"Invoice PDF"_qs, size, u"application/pdf"_qs});
    // The type is left unset, so a supporting file can be known as a PDF by its name alone, and
    // "scan.PDF" shows that capitals count too.
    for (const auto& [size, name] : supporting)
        request.supporting.append({u"s%1"_qs.arg(++n), QString::fromLatin1(name), u"Invoice attachment"_qs, size, std::nullopt});
    return request;
}

QSet<QString> allIds(const QList<EmailAttachmentOption>& options)
{
    QSet<QString> ids;
    for (const EmailAttachmentOption& option : options)
        ids.insert(option.id);
    return ids;
}

TEST(DocumentEmailRules, SizeAgainstTheLimitsAndTheWarningItGives)
{
    const QString body;
    // That is 23'991'808 bytes. With an empty body a file of exactly this size passes and one byte
    // more does not, so 8192 bytes of the 24 MB are not available to files.
    const qint64 rawRoom = 24'000'000 - 8192;
    const struct {
        const char* name;
        QList<qint64> primary;
        QList<std::pair<qint64, const char*>> supporting;
        // This field is what goes in; the three after it are what must come out. An empty warning
        // means that none is shown.
        bool optimise;
        bool tooLarge;
        bool willRun;
        const char* warning;
    } cases[] = {
        {"small", {1000}, {{2000, "cmr.jpg"}}, false, false, false, ""},
        {"exactly the raw limit", {rawRoom}, {}, false, false, false, ""},
        {"a byte above", {rawRoom + 1}, {}, false, true, false,
            "Too large for one email. Deselect supporting files or choose Fit to limit. The financial document stays attached."},
        {"above, a PDF and optimisation on", {20'000'000}, {{5'000'000, "scan.PDF"}}, true, true, true,
            "This selection is too large as-is. Scan optimization will run before sending; you will review the file sizes before sending."},
        {"above, optimisation on but no PDF", {20'000'000}, {{5'000'000, "scan.jpg"}}, true, true, false,
            "Too large for one email. Deselect supporting files or choose Fit to limit. The financial document stays attached."},
        {"a size unknown", {1000}, {{0, "cmr.pdf"}}, false, false, false,
            "Some file sizes are unknown. The final size is checked before sending."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const DocumentEmailRequest request = requestOf(row.primary, row.supporting);
        const DocumentEmailSize size =
            documentEmailSize(request, allIds(request.primary), allIds(request.supporting), body, row.optimise);
        // A selection stays marked as too large even when optimisation will run, because the sizes
        // are those of the originals; only the warning's wording changes.
        EXPECT_EQ(size.tooLarge, row.tooLarge);
        // Only a supporting PDF can set this off. In the scan.jpg case the 20 MB primary file is
        // itself a PDF, and the answer is still false.
        EXPECT_EQ(size.optimisationWillRun, row.willRun);
        EXPECT_EQ(documentEmailSizeWarning(size, Language::english), QString::fromUtf8(row.warning));
    }
    // Only the ticked files count; the encoded limit (35 MiB) can be passed before the raw one.
    const DocumentEmailRequest request = requestOf({1000}, {{23'000'000, "a.pdf"}});
    // The 23 MB file is in the request but not among the ticked ids, so it must not count.
    EXPECT_FALSE(documentEmailSize(request, allIds(request.primary), {}, body, false).tooLarge);
    const DocumentEmailSize size = documentEmailSize(request, allIds(request.primary), allIds(request.supporting), body, false);
    // Sizes here are in millions of bytes. Encoding adds a good third, from 23.0 to 31.1 MB, which
    // is why the mail has a second limit.
    EXPECT_EQ(documentEmailSizeText(size, Language::english), u"Estimated content: 23.0 MB / 24.0 MB before encoding (31.1 MB encoded)"_qs);
    EXPECT_EQ(documentEmailSizeText(size, Language::bulgarian),
        u"Приблизителен размер: 23.0 MB / 24.0 MB преди кодиране (31.1 MB след кодиране)"_qs);
    // 35'000 files of 600 bytes are only 21 MB of content, under the raw limit, but every file
    // brings its own headers, and those carry the encoded message past its limit.
    const QList<qint64> manySmall(35'000, 600);
    EXPECT_LT(estimateEmailSizeBytes(manySmall, body), 24'000'000);
    EXPECT_GT(estimateMimeMessageSize(manySmall, body), kEmailEncodedSizeLimit) << "part headers add up";
}

TEST(DocumentEmailRules, FittingUnticksTheLargestSupportingFilesOnly)
{
    // Together 27 MB. Without big.pdf (s3) 19 MB remain, so the first removal is enough and
    // small.pdf (s2) and mid.pdf (s4) stay.
    const DocumentEmailRequest request =
        requestOf({15'000'000}, {{1'000'000, "small.pdf"}, {8'000'000, "big.pdf"}, {3'000'000, "mid.pdf"}});
    const QSet<QString> primary = allIds(request.primary);
    EXPECT_EQ(fitSupportingSelectionToLimit(request, primary, allIds(request.supporting), {}),
        (QSet<QString>{u"s2"_qs, u"s4"_qs})) << "big.pdf alone goes: the rest fits";
    // The document's own file is never removed, even when nothing else is left to take.
    const DocumentEmailRequest huge = requestOf({30'000'000}, {{1000, "a.pdf"}});
    // The primary file alone is over the limit, so removing the 1000 bytes cannot help. The
    // function still returns, with an empty selection, and leaves it to the size check to refuse
    // the mail.
    EXPECT_TRUE(fitSupportingSelectionToLimit(huge, allIds(huge.primary), allIds(huge.supporting), {}).isEmpty());
}

TEST(DocumentEmailRules, AnEditedMessageReplacesOnlyTheMailsContent)
{
    const QString prepared = buildEmailHtmlDocument(u"FINANCIAL DOCUMENTS"_qs, u"Мост"_qs,
        emailParagraphHtml(u"Dear Acme,"_qs), u"Invoice 1 from Мост. PDF attached."_qs, u"Invoice 1"_qs);
    // Trimmed because line breaks stand between the markers and the content.
    EXPECT_EQ(editableEmailContent(prepared).trimmed(), emailParagraphHtml(u"Dear Acme,"_qs));
    // Each piece tests one rule: the body tag in capitals and with an attribute must be found, the
    // h3 and the paragraph with a style of its own must pass unchanged, and the second body must
    // be ignored.
    const QString page = u"<html><BODY style=\"x\"><p>New &amp; kind</p><h2>Terms</h2><h3>Kept</h3><ul><li>a</li></ul>"
                         "<ol><li>b</li></ol><p style=\"text-align: center;\">c</p></BODY><body><p>second</p></body></html>"_qs;
    const QString merged = mergeMessageIntoMailTemplate(prepared, page);
    const QString start = QString::fromLatin1(kEmailContentStartMarker);
    const QString end = QString::fromLatin1(kEmailContentEndMarker);
    // Both markers are kept, the start one at the end of the left part and the end one at the head
    // of the right, so the merged mail can be opened for editing again.
    EXPECT_EQ(merged,
        prepared.left(prepared.indexOf(start) + start.size()) + u"\n"_qs
            + u"<p style=\"margin:0 0 16px;color:#334155;font-size:15px;line-height:24px;\">New &amp; kind</p>"
              "<h2 style=\"margin:28px 0 8px;color:#334155;font-size:16px;line-height:24px;\">Terms</h2><h3>Kept</h3>"
              "<ul style=\"padding-left:20px;color:#334155;font-size:15px;line-height:24px;\"><li>a</li></ul>"
              "<ol style=\"padding-left:20px;color:#334155;font-size:15px;line-height:24px;\"><li>b</li></ol>"
              "<p style=\"text-align: center;\">c</p>"_qs
            + u"\n"_qs + prepared.mid(prepared.indexOf(end)))
        << "the first body only, its plain blocks styled, the template around it byte for byte";
    EXPECT_FALSE(merged.contains(u"Dear Acme,"_qs));
    // Without the markers, or with the end before the start, the generated page is the mail.
    EXPECT_EQ(mergeMessageIntoMailTemplate(u"<p>no markers</p>"_qs, u"<body><p>x</p></body>"_qs), u"<body><p>x</p></body>"_qs);
    // A proper pair does follow here, but the first end marker is the one that counts, and it
    // stands before the start.
    EXPECT_EQ(mergeMessageIntoMailTemplate(end + u"<p>a</p>"_qs + start + end, u"<body><p>x</p></body>"_qs),
        u"<body><p>x</p></body>"_qs);
    // The editable content comes with its details tables as paragraphs; a mail whose first end
    // marker comes before the start (or without markers) is the content as it is.
    const QString withTable = buildEmailHtmlDocument(u"FINANCIAL DOCUMENTS"_qs, u"Мост"_qs,
        emailDetailsTableHtml(u"Invoice"_qs, {{u"Number"_qs, u"1"_qs}}), u"x"_qs, u"Invoice 1"_qs);
    // A table row turns into a line with the label in bold and its value, so the details can still
    // be read and edited without a table.
    EXPECT_TRUE(editableEmailContent(withTable).contains(u"<strong>Number:</strong> 1</p>"_qs));
    EXPECT_FALSE(editableEmailContent(withTable).contains(u"<table"_qs));
    const QString reversed = QString::fromLatin1(kEmailContentEndMarker) + u"<p>a</p>"_qs
        + QString::fromLatin1(kEmailContentStartMarker) + u"<p>b</p>"_qs + QString::fromLatin1(kEmailContentEndMarker);
    // Returned whole, with its markers, and not cut down to the part between the later pair.
    EXPECT_EQ(editableEmailContent(reversed), reversed);
    // Spaces around the address are accepted, one inside it is not. The others fail for want of a
    // dot, for a second at sign, for nothing before the at sign, and for being empty.
    EXPECT_TRUE(isReviewEmailAddress(u" buyer@example.bg "_qs));
    for (const char* bad : {"a@b", "a b@c.bg", "a@@b.bg", "@b.bg", ""})
        EXPECT_FALSE(isReviewEmailAddress(QString::fromLatin1(bad))) << bad;
}

TEST(DocumentEmailRules, TheReviewListsEachOptimisedFile)
{
    AttachmentPreparation preparation;
    preparation.totalBytesBefore = 31'250'000;
    preparation.totalBytesAfter = 6'040'000;
    // The second file shrinks by a single byte to show the rounding: 1'250'000 bytes read 1.3 MB,
    // 1'249'999 read 1.2 MB.
    preparation.compressed = {{u"scan.pdf"_qs, 30'000'000, 4'790'000}, {u"CMR.pdf"_qs, 1'250'000, 1'250'000 - 1}};
    EXPECT_EQ(optimisedAttachmentsReviewText(preparation, Language::english),
        u"2 scanned PDF(s) optimized for this email. Supporting files: 31.3 MB → 6.0 MB. Stored originals are unchanged. "
        "The invoice PDF and all selected files remain attached separately. Send these copies?\n\n"
        "scan.pdf: 30.0 MB → 4.8 MB\nCMR.pdf: 1.3 MB → 1.2 MB"_qs);
    EXPECT_TRUE(optimisedAttachmentsReviewText(preparation, Language::bulgarian)
                    .startsWith(u"Оптимизирани са 2 сканирани PDF файла за този имейл. Допълнителни файлове: 31.3 MB → 6.0 MB."_qs));
}

// An image-only PDF: one page of 200 × 200 points per image, noise at a high resolution, so a
// lower one is much smaller.
QByteArray scannedPdf(int pages, int pixels = 1500)
{
    QList<JpegPage> list;
    // A fixed seed gives the same noise in each run, so the size comparisons in the tests do not
    // vary.
    QRandomGenerator random(7);
    for (int page = 0; page < pages; ++page) {
        QImage image(pixels, pixels, QImage::Format_RGB888);
        // 200 points are 200/72 inch, so 1500 pixels across make 540 dpi. At 300 dpi about 833
        // pixels are left and at 150 dpi about 417, which is why re-rendering shrinks these pages.
        for (int y = 0; y < pixels; ++y) {
            // Asked for row by row, since QImage may pad a row to a multiple of four bytes; a row
            // holds three bytes for each pixel.
            uchar* line = image.scanLine(y);
            for (int x = 0; x < pixels * 3; ++x)
                line[x] = uchar(random.bounded(256));
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(95);
        writer.write(image);
        list.append({jpeg, 200, 200});
    }
    return jpegPagesAsPdf(list);
}

int pageCount(const QByteArray& bytes)
{
    // A PDF that cannot be read gives -1, which equals no real count, so the comparison fails
    // instead of throwing.
    return pdfPageCount(bytes).value_or(-1);
}

TEST(ScanOptimisation, WhatMustStayAsItIs)
{
    const QByteArray scan = scannedPdf(1, 600);
    // The unmarked scan has to be a candidate for re-rendering; otherwise the loop below would
    // pass whatever the markers did.
    ASSERT_TRUE(pdfHasRasterContent(scan));
    ASSERT_FALSE(pdfMustStayOriginal(scan));
    for (const char* marker : {"/ByteRange", "/SigFlags", "/FT /Sig", "/Type /Sig", "/AcroForm", "/Annots", "/EmbeddedFiles",
             "/Encrypt", "/XFA"}) {
        QByteArray marked = scan;
        // The marker goes into a PDF comment line just before the end, where it means nothing to a
        // PDF reader. The rule therefore has to search the raw bytes and refuse on the mere
        // presence of the word.
        marked.insert(marked.indexOf("%%EOF"), QByteArray("% ") + marker + "\n");
        EXPECT_TRUE(pdfMustStayOriginal(marked)) << marker;
        // An empty answer means that the original is to be used, so the caller needs no separate
        // error path.
        EXPECT_FALSE(runTask(compressScannedPdf({marked, u"s.pdf"_qs, u"application/pdf"_qs}, {}))) << marker;
    }
    // Text pages and PDFs without images are never re-rendered.
    const QByteArray text = testing::samplePdf(2, u"Invoice"_qs);
    EXPECT_FALSE(pdfHasRasterContent(text));
    EXPECT_FALSE(runTask(compressScannedPdf({text, u"t.pdf"_qs, u"application/pdf"_qs}, {})));
    // Looks like a PDF with an image but cannot be loaded: this too must give an empty answer and
    // not an exception.
    EXPECT_FALSE(runTask(compressScannedPdf({QByteArray("%PDF-1.4 /Subtype /Image broken"), u"b.pdf"_qs, u"application/pdf"_qs}, {})));
}

TEST(ScanOptimisation, AScanShrinksKeepingItsPagesAndLowerSettingsOnlyWhileItDoesNotFit)
{
    const QByteArray scan = scannedPdf(2);
    int fitsAsked = 0;
    const std::optional<InMemoryFile> firstFit = runTask(compressScannedPdf({scan, u"scan.pdf"_qs, u"application/pdf"_qs},
        [&](const InMemoryFile&) {
            ++fitsAsked;
            return true;
        }));
    ASSERT_TRUE(firstFit);
    EXPECT_EQ(fitsAsked, 1) << "300 dpi fitted: no lower setting is tried";
    // Going from 540 to 300 dpi leaves (300/540)² = 0.31 of the pixels, so less than half the size
    // is a loose bound.
    EXPECT_LT(firstFit->bytes.size(), scan.size() / 2);
    EXPECT_EQ(pageCount(firstFit->bytes), 2);
    EXPECT_EQ(firstFit->fileName, u"scan.pdf"_qs);
    QPdfDocument document;
    QBuffer buffer;
    buffer.setData(firstFit->bytes);
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    // Fewer pixels must not mean a smaller page. The half point allows for rounding to whole
    // pixels, as 200 points at 300 dpi are 833.3 of them.
    EXPECT_NEAR(document.pagePointSize(0).width(), 200, 0.5) << "pages keep their size";

    const std::optional<InMemoryFile> neverFits =
        runTask(compressScannedPdf({scan, u"scan.pdf"_qs, u"application/pdf"_qs}, [](const InMemoryFile&) { return false; }));
    ASSERT_TRUE(neverFits);
    // When no setting fits, the last and smallest result is still returned, so that it can help
    // together with other files.
    EXPECT_LT(neverFits->bytes.size(), firstFit->bytes.size()) << "150 dpi is the smallest";
}

TEST(ScanOptimisation, AttachmentsAreShrunkLargestFirstOnlyUntilTheMessageFits)
{
    const QByteArray scan = scannedPdf(2);
    const QByteArray smallScan = scannedPdf(1, 700);
    // small.pdf has to be big enough to be considered itself; otherwise its staying untouched
    // would say nothing about the order.
    ASSERT_GE(smallScan.size(), kMinimumScanBytes);
    const QByteArray photo(400'000, 'j');
    // The invoice PDF leaves just too little room for the originals.
    const QByteArray invoicePdf(24'000'000 - 8192 - scan.size() - smallScan.size() - photo.size() + 1000, 'p');
    // The sizes add up to 1000 bytes more than the room left beside an empty body. The largest PDF
    // stands last, so taking the files in list order would shrink the wrong one.
    const QList<InMemoryFile> files{{smallScan, u"small.pdf"_qs, u"application/pdf"_qs},
        {photo, u"photo.jpg"_qs, u"image/jpeg"_qs}, {scan, u"scan.pdf"_qs, u"application/pdf"_qs}};
    const AttachmentPreparation prepared = runTask(prepareEmailAttachments(files, QString(), invoicePdf));
    EXPECT_TRUE(prepared.fits);
    ASSERT_EQ(prepared.compressed.size(), 1) << "the largest PDF was enough";
    EXPECT_EQ(prepared.compressed[0].fileName, u"scan.pdf"_qs);
    EXPECT_EQ(prepared.compressed[0].bytesBefore, scan.size());
    ASSERT_EQ(prepared.attachments.size(), 3);
    EXPECT_EQ(prepared.attachments[0].bytes, smallScan) << "order and untouched files stay";
    EXPECT_EQ(prepared.attachments[1].bytes, photo);
    // The totals cover the files in the list; the invoice PDF counts towards the limit but is not
    // part of them.
    EXPECT_EQ(prepared.totalBytesBefore, scan.size() + smallScan.size() + photo.size());
    EXPECT_EQ(prepared.totalBytesAfter, smallScan.size() + photo.size() + prepared.compressed[0].bytesAfter);

    // A message that fits is never touched; one that cannot fit says so.
    EXPECT_TRUE(runTask(prepareEmailAttachments(files, QString(), QByteArray(1000, 'p'))).compressed.isEmpty());
    // The invoice PDF alone passes the 23'991'808 bytes of room, so no shrinking can help. The
    // answer is still a result with fits false, not an exception.
    const AttachmentPreparation hopeless = runTask(prepareEmailAttachments(files, QString(), QByteArray(24'000'000, 'p')));
    EXPECT_FALSE(hopeless.fits);
}

} // namespace
} // namespace quorvane
