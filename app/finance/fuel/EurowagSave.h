#pragma once

// Storing a reviewed Eurowag package as one incoming invoice: the invoice row with its lines, the
// provider settlement entry, one attachment per supporting PDF and the cover sheet as the
// invoice's document. Any step may fail, so the save is built to be repeated: a repeat continues
// where the last attempt stopped and never creates a second invoice, and a complete import is
// refused as a duplicate. Every step is followed by the account check, so that a save never
// crosses into another user, company or company key.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/fuel/EurowagInvoice.h"

#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class InvoiceCustomAttachmentService;
class EncryptionService;
class InvoicePaymentRepository;
class InvoiceRepository;

// The import is stored already, or the provider's invoice of that number was entered otherwise.
class EurowagDuplicateImport : public std::exception {
public:
    const char* what() const noexcept override { return "EurowagDuplicateImport"; }
};
// The user, the company or its key changed while the import ran.
class EurowagAccountChanged : public std::exception {
public:
    const char* what() const noexcept override { return "EurowagAccountChanged"; }
};
// The editable draft was closed without saving.
class EurowagDraftReviewCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "EurowagDraftReviewCancelled"; }
};
// The invoice row exists, but the settlement, an attachment or the document is still missing.
class EurowagAttachmentsIncomplete : public std::exception {
public:
    explicit EurowagAttachmentsIncomplete(Invoice invoice) : m_invoice(std::move(invoice)) {}
    const Invoice& invoice() const { return m_invoice; }
    const char* what() const noexcept override { return "EurowagAttachmentsIncomplete"; }

private:
    Invoice m_invoice;
};

// The invoice could not be re-read before its settlement entry: nothing was recorded, and the
// save did not complete (saving again continues on the same invoice).
class EurowagSettlementUnchecked : public EurowagAttachmentsIncomplete {
public:
    using EurowagAttachmentsIncomplete::EurowagAttachmentsIncomplete;
    const char* what() const noexcept override { return "EurowagSettlementUnchecked"; }
};

// Each backend step is one operation of its own; a test replaces one to make it fail.
class EurowagSaveService {
public:
    // All must outlive the service.
    EurowagSaveService(BackendClient& client, const EncryptionService& encryption, InvoiceRepository& invoices,
        InvoicePaymentRepository& payments, InvoiceCustomAttachmentService& attachments);
    virtual ~EurowagSaveService() = default;

    // The direct path: composes and stores the import, or continues its unfinished save.
    // StateError "Eurowag import is already being saved." while another runs; the composition's
    // EurowagImportError; EurowagDuplicateImport, EurowagAccountChanged, or
    // EurowagAttachmentsIncomplete with the stored invoice once the row exists.
    QCoro::Task<Invoice> saveEurowagImport(EurowagImportDraft draft, EurowagAssignments assignments);
    // After the invoice editor stored the import's invoice itself: the settlement, the missing
    // attachments and the document. EurowagAttachmentsIncomplete with `saved` when one failed.
    QCoro::Task<Invoice> finishEurowagDraft(Invoice saved, EurowagImportDraft draft);

    // --- the steps ---
    // The composed invoice stored without a document.
    virtual QCoro::Task<Invoice> createEurowagInvoice(Invoice invoice);
    // The company's incoming invoice of the cover number from the provider (by tax number or
    // name); EurowagAccountChanged without a company or a signed-in user.
    virtual QCoro::Task<std::optional<Invoice>> findImportedEurowagInvoice(EurowagImportDraft draft);
    // Of `files`, those without a stored attachment of the same name and size.
    virtual QCoro::Task<QList<NamedFileBytes>> missingEurowagAttachments(QString invoiceId, QList<NamedFileBytes> files);
    // The files as the invoice's attachments labelled "Eurowag", all or none.
    virtual QCoro::Task<void> uploadEurowagAttachments(QString invoiceId, QList<NamedFileBytes> files);
    // The invoice re-read, with the cover sheet stored as its document when it has none yet.
    // StateError "The imported invoice changed during attachment upload." once it is gone or lost
    // the import's marker.
    virtual QCoro::Task<Invoice> verifyStoredEurowagImport(Invoice invoice, EurowagImportDraft draft);
    // The settlement entry once, when the stored invoice still is the import as composed;
    // EurowagSettlementUnchecked, recording nothing, when it cannot be re-read.
    virtual QCoro::Task<void> recordEurowagProviderReconciliation(Invoice invoice, EurowagImportDraft draft);
    // The invoice with its lines as stored now; none when it is gone.
    virtual QCoro::Task<std::optional<Invoice>> rereadEurowagInvoice(QString invoiceId);
    // "<user id>:<company id>:<key epoch>" now.
    virtual QString eurowagAccountKey() const;

private:
    QString importKey(const QString& accountKey, const EurowagImportDraft& draft) const;
    QCoro::Task<Invoice> completeStored(QString importKey, QString accountKey, EurowagImportDraft draft);
    // What follows the stored invoice, for both paths: the settlement, the missing attachments and
    // the document, `check` first and after each wait. An account change, the service's end and an
    // unchecked settlement fail as they are, any other failure as EurowagAttachmentsIncomplete with
    // `stored`; with `idRequired` (the editor's save), `stored` without an id is such a failure.
    QCoro::Task<Invoice> completeImport(Invoice stored, EurowagImportDraft draft, std::function<void()> check,
        bool idRequired);
    // Run after each wait: OwnerGoneError once the service ended, EurowagAccountChanged once the
    // account is no longer `account`.
    std::function<void()> accountCheck(QString account) const;

    BackendClient& m_client;
    const EncryptionService& m_encryption;
    InvoiceRepository& m_invoices;
    InvoicePaymentRepository& m_payments;
    InvoiceCustomAttachmentService& m_attachments;
    QHash<QString, Invoice> m_pending;
    bool m_saving = false;
    // Valid while the service lives; declared last.
    AsyncGuard m_lifetime;
};

// One per signed-in account.
extern const Provider<EurowagSaveService> eurowagSaveServiceProvider;

} // namespace quorvane
