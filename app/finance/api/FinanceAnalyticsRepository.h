#pragma once

// The loading step of the finance analytics: the company's invoices, debit notes and credit notes
// gathered in parallel (from the repositories' caches, or read for a filter) and turned into one
// list of analytics documents, each note with the direction of its original invoice.

#include "core/runtime/AsyncGuard.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/InvoiceRepository.h"

#include <QDate>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class CreditNotesRepository;
class DebitNotesRepository;
class FieldEncryption;

// The light index of all finance documents: the payment types each normalised invoice number
// carries, and the work orders that count as invoiced.
struct FinanceDocumentIndex {
    InvoicePaymentTypeIndex paymentTypesByNumber;
    QSet<QString> invoicedTripIds;
};
using FinanceDocumentIndexLoad = std::function<QCoro::Task<FinanceDocumentIndex>()>;

// An invoice as the analytics count it (its own payment type is its direction).
FinanceAnalyticsDocument analyticsDocumentOfInvoice(const Invoice& invoice);

// Invoices (pro forma and excluded ones left out), then debit notes, then credit notes. A note's
// direction is the one payment type its normalised original number has in the index's map and
// among the loaded invoices.
QList<FinanceAnalyticsDocument> buildAnalyticsDocuments(const std::optional<FinanceDocumentIndex>& index,
    const QList<Invoice>& invoices, const QList<DebitNote>& debitNotes, const QList<CreditNote>& creditNotes);

// A note whose lines name no truck (no work order, no plate) stands for the work orders of the invoice it corrects
// (among `documents`, by normalised number), so that it counts against the same trucks.
void adoptOriginalInvoiceWorkOrders(QList<FinanceAnalyticsDocument>& documents);

// The analytics documents of a read and the invoices they came from (excluded and pro forma ones too).
struct FinanceIssuedDocuments {
    QList<FinanceAnalyticsDocument> documents;
    QList<Invoice> invoices;
};

class FinanceAnalyticsRepository {
public:
    // `readIndex` reads the document index for a filter (none: no index is read).
    FinanceAnalyticsRepository(InvoiceRepository& invoices, DebitNotesRepository& debitNotes,
        CreditNotesRepository& creditNotes, const FieldEncryption& fields, FinanceDocumentIndexLoad readIndex = {});
    ~FinanceAnalyticsRepository();

    // A given index is used; else a loading index is awaited; else with a filter the index is
    // read. Without a filter the cached lists are used. Any failure fails the whole load.
    QCoro::Task<QList<FinanceAnalyticsDocument>> collectDocuments(std::optional<FinanceDocumentIndex> index = std::nullopt,
        FinanceDocumentIndexLoad loadingIndex = {}, std::optional<FinanceRowFilter> filter = std::nullopt);
    // The analytics' entry point: the documents gathered as collectDocuments does.
    QCoro::Task<QList<FinanceAnalyticsDocument>> loadDocuments(std::optional<FinanceDocumentIndex> index = std::nullopt,
        FinanceDocumentIndexLoad indexFuture = {}, std::optional<FinanceRowFilter> filter = std::nullopt)
    {
        return collectDocuments(std::move(index), std::move(indexFuture), std::move(filter));
    }

    // The invoices and notes issued from `first` to `last` (calendar days, both included), read
    // through the issue-date index, as documents and as invoices, newest first as the repositories'
    // lists. A note naming its original invoice takes the direction of the company's invoices with
    // that number, read for the period's notes alone, so that a note on an earlier invoice keeps it.
    // The invoices come without the client's contact and bank details and notes, which no report shows.
    QCoro::Task<FinanceIssuedDocuments> loadIssuedWithin(QDate first, QDate last);

    // The invoices alone of that read (excluded and pro forma ones too).
    QCoro::Task<QList<Invoice>> invoicesIssuedWithin(QDate first, QDate last);

    // The invoices and notes issued up to `day` (included) as the aging report shows them, as
    // documents and invoices in the order of loadIssuedWithin: what their amounts are made of (the
    // header's figures and each line's numbers) and, for the documents neither paid nor cancelled,
    // their party. With `truckShares`, also what a truck's share of a document is made of: each
    // line's vehicle, item type, work order and description, and the invoice's work orders;
    // without, no line's texts or work orders. The notes take their directions as
    // loadIssuedWithin gives them.
    QCoro::Task<FinanceIssuedDocuments> loadAgingAsOf(QDate day, bool truckShares = false);

private:
    // Valid while this repository and the invoices' live: a read that waited goes on only then.
    AsyncGuard::Ticket lifetime() const;

    InvoiceRepository& m_invoices;
    DebitNotesRepository& m_debitNotes;
    CreditNotesRepository& m_creditNotes;
    const FieldEncryption& m_fields;
    FinanceDocumentIndexLoad m_readIndex;
    // The threads that read the aging's answers (last: their work ends before anything it reads).
    struct AnswerDecoders;
    std::unique_ptr<AnswerDecoders> m_decoders;
    // Valid while this repository lives; declared last.
    AsyncGuard m_lifetime;
};

// Every row of `table` with the columns of `select`, 1000 at a time in id order, as the backend
// answered them; the member's company is the backend's to keep.
QCoro::Task<Json> fetchFinanceIndexRows(BackendClient& client, QString table, QString select);
// The index of the raw rows. A work order is invoiced when an income invoice that counts (not
// cancelled, excluded or pro forma) or a note that counts as income names it (in its trip ids or a
// line's): a note follows the one payment type its original number has among the invoices, else
// its own ("credit" no, "debit" yes), else its kind (a debit note yes, a credit note no).
FinanceDocumentIndex buildFinanceDocumentIndex(const Json& creditNoteRows, const Json& debitNoteRows, const Json& invoiceRows);
// The payment types of the member's company's invoices whose normalised number is one of `numbers`
// normalised (the numbers a period's notes name), by that normalised number.
QCoro::Task<InvoicePaymentTypeIndex> readInvoiceDirectionsOfNumbers(InvoiceRepository& invoices, QList<QString> numbers);
// The index of the member's company: the three tables' light rows read side by side.
QCoro::Task<FinanceDocumentIndex> readFinanceDocumentIndex(BackendClient& client);

// The open balance of each invoice among `documents` that can still be owed (draft, sent or
// overdue), as the backend's payment summary reads it; a caller without finance rights gets none.
QCoro::Task<void> readOpenInvoiceBalances(BackendClient& client, QList<FinanceAnalyticsDocument>& documents);
// The balance at the end of `day` of each invoice among `documents` that is not cancelled: its total
// with its notes issued up to the day, less its payments made up to the day, never below zero (an
// invoice now paid, what its later payments settled).
QCoro::Task<void> readInvoiceBalancesAsOf(BackendClient& client, QList<FinanceAnalyticsDocument>& documents, QDate day);

// The filter of the documents due within the next 30 days (2,592,000 s from now).
FinanceRowFilter dueSoonFilter(const Instant& now);

} // namespace quorvane
