#pragma once

// What the invoice editor screen's files share: the state its services hold over the signed-in
// account and the page, and the steps each service of the page runs.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/models/CompanyRecords.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/LookupKeys.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "finance/api/InvoiceService.h"
#include "finance/editor/InvoiceSaveFlow.h"
#include "finance/logic/CompanyDetailsCheck.h"
#include "finance/ui/InvoiceAttachmentsSection.h"
#include "finance/ui/InvoiceEditorPage.h"
#endif
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/PageContext.h"
#include "work_orders/api/TripCustomAttachments.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class CompanyDetailsBanner;
class CompanySessionScope;
class InvoiceEditorController;
class InvoiceEditorFields;
struct FinanceRowActionSurface;

namespace invoiceEditorScreenParts {

// What the services share: the page they serve (set once it is built) and the account.
struct ScreenState {
    ProviderContainer* account = nullptr;
    PageContext context;
    QPointer<InvoiceEditorPage> page;
    std::optional<QByteArray> originalDocument;
    QList<Trip> knownWorkOrders;
    Clock* clock = nullptr;
    // The added files of the saved invoice: the page is drawn again when they change.
    QString attachmentsInvoiceId;
    std::unique_ptr<ProviderSubscription> attachmentsWatch;
    // The linked work orders' file lists kept while the page shows them.
    struct WorkOrderFilesWatch {
        std::shared_ptr<ProviderSubscription> keep;
        QPointer<TripCustomAttachmentsNotifier> connected;
    };
    QHash<QString, WorkOrderFilesWatch> workOrderFileWatches;
    std::function<bool()> mayStore;
    std::function<void(const Invoice&)> saved;
    std::function<void(const Invoice&)> savedBySave;

    Language language() const;
    void message(const QString& text, bool error) const;
};

// Shared by the screen's files (InvoiceEditorScreenParts.cpp).

// Who was signed in and which company key was held when an action began.
std::shared_ptr<CompanySessionScope> captureScope(const ScreenState& state);
// The client party as the form shows it now.
DocumentCounterparty editorCounterparty(const InvoiceEditorFields& fields);
// The editor as the attachment actions see it: its messages, waiting dialog and the opener.
FinanceRowActionSurface attachmentSurface(std::shared_ptr<ScreenState> state);
// True when the PDF may be made: nothing missing, or the user chose to generate anyway.
QCoro::Task<bool> checkCompanyDetails(std::shared_ptr<ScreenState> state, std::optional<CompanyProfile> profile,
    DocumentCounterparty party, std::function<bool()> stillValid);
// The company's switch for the payment-term question; none (and said) when it could not be read.
QCoro::Task<std::optional<bool>> readAttachmentPaymentTermsEnabled(std::shared_ptr<ScreenState> state);
QCoro::Task<std::optional<PaymentTermStartChoice>> askPaymentTermStart(std::shared_ptr<ScreenState> state, QDate proposed);

// The preparation and a new invoice's defaults (InvoiceEditorPreparation.cpp).

// The line settings, waited for; the defaults where the account has none.
QCoro::Task<WorkOrderLineOptions> readWorkOrderLineOptions(std::shared_ptr<ScreenState> state);
QCoro::Task<void> prepareEditor(std::shared_ptr<ScreenState> state);
// Once the preparation of a new invoice has ended, its notes may take the auto-load template and
// its client the first work order's customer.
void applyNewInvoiceDefaultsOnceReady(std::shared_ptr<ScreenState> state);

// The save, Generate PDF and e-mail (InvoiceEditorWrites.cpp).

// The Save action: the save, then what the opener wants done once the user's save stored it.
QCoro::Task<std::optional<Invoice>> saveByTheUser(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller);
QCoro::Task<void> generateAndOpenPdf(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller);
// E-mail stores the form first, with a PDF made when none is stored, so what goes out is what
// is saved.
QCoro::Task<void> emailEditorInvoice(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller);

// The client made a customer of the register after a save; failures are reported, not shown
// (InvoiceEditorCustomerRegistration.cpp).
QCoro::Task<void> registerClient(std::shared_ptr<ScreenState> state, bool notify);

// Print (InvoiceEditorPrinting.cpp).
QCoro::Task<void> printEditorInvoice(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller);

// The VAT look-up of the client block (InvoiceEditorVatLookup.cpp).
QCoro::Task<void> lookupEditorVatNumber(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller,
    QPointer<QWidget> context);

// The payments section of a saved invoice (InvoiceEditorPaymentsSource.cpp).
QWidget* makeEditorPaymentsPanel(std::shared_ptr<ScreenState> state, const Invoice& invoice, QWidget* parent);

// The live preview and the company-details banner (InvoiceEditorPreviewBinding.cpp).
CompanyDetailsBanner* makeCompanyDetailsBanner(ProviderContainer& account, InvoiceEditorController& controller, QWidget* parent);
QWidget* makeEditorPreview(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller, QWidget* parent);

// The invoice's and its work orders' files (InvoiceEditorAttachmentFiles.cpp).
QList<InvoiceCustomAttachment> readAddedAttachments(const std::shared_ptr<ScreenState>& state, const QString& invoiceId);
WorkOrderAttachmentsRead readWorkOrderAttachments(const std::shared_ptr<ScreenState>& state, const QString& tripId);
QCoro::Task<bool> confirmAttachmentDeletion(std::shared_ptr<ScreenState> state, QPointer<QWidget> context, QString title);
QCoro::Task<void> deleteEditorAttachment(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller,
    QString attachmentId);
QCoro::Task<void> addAttachmentsToSaved(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller,
    QPointer<QWidget> context);

// The work orders that become lines (InvoiceEditorWorkOrderReads.cpp).
QCoro::Task<void> importWorkOrdersForPeriod(std::shared_ptr<ScreenState> state, QPointer<QWidget> context);
QCoro::Task<QList<TripInvoiceLink>> readWorkOrderInvoiceLinks(
    std::shared_ptr<ScreenState> state, std::optional<QString> excluded, QList<QString> ids);
QCoro::Task<QList<Trip>> searchEditorWorkOrders(std::shared_ptr<ScreenState> state, QString query);

} // namespace invoiceEditorScreenParts

} // namespace quorvane
