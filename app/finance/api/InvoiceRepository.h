#pragma once

// The one gateway to the backend's invoices and their lines: the cached list of all invoices, the
// cached pages of the combined list, single and lookup reads, counts, numbering with its retries,
// and the writes through the save procedure, with the stored PDFs and the work orders an invoice
// completes. Every write empties the caches.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/WorkerThread.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/LookupKeys.h"
#include "finance/api/FinanceDocumentCache.h"
#include "finance/api/FinanceDocumentPage.h"
#include "finance/api/VehicleHistory.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class CompanyDocumentStorage;
class FieldEncryption;
class InvoiceAnswer;
class TripsRepository;
template <typename T>
class SharedFlight;

// What narrows the paged reader; every field optional.
struct FinanceRowFilter {
    std::optional<QDate> issuedFrom;
    // Required whenever issuedFrom is set.
    std::optional<QDate> issuedTo;
    // Open documents (draft, sent, overdue) due on or before this calendar day.
    std::optional<Instant> dueBy;
    // Also documents with a line dated in the issue period (needs both bounds).
    bool byTransactionDate = false;
};

// A read that waited (on the backend, on the company key) finds its repository gone when the account
// ended meanwhile (a sign-out): StateError "The account ended while its documents were loading."
// once `repository` expired. Called after each wait, before the repository is touched again.
void throwIfAccountEnded(const AsyncGuard::Ticket& repository);

// The value of work a repository does on a thread of its own (onWorkerThread, the wait owned by
// the repository); once `repository` went meanwhile, its account's StateError (as
// throwIfAccountEnded) in place of OwnerGoneError, and nothing of the repository is touched.
template <typename T>
QCoro::Task<T> awaitRepositoryWork(QCoro::Task<T> work, AsyncGuard::Ticket repository)
{
    std::optional<T> value;
    try {
        value = co_await std::move(work);
    } catch (const OwnerGoneError&) {
    }
    if (!value)
        throwIfAccountEnded(repository);
    co_return std::move(value).value();
}

// The ids of the rows of `table` that have a line dated from `from` to the end of `to`.
using FindDocumentIdsByLineDate = std::function<QCoro::Task<QList<QString>>(QString table, QDate from, QDate to)>;
QCoro::Task<QList<QString>> findDocumentIdsByLineDate(BackendClient& client, QString table, QDate from, QDate to);

struct FinanceRowsPaging {
    int pageSize = 200;
    std::shared_ptr<QSet<QString>> seenIds = std::make_shared<QSet<QString>>();
    std::optional<FinanceRowFilter> filter;
    std::optional<QList<QString>> ids;
    // Set: each page of invoice rows is read by this straight from its answer instead of row by
    // row by the parser, while the next pages are asked for; a span of issue days from four weeks
    // to two years is read in four parts of its days side by side.
    std::function<QCoro::Task<QList<Invoice>>(std::shared_ptr<const InvoiceAnswer> answer)> readAnswer;
};

// Every row of `table` in id order, `pageSize` at a time, parsed 8 rows at a time; a row whose id
// was seen already is skipped. StateError "Finance pagination did not advance." when a page ends
// on the id the previous one ended on.
template <typename Record>
using FinanceRecordParser = std::function<QCoro::Task<Record>(Json row)>;
QCoro::Task<QList<Invoice>> fetchFinanceRowsPaged(BackendClient& client, FinanceRecordParser<Invoice> parse,
    QString select, QString table, FinanceRowsPaging paging = {}, FindDocumentIdsByLineDate findByLineDate = {});

// Whether an outgoing number is used by an outgoing invoice (other than `excludeId`), a debit
// note or a credit note. An empty number never is.
QCoro::Task<bool> isFinanceDocumentNumberTaken(BackendClient& client, QString number,
    std::optional<QString> excludeId = std::nullopt);

// Sent and received rows of `table` (invoices or either note table) due before today's Sofia date
// become overdue, stamped with the client's clock; failures pass on.
QCoro::Task<void> markOpenDocumentsOverdue(BackendClient& client, QString table);

// 23505 naming the invoice number or its unique constraint.
bool isDuplicateInvoiceNumberError(const std::exception& error);

// Work order links: TripInvoiceLink of the lookup keys.
QList<TripInvoiceLink> collectTripInvoiceLinks(const QString& companyId, const Json& rows,
    const QList<QString>& wantedTripIds, const std::optional<QString>& excludeInvoiceId = std::nullopt);
// Work order id -> the number of the (last) outgoing, not cancelled invoice covering it.
QHash<QString, QString> invoiceNumbersByTrip(const Json& rows);

class InvoiceRepository {
public:
    // `storage` stores and removes the PDFs (none: a PDF cannot be stored); `trips` completes the
    // work orders an invoice covers (none: nothing is completed).
    InvoiceRepository(BackendClient& client, const FieldEncryption& fields, CompanyDocumentStorage* storage = nullptr,
        TripsRepository* trips = nullptr);
    ~InvoiceRepository();

    BackendClient& client() const { return m_client; }
    const FieldEncryption& fields() const { return m_fields; }
    // Valid while this repository lives: a read that waited may find its account (and this) ended.
    AsyncGuard::Ticket lifetime() const { return m_lifetime.ticket(); }

    // --- reads ---
    // Every invoice with its lines, newest first; kept 300 s, one load shared by its callers.
    QCoro::Task<QList<Invoice>> getInvoices();
    // A row (lines under "invoice_line_items") decrypted and read.
    QCoro::Task<Invoice> parseInvoiceRow(Json row) const;
    // Every row of an answer, each read as parseInvoiceRow reads it, on a thread of this
    // repository's. OwnerGoneError when the repository went meanwhile.
    QCoro::Task<QList<Invoice>> readAnswer(std::shared_ptr<const InvoiceAnswer> answer);
    // None for a missing row and for any failure.
    QCoro::Task<std::optional<Invoice>> fetchInvoiceWithLines(QString id);
    QCoro::Task<QList<Invoice>> fetchInvoicesForTrip(QString tripId);
    // The stored incoming invoice of the same supplier with the same number.
    QCoro::Task<std::optional<Invoice>> findIncomingDuplicate(Invoice invoice);
    // The stored invoice an imported draft would repeat: for an incoming one the same supplier's
    // invoice of that number, for an outgoing one the company's outgoing invoice of that number
    // (none for a blank number). StateError "Company context is unavailable." without a company.
    QCoro::Task<std::optional<Invoice>> findExistingInvoiceForImport(Invoice draft);
    QCoro::Task<qint64> countInvoices();
    // The reduced projection of every invoice (the full list when it is cached and fresh).
    QCoro::Task<QList<Invoice>> fetchInvoiceSummaries();
    // The signed-in user's company: "User not authenticated", "User is not assigned to a company".
    QCoro::Task<QString> currentCompanyId();
    // The newest-first page of the combined list after the cursor; kept 300 s (32 keys), equal
    // loads shared.
    QCoro::Task<FinanceDocumentPage> fetchInvoicePage(int limit = 50, std::optional<Instant> cursorCreatedAt = std::nullopt,
        std::optional<QString> cursorId = std::nullopt);
    // Sent or received invoices due before today in Sofia become overdue. Failures are only logged.
    QCoro::Task<void> markOverdueInvoices(QString source);
    QCoro::Task<QList<TripInvoiceLink>> fetchTripInvoiceLinks(std::optional<QString> excludeInvoiceId, QList<QString> tripIds);
    QCoro::Task<QHash<QString, QString>> fetchInvoiceNumbersByTrip();

    // --- numbers ---
    QCoro::Task<QString> nextMonthlyNumber(Instant issueDate);
    QCoro::Task<QString> nextConsecutiveNumber(qint64 minimum);
    // False on any failure.
    QCoro::Task<bool> isOutgoingNumberTaken(QString number, std::optional<QString> excludeId);
    QCoro::Task<bool> hasIncomingDuplicate(QString number, std::optional<QString> eik, std::optional<QString> name,
        std::optional<QString> vatNumber, std::optional<QString> excludeId = std::nullopt);
    // None when the number may be used, else the message ("bg" for Bulgarian).
    QCoro::Task<std::optional<QString>> checkNumberAvailable(QString number, std::optional<QString> eik,
        std::optional<QString> name, std::optional<QString> vatNumber, std::optional<QString> excludeId,
        PaymentType paymentType, QString language = QStringLiteral("en"));
    // DuplicateInvoiceNumberException when the number is taken (tested, or refused by the backend).
    QCoro::Task<Invoice> insertWithNumberCheck(Invoice invoice, bool autoNumbered, std::optional<QByteArray> pdf);
    // Numbered monthly, five attempts 50, 100, 150, 200 ms apart.
    QCoro::Task<Invoice> insertWithUniqueNumber(Invoice invoice, std::optional<QByteArray> pdf);

    // --- writes ---
    QCoro::Task<Invoice> createInvoice(Invoice invoice, std::optional<QByteArray> pdf = std::nullopt);
    QCoro::Task<Invoice> insertInvoice(Invoice invoice, bool autoNumbered, std::optional<QByteArray> pdf);
    QCoro::Task<Invoice> updateInvoice(Invoice invoice, std::optional<QByteArray> pdf);
    // Received and/or a new payment-term start (the due date counted from it in calendar days);
    // the row re-read with its lines.
    QCoro::Task<Invoice> updateStatus(Invoice invoice, std::optional<QDate> paymentTermStart, bool markReceived);
    // The payment terms counted from `start` (an overdue invoice due ahead again leaves overdue).
    QCoro::Task<Invoice> setPaymentTermStart(Invoice invoice, QDate start, bool markReceived = false);
    // The status (an incoming invoice asked to become a draft becomes received), the row re-read
    // with its lines. "Cannot update invoice status without ID".
    QCoro::Task<Invoice> setStatus(Invoice invoice, InvoiceStatus status);
    // A draft becomes sent; any other status stays as it is. Fails when the invoice is gone.
    QCoro::Task<void> markSent(QString invoiceId);
    // "Cannot update invoice analytics setting without ID".
    QCoro::Task<Invoice> setExcludedFromAnalytics(Invoice invoice, bool excluded);
    // "Invoice deletion did not remove a record." when nothing was removed (gone, or another
    // company's). The lines go with it.
    QCoro::Task<void> deleteInvoice(QString invoiceId);
    // A newly rendered PDF stored under the revision the invoice was read with.
    QCoro::Task<Invoice> refreshPdfReference(Invoice invoice, QByteArray pdf);
    QCoro::Task<QString> uploadInvoicePdf(QString invoiceNumber, QByteArray pdf);
    QCoro::Task<bool> deleteStoredPdf(QString reference);

    // A failed completion of the linked work orders after a stored save: the save still answers
    // the invoice; this hears why (the caller shows it as a warning).
    void setCompletionWarning(std::function<void(const QString& message)> warn) { m_completionWarning = std::move(warn); }
    const std::function<void(const QString&)>& completionWarning() const { return m_completionWarning; }
    // The linked work orders a stored save completed (with their stops): the caller tells the user.
    void setCompletionNotice(std::function<void(qsizetype completed)> notice) { m_completionNotice = std::move(notice); }
    const std::function<void(qsizetype)>& completionNotice() const { return m_completionNotice; }
    // The document cache that keeps a freshly uploaded PDF (kind "invoice"; none: nothing is kept).
    void setDocumentCacheWriter(FinanceDocumentCacheWriter writer) { m_documentCacheWriter = std::move(writer); }

    // A page of a vehicle's service history (50 rows), its envelopes opened. Pages are kept 300
    // seconds, at most 24 of them; clearVehicleCostCache forgets them all.
    QCoro::Task<VehicleHistoryPage> fetchVehicleHistoryPage(VehicleHistoryRequest request);

    // --- caches ---
    void invalidateCache();
    void clearVehicleCostCache();
    bool hasFreshList() const;

private:
    static QCoro::Task<FinanceDocumentPage> readInvoicePage(InvoiceRepository* self, int limit,
        std::optional<Instant> cursorCreatedAt, std::optional<QString> cursorId);
    QCoro::Task<Invoice> updateReturningInvoice(std::optional<QString> id, Json change, QString noIdMessage);
    QCoro::Task<QList<Invoice>> loadAllInvoices();
    // What follows a save or an update once it is stored, while the repository lives; the stored
    // invoice either way.
    QCoro::Task<Invoice> finishSaved(AsyncGuard::Ticket alive, Invoice stored);
    QCoro::Task<Invoice> finishUpdated(AsyncGuard::Ticket alive, Invoice stored);
    QCoro::Task<void> completeLinkedWorkOrders(const Invoice& stored);
    // Stores the search tokens of a document just written; failures are dropped.
    QCoro::Task<void> rememberSearchTokens(const Invoice& stored);
    QCoro::Task<Json> encryptHeader(Json header) const;
    QCoro::Task<void> removeUploaded(QString reference);
    // Only while `alive` holds: the storage ends with the account.
    QCoro::Task<void> removeUploadedWhileAlive(const AsyncGuard::Ticket& alive, QString reference);

    BackendClient& m_client;
    const FieldEncryption& m_fields;
    CompanyDocumentStorage* m_storage;
    TripsRepository* m_trips;
    std::optional<QList<Invoice>> m_cachedList;
    std::optional<Instant> m_cachedAt;
    std::uint64_t m_listGeneration = 0;
    std::shared_ptr<SharedFlight<QList<Invoice>>> m_listFlight;
    std::uint64_t m_pageGeneration = 0;
    std::unique_ptr<struct InvoicePageCache> m_pages;
    std::unique_ptr<struct VehicleHistoryCache> m_vehicleHistory;
    std::function<void(const QString&)> m_completionWarning;
    std::function<void(qsizetype)> m_completionNotice;
    FinanceDocumentCacheWriter m_documentCacheWriter;
    // The overdue sweep runs on its own and may end after the repository went with its account.
    AsyncGuard m_lifetime;
    // Owns the waits for the answers read on the threads below.
    QObject m_answerReads;
    // Declared last, so that it is destroyed first: its destructor waits for the answers still
    // being read, which read the fields' encryption.
    QThreadPool m_answerReaders;
};

} // namespace quorvane
