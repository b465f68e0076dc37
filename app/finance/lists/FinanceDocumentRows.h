#pragma once

// The rows of the invoicing lists: invoices as they are and notes as invoice-shaped rows keyed by
// their kind, how a row leads back to its note, how rows from several sources are merged, the
// copies a duplicate starts from, and the credit note made from an imported invoice-shaped
// document.

#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/lists/InvoiceRowFilter.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

// Printed on documents whose own notes are empty (the Bulgarian accounting act allows leaving
// stamp and signature out); kept byte for byte, blanks included.
extern const QString STATUTORY_NOTE_TEXT;

// Row key to note, in the order the notes came; a later note of the same key replaces the earlier
// one in its first place.
template<typename Note>
struct NoteRowMap {
    QList<QString> order;
    QHash<QString, Note> notes;
    const Note* find(const QString& key) const
    {
        const auto it = notes.constFind(key);
        return it == notes.constEnd() ? nullptr : &*it;
    }
    qsizetype size() const { return order.size(); }
};
using DebitNoteMap = NoteRowMap<DebitNote>;
using CreditNoteMap = NoteRowMap<CreditNote>;

QString noteRowKey(const CreditNote& note);
QString noteRowKey(const DebitNote& note);
DebitNoteMap debitNoteMap(const QList<DebitNote>& notes);
CreditNoteMap creditNoteMap(const QList<CreditNote>& notes);
// The notes of the maps as rows, in map order.
QList<Invoice> debitNoteRows(const DebitNoteMap& notes);
QList<Invoice> creditNoteRows(const CreditNoteMap& notes);

// A row without id finds nothing.
const DebitNote* findNoteForRow(const Invoice& row, const DebitNoteMap& notes);
const CreditNote* findNoteForRow(const Invoice& row, const CreditNoteMap& notes);
// The stored note's id behind a row id: the text after "debit-note:" or "credit-note:", the id
// itself for an invoice, none for a missing or empty id.
std::optional<QString> originalNoteId(const std::optional<QString>& rowId);
// The debit note's, else the credit note's, else the row's own.
PaymentType rowPaymentType(const Invoice& row, const DebitNoteMap& debitNotes, const CreditNoteMap& creditNotes);
std::optional<Instant> rowDueDate(const Invoice& row, const DebitNoteMap& debitNotes, const CreditNoteMap& creditNotes);
// "Invoice", "DebitNote" or "CreditNote", for file names.
QString rowDocumentTypeCode(const Invoice& row);

// Rows keyed by id (by number without id); a row of `second` replaces the one of `first` with the
// same key in its place; new keys follow in order.
QList<Invoice> mergeRowsById(const QList<Invoice>& first, const QList<Invoice>& second);
// The column filters, then the search.
QList<Invoice> filterNoteRows(const ColumnFilters& filters, const QList<InvoiceTableColumn>& columns,
    const QList<Invoice>& noteRows, const QString& searchText);

// Unsaved copies: no id, an empty number, no source total, no times, no stored file, lines
// without their ids; everything else as on the original.
Invoice copyInvoiceForDuplicate(const Invoice& invoice);
CreditNote copyCreditNoteForDuplicate(const CreditNote& note);
DebitNote copyDebitNoteForDuplicate(const DebitNote& note);

// A received credit note from an invoice-shaped extracted document.
CreditNote creditNoteFromImportedInvoice(const QString& number, const Invoice& extracted,
    const std::optional<QString>& originalInvoiceNumber);

// What the wide and compact lists show, built from the loaded documents on every change.
struct FinanceRowSources {
    QList<Invoice> invoices;
    QList<DebitNote> debitNotes;
    QList<CreditNote> creditNotes;
    // The backend's answers to the search; merged in while a search is active.
    QList<Invoice> invoiceSearchResults;
    QList<DebitNote> debitNoteSearchResults;
    QList<CreditNote> creditNoteSearchResults;
    QString searchText;
    ColumnFilters filters;
    // A drill-down set never merges backend search results.
    bool drilldown = false;
};

struct FinanceRows {
    DebitNoteMap debitNotes;
    CreditNoteMap creditNotes;
    // Invoices first, then the note rows (debit notes first).
    QList<Invoice> shown;
    // Loaded invoices, shown rows and adapted notes by id, the last one winning.
    QHash<QString, Invoice> known;
    qsizetype invoiceCount = 0; // of `shown`
};

FinanceRows buildWideFinanceRows(const FinanceRowSources& sources, const QList<InvoiceTableColumn>& columns);
// Invoices, adapted debit notes, adapted credit notes, searched, then merged with the invoice
// search results.
QList<Invoice> buildCompactFinanceRows(const QList<Invoice>& invoices, const DebitNoteMap& debitNotes,
    const CreditNoteMap& creditNotes, const QList<Invoice>& invoiceSearchResults, const QString& searchText);

} // namespace quorvane
