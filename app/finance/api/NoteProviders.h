#pragma once

// The credit-note and debit-note repositories of the signed-in account, the live note lists, the
// note PDF renderer seam and the invoice search by note numbers. They end with the account.

#include "core/runtime/AsyncValue.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/api/TripDocumentPaymentTerms.h"

#include <QList>

#include <chrono>

namespace quorvane {

class CreditNotesRepository;
class DebitNotesRepository;
class NotePdfRenderer;

// Overdue notes are swept when a repository is made and then every 6 hours.
inline constexpr std::chrono::milliseconds kNoteOverdueSweep{21600000};
// Realtime changes that arrive together reload a note list once.
inline constexpr std::chrono::milliseconds kNoteListSettle{100};

extern const Provider<CreditNotesRepository> creditNotesRepositoryProvider;
extern const Provider<DebitNotesRepository> debitNotesRepositoryProvider;

// The newest 50 notes with their lines (older ones come with the combined list's pages); read
// again on every realtime change of its table. A failed first read shows the error, a failed
// re-read keeps the last list.
extern const Provider<AsyncValue<QList<CreditNote>>> creditNoteListProvider;
extern const Provider<AsyncValue<QList<DebitNote>>> debitNoteListProvider;

// The note PDF renderer; the PDF layout overrides it (the default says it is not available).
extern const Provider<NotePdfRenderer> notePdfRendererProvider;

// The account's analytics loading over its invoice and note repositories.
extern const Provider<FinanceAnalyticsRepository> financeAnalyticsRepositoryProvider;
// The company's document index (every invoice number's payment types, the invoiced work orders);
// read again every 300 s while kept, and kept 120 s after its last reader.
extern const FutureProvider<FinanceDocumentIndex> financeDocumentIndexProvider;
// The document index being loaded for the analytics, awaited by them: the one above.
extern const Provider<FinanceDocumentIndexLoad> financeDocumentIndexLoadProvider;

// The invoices and notes due within the next 30 days that are still draft, sent or overdue, as the
// analytics count them; read again every 300 s while kept. Without the document index the notes'
// directions come from the invoices that were read.
extern const FutureProvider<QList<FinanceAnalyticsDocument>> dueSoonFinanceDocumentsProvider;

// The note repositories as the combined list's note sources (debitNoteSourceProvider and
// creditNoteSourceProvider), for the application's container.
std::vector<ProviderOverride> noteSourceOverrides();

// After a note changed: its list again, the finance views and the combined list's counter.
void refreshCreditNoteViews(ProviderContainer& container);
void refreshDebitNoteViews(ProviderContainer& container);
// The account's services of the payment-term restart of a work order's documents: the invoice
// steps of the attachment flow, the note repositories, the PDF renderer, the company profile and
// the invoice PDF preferences (language, amount in words, payment terms).
extern const Provider<TripPaymentTermServices> tripPaymentTermServicesProvider;
// The uploader's finance step after files reached a work order: its invoices and notes restart
// their payment terms from `start`. Fails when the run changed nothing before failing (the batch
// is undone); a failure after some documents changed answers its message instead, so the files
// stay attached and the caller warns.
QCoro::Task<std::optional<QString>> markWorkOrderDocumentsReceived(ProviderContainer& account, QString tripId,
    std::optional<QDate> start);

} // namespace quorvane
