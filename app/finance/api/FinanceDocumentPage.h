#pragma once

// One page of the newest-first finance documents, and the sources of note pages that the combined
// list pages beside the invoices (the note repositories implement FinanceNoteSource).

#include "domain/catalogue/FinanceEnums.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class InvoiceRepository;

using FinanceDocument = std::variant<Invoice, DebitNote, CreditNote>;

// The invoice-shaped row of a document (notes through their views), for ordering and search.
Invoice financeDocumentRow(const FinanceDocument& document);
std::optional<QString> financeDocumentId(const FinanceDocument& document);

struct FinanceDocumentPage {
    QList<FinanceDocument> items;
    bool hasMore = false;
    // The last row's created_at and id, only when hasMore and the page is not empty.
    std::optional<Instant> nextCreatedAt;
    std::optional<QString> nextId;
};

// The notes of one kind as the combined list, the search and the counts read them.
// One kind of document the typed search reads on the backend (searchFinanceDocuments): its name beside the tokens, its table, its columns with
// its lines, and how a row is read (decrypted), on any thread while its repository lives.
struct FinanceSearchKind {
    QString kind;
    QString table;
    QString select;
    std::function<FinanceDocument(Json)> parse;

    // The note sources give their own (FinanceNoteSource::searchKind).
    static FinanceSearchKind invoices(InvoiceRepository& invoices);
};

class FinanceNoteSource {
public:
    virtual ~FinanceNoteSource() = default;
    // debitNote or creditNote.
    virtual FinanceDocumentTableType kind() const = 0;
    // `limit` notes created before the cursor (newest first), with their lines.
    virtual QCoro::Task<FinanceDocumentPage> fetchPage(int limit, std::optional<Instant> cursorCreatedAt,
        std::optional<QString> cursorId) = 0;
    // Every note, from the source's cache when it is fresh.
    virtual QCoro::Task<QList<FinanceDocument>> loadAll() = 0;
    // What a typed search finds without reading every note: the notes of the source's fresh list
    // that match the text (filterDocumentsBySearch), in list order, then the newest 50 not among
    // them whose own or original invoice number contains the trimmed text literally, read from the
    // backend. Blank text: none, nothing read.
    virtual QCoro::Task<QList<FinanceDocument>> searchNotes(QString text) = 0;
    // What the typed search reads of this source on the backend; none where it cannot.
    virtual std::optional<FinanceSearchKind> searchKind() { return std::nullopt; }
    // The reduced projection for dashboards (the full list when it is cached and fresh).
    virtual QCoro::Task<QList<FinanceDocument>> fetchSummaries() = 0;
    virtual QCoro::Task<qint64> countNotes() = 0;
    // Marks sent or received notes whose due date has passed as overdue; failures are swallowed.
    virtual QCoro::Task<void> markOverdue(QString source) = 0;
    virtual void invalidateCache() = 0;
};

// The notes a search text finds in each source (FinanceNoteSource::searchNotes); a blank text
// reads nothing.
struct NoteSearchResult {
    QList<CreditNote> creditNotes;
    QList<DebitNote> debitNotes;
};
QCoro::Task<NoteSearchResult> findNotesForSearchText(FinanceNoteSource* creditNotes, FinanceNoteSource* debitNotes,
    QString text);
// Credit plus debit notes, counted by the backend.
QCoro::Task<qint64> countCreditAndDebitNotes(FinanceNoteSource* creditNotes, FinanceNoteSource* debitNotes);

// The keyset query of one table: `limit` + 1 rows of `select` created before the cursor (ties by
// id), newest first, turned into records by `parse`; the cursor from the last kept row.
using FinanceRowParser = std::function<QCoro::Task<FinanceDocument>(Json row)>;
QCoro::Task<FinanceDocumentPage> fetchFinanceKeysetPage(BackendClient& client, QString table, QString select,
    FinanceRowParser parse, int limit, std::optional<Instant> cursorCreatedAt, std::optional<QString> cursorId);

} // namespace quorvane
