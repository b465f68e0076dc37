#pragma once

// The invoicing search over the encrypted texts of invoices and notes, through keyed search
// tokens (SearchTokenKey) kept beside each document: the client stores the tokens of the texts
// its search compares, a search sends the tokens of its own text, and the backend names, newest
// first, only the documents whose tokens hold them (and those without tokens). The client reads
// those and decides with the same rule as for the loaded rows (documentMatchesSearch).

#include "core/encryption/SearchTokenFill.h"
#include "core/runtime/Instant.h"
#include "finance/api/FinanceDocumentPage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;
class FinanceNoteSource;
class InvoiceRepository;
class SearchTokenHasher;

// The document's tokens, sorted and distinct: the pieces of every text the search compares and
// of its lines' plate forms.
std::vector<qint32> financeDocumentSearchTokens(const Invoice& row, SearchTokenHasher& hasher);

// The keyed tokens the backend keeps of a document's client's name and of each plate of its lines,
// and that a filter of those columns sends.
qint64 financeClientToken(SearchTokenHasher& hasher, QStringView name);
qint64 financePlateToken(SearchTokenHasher& hasher, QStringView plate);

// What a search asks of a document's tokens; none where that form narrows nothing (a text shorter
// than a piece, or one that may match a date, an amount or a kind's name).
struct FinanceSearchQueryTokens {
    std::optional<std::vector<qint32>> text;
    std::optional<std::vector<qint32>> plate;
};
FinanceSearchQueryTokens financeSearchQueryTokens(QStringView searchText, SearchTokenHasher& hasher);

// Stores the tokens of the documents of `ids` that have none, read anew (a document changed
// meanwhile keeps none). Answers how many got tokens; nothing is stored without the company key.
QCoro::Task<int> storeFinanceSearchTokens(BackendClient& client, const FieldEncryption& fields, FinanceSearchKind kind,
    QList<QString> ids);

// One page of the fill-in of the documents without tokens: up to `limit` of them in id order
// after `afterId`, read with their lines (`read` 0: none left). Its store makes their tokens on
// the runs' worker threads and keeps those of each document still as it was read.
QCoro::Task<SearchTokenFillRead> readFinanceTokenFill(BackendClient& client, const FieldEncryption& fields,
    SearchTokenFillRuns& runs, FinanceSearchKind kind, QString afterId, int limit);

// How many documents of each kind ("invoice", "debit_note", "credit_note") still have no tokens.
QCoro::Task<Json> countFinanceDocumentsWithoutTokens(BackendClient& client, const FieldEncryption& fields);

// Up to `limit` documents of the kind that match `text`, newest first, created before the cursor
// (none: from the newest), with the cursor of the next page when more may match. Blank text:
// none, nothing read.
QCoro::Task<FinanceDocumentPage> searchFinanceDocuments(BackendClient& client, const FieldEncryption& fields,
    FinanceSearchKind kind, QString text, int limit, std::optional<Instant> cursorCreatedAt = std::nullopt,
    std::optional<QString> cursorId = std::nullopt);

// Where a kind's search goes on: from its newest (no cursor) or before the cursor; `more` false
// once the kind has sent every match.
struct FinanceSearchCursor {
    bool more = true;
    std::optional<Instant> createdAt;
    std::optional<QString> id;
};
// Each kind's cursor; the default starts every kind from its newest.
struct FinanceSearchCursors {
    FinanceSearchCursor invoices;
    FinanceSearchCursor debitNotes;
    FinanceSearchCursor creditNotes;
    bool anyMore() const { return invoices.more || debitNotes.more || creditNotes.more; }
};

// What a typed search finds on the backend, a page of each kind (`limit` each) newest first: the
// invoices, and the notes of each source that gives its search kind (one that does not finds its
// notes by FinanceNoteSource::searchNotes, all in its first page), with where each kind's next page
// starts. A kind whose cursor has no more is not read. Blank text: none.
struct FinanceSearchResult {
    QList<Invoice> invoices;
    QList<DebitNote> debitNotes;
    QList<CreditNote> creditNotes;
    FinanceSearchCursors next;
};
QCoro::Task<FinanceSearchResult> searchFinanceDocumentPages(InvoiceRepository& invoices, const FieldEncryption& fields,
    FinanceNoteSource* debitNotes, FinanceNoteSource* creditNotes, QString text, int limit, FinanceSearchCursors from = {});

// What the invoicing table's column filters keep, a page of each kind (`limit` each) newest first,
// as the backend narrows them by the columns `filters` names (backendColumnFilters' form): the
// plain ones, the lines' categories, and the clients, plates and amounts kept beside the
// documents' tokens (a document not filled in yet always comes). The client's names and the
// plates go to the backend only as their keyed tokens (without the company key they narrow
// nothing there). The caller still applies every filter to the rows. Where each kind's next page
// starts beside them; a kind whose cursor has no more, or a note source the backend cannot read,
// is not read.
QCoro::Task<FinanceSearchResult> filterFinanceDocumentPages(InvoiceRepository& invoices, const FieldEncryption& fields,
    FinanceNoteSource* debitNotes, FinanceNoteSource* creditNotes, Json filters, int limit, FinanceSearchCursors from = {});

// The values a column filter of the invoicing table offers over every document of the company,
// as the backend lists them: the kinds present, the stored statuses and payment types, the
// document numbers, the lines' categories; the clients' names the caller can decrypt, the plates
// and the net, VAT and gross amounts, from one document of each that the backend names (and the newest of
// those whose cells it does not keep yet); `capped` when the column holds more than were sent.
struct FinanceColumnValues {
    QStringList values;
    bool capped = false;
};
// Whether the backend lists the values of the column (others are read from the loaded rows).
bool financeColumnValuesOnBackend(QStringView columnId);
// At most `cap` distinct values of the column, in order.
QCoro::Task<FinanceColumnValues> readFinanceColumnValues(InvoiceRepository& invoices, const FieldEncryption& fields,
    FinanceNoteSource* debitNotes, FinanceNoteSource* creditNotes, QString columnId, int cap);

} // namespace quorvane
