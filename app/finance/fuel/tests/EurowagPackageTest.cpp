// Whole packages written by the tests (PDFs through Qt's PDF writer, ZIPs through a writer that
// can break each field) read back into one draft: the same draft from a ZIP and from loose PDFs,
// every refusal of the intake and the cover sheet with its exact message, and the draft's
// statement figures and fingerprint.

#include "finance/fuel/EurowagPackage.h"
#include "finance/fuel/EurowagText.h"
#include "finance/fuel/tests/EurowagFixtures.h"
#include "testing/QtPrinters.h"
#include "testing/RunTask.h"
#include "testing/TextPdf.h"
#include "testing/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

namespace fx = fuelfixtures;
using testing::runTask;
using testing::writeZip;
using testing::ZipWriterEntry;

// The lines as PDF pages of 60 lines each.
QByteArray pdfOf(const QStringList& lines)
{
    // Cuts the lines into blocks of 60; mid() stops at the end of the list, so the last page
    // simply holds the rest. An empty list gives no pages at all.
    QList<QStringList> pages;
    for (qsizetype i = 0; i < lines.size(); i += 60)
        pages << lines.mid(i, 60);
    return testing::writeTextPdf(pages);
}

// A document as plain lines, before it becomes a file. The tests either print it to a PDF for the
// full path or hand its text straight to the cover parser.
struct PackageText {
    QString name;
    QStringList lines;
};

// The cover and its seven documents. The order matters to the tests, which change entries by
// position: 0 is the cover, 2 the toll invoice, 4 the Austrian one, 7 the financing document.
QList<PackageText> packageTexts()
{
    return {{u"cover_BG1234567890.pdf"_s, fx::coverSheet()}, {u"fuel_1000000001.pdf"_s, fx::fuelInvoice()},
        {u"toll_1000000002.pdf"_s, fx::sapTollInvoice()}, {u"statement_1000000003.pdf"_s, fx::nav4Statement()},
        {u"austria_1000000004.pdf"_s, fx::austrianToll()}, {u"request_1000000005.pdf"_s, fx::paymentRequest()},
        {u"fees_1000000006.pdf"_s, fx::feeInvoice()}, {u"financing_1000000007.pdf"_s, fx::vatFinancing()}};
}

// The same package as real PDF files, in the same order, so that index 0 is the cover and index 1
// the fuel invoice.
QList<NamedFileBytes> packagePdfs()
{
    QList<NamedFileBytes> files;
    for (const PackageText& text : packageTexts())
        files.append({text.name, pdfOf(text.lines)});
    return files;
}

// Starts with an entry for the folder itself and puts every file below it, compressed. A reader
// therefore has to skip the folder entry and take the folder off the document names.
QByteArray zipOf(const QList<NamedFileBytes>& files, const QString& folder = u"statement/"_s)
{
    QList<ZipWriterEntry> entries{{.name = folder}};
    for (const NamedFileBytes& file : files)
        entries.append({.name = folder + file.name, .data = file.content, .deflate = true});
    return writeZip(entries);
}

// Skips PDF and ZIP: each document becomes one text with line breaks between its lines, the form
// parseEurowagCover takes. Cover rules can so be tested without writing files.
QList<EurowagSourceText> coverRecords(const QList<PackageText>& texts)
{
    QList<EurowagSourceText> records;
    for (const PackageText& text : texts)
        records.append({text.name, text.lines.join(u'\n')});
    return records;
}

// A well-formed PDF whose page tree holds no page.
QByteArray pagelessPdf()
{
    // Catalog and page tree are valid and only the count is 0, so the file opens and it is the
    // page check that has to refuse it.
    return testing::writeRawPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

// Runs any callable and returns the import error's message, or "(read)" if it went through.
// Expected successes can thus be compared in the same way as refusals; other exceptions reach
// gtest.
template <typename Run>
QString packageFailureOf(Run run)
{
    try {
        run();
    } catch (const EurowagImportError& error) {
        return error.message();
    }
    return u"(read)"_s;
}

TEST(EurowagPackageTest, APackageReadsIntoOneDraftFromAZipOrItsPdfs)
{
    const QList<NamedFileBytes> pdfs = packagePdfs();
    // The upper-case extension and the blank in the name are deliberate: neither may keep the
    // archive from being recognised.
    const EurowagImportDraft zipped = readEurowagImport({{u"Eurowag March.ZIP"_s, zipOf(pdfs)}});
    QList<NamedFileBytes> loose = pdfs;
    // Moves the first three files to the end, which puts the cover at index 5 and the statement at
    // the front.
    std::rotate(loose.begin(), loose.begin() + 3, loose.end()); // the cover need not come first
    const EurowagImportDraft picked = runTask(readEurowagImportInBackground(loose));

    EXPECT_EQ(zipped.coverReference, u"BG1234567890"_s);
    EXPECT_EQ(zipped.issueDate, QDate(2024, 3, 5));
    EXPECT_EQ(zipped.dueDate, QDate(2024, 3, 20));
    EXPECT_EQ(zipped.supplierName, u"W.A.G. Issuing Services, a.s."_s);
    EXPECT_EQ(zipped.supplierTaxId, u"CZ05021910"_s);
    EXPECT_EQ(zipped.currency, u"EUR"_s);
    // One term per document, in package order. The financing document adds only its commission of
    // 1500, not its principal of 100000.
    EXPECT_EQ(zipped.netCents, 30000 + 10000 + 5000 + 5000 + 3002 + 1000 + 1500);
    EXPECT_EQ(zipped.vatCents, 6000 + 1900 + 0 + 1000 + 0 + 200 + 0);
    ASSERT_EQ(zipped.attachments.size(), 8);
    EXPECT_EQ(zipped.attachments[0].name, u"cover_BG1234567890.pdf"_s);
    // The bytes went through compression and back and must come out identical, because the
    // attachments are the source files themselves.
    EXPECT_EQ(zipped.attachments[0].content, pdfs[0].content);

    QStringList summaries;
    // Seven summaries for eight attachments: the cover is kept as a file but is not one of the
    // documents.
    for (const EurowagSourceDocument& document : zipped.documents)
        summaries << document.summaryText();
    EXPECT_EQ(summaries, (QStringList{u"1000000001 | fuelInvoice | BG"_s, u"1000000002 | tollInvoice | DE"_s,
                             u"1000000003 | tollStatement | HU"_s, u"1000000004 | tollInvoice | AT"_s,
                             u"1000000005 | paymentRequest | PL"_s, u"1000000006 | feeInvoice | RO"_s,
                             u"1000000007 | vatFinancing | CZ"_s}));
    QStringList keys;
    for (const EurowagCostLine& line : zipped.costLines)
        keys << line.key + u'=' + QString::number(line.netCents) + u'+' + QString::number(line.vatCents);
    // A key is the document number and the line's position, or the word "commission". Splitting
    // must lose no cent: for 1000000002, 3333 + 3333 + 3334 = 10000 net and 633 + 633 + 634 = 1900
    // VAT.
    EXPECT_EQ(keys, (QStringList{u"1000000001:1=20000+4000"_s, u"1000000001:2=10000+2000"_s, u"1000000002:1=3333+633"_s,
                         u"1000000002:2=3333+633"_s, u"1000000002:3=3334+634"_s, u"1000000003:1=2000+0"_s,
                         u"1000000003:2=3000+0"_s, u"1000000004:1=2500+500"_s, u"1000000004:2=2500+500"_s,
                         u"1000000005:1=1000+0"_s, u"1000000005:2=1000+0"_s, u"1000000005:3=1000+0"_s,
                         u"1000000005:4=2+0"_s, u"1000000006:1=400+80"_s, u"1000000006:2=600+120"_s,
                         u"1000000007:commission=1500+0"_s}));
    // Index 5 is the first line of document 1000000003, after two fuel and three toll lines.
    EXPECT_EQ(zipped.costLines[5].plate, u"CB1234AK"_s);
    // The note on the whole package comes first, then those on single documents in their order.
    // The two documents without stated VAT keep 0 and say so instead of getting a calculated
    // amount.
    EXPECT_EQ(zipped.reviewNotes,
        (QStringList{u"The provider balance or offset requires review; no settlement will be assumed."_s,
            u"1000000003: VAT is not stated on the source document and has not been inferred."_s,
            u"1000000005: VAT is not stated on the source document and has not been inferred."_s,
            u"1000000007: VAT financing is separate from operating costs; only the commission is included. Review the "
            u"provider balance before posting. No payment or settlement has been inferred."_s,
            u"1000000007: reverse charge is stated; preserve the source tax treatment."_s}));
    ASSERT_EQ(zipped.statements.size(), 7);
    EXPECT_EQ(zipped.statements[6].describe(), u"1000000007: invoiced EUR -1000.00, balance EUR 0.00, payable EUR 0.00."_s);
    EXPECT_TRUE(zipped.requiresReview);
    EXPECT_TRUE(zipped.coverColumnsConfirmed);
    // Confirmed columns are not enough. The financing row is invoiced at -1000.00 with a balance
    // of 0.00, yet no settlement is offered and the amount reads 0 instead of that difference.
    EXPECT_FALSE(zipped.hasProviderSettlement());
    EXPECT_EQ(zipped.providerSettlementCents(), 0);

    // A refusal on the worker comes back as the same error on the caller's thread.
    try {
        // One PDF alone cannot be a package. runTask has to rethrow the worker's error with its
        // type intact, or the catch below would miss it.
        runTask(readEurowagImportInBackground({loose.front()}));
        ADD_FAILURE() << "one PDF was read as a package";
    } catch (const EurowagImportError& error) {
        EXPECT_EQ(error.message(), u"Include the cover sheet and all its supporting PDFs."_s);
    }

    // The loose PDFs, in another order, give the same costs and the same fingerprint.
    EXPECT_EQ(picked.fingerprint(), zipped.fingerprint());
    EXPECT_EQ(picked.costLines.size(), zipped.costLines.size());
    EXPECT_EQ(zipped.marker(), u"[EUROWAG_IMPORT_V1:"_s + zipped.fingerprint() + u']');
    EXPECT_EQ(zipped.fingerprint().size(), 64);
    // The marker is found inside longer text, so notes around it do no harm. Absent notes are
    // simply no import.
    EXPECT_TRUE(zipped.isImportOf(u"Imported. "_s + zipped.marker()));
    EXPECT_FALSE(zipped.isImportOf(std::nullopt));
}

TEST(EurowagPackageTest, TheIntakeRefusesWhatItCannotSafelyRead)
{
    const QList<NamedFileBytes> pdfs = packagePdfs();
    // Real, readable PDFs serve as contents, so that a refusal comes from the damaged archive
    // field and not from the document.
    const QByteArray cover = pdfs[0].content;
    const QByteArray fuel = pdfs[1].content;
    const auto zip = [](const QList<ZipWriterEntry>& entries, const testing::ZipWriterOptions& options = {}) {
        return QList<NamedFileBytes>{{u"package.zip"_s, writeZip(entries, options)}};
    };
    // 101 entries, one above the limit, with different names and contents. Equal ones could be
    // refused as duplicates before the count is tested.
    QList<ZipWriterEntry> many;
    for (int i = 0; i < 101; ++i)
        many.append({.name = u"f%1.pdf"_s.arg(i), .data = "%PDF-" + QByteArray::number(i)});
    QList<NamedFileBytes> tooManyFiles;
    for (int i = 0; i < 101; ++i)
        tooManyFiles.append({u"f%1.pdf"_s.arg(i), "%PDF-" + QByteArray::number(i)});

    struct Case {
        const char* what;
        QList<NamedFileBytes> files;
        QString message;
    };
    // Each case breaks one rule. The 30 MB file is 5 bytes over because of its "%PDF-" start. The
    // ZIP64 entry only declares 21 MB while its data is small, so the declared size alone must
    // refuse it. A PDF without pages gets the page limit's message, and an empty second page
    // stands for a scan without text.
    const QList<Case> cases = {
        {"nothing chosen", {}, u"Select one ZIP or up to 100 PDF files."_s},
        {"101 PDFs", tooManyFiles, u"Select one ZIP or up to 100 PDF files."_s},
        {"a ZIP with a PDF", {{u"a.zip"_s, zipOf(pdfs)}, {u"b.pdf"_s, cover}}, u"Select one ZIP, or select the PDFs without a ZIP."_s},
        {"a file over 30 MB", {{u"a.pdf"_s, "%PDF-" + QByteArray(30 * 1024 * 1024, ' ')}},
            u"The selected file exceeds the 30 MB limit."_s},
        {"no archive behind the name", {{u"a.zip"_s, cover}}, u"Invalid ZIP, too many entries, or a split archive."_s},
        {"101 entries", zip(many), u"Invalid ZIP, too many entries, or a split archive."_s},
        {"a split archive", zip({{.name = u"a.pdf"_s, .data = cover}}, {.disk = 1, .directoryDisk = 1}),
            u"Invalid ZIP, too many entries, or a split archive."_s},
        {"an unsafe entry", zip({{.name = u"docs/../cover.pdf"_s, .data = cover}}), u"Unsafe document path in package."_s},
        {"a drive letter", zip({{.name = u"C:/cover.pdf"_s, .data = cover}}), u"Unsafe document path in package."_s},
        {"names differing in case", zip({{.name = u"a.pdf"_s, .data = cover}, {.name = u"A.PDF"_s, .data = fuel}}),
            u"Duplicate ZIP entry."_s},
        {"A/ beside a/", zip({{.name = u"A/"_s}, {.name = u"a/"_s}}), u"Duplicate ZIP entry."_s},
        {"a symbolic link", zip({{.name = u"a.pdf"_s, .data = cover, .externalAttributes = 0xA1FF0000}}),
            u"Encrypted, linked or unsupported ZIP entries cannot be imported."_s},
        {"encrypted", zip({{.name = u"a.pdf"_s, .data = cover, .flags = 1}}),
            u"Encrypted, linked or unsupported ZIP entries cannot be imported."_s},
        {"local name differs", zip({{.name = u"a.pdf"_s, .data = cover, .localName = u"b.pdf"_s}}),
            u"Conflicting ZIP entry metadata."_s},
        {"a 4-byte entry", zip({{.name = u"a.pdf"_s, .data = "%PDF"}}), u"The expanded ZIP exceeds the import limits."_s},
        {"a ZIP64 size beyond the limit",
            zip({{.name = u"a.pdf"_s, .data = cover, .declaredSize = 21ULL * 1024 * 1024, .zip64 = true}}, {.zip64End = true}),
            u"The expanded ZIP exceeds the import limits."_s},
        {"not a PDF inside", zip({{.name = u"notes.txt"_s, .data = "hello"}}), u"The ZIP must contain PDF documents only."_s},
        {"a bad CRC", zip({{.name = u"a.pdf"_s, .data = cover, .crc = 7}, {.name = u"b.pdf"_s, .data = fuel}}),
            u"A ZIP entry failed its size or checksum verification."_s},
        {"only the cover", zip({{.name = u"cover.pdf"_s, .data = cover}}), u"Include the cover sheet and all its supporting PDFs."_s},
        {"a text file named .pdf", {{u"x.pdf"_s, "plain text"}, {u"y.pdf"_s, cover}},
            u"x.pdf: invalid PDF or the 20 MB document limit was exceeded."_s},
        {"a PDF without pages", {{u"cover.pdf"_s, cover}, {u"empty.pdf"_s, pagelessPdf()}},
            u"empty.pdf: PDF exceeds the 100-page limit."_s},
        {"bytes that only start like a PDF", {{u"cover.pdf"_s, cover}, {u"broken.pdf"_s, "%PDF-1.4 nothing more"}},
            u"Unable to read this Eurowag package (PdfTextError)."_s},
        {"a scanned page among text pages",
            {{u"cover.pdf"_s, cover}, {u"scan.pdf"_s, testing::writeTextPdf({{u"FUEL_INVOICE"_s}, {}})}},
            u"scan.pdf: a page has no text layer; use manual import."_s},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message, since all of them fail at the same line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(packageFailureOf([&] { readEurowagImport(c.files); }), c.message);
    }
    // The archive's refusals read in the reader's language; one naming a document stays as written.
    try {
        readEurowagImport({{u"a.zip"_s, cover}});
        ADD_FAILURE() << "a PDF named .zip was read";
    } catch (const EurowagImportError& error) {
        // The same error object gives both languages, so the text is chosen when it is read and
        // not when it is thrown.
        EXPECT_EQ(error.message(Language::bulgarian), QString::fromUtf8("Невалиден ZIP, твърде много файлове в него или разделен архив."));
        EXPECT_EQ(error.message(Language::english), u"Invalid ZIP, too many entries, or a split archive."_s);
    }

    // ZIP64 records and a folder of entries read like any other archive.
    QList<ZipWriterEntry> zip64;
    // Each entry and the end of the archive use the 64-bit records although the sizes are small. A
    // reader that takes sizes only from the 32-bit fields would fail here.
    for (const NamedFileBytes& file : pdfs)
        zip64.append({.name = u"p/"_s + file.name, .data = file.content, .zip64 = true});
    EXPECT_EQ(readEurowagImport({{u"p.zip"_s, writeZip(zip64, {.zip64End = true})}}).documents.size(), 7);
}

TEST(EurowagPackageTest, EachPdfIsAdmittedOnceWithinTheLimits)
{
    const QByteArray pdf("%PDF-1 a");
    // One file offered for admission; an empty failure means that it must be accepted.
    struct Step {
        QString path;
        QByteArray bytes;
        QString failure;
    };
    // Steps within a run share one admission, so a later step can clash with an earlier one: by
    // name regardless of case, or by content under another name. A doubled slash is tolerated, but
    // "..", "." and a leading slash are not, also with backslashes. The big files meet the limit
    // exactly: 5 + 20 MB - 5 passes, one byte more does not.
    const QList<QList<Step>> runs = {
        {{u"Invoice.PDF"_s, pdf, {}}, {u"invoice.pdf"_s, "%PDF-other", u"invoice.pdf: duplicate PDF in the package."_s}},
        {{u"a.pdf"_s, pdf, {}}, {u"b.pdf"_s, pdf, u"b.pdf: duplicate PDF in the package."_s}},
        {{u"docs//cover.pdf"_s, pdf, {}}},
        {{u"docs\\..\\cover.pdf"_s, pdf, u"Unsafe document path in package."_s}},
        {{u"./cover.pdf"_s, pdf, u"Unsafe document path in package."_s}},
        {{u"/cover.pdf"_s, pdf, u"Unsafe document path in package."_s}},
        {{u"a.pdf"_s, "%PDF", u"a.pdf: invalid PDF or the 20 MB document limit was exceeded."_s}},
        {{u"a.txt"_s, pdf, u"a.txt: only PDF documents are supported inside a Eurowag package."_s}},
        {{u"big.pdf"_s, "%PDF-" + QByteArray(20 * 1024 * 1024 - 5, 'x'), {}},
            {u"bigger.pdf"_s, "%PDF-" + QByteArray(20 * 1024 * 1024 - 4, 'x'),
                u"bigger.pdf: invalid PDF or the 20 MB document limit was exceeded."_s}},
    };
    for (const QList<Step>& run : runs) {
        // A new admission for each run; otherwise the bytes reused between runs would be refused
        // as duplicates.
        EurowagAdmission admission;
        for (const Step& step : run) {
            SCOPED_TRACE(step.path.toStdString());
            EXPECT_EQ(packageFailureOf([&] { admitPackagePdf(admission, step.path, step.bytes); }),
                step.failure.isEmpty() ? u"(read)"_s : step.failure);
        }
    }
    EurowagAdmission admission;
    admitPackagePdf(admission, u"docs//cover.pdf"_s, pdf);
    // Only the last part of the path is kept as the document's name.
    EXPECT_EQ(admission.admitted.front().name, u"cover.pdf"_s);
    // The cover plus 99 more files make exactly 100, which is still allowed. Contents differ
    // through the number, so the duplicate check stays quiet.
    for (int i = 1; i < 100; ++i)
        admitPackagePdf(admission, u"f%1.pdf"_s.arg(i), "%PDF-" + QByteArray::number(i));
    EXPECT_EQ(admission.admitted.size(), 100);
    // The 101st file is tiny, so this refusal comes from the number of files although the message
    // speaks of limits in general.
    EXPECT_EQ(packageFailureOf([&] { admitPackagePdf(admission, u"small.pdf"_s, "%PDF-small"); }),
        u"The expanded package exceeds the import limits."_s);
}

TEST(EurowagPackageTest, TheCoverSheetAndThePackageMustAgree)
{
    const QList<PackageText> texts = packageTexts();
    // Swaps only the cover and leaves the documents as they are, so any disagreement comes from
    // the sheet.
    const auto withCover = [&](const QStringList& cover) {
        QList<PackageText> changed = texts;
        changed[0].lines = cover;
        return changed;
    };
    // Replaces the whole first line that contains the text, not just the matching part, and then
    // stops. If nothing matches, the sheet stays as it was and the case shows up as "(read)".
    const auto coverWith = [](const QString& from, const QString& to) {
        QStringList cover = fx::coverSheet();
        for (QString& line : cover)
            if (line.contains(from)) {
                line = to;
                break;
            }
        return cover;
    };
    QList<PackageText> twoCovers = texts;
    twoCovers.append({u"again.pdf"_s, fx::coverSheet()});
    QList<PackageText> missing = texts;
    // The higher index goes first; removing 2 first would shift the Austrian invoice from 4 to 3
    // and the wrong document would go.
    missing.removeAt(4);
    missing.removeAt(2);
    QList<PackageText> unlisted = texts;
    // Changes the number everywhere in the text but not in the file name, which still says
    // 1000000002. The refusal names the number from the text.
    unlisted[2].lines.replaceInStrings(u"1000000002"_s, u"1000000099"_s);
    QList<PackageText> twice = texts;
    // The added line makes the text differ from the first fee invoice, so the repeated document
    // number is what gives it away.
    twice.append({u"copy.pdf"_s, fx::feeInvoice() << u"copy"_s});
    QList<PackageText> financingFails = texts;
    // Raises the commission by 1.00 without touching the principal or the printed total, so the
    // three no longer add up.
    financingFails[7].lines.replaceInStrings(u"RCH 0 15,00"_s, u"RCH 0 16,00"_s);

    struct Case {
        const char* what;
        QList<PackageText> texts;
        QString message;
    };
    // The total must match the payable column: -368,98 is the invoiced sum, lower by the 1000.00
    // of financing, and is refused. In the case of the row that is off, the total is raised by the
    // same cent, 631,03, so the sheet itself adds up and only the comparison with the fuel invoice
    // can fail.
    const QList<Case> cases = {
        {"no texts", {}, u"Select a Eurowag cover sheet and its documents."_s},
        {"two covers", twoCovers, u"Exactly one supported Eurowag cover sheet is required."_s},
        {"no payment reference", withCover(coverWith(u"PAYMENT REFERENCE"_s, u"PAYMENT"_s)),
            u"Missing PAYMENT REFERENCE on the cover sheet."_s},
        {"row in another currency", withCover(coverWith(u"1000000003"_s, u"1000000003 HU Toll 50,00 50,00 50,00 HUF"_s)),
            u"Unsupported cover currency or document row."_s},
        {"row with three decimals", withCover(coverWith(u"1000000003"_s, u"1000000003 HU Toll 50,000 50,00 50,00 EUR"_s)),
            u"A monetary value has unsupported precision."_s},
        {"a row twice", withCover(coverWith(u"1000000003"_s, u"1000000004 AT Toll 60,00 60,00 60,00 EUR"_s)),
            u"Duplicate document 1000000004 in the cover sheet."_s},
        {"total of the invoiced column", withCover(coverWith(u"Total payment"_s, u"Total payment -368,98 EUR"_s)),
            u"The cover sheet document amounts do not reconcile to its total."_s},
        {"no total", withCover(coverWith(u"Total payment"_s, u"Payment"_s)), u"The cover total could not be read."_s},
        {"missing documents", missing, u"Missing cover documents: 1000000002, 1000000004."_s},
        {"a document not on the cover", unlisted, u"Document 1000000099 is not listed on the cover sheet."_s},
        {"a document twice", twice, u"Duplicate document 1000000006 in the selected files."_s},
        {"a row amount off", withCover(fx::coverSheet(u"360,01"_s, u"119,00"_s, u"631,03"_s)),
            u"Document 1000000001 does not match its cover sheet amount."_s},
        {"a failing financing document stops the import", financingFails,
            u"1000000007: financing principal, commission and printed total do not reconcile."_s},
        {"wrong TIN", withCover(coverWith(u"TIN: CZ05021910"_s, u"TIN: CZ05021911"_s)),
            u"The cover supplier identity is unsupported or ambiguous."_s},
        {"two TINs", withCover(coverWith(u"W.A.G. Issuing"_s, u"W.A.G. Issuing Services, a.s. TIN: CZ1"_s)),
            u"The cover supplier identity is unsupported or ambiguous."_s},
        {"another seller", withCover(coverWith(u"W.A.G. Issuing"_s, u"Other Issuing a.s."_s)),
            u"The cover supplier identity is unsupported or ambiguous."_s},
        {"no seller block", withCover(coverWith(u"SELLER"_s, u"From"_s)), u"The cover seller block is missing."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(packageFailureOf([&] { parseEurowagCover(coverRecords(c.texts), {}); }), c.message);
    }
}

TEST(EurowagPackageTest, DoubtsBecomeReviewNotesAndTheEditableDraft)
{
    // Only the fuel invoice and an unknown template on the cover; their rows fully payable.
    QList<PackageText> texts = {{u"cover.pdf"_s,
                                    {u"COVER_LETTER"_s, u"PAYMENT REFERENCE BG1234567890"_s, u"DATE OF ISSUE 05.03.2024"_s,
                                        u"DUE DATE 20.03.2024"_s, u"Seller: W.A.G. Issuing Services, a.s. TIN: CZ05021910"_s,
                                        u"1000000001 BG Fuel 360,00 360,00 360,00 EUR"_s,
                                        u"1000000008 BG Other 120,00 120,00 120,00 EUR"_s, u"Total payment 480,00 EUR"_s}},
        {u"fuel.pdf"_s, fx::fuelInvoice()},
        {u"other_1000000008.pdf"_s,
            {u"Some older layout 1000000008"_s, u"Date of Issue 02.03.2024"_s, u"Total Sum 100,00 20,00 120,00 EUR"_s}}};
    // An unknown layout does not stop the import. Its number is confirmed from file name and text,
    // its total row supplies the amounts, and the doubts become notes.
    const EurowagImportDraft draft = parseEurowagCover(coverRecords(texts), {});
    EXPECT_TRUE(draft.coverColumnsConfirmed); // equal figures need no column headers
    EXPECT_TRUE(draft.requiresReview);
    EXPECT_EQ(draft.reviewNotes,
        (QStringList{u"1000000008: document reference verified from its filename and source text; review the older heading."_s,
            u"1000000008: source details need editable review (other_1000000008.pdf: unsupported or scanned Eurowag document.)."_s}));
    // The key ends in "review" instead of a position, marking the one line that stands for the
    // whole document. Its VAT of 2000 cents is the 20,00 of the "Total Sum" row.
    EXPECT_EQ(draft.costLines.last().key, u"1000000008:review"_s);
    EXPECT_EQ(draft.costLines.last().vatCents, 2000);
    // True even though the amount is 0: the figures are reliable, there is just nothing to settle.
    // Callers have to look at the amount as well.
    EXPECT_TRUE(draft.hasProviderSettlement());
    EXPECT_EQ(draft.providerSettlementCents(), 0);

    // Unequal figures without the column headers: no settlement is assumed.
    texts[0].lines[5] = u"1000000001 BG Fuel 360,00 100,00 100,00 EUR"_s;
    texts[0].lines[7] = u"Total payment 220,00 EUR"_s;
    const EurowagImportDraft offset = parseEurowagCover(coverRecords(texts), {});
    EXPECT_FALSE(offset.coverColumnsConfirmed);
    EXPECT_EQ(offset.reviewNotes.front(), u"The provider balance or offset requires review; no settlement will be assumed."_s);
    EXPECT_FALSE(offset.hasProviderSettlement());
    // The column headers alone turn the same figures into a settlement: 480.00 invoiced minus a
    // balance of 220.00 leaves 260.00. They count even when they come after the rows.
    texts[0].lines << u"Invoiced amount Balance Total to Pay"_s;
    const EurowagImportDraft settled = parseEurowagCover(coverRecords(texts), {});
    EXPECT_TRUE(settled.hasProviderSettlement());
    EXPECT_EQ(settled.providerSettlementCents(), 48000 - 22000);
    EXPECT_EQ(settled.statementInvoicedCents(), 48000);
    EXPECT_EQ(settled.statementPayableCents(), 22000);
}

TEST(EurowagPackageTest, TheFingerprintIdentifiesThePackageNotTheOrderOfItsLines)
{
    // Built by hand so that it adds up: three lines of 100 + 20 cents make 300 net and 60 VAT, and
    // the one statement row is fully payable at 360.
    EurowagImportDraft draft;
    draft.coverReference = u"BG1234567890"_s;
    draft.netCents = 300;
    draft.vatCents = 60;
    for (int i = 1; i <= 3; ++i)
        draft.costLines.append(EurowagCostLine{.key = u"D:%1"_s.arg(i), .netCents = 100, .vatCents = 20});
    draft.statements = {{u"D"_s, 360, 360, 360}};
    const QString fingerprint = draft.fingerprint();
    EXPECT_EQ(fingerprint.size(), 64);

    EurowagImportDraft reordered = draft;
    // Only the order of the lines changes, which must not make it another package.
    std::reverse(reordered.costLines.begin(), reordered.costLines.end());
    EXPECT_EQ(reordered.fingerprint(), fingerprint);

    EurowagImportDraft changedVat = draft;
    // One line gets a cent more VAT while the draft's own total stays at 60, so the lines
    // themselves must enter the fingerprint.
    changedVat.costLines[1].vatCents = 21;
    EXPECT_NE(changedVat.fingerprint(), fingerprint);
    // Fully payable rows stay out of it; once a row differs, all rows enter.
    EurowagImportDraft otherRowSameFigures = draft;
    // Another document number and other amounts, but all three figures of the row are equal, so
    // the row has no influence.
    otherRowSameFigures.statements = {{u"E"_s, 1, 1, 1}};
    EXPECT_EQ(otherRowSameFigures.fingerprint(), fingerprint);
    EurowagImportDraft offset = draft;
    offset.statements = {{u"D"_s, 360, 100, 100}};
    EXPECT_NE(offset.fingerprint(), fingerprint);

    EXPECT_EQ(draft.statementBalanceCents(), 360);
    EurowagImportDraft empty = draft;
    // Without statement rows the draft's own gross stands in for the statement: 300 + 60 = 360
    // both as invoiced and as balance, which leaves a settlement of 0.
    empty.statements.clear();
    empty.coverColumnsConfirmed = true;
    EXPECT_EQ(empty.statementInvoicedCents(), 360);
    EXPECT_EQ(empty.statementBalanceCents(), 360);
    EXPECT_EQ(empty.providerSettlementCents(), 0);
    EXPECT_TRUE(empty.hasProviderSettlement());
    EurowagImportDraft inconsistent = empty;
    // Payable 25 above balance 20 is a contradiction, so no settlement is offered although 100 -
    // 20 would give an amount.
    inconsistent.statements = {{u"D"_s, 100, 20, 25}};
    EXPECT_FALSE(inconsistent.hasProviderSettlement());
    // The fields are cents in the order invoiced, balance, payable. Balance and payable are equal
    // here, so this check would not notice those two being swapped.
    EXPECT_EQ(EurowagStatementSummary({u"D"_s, 10000, 2500, 2500}).describe(),
        u"D: invoiced EUR 100.00, balance EUR 25.00, payable EUR 25.00."_s);
}

} // namespace
} // namespace quorvane
