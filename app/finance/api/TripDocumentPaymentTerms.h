#pragma once

// When files reach a work order and a payment-term start was chosen, every invoice, debit note and
// credit note of the work order restarts its payment term there (due date counted from it); the
// notes' stored PDFs can be drawn again. A failure midway ends the run with what was changed so
// far, so that the uploader keeps the stored files and warns instead of rolling them back.

#include "core/models/CompanyRecords.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/NotePdf.h"

#include <QDate>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CreditNotesRepository;
class DebitNotesRepository;
class InvoiceRepository;
class NotePdfRenderer;

// The invoice PDF preferences the notes are drawn with.
struct NotePdfPreferences {
    QString language = QStringLiteral("en");
    bool showAmountInWords = true;
    bool showPaymentTerms = true;
    // The numbering of a note stored for the first time with its PDF.
    InvoiceNumberingMode numberingMode = InvoiceNumberingMode::monthly;
    qint64 lastUsedNumber = 0;
};

// What the restart needs of the account; the finance module provides the account's
// (tripPaymentTermServicesProvider).
class TripPaymentTermServices {
public:
    virtual ~TripPaymentTermServices() = default;

    virtual InvoiceRepository& invoices() = 0;
    virtual DebitNotesRepository& debitNotes() = 0;
    virtual CreditNotesRepository& creditNotes() = 0;
    // The invoice's own restart (received and/or the new start, its PDF drawn again when asked):
    // the updated invoice, or none when there was nothing to do.
    virtual QCoro::Task<std::optional<Invoice>> markReceivedAndRefresh(Invoice invoice, std::optional<QDate> start,
        std::function<void()> progress, bool regeneratePdf) = 0;
    // Waits until the invoice PDF preferences have loaded.
    virtual QCoro::Task<NotePdfPreferences> loadPdfPreferences() = 0;
    // The issuer printed on a note drawn again.
    virtual QCoro::Task<CompanyProfile> loadCompanyProfile() = 0;
    virtual NotePdfRenderer& renderer() = 0;
    // After the notes of a kind changed: their list and the finance views.
    virtual void debitNotesChanged() = 0;
    virtual void creditNotesChanged() = 0;
};

struct TripPaymentTermRestart {
    // What markReceivedAndRefresh returned, in order.
    QList<Invoice> invoices;
    QList<DebitNote> debitNotes;
    QList<CreditNote> creditNotes;
    // The failure that ended the run early; the documents above keep their change.
    std::exception_ptr failure;
    QString failureMessage;

    bool succeeded() const { return !failure; }
};

// The services must outlive the run.
QCoro::Task<TripPaymentTermRestart> restartTripDocumentPaymentTerms(TripPaymentTermServices& services, QString tripId,
    std::optional<QDate> start, bool regeneratePdfs = false, std::function<void()> progress = {});

} // namespace quorvane
