/*
 * Turns invoices, debit notes and credit notes into one kind of row and merges, searches and
 * filters those rows for the wide and compact lists. Notes first go into ordered maps under
 * prefixed keys, then become invoice-shaped rows, and a row finds its note again by using its id
 * as the map key. The wide build filters loaded and searched documents separately before joining
 * them, while the compact build joins everything first and then searches. The duplicate and import
 * helpers work on values they build themselves and leave their sources untouched.
 */
#include "finance/lists/FinanceDocumentRows.h"

#include "core/runtime/Json.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/lists/InvoiceListDisplay.h"

using namespace Qt::StringLiterals;

namespace quorvane {

const QString STATUTORY_NOTE_TEXT = QStringLiteral(
    "Съгласно чл. 7 , ал. 1 от Закона за счетоводство, чл. 114 от ЗДДС и чл. 78 от ППЗДДС печат и подпис не са "
    "задължителни реквизити  на фактурата");

namespace {

// These prefixes are written by keyOf and cut off again by originalNoteId, so both sides have to
// agree on them. They keep a debit note, a credit note and an invoice with the same stored id
// apart: id 42 gives "debit-note:42", "credit-note:42" and plain "42".
constexpr QStringView kDebitPrefix = u"debit-note:";
constexpr QStringView kCreditPrefix = u"credit-note:";

// Falls back to the document number when the note has no id, so an unsaved note still gets a key.
// Two notes of one kind with neither an id nor a different number share a key.
QString keyOf(QStringView prefix, const std::optional<QString>& id, const QString& number)
{
    return prefix.toString() + (id ? *id : number);
}

// Appends to `order` only when a key is first seen, which keeps `order` and `notes` the same
// length. For notes A, B and a newer A, the order stays A, B and A holds the newer note.
template<typename Note>
NoteRowMap<Note> mapOf(const QList<Note>& notes)
{
    NoteRowMap<Note> map;
    map.order.reserve(notes.size());
    map.notes.reserve(notes.size());
    for (const Note& note : notes) {
        const QString key = noteRowKey(note);
        auto it = map.notes.find(key);
        if (it == map.notes.end()) {
            map.order.append(key);
            map.notes.insert(key, note);
        } else {
            *it = note;
        }
    }
    return map;
}

// Walks `order` and not the hash, whose iteration order is arbitrary. Each key in `order` must be
// present in `notes`, because value() would otherwise hand a default-constructed note to the view.
template<typename Note, typename View>
QList<Invoice> rowsOf(const NoteRowMap<Note>& map, View view)
{
    QList<Invoice> rows;
    rows.reserve(map.order.size());
    for (const QString& key : map.order)
        rows.append(view(map.notes.value(key)));
    return rows;
}

// The pointer refers into the map's hash, so it is valid only while that map lives and is not
// changed.
template<typename Note>
const Note* findIn(const Invoice& row, const NoteRowMap<Note>& map)
{
    return row.id ? map.find(*row.id) : nullptr;
}

// Rows without an id are matched by number alone, so two such rows with equal numbers count as the
// same document in mergeRowsById.
QString mergeKey(const Invoice& row) { return row.id ? *row.id : row.invoiceNumber; }

// Invoices and notes share these fields: a duplicate drops them and keeps the rest.
template<typename Document>
Document copyWithoutIdentity(const Document& document)
{
    // The lines lose their ids on the copy, so those of the original keep theirs. The document
    // number is left to the callers, since each document type has its own field for it.
    Document copy = document;
    copy.id.reset();
    copy.sourceTotalAmount.reset();
    copy.createdAt.reset();
    copy.updatedAt.reset();
    copy.fileUrl.reset();
    for (InvoiceLineItem& line : copy.items)
        line.id.reset();
    return copy;
}

} // namespace

QString noteRowKey(const CreditNote& note) { return keyOf(kCreditPrefix, note.id, note.creditNoteNumber); }
QString noteRowKey(const DebitNote& note) { return keyOf(kDebitPrefix, note.id, note.debitNoteNumber); }
DebitNoteMap debitNoteMap(const QList<DebitNote>& notes) { return mapOf(notes); }
CreditNoteMap creditNoteMap(const QList<CreditNote>& notes) { return mapOf(notes); }
QList<Invoice> debitNoteRows(const DebitNoteMap& notes) { return rowsOf(notes, debitNoteAsInvoiceView); }
QList<Invoice> creditNoteRows(const CreditNoteMap& notes) { return rowsOf(notes, creditNoteAsInvoiceView); }
const DebitNote* findNoteForRow(const Invoice& row, const DebitNoteMap& notes) { return findIn(row, notes); }
const CreditNote* findNoteForRow(const Invoice& row, const CreditNoteMap& notes) { return findIn(row, notes); }

// Reverses noteRowKey: "credit-note:42" gives "42", and an id without a prefix comes back
// unchanged. For a key built from a number, the text returned is that number.
std::optional<QString> originalNoteId(const std::optional<QString>& rowId)
{
    if (!rowId || rowId->isEmpty())
        return std::nullopt;
    if (rowId->startsWith(kDebitPrefix))
        return rowId->mid(kDebitPrefix.size());
    if (rowId->startsWith(kCreditPrefix))
        return rowId->mid(kCreditPrefix.size());
    return rowId;
}

PaymentType rowPaymentType(const Invoice& row, const DebitNoteMap& debitNotes, const CreditNoteMap& creditNotes)
{
    if (const DebitNote* note = findNoteForRow(row, debitNotes))
        return note->paymentType;
    // A credit note may carry no payment type, and then counts as credit. The row's own type is
    // not consulted once a note has been found.
    if (const CreditNote* note = findNoteForRow(row, creditNotes))
        return note->paymentType.value_or(PaymentType::credit);
    return row.paymentType;
}

std::optional<Instant> rowDueDate(const Invoice& row, const DebitNoteMap& debitNotes, const CreditNoteMap& creditNotes)
{
    // A note that is found settles the answer with its own due date; the row's date is used only
    // when neither map knows the row.
    if (const DebitNote* note = findNoteForRow(row, debitNotes))
        return note->dueDate;
    if (const CreditNote* note = findNoteForRow(row, creditNotes))
        return note->dueDate;
    return row.dueDate;
}

QString rowDocumentTypeCode(const Invoice& row)
{
    switch (documentKind(row)) {
    case FinanceDocumentTableType::debitNote: return u"DebitNote"_s;
    case FinanceDocumentTableType::creditNote: return u"CreditNote"_s;
    case FinanceDocumentTableType::invoice: break;
    }
    return u"Invoice"_s;
}

QList<Invoice> mergeRowsById(const QList<Invoice>& first, const QList<Invoice>& second)
{
    QList<Invoice> merged;
    merged.reserve(first.size() + second.size());
    // Maps each key to its index in `merged`, so a repeated key overwrites in place. First [A, B]
    // with second [B2, C] gives [A, B2, C]; duplicates within a single list collapse the same way.
    QHash<QString, qsizetype> position;
    position.reserve(first.size() + second.size());
    const auto add = [&](const Invoice& row) {
        const QString key = mergeKey(row);
        const auto it = position.constFind(key);
        if (it == position.constEnd()) {
            position.insert(key, merged.size());
            merged.append(row);
        } else {
            merged[*it] = row;
        }
    };
    for (const Invoice& row : first)
        add(row);
    for (const Invoice& row : second)
        add(row);
    return merged;
}

QList<Invoice> filterNoteRows(const ColumnFilters& filters, const QList<InvoiceTableColumn>& columns,
    const QList<Invoice>& noteRows, const QString& searchText)
{
    return filterDocumentsBySearch(applyColumnFilters(filters, columns, noteRows), searchText);
}

Invoice copyInvoiceForDuplicate(const Invoice& invoice)
{
    Invoice copy = copyWithoutIdentity(invoice);
    copy.invoiceNumber.clear();
    return copy;
}

CreditNote copyCreditNoteForDuplicate(const CreditNote& note)
{
    CreditNote copy = copyWithoutIdentity(note);
    copy.creditNoteNumber.clear();
    return copy;
}

DebitNote copyDebitNoteForDuplicate(const DebitNote& note)
{
    DebitNote copy = copyWithoutIdentity(note);
    copy.debitNoteNumber.clear();
    return copy;
}

CreditNote creditNoteFromImportedInvoice(const QString& number, const Invoice& extracted,
    const std::optional<QString>& originalInvoiceNumber)
{
    // Notes made of blanks only count as missing, so the statutory text is stored in their place.
    // Notes with content are stored untrimmed, while the reason is trimmed.
    const bool hasNotes = extracted.notes && !extracted.notes->trimmed().isEmpty();
    QString reason = (extracted.notes ? *extracted.notes : STATUTORY_NOTE_TEXT).trimmed();
    // Reached when the notes are present but blank, as missing notes have already taken the
    // statutory text. Blank notes thus give this short reason together with the statutory text as
    // notes.
    if (reason.isEmpty())
        reason = u"See note details"_s;
    CreditNote note;
    note.creditNoteNumber = number;
    note.issueDate = extracted.issueDate;
    note.dueDate = extracted.dueDate;
    copyClientDetails(note, extracted);
    note.originalInvoiceNumber = originalInvoiceNumber;
    note.reason = reason;
    note.notes = hasNotes ? *extracted.notes : STATUTORY_NOTE_TEXT;
    note.items = extracted.items;
    // Type and status are fixed here whatever the extracted document says, because the result
    // stands for a note received from a supplier.
    note.paymentType = PaymentType::credit;
    copyAmountOverrides(note, extracted);
    note.iban = extracted.iban;
    note.status = DocumentStatus::received;
    note.isCopy = extracted.isCopy;
    note.exchangeRates = invoiceRatesJson(extracted);
    note.exchangeRateDate = extracted.exchangeRateDate;
    note.currency = extracted.currency;
    return note;
}

FinanceRows buildWideFinanceRows(const FinanceRowSources& sources, const QList<InvoiceTableColumn>& columns)
{
    FinanceRows rows;
    // Search results come second, so a note found by the backend replaces the loaded one with the
    // same key but keeps its position.
    rows.debitNotes = debitNoteMap(sources.debitNotes + sources.debitNoteSearchResults);
    rows.creditNotes = creditNoteMap(sources.creditNotes + sources.creditNoteSearchResults);

    QList<Invoice> invoices = filterDocumentsBySearch(sources.invoices, sources.searchText);
    // Merged after the local text search, so a backend hit stays even when the local search would
    // not match it. The column filters below still apply to these hits.
    if (!sources.drilldown)
        invoices = mergeRowsById(invoices, sources.invoiceSearchResults);
    invoices = applyColumnFilters(sources.filters, columns, invoices);
    // Kept unfiltered for `known`, so a note row hidden by a filter or the search can still be
    // looked up by id.
    const QList<Invoice> adaptedNotes = debitNoteRows(rows.debitNotes) + creditNoteRows(rows.creditNotes);
    const QList<Invoice> noteRows = filterNoteRows(sources.filters, columns, adaptedNotes, sources.searchText);

    // Marks the boundary in `shown`: rows before this index are invoices, the rest are notes.
    rows.invoiceCount = invoices.size();
    rows.shown = invoices + noteRows;
    rows.known.reserve(sources.invoices.size() + rows.shown.size() + adaptedNotes.size());
    // The list order decides which version of an id remains, since a later insert overwrites an
    // earlier one. Looping over pointers avoids copying the lists, and rows without an id are
    // skipped because they have no key.
    for (const QList<Invoice>* list : std::initializer_list<const QList<Invoice>*>{&sources.invoices, &rows.shown, &adaptedNotes})
        for (const Invoice& row : *list)
            if (row.id)
                rows.known.insert(*row.id, row);
    return rows;
}

QList<Invoice> buildCompactFinanceRows(const QList<Invoice>& invoices, const DebitNoteMap& debitNotes,
    const CreditNoteMap& creditNotes, const QList<Invoice>& invoiceSearchResults, const QString& searchText)
{
    const QList<Invoice> all = invoices + debitNoteRows(debitNotes) + creditNoteRows(creditNotes);
    // The backend's hits are added after the local search and so are not tested against the text
    // again. A hit with a known key replaces that row in place, and new ones go to the end, after
    // the notes.
    return mergeRowsById(filterDocumentsBySearch(all, searchText), invoiceSearchResults);
}

} // namespace quorvane
