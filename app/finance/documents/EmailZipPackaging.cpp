/*
 * Packs prepared document bundles into as few ZIP mails as input order allows and words each mail.
 * The worker compresses a bundle's files once, tests whether they fit a mail of their own, then
 * tries to add them to the package still open and closes that package when they do not fit. Names,
 * subjects and final bodies come in a second pass, because "2 of 3" needs the finished count. The
 * size tests and the final mails use the same body builder, so text added there is counted in the
 * limits. The coroutine runs the worker on a pool thread with its own copies.
 */
#include "finance/documents/EmailZipPackaging.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/AppErrors.h"
#include "finance/api/FinanceDocuments.h"
#include "settings/api/EmailHtml.h"
#include "settings/api/GmailSending.h"

#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <zlib.h>

#include <qcoro/qcorofuture.h>

// The ZIPs are written over zlib here rather than through QuaZip: QuaZip exports minizip's zip*
// names with an ABI of its own, and libxlsxwriter, which saves the spreadsheets of the same
// process through those names, would bind to QuaZip's copies.

namespace quorvane {

namespace {

// ZIP fields are little-endian, so the low byte goes first: 0x0800 is written as 00 08. Bits above
// the sixteenth are dropped.
void put16(QByteArray& out, quint32 v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// Low half first, which gives signatures their known look: 0x04034b50 comes out as 50 4b 03 04,
// "PK" and two control bytes.
void put32(QByteArray& out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// One word without blanks, because it begins file and folder names in the ZIP; the text shown to
// readers comes from documentKindLabel instead.
QString kindWord(const Invoice& row)
{
    switch (documentKind(row)) {
    case FinanceDocumentTableType::debitNote: return u"DebitNote"_qs;
    case FinanceDocumentTableType::creditNote: return u"CreditNote"_qs;
    case FinanceDocumentTableType::invoice: break;
    }
    return u"Invoice"_qs;
}

// One document with its own PDF is enough to switch the wording of the whole package.
bool anyOwnPdf(const QList<PackagedDocument>& documents)
{
    return std::any_of(documents.begin(), documents.end(), [](const PackagedDocument& d) { return d.includesDocumentPdf; });
}

bool anyNote(const QList<PackagedDocument>& documents)
{
    return std::any_of(documents.begin(), documents.end(), [](const PackagedDocument& d) { return isNoteRow(d.document); });
}

// With one document the heading names it, with several it names the group and the sender. Notes
// change the group word only when own PDFs are included; without them it stays "Documents".
QString headingOf(const QList<PackagedDocument>& documents, bool ownPdfs, const QString& senderName)
{
    if (documents.size() == 1) {
        const Invoice& row = documents.first().document;
        return (ownPdfs ? QString() : u"Documents for "_qs) + documentKindLabel(row) + u' ' + row.invoiceNumber;
    }
    const QString group = !ownPdfs ? u"Documents"_qs : anyNote(documents) ? u"Financial documents"_qs : u"Invoices"_qs;
    return group + u" from "_qs + senderName;
}

struct SizeTest {
    bool tooLarge = false;
    qint64 encoded = 0;
};

// Two estimates must pass: the encoded message against the caller's limit and the Gmail limit,
// then the raw size. While grouping, the number of packages is unknown, so the number of documents
// stands in for it. A package holds at least one document, so that count is never below the final
// one and the tested "of N" text is not shorter than the sent one.
SizeTest testSize(const QList<PackagedDocument>& documents, qint64 zipBytes, int packageNumber, int documentCount,
    const QString& senderName, qint64 maxEncoded)
{
    const bool ownPdfs = anyOwnPdf(documents);
    const QString body = buildBulkEmailBody(packageNumber, senderName, ownPdfs, documents, documentCount);
    SizeTest t;
    t.encoded = estimateMimeMessageSize({zipBytes}, body);
    t.tooLarge = t.encoded > maxEncoded || t.encoded > kGmailMaxEncodedBytes;
    if (!t.tooLarge) {
        const QString first = buildBulkEmailBody(1, senderName, ownPdfs, documents, documentCount);
        t.tooLarge = estimateEmailSizeBytes({zipBytes}, first) > kGmailMaxRawBytes;
    }
    return t;
}

// The three members describe the same package and are replaced together. The entries are kept so
// that a further document can be joined without compressing the earlier ones again.
struct OpenPackage {
    QList<PackagedDocument> documents;
    QList<ZipArchiveWriter::Entry> entries;
    QByteArray bytes;
};

} // namespace

// The CRC is taken over the uncompressed bytes, as ZIP requires. The negative window bits ask for
// raw deflate data: a ZIP entry has no room for zlib's own header and trailer.
ZipArchiveWriter::Entry ZipArchiveWriter::compress(const QString& name, const QByteArray& bytes)
{
    Entry entry;
    entry.name = name;
    entry.size = bytes.size();
    entry.crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
    // Zeroed members make zlib use its default allocators; they must be set before deflateInit2
    // reads them.
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw StateError(u"Could not start compressing "_qs + name);
    // Asked after the initialisation, since the bound depends on the stream's settings. A buffer
    // of this size lets a single deflate call with Z_FINISH take the whole input.
    entry.compressed.resize(qsizetype(deflateBound(&stream, uLong(bytes.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(entry.compressed.data());
    stream.avail_out = uInt(entry.compressed.size());
    const int status = deflate(&stream, Z_FINISH);
    // Cut to what was really written and the slack given back, because entries stay in memory
    // while packages are grouped.
    entry.compressed.resize(qsizetype(stream.total_out));
    entry.compressed.squeeze();
    deflateEnd(&stream);
    // Checked after deflateEnd, so the stream's memory is released before the throw too.
    if (status != Z_STREAM_END)
        throw StateError(u"Could not compress "_qs + name);
    return entry;
}

// One pass fills two buffers: local headers with their data go to the archive, the matching
// directory entries gather beside it and are appended at the end. The writer is not changed, so it
// can be asked again after more entries are added.
QByteArray ZipArchiveWriter::toBytes() const
{
    // Fixed time (1 January 1980): the same files give the same archive.
    constexpr quint32 dosTime = 0;
    // Years since 1980 sit from bit 9, the month from bit 5 and the day in the low bits: 0, 1 and
    // 1 give 33. Month and day count from 1, so a plain zero would be no date.
    constexpr quint32 dosDate = (0 << 9) | (1 << 5) | 1;
    constexpr quint32 utf8Names = 0x0800;
    // From the version needed to the extra field's length, a file's local header and its
    // directory entry say the same: deflated, UTF-8 names, no extra field.
    const auto putShared = [](QByteArray& to, const Entry& e, const QByteArray& name) {
        put16(to, 20);
        put16(to, utf8Names);
        put16(to, 8);
        put16(to, dosTime);
        put16(to, dosDate);
        put32(to, e.crc);
        put32(to, quint32(e.compressed.size()));
        put32(to, quint32(e.size));
        // The length in UTF-8 bytes, not in characters: a Cyrillic letter counts as two.
        put16(to, quint32(name.size()));
        put16(to, 0);
    };
    QByteArray out;
    out.reserve(32768);
    QByteArray directory;
    for (const Entry& e : m_entries) {
        const QByteArray name = e.name.toUtf8();
        // Taken before the header is appended, because the directory must point at the header's
        // first byte; for the first entry that is 0.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        putShared(out, e, name);
        out += name;
        out += e.compressed;

        put32(directory, 0x02014b50);
        put16(directory, (3 << 8) | 20); // made on Unix, so the mode below counts
        putShared(directory, e, name);
        // No file comment, first disk, no internal attributes.
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        // The Unix mode belongs in the upper half of the external attributes: octal 100644 is
        // 0x81a4, written as 0x81a40000.
        put32(directory, quint32(0100644) << 16); // a regular file, rw-r--r--
        put32(directory, offset);
        directory += name;
    }
    // Read before the directory is appended, or it would point behind it.
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The count appears twice, for this disk and for the whole archive, which are the same in a
    // ZIP of one part. Without entries the result is just this 22-byte end record.
    put16(out, quint32(m_entries.size()));
    put16(out, quint32(m_entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

// The steps depend on their order: the path is cut before slashes become "_", and device names are
// tested last because trimming can uncover one, as ".con" becomes "con". With the basename asked
// for, "C:\docs\my report?.pdf" ends as "my_report_.pdf"; without it, "A/12" keeps both pieces as
// "A_12".
QString safeZipEntryName(const QString& name, bool basenameOnly)
{
    QString s = name;
    if (basenameOnly) {
        s.replace(u'\\', u'/');
        s = s.section(u'/', -1);
    }
    for (QChar& c : s)
        if (c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c))
            c = u'_';
    static const QRegularExpression blanks(u"\\s+"_qs);
    // Tabs and line breaks are control characters and were replaced one by one above, so a space,
    // a tab and a space give "___", while three spaces give one "_".
    s.replace(blanks, u"_"_qs);
    qsizetype start = 0;
    while (start < s.size() && s.at(start) == u'.')
        ++start;
    // The end stops at the start, so a name of dots alone, such as "...", becomes empty and gets
    // the fallback name.
    qsizetype end = s.size();
    while (end > start && (s.at(end - 1) == u'.' || s.at(end - 1) == u' '))
        --end;
    s = s.mid(start, end - start);
    if (s.isEmpty())
        return u"document"_qs;
    // The device word must be the whole name or be followed by a dot: "CON.txt" matches,
    // "console.txt" does not.
    static const QRegularExpression device(u"^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"_qs,
        QRegularExpression::CaseInsensitiveOption);
    if (device.match(s).hasMatch())
        s.prepend(u'_');
    return s;
}

// Compared in lower case because some file systems treat such names as one: after "Scan.pdf",
// "scan.pdf" becomes "scan_2.pdf". The candidate keeps its own case.
QString uniqueZipEntryName(const QString& name, QSet<QString>& usedNames, bool beforeExtension)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    for (int counter = 1;; ++counter) {
        QString candidate = name;
        if (counter > 1) {
            const QString suffix = u'_' + QString::number(counter);
            // Folder names have no extension, so a dot in an invoice number must not split them:
            // "Invoice_1.5" becomes "Invoice_1.5_2". A leading dot does not count as an extension
            // either, so ".env" becomes ".env_2".
            candidate = beforeExtension && dot >= 1 ? name.left(dot) + suffix + name.mid(dot) : name + suffix;
        }
        const QString key = candidate.toLower();
        if (!usedNames.contains(key)) {
            usedNames.insert(key);
            return candidate;
        }
    }
}

QString formatDocumentAmount(const Invoice& row)
{
    return row.currency + u' ' + formatMoney(row.payableTotal());
}

// The word "invoice" is used only when own PDFs are included and no note is among the documents;
// otherwise the text speaks of documents. The numbering appears from two packages on.
QString buildBulkEmailBody(int packageNumber, const QString& senderName, bool includesOwnPdfs,
    const QList<PackagedDocument>& documents, int packageCount)
{
    const bool notes = anyNote(documents);
    const bool invoiceWords = includesOwnPdfs && !notes;
    const QString noun = invoiceWords ? u"invoice"_qs : u"document"_qs;
    const QString plural = invoiceWords ? u"invoices"_qs : u"documents"_qs;
    const QString heading = headingOf(documents, includesOwnPdfs, senderName);
    // For two invoices in the first of three mails this reads "2 invoice(s) from Sender. ZIP
    // attached · Email 1 of 3."; the closing full stop is added after the optional part.
    QString preheader = QString::number(documents.size()) + u' ' + noun + u"(s) from "_qs + senderName + u". ZIP attached"_qs;
    if (packageCount >= 2)
        preheader += u" · Email %1 of %2"_qs.arg(packageNumber).arg(packageCount);
    preheader += u'.';

    QStringList content;
    content << emailParagraphHtml(includesOwnPdfs
            ? u"Please find the attached ZIP file. It contains one PDF per "_qs + noun
                + u" with the selected related files. Files that cannot be combined into a PDF are included as originals in the corresponding "_qs
                + noun + u" folder."_qs
            : u"Please find the attached ZIP file with the selected work-order PDFs and supporting documents for the invoices listed below. Compatible files are combined into PDFs; other files are included as originals. Invoice and note PDFs are not included."_qs);
    if (packageCount >= 2)
        content << emailParagraphHtml(u"This is email %1 of %2 for this bulk %3 send."_qs.arg(packageNumber).arg(packageCount).arg(noun));
    QList<EmailDetailRow> rows;
    for (const PackagedDocument& d : documents)
        rows.append({documentKindLabel(d.document) + u' ' + d.document.invoiceNumber,
            d.document.clientName + u" — "_qs + formatDocumentAmount(d.document)});
    content << emailDetailsTableHtml(includesOwnPdfs ? u"Included "_qs + plural : u"Related invoices"_qs, rows);
    content << u"<div style=\"margin-top:24px;\">"_qs
            << emailParagraphHtml(u"If you have any questions about these "_qs + plural
                   + u", please contact us. Thank you for your business!"_qs)
            << u"</div>"_qs;
    content << emailClosingHtml(u"Best regards,"_qs, senderName);
    return buildEmailHtmlDocument(u"FINANCIAL DOCUMENTS"_qs, senderName, content.join(u'\n'), preheader, heading);
}

// Grouping is greedy and keeps the input order: a closed package is not reopened for a later,
// smaller document. With a limit of 22 and documents of roughly 10, 9 and 5, the first two share a
// ZIP and the third starts the next. An exception ends the whole job without a partial result.
EmailZipPackagingResult runInvoiceEmailZipWorker(InvoiceEmailZipJob job)
{
    EmailZipPackagingResult result;
    const int documentCount = int(job.documents.size());
    // Shared by the whole job, so two documents with the same number get different names even when
    // they land in different ZIPs.
    QSet<QString> usedBases;
    QList<OpenPackage> closed;
    OpenPackage current;
    for (const DocumentBundle& bundle : job.documents) {
        // The whole number is kept rather than its last path piece: "2024/15" gives
        // "Invoice_2024_15".
        const QString base = uniqueZipEntryName(
            kindWord(bundle.document) + u'_' + safeZipEntryName(bundle.document.invoiceNumber, false), usedBases, false);
        ZipArchiveWriter own;
        if (bundle.combinedPdf) {
            if (bundle.combinedPdf->bytes.isEmpty())
                throw StateError(u"The document PDF is empty: "_qs + base);
            own.add(ZipArchiveWriter::compress(base + u"_documents.pdf"_qs, bundle.combinedPdf->bytes));
        }
        // Fresh for each document, because its originals have a folder of their own.
        QSet<QString> usedOriginals;
        for (const InMemoryFile& original : bundle.originals) {
            if (original.bytes.isEmpty())
                throw StateError(u"The original document is empty: "_qs + original.fileName);
            const QString name = uniqueZipEntryName(safeZipEntryName(original.fileName), usedOriginals);
            own.add(ZipArchiveWriter::compress(base + u"_originals/"_qs + name, original.bytes));
        }
        if (own.isEmpty())
            throw StateError(u"No files to send for "_qs + bundle.document.invoiceNumber);
        const QByteArray ownBytes = own.toBytes();
        const PackagedDocument packaged{bundle.document, bundle.includesDocumentPdf};

        // Tested with the highest number the package could get, so a document that passes here
        // also fits when it opens a package later on.
        const SizeTest alone = testSize({packaged}, ownBytes.size(), documentCount, documentCount, job.senderName,
            job.maxEncodedBytes);
        // The open package is left as it is, so the next document can still join it.
        if (alone.tooLarge) {
            result.oversized.append({packaged, alone.encoded});
            continue;
        }
        // Tried on a copy, so a package that would grow too large leaves the open one untouched.
        OpenPackage candidate = current;
        candidate.documents.append(packaged);
        candidate.entries.append(own.entries());
        if (current.documents.isEmpty()) {
            candidate.bytes = ownBytes;
        } else {
            // Archives cannot simply be strung together, since the directory and its offsets cover
            // all entries; the joined ZIP is written anew from data already compressed.
            ZipArchiveWriter joined;
            for (const auto& e : candidate.entries)
                joined.add(e);
            candidate.bytes = joined.toBytes();
        }
        const SizeTest test = testSize(candidate.documents, candidate.bytes.size(), int(closed.size()) + 1,
            documentCount, job.senderName, job.maxEncodedBytes);
        if (test.tooLarge) {
            // A closed package needs only its bytes.
            if (!current.documents.isEmpty())
                closed.append(OpenPackage{current.documents, {}, current.bytes});
            // The document that did not fit opens the next package; its ZIP from above is reused.
            current = OpenPackage{{packaged}, own.entries(), ownBytes};
        } else {
            current = std::move(candidate);
        }
    }
    // The loop closes a package only when a later document overflows it, so the last one is closed
    // here. If every document was oversized there is none, and the result has no packages.
    if (!current.documents.isEmpty())
        closed.append(current);

    const int count = int(closed.size());
    for (int k = 1; k <= count; ++k) {
        const OpenPackage& p = closed[k - 1];
        const bool ownPdfs = anyOwnPdf(p.documents);
        const bool notes = anyNote(p.documents);
        const QString prefix = ownPdfs && !notes ? u"Invoices"_qs : u"Documents"_qs;
        // One package is "Invoices.zip"; the second of three is "Invoices_2_of_3.zip".
        const QString zipName = count == 1 ? prefix + u".zip"_qs : u"%1_%2_of_%3.zip"_qs.arg(prefix).arg(k).arg(count);
        QString subject;
        if (p.documents.size() == 1) {
            const Invoice& row = p.documents.first().document;
            subject = (ownPdfs ? QString() : u"Documents for "_qs) + documentKindLabel(row) + u' ' + row.invoiceNumber
                + u" from "_qs + job.senderName;
        } else {
            subject = (ownPdfs ? (notes ? u"Financial documents"_qs : u"Invoices"_qs) : u"Documents"_qs) + u" from "_qs
                + job.senderName;
        }
        if (count >= 2)
            subject += u" (%1/%2)"_qs.arg(k).arg(count);
        // The body and the estimate are made again with the real package count, so the reported
        // size can be a little below the one tested. The body must be set before the estimate
        // reads it.
        EmailZipPackage package;
        package.documents = p.documents;
        package.attachment = InMemoryFile{p.bytes, zipName, u"application/zip"_qs};
        package.subject = subject;
        package.htmlBody = buildBulkEmailBody(k, job.senderName, ownPdfs, p.documents, count);
        package.packageNumber = k;
        package.packageCount = count;
        package.estimatedEncodedBytes = estimateMimeMessageSize({p.bytes.size()}, package.htmlBody);
        result.packages.append(package);
    }
    return result;
}

// Parameters are taken by value because the coroutine outlives the call; they move into the job,
// so the worker shares no variable with the caller.
QCoro::Task<EmailZipPackagingResult> buildInvoiceEmailZips(QString senderName, QList<DocumentBundle> documents,
    qint64 maxEncodedBytes)
{
    InvoiceEmailZipJob job{std::move(documents), std::move(senderName), maxEncodedBytes};
    QFuture<EmailZipPackagingResult> packing = QtConcurrent::run([job = std::move(job)] {
        // Set from inside the task, since the pool chooses the thread.
        QThread::currentThread()->setObjectName(u"invoice-email-zip"_qs);
        return runInvoiceEmailZipWorker(job);
    });
    co_return co_await std::move(packing);
}

} // namespace quorvane
