#pragma once

// The invoice steps of attaching documents to a work order: an incoming invoice made from it is
// set to received, and the payment term of its invoices may start anew, with their stored PDFs
// made again.

#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/FinanceDocumentPage.h"

#include <QDate>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class InvoiceRepository;
class ProviderContainer;

class WorkOrderAttachmentFinanceService {
public:
    // `container` is the account's: the invoice service and preferences are read from it when a
    // PDF is made again, and the lists are refreshed through it.
    WorkOrderAttachmentFinanceService(ProviderContainer& container, InvoiceRepository& invoices,
        std::shared_ptr<FinanceNoteSource> debitNotes, std::shared_ptr<FinanceNoteSource> creditNotes);

    // None when nothing applies: neither an open incoming invoice (draft or sent) nor a start.
    QCoro::Task<std::optional<Invoice>> markReceivedAndRefresh(Invoice invoice, std::optional<QDate> paymentTermStart,
        bool strict = false, std::function<void()> activeCheck = {});
    // Only a changed invoice with a stored PDF gets a new one; strictly rendered and stored under
    // the revision ("Company profile unavailable for PDF refresh" without a profile), else saved
    // with its PDF, a failure then keeping the old PDF.
    QCoro::Task<Invoice> regeneratePdfAfterChange(Invoice original, bool strict, bool changed, Invoice updated,
        std::function<void()> activeCheck = {});

    FinanceNoteSource* debitNotes() const { return m_debitNotes.get(); }
    FinanceNoteSource* creditNotes() const { return m_creditNotes.get(); }

private:
    ProviderContainer& m_container;
    InvoiceRepository& m_invoices;
    std::shared_ptr<FinanceNoteSource> m_debitNotes;
    std::shared_ptr<FinanceNoteSource> m_creditNotes;
    // Valid while the service lives; declared last.
    AsyncGuard m_lifetime;
};

} // namespace quorvane
