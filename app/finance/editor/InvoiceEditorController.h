#pragma once

// The invoice editor's life beside its form: the preparation behind the overlay with its Retry,
// the saved invoice and the unsaved-changes baseline, what makes the page busy, the customer the
// client block belongs to, the VAT-lookup answers written into the block, and the preview's
// debounced revision. Widget-free: the page binds its controls to this and to the form.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "finance/editor/TripInvoiceDraftBuilder.h"
#endif

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class InvoiceEditorFields;

// The stored customer the client block belongs to. Chosen from the suggestions, the registration
// after a save writes the block over the customer; otherwise it only fills the customer's gaps.
struct InvoiceCustomerLink {
    std::optional<QString> linkedCustomerId;
    bool chosenFromList = false;
    friend bool operator==(const InvoiceCustomerLink&, const InvoiceCustomerLink&) = default;
};

class InvoiceEditorController : public QObject {
    Q_OBJECT
public:
    struct Setup {
        // An invoice with an id, or a draft without one (an import under review).
        std::optional<Invoice> savedInvoice;
        // The original document of an import: it is stored with the first save.
        bool hasPendingOriginalDocument = false;
        // Reads what the editor needs (linked work orders, defaults, the default template, ...);
        // throws when that fails.
        std::function<QCoro::Task<void>()> prepare;
        // The bilingual sentence of a preparation failure; the failure's own text without it.
        std::function<QString(std::exception_ptr, Language)> describeFailure;
    };

    InvoiceEditorController(InvoiceEditorFields& fields, Clock& clock, Setup setup, QObject* parent = nullptr);
    ~InvoiceEditorController() override;

    InvoiceEditorFields& fields() { return m_fields; }

    // Runs the preparation (at the first frame and from Retry). While it runs the page is
    // preparing; a failure keeps it preparing with its error shown.
    QCoro::Task<> prepare();
    // prepare() tied to the controller.
    void startPreparation();
    bool isPreparing() const { return m_preparing; }
    bool hasPreparationError() const { return static_cast<bool>(m_preparationFailure); }
    QString preparationError(Language language) const;

    const std::optional<Invoice>& savedInvoice() const { return m_savedInvoice; }
    bool isSaved() const { return m_savedInvoice && m_savedInvoice->id && !m_savedInvoice->id->isEmpty(); }
    // A save went through: the form takes over the invoice and the baseline is retaken.
    void setSavedInvoice(const Invoice& invoice, bool storedOriginalDocument);
    bool hasPendingOriginalDocument() const { return m_pendingOriginalDocument; }
    void retakeSnapshot();

    // While preparing: true, except after a failed preparation, when nothing was changed or
    // written and only a pending original document is worth a question. A pending original
    // document always counts; otherwise the snapshot against the baseline.
    bool hasUnsavedChanges() const;
    // Leave requests are ignored while printing, reading linked work orders or preparing (not
    // while a preparation error is shown, so such a page can still be closed).
    bool isBusy() const;
    bool isPrinting() const { return m_printing; }
    void setPrinting(bool printing);
    bool isLoadingLinkedWorkOrders() const { return m_loadingLinkedWorkOrders; }
    void setLoadingLinkedWorkOrders(bool loading);

    // The preview follows the form 300 ms after the last change, or at once when flushed.
    void schedulePreviewRefresh();
    void flushPreview();
    quint64 documentRevision() const { return m_documentRevision; }

    const InvoiceCustomerLink& customerLink() const { return m_customerLink; }
    void selectCustomer(const Customer& customer);
    void clearClient();
    void setCustomerLink(InvoiceCustomerLink link) { m_customerLink = std::move(link); }

    // Links a work order once (matched by id) and rewrites the work-order numbers text.
    void linkWorkOrder(const Trip& trip);
    // The work order leaves the links with every line that names it; lines added by hand stay.
    void unlinkWorkOrder(const QString& tripId);

    // Links the work orders not linked yet and, on an outgoing invoice, adds their lines; returns
    // how many were newly linked. A page opened without an invoice fills the client name and the
    // payment term from them too; on a stored or imported one `skipLines` links only.
    int addLinesFromWorkOrders(const QList<Trip>& workOrders, const WorkOrderLineOptions& options,
        bool skipLines = false);
    // A new invoice: each new work order's line and the payment term of the first that has one
    // while the term is still the default 30 days; the client name of the first when empty.
    void addWorkOrdersToNewInvoice(const QList<Trip>& workOrders, const WorkOrderLineOptions& options);
    // Outgoing only: the line in the untouched first line's place, else at the end.
    void addWorkOrderLine(const Trip& workOrder, const WorkOrderLineOptions& options);
    void fillClientNameFromWorkOrder(const Trip& workOrder);

    // The company's defaults once read: the home currency (the "Total in" row converts to it), and
    // for a new invoice also the selected currency and the default tax rate: the stored one, else
    // the standard VAT rate of the company's country, else 20. The rate goes into the tax-rate
    // field while the selected currency is the home currency.
    void applyCompanyDefaults(const QString& homeCurrency, std::optional<double> storedTaxRate,
        const QString& countryCode);
    // A new invoice whose only line is still the untouched blank line: that line takes the
    // default quantity type.
    void applyDefaultQuantityType(InvoiceQuantityType type);
    // An empty EIK takes the digits of a Bulgarian VAT number ("BG" and 9 or 13 digits); a typed
    // EIK is never overwritten.
    void fillEikFromVatNumber();

    // "Use This Data": the stored customer's name, address, EIK, phone and IBAN (empty where it
    // has none); VAT number, e-mail and MOL stay; the currency follows the VAT country.
    void applyStoredCustomer(const Customer& customer, const QString& vatText);
    // A VIES answer for `checkedVat`: dropped (false) when the VAT field no longer holds that
    // number; otherwise its non-empty values replace the block's and the currency follows.
    bool applyViesResult(const QString& address, const QString& name, const std::optional<QString>& eik,
        const QString& checkedVat);

signals:
    // Preparation, busy flags or the saved invoice changed: the page rebuilds.
    void stateChanged();
    // The document revision rose: the preview renders the form again.
    void previewRequested(quint64 revision);

private:
    void bumpDocumentRevision();
    void currencyFromVat(const QString& vatText);

    InvoiceEditorFields& m_fields;
    Clock& m_clock;
    Setup m_setup;
    std::optional<Invoice> m_savedInvoice;
    bool m_pendingOriginalDocument = false;
    bool m_preparing = true;
    std::exception_ptr m_preparationFailure;
    std::optional<QString> m_savedSnapshot;
    bool m_printing = false;
    bool m_loadingLinkedWorkOrders = false;
    TimerHandle m_previewTimer;
    quint64 m_documentRevision = 0;
    InvoiceCustomerLink m_customerLink;
};

} // namespace quorvane
