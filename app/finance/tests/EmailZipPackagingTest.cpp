// Bundled documents packed for mail: entry names, grouping into numbered ZIPs under the size of one
// message, subjects and bodies, and the archives read back with zipinfo and unzip.

#include "core/runtime/AppErrors.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/documents/EmailZipPackaging.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Both name helpers are checked without building an archive. The later tests rely on these rules
// when they look for exact entry names in a ZIP.
TEST(EmailZipPackaging, SafeAndUniqueEntryNames)
{
    // Each row holds the given name, whether just the last path part is kept, and the expected
    // entry name. A run of whitespace turns into one underscore instead of being trimmed, so three
    // spaces give "_" and not "document". Device names match on the whole stem in either case:
    // "nul.pdf" is prefixed, "console.pdf" and "lpt10" are not. With the flag off,
    // "../../etc/passwd" loses its leading dots and its slashes become underscores, which leaves
    // "_.._etc_passwd".
    const std::tuple<QString, bool, QString> safe[] = {
        {u"C:\\scans\\report.final.pdf"_qs, true, u"report.final.pdf"_qs},
        {u"a/b/c.jpg"_qs, true, u"c.jpg"_qs},
        {u"A/1"_qs, false, u"A_1"_qs},
        {u"con"_qs, true, u"_con"_qs},
        {u"nul.pdf"_qs, true, u"_nul.pdf"_qs},
        {u"COM3"_qs, true, u"_COM3"_qs},
        {u"console.pdf"_qs, true, u"console.pdf"_qs},
        {u"lpt10"_qs, true, u"lpt10"_qs},
        {u"..."_qs, true, u"document"_qs},
        {u"   "_qs, true, u"_"_qs},
        {u""_qs, true, u"document"_qs},
        {u"..hidden. . "_qs, true, u"hidden._._"_qs},
        {u"name. ."_qs, true, u"name._"_qs},
        {u"a<b>c:d\"e|f?g*h\x01.txt"_qs, true, u"a_b_c_d_e_f_g_h_.txt"_qs},
        {u"two  words\ttab.pdf"_qs, true, u"two_words_tab.pdf"_qs},
        {u"../../etc/passwd"_qs, true, u"passwd"_qs},
        {u"../../etc/passwd"_qs, false, u"_.._etc_passwd"_qs},
    };
    for (const auto& [name, basenameOnly, expected] : safe)
        EXPECT_EQ(safeZipEntryName(name, basenameOnly), expected) << name.toStdString();

    // The set carries the names taken so far from call to call, and they are compared without
    // case. The third call finds scan.final.pdf taken and _2 held by SCAN.final_2.pdf, so it gets
    // _3.
    QSet<QString> used;
    EXPECT_EQ(uniqueZipEntryName(u"scan.final.pdf"_qs, used), u"scan.final.pdf"_qs);
    EXPECT_EQ(uniqueZipEntryName(u"SCAN.final.pdf"_qs, used), u"SCAN.final_2.pdf"_qs);
    EXPECT_EQ(uniqueZipEntryName(u"scan.final.pdf"_qs, used), u"scan.final_3.pdf"_qs);
    // A name that starts with its single dot has no stem before the extension, so the number goes
    // at the end.
    EXPECT_EQ(uniqueZipEntryName(u".env"_qs, used), u".env"_qs);
    EXPECT_EQ(uniqueZipEntryName(u".env"_qs, used), u".env_2"_qs);
    // With the last argument false a dot is not read as the start of an extension. Otherwise the
    // second Invoice_1.5 would become Invoice_1_2.5, which reads like another document number.
    QSet<QString> bases;
    EXPECT_EQ(uniqueZipEntryName(u"Invoice_105"_qs, bases, false), u"Invoice_105"_qs);
    EXPECT_EQ(uniqueZipEntryName(u"Invoice_105"_qs, bases, false), u"Invoice_105_2"_qs);
    EXPECT_EQ(uniqueZipEntryName(u"Invoice_1.5"_qs, bases, false), u"Invoice_1.5"_qs);
    EXPECT_EQ(uniqueZipEntryName(u"Invoice_1.5"_qs, bases, false), u"Invoice_1.5_2"_qs);
}

// One line of 2 × 50 with 20 % tax gives the payable total of 120.00 that the mail body is checked
// for. The angle brackets in the client name are there to prove the HTML escaping.
Invoice row(const QString& number, const QString& id = {})
{
    Invoice invoice;
    invoice.id = id.isEmpty() ? u"id-"_qs + number : id;
    invoice.invoiceNumber = number;
    invoice.clientName = u"Acme <Ltd>"_qs;
    invoice.currency = u"EUR"_qs;
    InvoiceLineItem line;
    line.quantity = 2;
    line.unitPrice = 50;
    invoice.items = {line};
    invoice.taxRate = 20;
    return invoice;
}

// A size of 0 leaves combinedPdf unset, which is a different case from a PDF that is present but
// has no bytes. With ownPdf false the PDF is still attached, but the bundle says that the
// document's own PDF is not in it.
DocumentBundle bundle(const Invoice& document, qsizetype pdfBytes, QList<InMemoryFile> originals = {}, bool ownPdf = true)
{
    DocumentBundle b;
    b.document = document;
    b.includesDocumentPdf = ownPdf;
    if (pdfBytes > 0) {
        // Random bytes do not compress: the ZIP is as large as the file.
        QByteArray bytes(pdfBytes, Qt::Uninitialized);
        // Seeding with the size makes the bytes the same on each run, so the ZIP sizes near the
        // limit do not vary.
        QRandomGenerator generator{quint32(pdfBytes)};
        for (char& c : bytes)
            c = char(generator.generate() & 0xff);
        b.combinedPdf = InMemoryFile{bytes, u"x.pdf"_qs, u"application/pdf"_qs};
    }
    b.originals = std::move(originals);
    return b;
}

// Returns just the standard output. A tool that cannot start yields an empty text, so the checks
// on the listing fail instead of passing unnoticed.
QString run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(EmailZipPackaging, OneInvoiceWithOriginalsReadBack)
{
    testing::TempDir temp;
    // The first two names reduce to the same base name, so the second must be numbered. The third
    // is a reserved device name without an extension.
    const QList<InMemoryFile> originals = {
        {QByteArray("docx bytes"), u"C:\\Users\\x\\report.final.pdf"_qs, QString()},
        {QByteArray("second"), u"report.final.pdf"_qs, QString()},
        {QByteArray("con"), u"con"_qs, QString()},
    };
    const EmailZipPackagingResult result = runInvoiceEmailZipWorker({{bundle(row(u"A/1"_qs), 1000, originals)}, u"Our Company"_qs});
    ASSERT_EQ(result.packages.size(), 1);
    const EmailZipPackage& p = result.packages[0];
    EXPECT_EQ(p.subject, u"Invoice A/1 from Our Company"_qs);
    EXPECT_EQ(p.attachment.fileName, u"Invoices.zip"_qs);
    EXPECT_EQ(p.attachment.mimeType, u"application/zip"_qs);
    EXPECT_FALSE(p.htmlBody.contains(u"Email 1 of"_qs));
    EXPECT_TRUE(p.htmlBody.contains(u"Acme &lt;Ltd&gt; — EUR 120.00"_qs)) << "values escaped, the payable total";
    EXPECT_TRUE(p.htmlBody.contains(u">Invoice A&#47;1</td>"_qs));
    EXPECT_TRUE(p.htmlBody.contains(u"Included invoices"_qs));
    // The estimate is taken from the finished ZIP and the finished body, so a change to either
    // must come before it is computed.
    EXPECT_EQ(p.estimatedEncodedBytes, estimateMimeMessageSize({p.attachment.bytes.size()}, p.htmlBody));

    // The command line tools need a path, so the archive goes to disk. The file is closed first,
    // as buffered bytes might otherwise be missing when unzip reads it.
    const QString path = temp.filePath(u"p.zip"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(p.attachment.bytes);
    file.close();
    // The -t option makes unzip test the checksum of the entries. A missing tool gives a negative
    // result here and fails the check too.
    EXPECT_EQ(QProcess::execute(u"unzip"_qs, {u"-tq"_qs, path}), 0) << "a valid archive";
    const QString listing = run(u"zipinfo"_qs, {path});
    for (const char* entry : {"Invoice_A_1_documents.pdf", "Invoice_A_1_originals/report.final.pdf",
             "Invoice_A_1_originals/report.final_2.pdf", "Invoice_A_1_originals/_con"})
        EXPECT_TRUE(listing.contains(QLatin1String(entry))) << entry << "\n" << listing.toStdString();
    // One PDF and three originals make four regular files with mode 0644.
    EXPECT_EQ(listing.count(u"-rw-r--r--"_qs), 4) << listing.toStdString();
    EXPECT_EQ(listing.count(u"defN"_qs), 4) << "deflated";
    // Reading the renamed entry back proves that its number belongs to the second file and that
    // the two contents were not swapped.
    EXPECT_EQ(run(u"unzip"_qs, {u"-p"_qs, path, u"Invoice_A_1_originals/report.final_2.pdf"_qs}), u"second"_qs);
}

TEST(EmailZipPackaging, GroupsInOrderUnderTheLimitAndReportsTheOversized)
{
    // Two of these make 14 MiB and must fit, three make 21 MiB and must not. The 18 MiB document
    // below must fail alone, so the limit has to lie between 14 and 18 MiB of raw ZIP.
    const qsizetype seven = 7 * 1024 * 1024;
    // Each fits alone; the first two together, not all three.
    const QList<DocumentBundle> three = {bundle(row(u"1"_qs), seven), bundle(row(u"2"_qs), seven),
        bundle(row(u"3"_qs), seven)};
    const EmailZipPackagingResult grouped = runInvoiceEmailZipWorker({three, u"Our Company"_qs});
    ASSERT_EQ(grouped.packages.size(), 2);
    EXPECT_EQ(grouped.packages[0].documents.size(), 2);
    EXPECT_EQ(grouped.packages[1].documents.size(), 1);
    EXPECT_EQ(grouped.packages[0].attachment.fileName, u"Invoices_1_of_2.zip"_qs);
    EXPECT_EQ(grouped.packages[1].attachment.fileName, u"Invoices_2_of_2.zip"_qs);
    // A package with several documents gets the general subject, while a package with one names
    // its number. The second subject also shows that the order was kept: document 3 is the one
    // left over.
    EXPECT_EQ(grouped.packages[0].subject, u"Invoices from Our Company (1/2)"_qs);
    EXPECT_EQ(grouped.packages[1].subject, u"Invoice 3 from Our Company (2/2)"_qs);
    EXPECT_TRUE(grouped.packages[1].htmlBody.contains(u"This is email 2 of 2 for this bulk invoice send."_qs));
    EXPECT_TRUE(grouped.packages[1].htmlBody.contains(u"1 invoice(s) from Our Company. ZIP attached · Email 2 of 2."_qs));
    for (const EmailZipPackage& p : grouped.packages)
        EXPECT_LE(p.estimatedEncodedBytes, kEmailZipMaxEncodedBytes);

    // A document too large alone is only reported; the package goes on with the next one.
    const QList<DocumentBundle> withHuge = {bundle(row(u"1"_qs), 1000), bundle(row(u"big"_qs), 18 * 1024 * 1024),
        bundle(row(u"3"_qs), 1000)};
    const EmailZipPackagingResult reported = runInvoiceEmailZipWorker({withHuge, u"S"_qs});
    ASSERT_EQ(reported.oversized.size(), 1);
    EXPECT_EQ(reported.oversized[0].document.document.invoiceNumber, u"big"_qs);
    EXPECT_GT(reported.oversized[0].estimatedEncodedBytes, kEmailZipMaxEncodedBytes);
    // Documents 1 and 3 share one package, so the oversized one between them neither closes the
    // open package nor counts as an email.
    ASSERT_EQ(reported.packages.size(), 1);
    EXPECT_EQ(reported.packages[0].documents.size(), 2);

    EXPECT_TRUE(runInvoiceEmailZipWorker({{}, u"S"_qs}).packages.isEmpty());

    // Same numbers in different case stay apart.
    const EmailZipPackagingResult twins = runInvoiceEmailZipWorker({{bundle(row(u"A/1"_qs), 10), bundle(row(u"a/1"_qs), 10)}, u"S"_qs});
    ASSERT_EQ(twins.packages.size(), 1);
    // Entry names stand uncompressed in the ZIP headers, so they can be searched for in the raw
    // bytes. The number is added to the base name before the suffix: Invoice_a_1 becomes
    // Invoice_a_1_2, then _documents.pdf follows.
    EXPECT_TRUE(twins.packages[0].attachment.bytes.contains("Invoice_A_1_documents.pdf"));
    EXPECT_TRUE(twins.packages[0].attachment.bytes.contains("Invoice_a_1_2_documents.pdf"));
}

TEST(EmailZipPackaging, NotesAndRelatedFilesChangeTheWords)
{
    // The credit-note: prefix of the id marks this row as a note. Together with a plain invoice it
    // forces the neutral wording and the name Documents.zip.
    const Invoice note = row(u"CN-1"_qs, u"credit-note:n1"_qs);
    const EmailZipPackagingResult mixed = runInvoiceEmailZipWorker({{bundle(note, 10), bundle(row(u"5"_qs), 10)}, u"S"_qs});
    ASSERT_EQ(mixed.packages.size(), 1);
    EXPECT_EQ(mixed.packages[0].subject, u"Financial documents from S"_qs);
    EXPECT_EQ(mixed.packages[0].attachment.fileName, u"Documents.zip"_qs);
    EXPECT_TRUE(mixed.packages[0].htmlBody.contains(u"<title>Financial documents from S</title>"_qs));
    EXPECT_TRUE(mixed.packages[0].htmlBody.contains(u"one PDF per document with the selected related files"_qs));
    EXPECT_TRUE(mixed.packages[0].attachment.bytes.contains("CreditNote_CN-1_documents.pdf"));
    EXPECT_TRUE(mixed.packages[0].htmlBody.contains(u"Credit Note CN-1"_qs));

    const EmailZipPackagingResult related = runInvoiceEmailZipWorker({{bundle(row(u"9"_qs), 10, {}, false)}, u"S"_qs});
    EXPECT_EQ(related.packages[0].subject, u"Documents for Invoice 9 from S"_qs);
    EXPECT_EQ(related.packages[0].attachment.fileName, u"Documents.zip"_qs);
    EXPECT_TRUE(related.packages[0].htmlBody.contains(u"Related invoices"_qs));
    EXPECT_TRUE(related.packages[0].htmlBody.contains(u"Invoice and note PDFs are not included."_qs));

    // Gives the error text, or an empty string when nothing was thrown, which matches none of the
    // expected messages. Other exception types pass through and fail the test.
    const auto failure = [](DocumentBundle b) {
        try {
            runInvoiceEmailZipWorker({{b}, u"S"_qs});
        } catch (const StateError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(failure(bundle(row(u"7"_qs), 0)), u"No files to send for 7"_qs);
    // The PDF is set but has no bytes, so the error is about an empty file and not about having no
    // files to send.
    DocumentBundle emptyPdf = bundle(row(u"7"_qs), 0);
    emptyPdf.combinedPdf = InMemoryFile{QByteArray(), u"x.pdf"_qs, QString()};
    EXPECT_EQ(failure(emptyPdf), u"The document PDF is empty: Invoice_7"_qs);
    // The message quotes the original name as it was given, path included, and not the cleaned
    // entry name.
    EXPECT_EQ(failure(bundle(row(u"7"_qs), 0, {{QByteArray(), u"c:\\a.jpg"_qs, QString()}})),
        u"The original document is empty: c:\\a.jpg"_qs);

    // On the worker, with the same answer.
    const EmailZipPackagingResult background = runTask(buildInvoiceEmailZips(u"S"_qs, {bundle(row(u"9"_qs), 10)}));
    EXPECT_EQ(background.packages.size(), 1);
}

} // namespace
} // namespace quorvane
