#pragma once

// The files a user adds to one stored invoice from its editor: the invoice's own list, adding a
// batch (the payment-term question, the upload that lands whole or not at all, the follow-up of
// the dates and an incoming invoice's status), deleting one file and opening any listed file.
// Widget-free: the editor hands in its dialogs and messages.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/documents/BulkInvoiceActions.h"
#include "finance/documents/FinanceDocumentActions.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The rows of one invoice's added files, newest upload first; an empty key is an empty list at
// once. Adding and deleting invalidate the member.
extern const FutureProviderFamily<QList<InvoiceCustomAttachment>, QString> invoiceCustomAttachmentsProvider;

struct InvoiceAttachmentSurface {
    FinanceRowActionSurface screen;
    // Whether the files restart the payment terms; keep at once when the company does not ask;
    // none when the question went unanswered.
    std::function<QCoro::Task<std::optional<PaymentTermStartChoice>>()> choosePaymentTermOverride =
        []() -> QCoro::Task<std::optional<PaymentTermStartChoice>> { co_return PaymentTermStartChoice{}; };
    // The invoice as a follow-up left it (new dates, received).
    std::function<void(const Invoice&)> invoiceChanged;
};

// True when the files were stored (a failed follow-up still counts; its warning is shown).
QCoro::Task<bool> addInvoiceAttachments(ProviderContainer& container, InvoiceAttachmentSurface surface,
    QString invoiceId, PickedInvoiceAttachments picked);

// The row goes first, so a refused row is reported and its file kept; then the stored object
// (a failure there is only logged). True when the row was deleted.
QCoro::Task<bool> deleteInvoiceAttachment(ProviderContainer& container, FinanceRowActionSurface surface,
    QString invoiceId, QString attachmentId);

// The local copy from the document cache handed to the system; nothing lands after an account
// change. `bucket` and `path` (a work order's file) win over `fileUrl`.
QCoro::Task<void> openInvoiceAttachment(ProviderContainer& container, FinanceRowActionSurface surface, QString fileUrl,
    std::optional<QString> bucket, std::optional<QString> path);

} // namespace quorvane
