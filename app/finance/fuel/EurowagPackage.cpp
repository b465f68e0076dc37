/*
 * Reads the picked files, one ZIP or loose PDFs, into an import draft. Each PDF passes the same
 * admission checks and is turned into text; the one text with the cover marker then serves as the
 * list against which every other document is matched by number and amount. Whatever does not
 * reconcile ends the import with an EurowagImportError, while points that a person can settle go
 * into the draft's review notes, some also setting requiresReview. The steps of parseEurowagCover
 * fill one shared draft and depend on their order. The background variant runs the same reading on
 * a worker thread and throws the refusal again for its caller.
 */
#include "finance/fuel/EurowagPackage.h"

#include "core/archive/ZipArchive.h"
#include "core/pdf/PdfText.h"
#include "core/util/EcmaRegex.h"
#include "finance/fuel/EurowagPageLines.h"
#include "finance/fuel/EurowagText.h"

#include <QCryptographicHash>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

namespace {

constexpr qint64 mebibyte = 1024 * 1024;
constexpr qsizetype maxPickedFiles = 100;
// Applies to each file as picked, so a ZIP may be at most 30 MiB packed, while its content may
// expand to maxPackageBytes.
constexpr qint64 maxPickedFileBytes = 30 * mebibyte;
constexpr int maxZipEntries = 100;
// The length of the "%PDF-" signature that admitPackagePdf looks for.
constexpr qint64 minDocumentBytes = 5;
constexpr qint64 maxDocumentBytes = 20 * mebibyte;
constexpr qint64 maxPackageBytes = 100 * mebibyte;
constexpr qsizetype maxAdmittedFiles = 100;
constexpr int maxDocumentPages = 100;
constexpr int maxPackagePages = 500;
// Checked twice: by extractPdfText for a single document and by readEurowagImport for the sum of
// all documents.
constexpr qsizetype maxTextCharacters = 2'000'000;

const QString coverMarker = u"COVER_LETTER"_s;
const QString supplierTaxId = u"CZ05021910"_s;

// The noreturn attribute lets callers go on after a failed check without a return of their own.
[[noreturn]] void refusePackage(const QString& message)
{
    throw EurowagImportError(message);
}

[[noreturn]] void refusePackage(const TextPair& message)
{
    throw EurowagImportError(message);
}

TextPair packageZipMessage(ZipFault fault)
{
    switch (fault) {
    case ZipFault::notAnArchive:
        return {"Invalid ZIP, too many entries, or a split archive.", "Невалиден ZIP, твърде много файлове в него или разделен архив."};
    case ZipFault::duplicateName:
        return {"Duplicate ZIP entry.", "Повтарящ се файл в ZIP архива."};
    case ZipFault::unsupportedEntry:
        return {"Encrypted, linked or unsupported ZIP entries cannot be imported.",
            "Шифровани, свързани или неподдържани файлове от ZIP архив не могат да се внесат."};
    case ZipFault::conflictingMetadata:
        return {"Conflicting ZIP entry metadata.", "Противоречиви данни за файл в ZIP архива."};
    case ZipFault::overLimits:
        return {"The expanded ZIP exceeds the import limits.", "Разархивираният ZIP надхвърля ограниченията за внасяне."};
    // Leaves the switch for the last message, which also serves a fault value that no case names.
    case ZipFault::damagedEntry:
        break;
    }
    return {"A ZIP entry failed its size or checksum verification.", "Файл от ZIP архива не премина проверката на размер или контролна сума."};
}

QString lastSegment(const QString& path)
{
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole name is kept.
    return slashed.mid(slashed.lastIndexOf(u'/') + 1);
}

// The failure's class name without its namespace, for the one message of unexpected failures.
QString typeNameOf(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    // The demangled name is allocated with malloc, so it has to be released with free and not with
    // delete.
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // Falls back to the raw type name when demangling fails.
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    // Cuts after the last "::", so "std::bad_alloc" becomes "bad_alloc".
    return name.mid(name.lastIndexOf(u"::"_s) + (name.contains(u"::"_s) ? 2 : 0));
}

// The country is handed to the document parsers; the invoiced amount is what the parsed document
// has to match exactly.
struct CoverRow {
    QString country;
    qint64 invoicedCents = 0;
};

} // namespace

void checkPackagePath(const QString& path)
{
    // Backslashes count as separators too, so "..\x.pdf" is refused just like "../x.pdf".
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    // The colon rules out drive prefixes such as "C:".
    bool unsafe = slashed.isEmpty() || slashed.startsWith(u'/') || slashed.contains(QChar(0)) || slashed.contains(u':');
    // Only whole segments count: "a..b.pdf" passes, "a/../b.pdf" does not.
    for (const QString& segment : slashed.split(u'/'))
        unsafe = unsafe || segment == u".." || segment == u".";
    if (unsafe)
        refusePackage(u"Unsafe document path in package."_s);
}

// Loose PDFs and ZIP entries both come through here, so one admission object carries the running
// size, names and digests of the whole package. The call order is the order of the admitted files.
void admitPackagePdf(EurowagAdmission& admission, const QString& path, const QByteArray& bytes)
{
    checkPackagePath(path);
    const QString name = lastSegment(path);
    if (!name.toLower().endsWith(u".pdf"_s))
        refusePackage(name + u": only PDF documents are supported inside a Eurowag package."_s);
    // Looks at the size and the first bytes only; whether the PDF can be read shows later in
    // extractPdfText.
    if (bytes.size() < minDocumentBytes || bytes.size() > maxDocumentBytes || !bytes.startsWith("%PDF-"))
        refusePackage(name + u": invalid PDF or the 20 MB document limit was exceeded."_s);
    admission.totalBytes += bytes.size();
    // The count is tested before the file is appended, so 100 files pass and the next one is
    // refused.
    if (admission.totalBytes > maxPackageBytes || admission.admitted.size() >= maxAdmittedFiles)
        refusePackage(u"The expanded package exceeds the import limits."_s);
    const QString lowered = name.toLower();
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    // Names are compared without folder and case, so "a/1.pdf" and "b/1.PDF" collide. This matters
    // later, because eurowagSupportingFiles and eurowagCoverFile tell attachments apart by name
    // alone. The digest catches the same content under a second name.
    const bool seen = admission.seenNames.contains(lowered) || admission.seenDigests.contains(digest);
    admission.seenNames.insert(lowered);
    admission.seenDigests.insert(digest);
    if (seen)
        refusePackage(name + u": duplicate PDF in the package."_s);
    // Stored under the bare name; the folder inside the ZIP is dropped.
    admission.admitted.append({name, bytes});
}

bool isZipFileName(const NamedFileBytes& file)
{
    return file.name.toLower().endsWith(u".zip"_s);
}

// Returns the PDFs in the order picked, or in the order in which the archive lists them. All
// checks are finished before anything is returned, so a caller never gets part of a package.
QList<NamedFileBytes> readEurowagFiles(const QList<NamedFileBytes>& files)
{
    if (files.isEmpty() || files.size() > maxPickedFiles)
        refusePackage(u"Select one ZIP or up to 100 PDF files."_s);
    // The extension alone decides whether the selection is handled as a ZIP.
    const bool zipSelection = std::any_of(files.cbegin(), files.cend(), isZipFileName);
    if (zipSelection && files.size() > 1)
        refusePackage(u"Select one ZIP, or select the PDFs without a ZIP."_s);
    EurowagAdmission admission;
    for (const NamedFileBytes& file : files) {
        // Comes before the content is used and applies to a ZIP as well as to a loose PDF.
        if (file.content.size() > maxPickedFileBytes)
            refusePackage(u"The selected file exceeds the 30 MB limit."_s);
        if (!zipSelection)
            admitPackagePdf(admission, file.name, file.content);
    }
    if (zipSelection) {
        try {
            // The whole directory is checked, entry by entry, before anything is expanded.
            const ZipArchive archive(files.front().content,
                {.maxEntries = maxZipEntries,
                    .minEntryBytes = minDocumentBytes,
                    .maxEntryBytes = maxDocumentBytes,
                    .maxTotalBytes = maxPackageBytes,
                    .foldCaseDuplicates = true,
                    .checkName = checkPackagePath,
                    .checkFile =
                        [](const ZipEntry& entry) {
                            if (!entry.name.toLower().endsWith(u".pdf"_s))
                                refusePackage(TextPair{"The ZIP must contain PDF documents only.",
                                    "ZIP архивът трябва да съдържа само PDF документи."});
                        }});
            // Folder entries are skipped. The others are expanded one at a time and admitted at
            // once, so an entry that fails admission stops the expansion of those after it.
            for (const ZipEntry& entry : archive.entries())
                if (!entry.folder)
                    admitPackagePdf(admission, entry.name, archive.read(entry));
        } catch (const ZipArchiveError& error) {
            // Archive faults are translated here so that the user gets a specific message and not
            // the general one of readEurowagImport.
            refusePackage(packageZipMessage(error.fault()));
        }
    }
    // One cover and at least one document; which of them is the cover is not known before the text
    // is read.
    if (admission.admitted.size() < 2)
        refusePackage(u"Include the cover sheet and all its supporting PDFs."_s);
    return admission.admitted;
}

EurowagPdfText extractPdfText(const NamedFileBytes& file)
{
    // The document is closed when it goes out of scope, on every path.
    const PdfTextDocument document(file.content);
    const int pages = document.pageCount();
    if (pages < 1 || pages > maxDocumentPages)
        refusePackage(file.name + u": PDF exceeds the 100-page limit."_s);
    EurowagPdfText result;
    result.pageCount = pages;
    for (int i = 0; i < pages; ++i) {
        const PdfPageText page = document.page(i);
        // One page without text refuses the whole file, even if the others can be read. Skipping
        // it could lose transaction rows of a scanned annex without notice.
        if (page.plainText().trimmed().isEmpty())
            refusePackage(file.name + u": a page has no text layer; use manual import."_s);
        result.text += rebuildPageTextLines(page);
        // The form feed ends each page, the last one included, and counts towards the text limit.
        result.text += u'\f';
        // Tested after each page, so an oversized document stops early and not after its last
        // page.
        if (result.text.size() > maxTextCharacters)
            refusePackage(u"The PDF text exceeds the import limit."_s);
    }
    return result;
}

namespace {

// The one text that carries the cover marker.
qsizetype coverSheetIndex(const QList<EurowagSourceText>& texts)
{
    if (texts.isEmpty())
        refusePackage(u"Select a Eurowag cover sheet and its documents."_s);
    // Stays -1 until a text with the marker is found, which also tells a second cover from the
    // first. The marker counts wherever it stands in the text.
    qsizetype coverIndex = -1;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (!texts[i].text.contains(coverMarker))
            continue;
        if (coverIndex >= 0)
            refusePackage(u"Exactly one supported Eurowag cover sheet is required."_s);
        coverIndex = i;
    }
    if (coverIndex < 0)
        refusePackage(u"Exactly one supported Eurowag cover sheet is required."_s);
    return coverIndex;
}

// The cover sheet's document rows by document number, in the order the sheet lists them.
struct CoverRows {
    QHash<QString, CoverRow> byDocument;
    // The hash has no order of its own; this list keeps the sheet's order for the filename
    // fallback and for the message about missing documents.
    QStringList order;
};

// Each document row of the cover becomes a statement of the draft.
CoverRows readCoverRows(const QStringList& coverLines, EurowagImportDraft& draft)
{
    // A row starts with an optional two-letter prefix and at least ten digits, then a country:
    // "CZ1234567890 AT ..." gives the number "CZ1234567890", prefix included, and the country
    // "AT". Headings and other lines do not match and are passed over.
    static const QRegularExpression rowPattern = ecmaRegex(u"^((?:[A-Z]{2})?\\d{10,})\\s+([A-Z]{2})\\s+"_s);
    CoverRows rows;
    for (const QString& line : coverLines) {
        const QRegularExpressionMatch row = rowPattern.match(line);
        if (!row.hasMatch())
            continue;
        QStringList amounts;
        for (auto it = sourceAmountPattern().globalMatch(line); it.hasNext();)
            amounts << it.next().captured();
        // A line that begins like a document row must be complete. Skipping a row in another
        // currency or with a missing amount would drop a document from the reconciliation.
        if (amounts.size() != 3 || !line.endsWith(u"EUR"_s))
            refusePackage(u"Unsupported cover currency or document row."_s);
        const EurowagStatementSummary statement{row.captured(1), parseSourceCents(amounts[0]),
            parseSourceCents(amounts[1]), parseSourceCents(amounts[2])};
        // Has to precede the insert, since QHash::insert would replace the earlier row under the
        // same number.
        if (rows.byDocument.contains(statement.document))
            refusePackage(u"Duplicate document "_s + statement.document + u" in the cover sheet."_s);
        rows.byDocument.insert(statement.document, {row.captured(2), statement.invoicedCents});
        rows.order << statement.document;
        draft.statements << statement;
    }
    if (rows.byDocument.isEmpty())
        refusePackage(u"No supported document rows were found on the cover sheet."_s);
    return rows;
}

// The cover's one total line equals what its rows leave to pay.
void checkCoverTotal(const QStringList& coverLines, const QList<EurowagStatementSummary>& statements)
{
    QStringList totalLines;
    for (const QString& line : coverLines)
        if (line.startsWith(u"Total payment "_s))
            totalLines << line;
    // With no total line, or with several, there is no telling which figure to check against, so
    // the sheet is refused.
    if (totalLines.size() != 1 || !totalLines.front().endsWith(u"EUR"_s))
        refusePackage(u"The cover total could not be read."_s);
    const qint64 total = lastAmountCents(totalLines.front());
    // Adds up what remains to pay, not what was invoiced: rows with 30000 and 12550 cents payable
    // need a total of 42550, whatever their invoiced amounts are.
    qint64 payable = 0;
    for (const EurowagStatementSummary& statement : statements)
        payable += statement.payableCents;
    // A total of zero passes if the rows agree; a negative one is refused even then.
    if (total < 0 || total != payable)
        refusePackage(u"The cover sheet document amounts do not reconcile to its total."_s);
}

// Rows not fully payable are read by their column headings; without those, or with a row that
// does not add up, no settlement is assumed.
void confirmCoverColumns(const QString& coverText, EurowagImportDraft& draft)
{
    // The list is not empty here, because readCoverRows refuses a sheet without rows; all_of would
    // be true for an empty one.
    const bool allFullyPayable = std::all_of(draft.statements.cbegin(), draft.statements.cend(),
        [](const EurowagStatementSummary& s) { return s.fullyPayable(); });
    // The blanks in the pattern may include line breaks, so a heading wrapped over two lines is
    // still found.
    static const QRegularExpression invoicedHeader = ecmaRegex(u"Invoiced\\s+amount"_s, RegexCase::insensitive);
    static const QRegularExpression balanceHeader = ecmaRegex(u"\\bBalance\\b"_s, RegexCase::insensitive);
    static const QRegularExpression payHeader = ecmaRegex(u"Total\\s+to\\s+Pay"_s, RegexCase::insensitive);
    // The headings matter only if some row is not fully payable; then all three have to be
    // present.
    draft.coverColumnsConfirmed = allFullyPayable
        || (invoicedHeader.match(coverText).hasMatch() && balanceHeader.match(coverText).hasMatch()
            && payHeader.match(coverText).hasMatch());
    const bool allConsistent = std::all_of(draft.statements.cbegin(), draft.statements.cend(),
        [](const EurowagStatementSummary& s) { return s.consistent(); });
    // Confirmed columns do not make up for a row that fails its own sums. The import goes on in
    // either case, but the flag set here makes composeEurowagInvoice produce a draft.
    if (!draft.coverColumnsConfirmed || !allConsistent) {
        draft.reviewNotes << u"The provider balance or offset requires review; no settlement will be assumed."_s;
        draft.requiresReview = true;
    }
}

// The document's own number; of an older heading, the one cover number both its file name and
// its text name (for review).
QString coverDocumentNumber(const EurowagSourceText& record, const QStringList& lines, const QStringList& rowOrder,
    EurowagImportDraft& draft)
{
    QString number;
    // The number in the text's own heading is tried first; the cover's numbers are searched only
    // when that fails.
    try {
        number = findDocumentNumber(lines);
    } catch (const EurowagImportError&) {
        QStringList named;
        // Both the file name and the text must contain the number. The text alone may also quote
        // other documents of the same cover.
        for (const QString& candidate : rowOrder)
            if (record.fileName.contains(candidate) && record.text.contains(candidate))
                named << candidate;
        // With no candidate or several, the original error goes on, so the user sees why the
        // heading could not be read.
        if (named.size() != 1)
            throw;
        number = named.front();
        draft.reviewNotes
            << number + u": document reference verified from its filename and source text; review the older heading."_s;
        draft.requiresReview = true;
    }
    return number;
}

// The document read by its kind; one that is no net invoice and cannot be read so is read for
// editable review at its cover amount.
ParsedEurowagDocument readCoverDocument(const EurowagSourceText& record, const QStringList& lines, const QString& number,
    const CoverRow& row, EurowagImportDraft& draft)
{
    ParsedEurowagDocument parsed;
    try {
        parsed = parseEurowagDocument(record, lines, number, row.country);
    } catch (const EurowagImportError& error) {
        // A net invoice gets no fallback: if the strict reader refuses it, the whole import ends
        // with that error.
        if (record.text.contains(u"NET_INVOICE"_s))
            throw;
        // The fallback is given the cover's invoiced amount, and the caller's comparison with the
        // cover applies to its result as well.
        parsed = parseReviewFallbackDocument(record, lines, number, row.country, row.invoicedCents);
        draft.reviewNotes << number + u": source details need editable review ("_s + error.message() + u")."_s;
        draft.requiresReview = true;
    }
    return parsed;
}

// What the reviewer is told of a document: financing, VAT not stated, no clear date, reverse charge.
void noteCoverDocumentReview(const EurowagSourceText& record, const QString& number, const ParsedEurowagDocument& parsed,
    EurowagImportDraft& draft)
{
    if (parsed.source.financing) {
        draft.reviewNotes << number
                + u": VAT financing is separate from operating costs; only the commission is included. Review the "
                  u"provider balance before posting. No payment or settlement has been inferred."_s;
        draft.requiresReview = true;
    }
    // This note and the two after it inform the reviewer without setting requiresReview; only
    // financing does that here.
    if (!parsed.source.vatEstablished)
        draft.reviewNotes << number + u": VAT is not stated on the source document and has not been inferred."_s;
    // One undated line is enough, and the document still gets a single note.
    if (std::any_of(parsed.lines.cbegin(), parsed.lines.cend(), [](const auto& line) { return !line.date; }))
        draft.reviewNotes << number + u": no unambiguous source transaction or issue date; review the date."_s;
    if (record.text.contains(u"reverse charge"_s) || record.text.contains(u"Reverse charge"_s))
        draft.reviewNotes << number + u": reverse charge is stated; preserve the source tax treatment."_s;
}

// Every text but the cover read as one of the cover's documents, each once and at its cover
// amount; then every document the cover lists is there.
void readCoverDocuments(const QList<EurowagSourceText>& texts, qsizetype coverIndex, const CoverRows& rows,
    EurowagImportDraft& draft)
{
    // Numbers already read, used to refuse repeats inside the loop and to find what is missing
    // after it.
    QSet<QString> processed;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i == coverIndex)
            continue;
        const EurowagSourceText& record = texts[i];
        const QStringList lines = splitSourceLines(record.text);
        const QString number = coverDocumentNumber(record, lines, rows.order, draft);
        // Two different files can carry the same document number, which the name and digest checks
        // at admission do not notice. Reading both would book the costs twice.
        if (processed.contains(number))
            refusePackage(u"Duplicate document "_s + number + u" in the selected files."_s);
        processed.insert(number);
        const auto row = rows.byDocument.constFind(number);
        if (row == rows.byDocument.cend())
            refusePackage(u"Document "_s + number + u" is not listed on the cover sheet."_s);

        const ParsedEurowagDocument parsed = readCoverDocument(record, lines, number, *row, draft);
        // Compared with the invoiced amount, not the payable one, so a document partly settled on
        // the cover still has to match in full.
        if (parsed.source.coverAmountCents() != row->invoicedCents)
            refusePackage(u"Document "_s + number + u" does not match its cover sheet amount."_s);
        draft.documents << parsed.source;
        draft.costLines << parsed.lines;
        noteCoverDocumentReview(record, number, parsed, draft);
    }

    // Gathers every absent number before refusing, so the user can add all missing PDFs in one go.
    QStringList missing;
    for (const QString& number : rows.order)
        if (!processed.contains(number))
            missing << number;
    if (!missing.isEmpty())
        refusePackage(u"Missing cover documents: "_s + missing.join(u", "_s) + u'.');
}

// The draft's net and VAT from its documents, whose cover amounts add up to what the cover invoiced.
void addPackageTotals(EurowagImportDraft& draft)
{
    // The draft takes the package net and VAT, while the check uses the cover amounts. They are
    // kept apart because a financing document contributes only its commission to the costs, yet
    // appears on the cover with its own amount.
    qint64 covered = 0;
    for (const EurowagSourceDocument& document : draft.documents) {
        draft.netCents += document.packageNetCents();
        draft.vatCents += document.packageVatCents();
        covered += document.coverAmountCents();
    }
    qint64 invoiced = 0;
    for (const EurowagStatementSummary& statement : draft.statements)
        invoiced += statement.invoicedCents;
    // Each document has already matched its row; this closes the sum over the whole package.
    if (covered != invoiced)
        refusePackage(u"The package totals do not reconcile."_s);
}

// The one tax number of the cover's seller block, which must name the supported issuer.
QString coverSupplierTaxId(const QString& coverText)
{
    static const QRegularExpression seller = ecmaRegex(u"\\bSELLER\\b"_s, RegexCase::insensitive);
    static const QRegularExpression buyer = ecmaRegex(u"\\bBuyer\\b"_s, RegexCase::insensitive);
    static const QRegularExpression tin = ecmaRegex(u"TIN:\\s*([A-Z]{2}\\d+)"_s);
    const QRegularExpressionMatch sellerAt = seller.match(coverText);
    if (!sellerAt.hasMatch())
        refusePackage(u"The cover seller block is missing."_s);
    // The search begins after the word SELLER, so a buyer block printed before it has no effect.
    QString block = coverText.mid(sellerAt.capturedEnd());
    const QRegularExpressionMatch buyerAt = buyer.match(block);
    // Without this cut the buyer's tax number could count as a second one and the sheet would be
    // refused as ambiguous. If no buyer heading follows, the block runs to the end of the text.
    if (buyerAt.hasMatch())
        block.truncate(buyerAt.capturedStart());
    QStringList tins;
    for (auto it = tin.globalMatch(block); it.hasNext();)
        tins << it.next().captured(1);
    // All three have to hold: one tax number in the block, the expected value, and the issuer's
    // name beside it.
    if (tins.size() != 1 || tins.front() != supplierTaxId || !block.contains(u"W.A.G. Issuing Services"_s))
        refusePackage(u"The cover supplier identity is unsupported or ambiguous."_s);
    return tins.front();
}

} // namespace

EurowagImportDraft parseEurowagCover(const QList<EurowagSourceText>& texts, const QList<NamedFileBytes>& documents)
{
    // Finding the cover comes first, since its index is also what keeps it from being read as a
    // document of its own.
    const qsizetype coverIndex = coverSheetIndex(texts);
    const QString& coverText = texts[coverIndex].text;
    const QStringList coverLines = splitSourceLines(coverText);

    EurowagImportDraft draft;
    draft.coverReference = coverFieldValue(coverLines, u"PAYMENT REFERENCE"_s, documentNumberPattern());
    draft.issueDate = coverFieldDate(coverLines, u"DATE OF ISSUE"_s);
    draft.dueDate = coverFieldDate(coverLines, u"DUE DATE"_s);

    // Fills draft.statements, which the total check, the column check and addPackageTotals all
    // read, so it must run before them.
    const CoverRows rows = readCoverRows(coverLines, draft);
    checkCoverTotal(coverLines, draft.statements);
    confirmCoverColumns(coverText, draft);
    // Needs the complete cover rows and fills the documents that addPackageTotals sums up, so it
    // stands between the two.
    readCoverDocuments(texts, coverIndex, rows, draft);
    addPackageTotals(draft);
    const QString taxId = coverSupplierTaxId(coverText);

    draft.supplierName = u"W.A.G. Issuing Services, a.s."_s;
    draft.supplierTaxId = taxId;
    draft.currency = u"EUR"_s;
    // All files are attached, the cover included; eurowagCoverFile and eurowagSupportingFiles
    // separate them again by name.
    draft.attachments = documents;
    return draft;
}

EurowagImportDraft readEurowagImport(const QList<NamedFileBytes>& files)
{
    try {
        const QList<NamedFileBytes> documents = readEurowagFiles(files);
        QList<EurowagSourceText> texts;
        int pages = 0;
        qsizetype characters = 0;
        for (const NamedFileBytes& document : documents) {
            const EurowagPdfText extracted = extractPdfText(document);
            // Pages and characters are totalled after each document, so reading stops at the first
            // one that exceeds a package limit.
            pages += extracted.pageCount;
            if (pages > maxPackagePages)
                refusePackage(u"The package exceeds the 500-page limit."_s);
            characters += extracted.text.size();
            if (characters > maxTextCharacters)
                refusePackage(u"The package text exceeds the import limit."_s);
            if (extracted.text.trimmed().isEmpty())
                refusePackage(document.name + u": scanned PDFs need manual import."_s);
            texts.append({document.name, extracted.text});
        }
        return parseEurowagCover(texts, documents);
    } catch (const EurowagImportError&) {
        // Refusals already carry a message for the user and pass unchanged; this handler stands
        // first so that they are not wrapped by the general one below.
        throw;
    } catch (const std::exception& error) {
        // Only the failure's class name is shown, for example "bad_alloc", not its own text.
        refusePackage(u"Unable to read this Eurowag package ("_s + typeNameOf(error) + u")."_s);
    }
}

// Takes the files by value, because the coroutine may outlive the caller's list. While the worker
// reads, the awaiting coroutine is suspended and its thread is not blocked.
QCoro::Task<EurowagImportDraft> readEurowagImportInBackground(QList<NamedFileBytes> files)
{
    using Outcome = std::variant<EurowagImportDraft, EurowagImportError>;
    // The worker owns its copy of the files; only the outcome comes back.
    QFuture<Outcome> reading = QtConcurrent::run([files = std::move(files)]() -> Outcome {
        try {
            return readEurowagImport(files);
        } catch (const EurowagImportError& error) {
            // The refusal travels back as an ordinary value. Qt's futures pass on unchanged only
            // exceptions derived from QException, so throwing here could lose the type that the
            // caller catches.
            return error;
        }
    });
    Outcome outcome = co_await std::move(reading);
    // Thrown again on the awaiting side, so callers handle a refusal just as they would with a
    // direct call to readEurowagImport.
    if (auto* refused = std::get_if<EurowagImportError>(&outcome))
        throw *refused;
    co_return std::get<EurowagImportDraft>(std::move(outcome));
}

} // namespace quorvane
