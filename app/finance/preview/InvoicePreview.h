#pragma once

// The invoice editor's live preview without widgets: the editor's values as InvoicePreviewData,
// the request compared between rebuilds, the preview invoice and its render, and the pane's state
// (LivePreviewPaneModel) over that request.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/editor/PreviewAmountsForm.h"
#include "finance/pdf/InvoicePdfBuilder.h"
#include "finance/preview/LivePreviewPaneModel.h"
#include "finance/preview/LivePreviewRenderer.h"
#include "finance/preview/PreviewCompanyProfile.h"
#endif

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// What the preview reads of the invoice editor's form, cut by what it is: the document's
// number, dates and kind, the client, the lines, the amounts, and the terms with the printed
// extras. The editor's form state implements them all; tests give their own.

// The document: its number, dates and kind.
class InvoicePreviewDocument {
public:
    virtual ~InvoicePreviewDocument() = default;
    virtual QString invoiceNumberText() const = 0;
    // The number of the invoice being edited, when it has one.
    virtual std::optional<QString> storedInvoiceNumber() const = 0;
    virtual Instant issueDate() const = 0;
    virtual Instant dueDate() const = 0;
    virtual InvoiceStatus status() const = 0;
    virtual bool isProforma() const = 0;
    virtual bool isCopy() const = 0;
};

// The client as typed.
class InvoicePreviewClient {
public:
    virtual ~InvoicePreviewClient() = default;
    virtual QString clientName() const = 0;
    virtual QString clientMol() const = 0;
    virtual QString clientEmail() const = 0;
    virtual QString clientAddress() const = 0;
    virtual QString clientVatNumber() const = 0;
    virtual QString clientEik() const = 0;
    virtual QString clientPhoneNumber() const = 0;
};

// The lines and the direction their item types follow.
class InvoicePreviewLines {
public:
    virtual ~InvoicePreviewLines() = default;
    virtual QList<LineItemDraft> lineDrafts() const = 0;
    virtual PaymentType paymentType() const = 0;
    // The editor's item-type rule for the form's payment type (incoming "transport" -> "Spedition").
    virtual std::optional<QString> itemTypeForPaymentType(const std::optional<QString>& itemType) const = 0;
};

// The terms, the bank account, the notes and the printed extras.
class InvoicePreviewTerms {
public:
    virtual ~InvoicePreviewTerms() = default;
    virtual QString iban() const = 0;
    virtual QString notes() const = 0;
    virtual QString paymentTerms() const = 0;
    virtual QString purchaseOrderNumber() const = 0;
    virtual bool showAmountInWords() const = 0;
    virtual bool showPaymentTerms() const = 0;
};

// Every part at once: what the preview is given.
class InvoicePreviewForm : public InvoicePreviewDocument,
                           public InvoicePreviewClient,
                           public InvoicePreviewLines,
                           public PreviewAmountsForm,
                           public InvoicePreviewTerms {
};

InvoicePreviewData invoicePreviewDataFromForm(const InvoicePreviewForm& form);

// The four preferences the preview prints with.
struct InvoicePreviewPreferences {
    QString language = QStringLiteral("en");
    QString paymentMethod = QStringLiteral("none");
    bool showAmountInWords = true;
    bool showPaymentTerms = true;
};

struct InvoicePreviewRequest {
    QString language;
    QString paymentMethod;
    InvoicePreviewData data;
    friend bool operator==(const InvoicePreviewRequest&, const InvoicePreviewRequest&) = default;
};

// The form's data with the display flags taken from the preferences and showQuantityType off.
InvoicePreviewRequest buildInvoicePreviewRequest(const InvoicePreviewForm& form, const InvoicePreviewPreferences& preferences);

// The never-stored invoice of a preview: id "preview", "PREVIEW-" and the time in milliseconds
// when the number is empty, "Client Name" when the client is.
Invoice previewInvoice(const InvoicePreviewData& data, QDateTime now);
InvoiceLineItem lineItemFromDraft(const LineItemDraft& draft);

// Lays a preview out; any failure (no profile included) gives no bytes. The pane that asked may
// close, and the generator go with it, while the company profile loads: that render then ends
// with no bytes and lays nothing out.
class InvoicePreviewPdfGenerator {
public:
    using Layout = std::function<QCoro::Task<QByteArray>(Invoice, CompanyProfile, InvoicePdfOptions)>;
    using Now = std::function<QDateTime()>;

    InvoicePreviewPdfGenerator(PreviewCompanyProfileLoader& profiles, Layout layout, Now now);

    QCoro::Task<std::optional<QByteArray>> generate(InvoicePreviewRequest request);

private:
    PreviewCompanyProfileLoader& m_profiles;
    Layout m_layout;
    Now m_now;
    AsyncGuard m_guard;
};

// The invoice editor's preview pane state.
using InvoicePreviewPaneModel = LivePreviewPaneModel<InvoicePreviewRequest>;

} // namespace quorvane
