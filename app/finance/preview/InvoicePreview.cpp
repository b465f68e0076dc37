/*
 * Carries the invoice editor's content from form to PDF. The form is read into plain preview data,
 * the preferences are laid over it to make a request, and the generator turns that request into an
 * invoice and lays it out with the company profile. Once the request is built, the form is no
 * longer needed, so later edits do not affect a render under way.
 */
#include "finance/preview/InvoicePreview.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/util/TextHelpers.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/editor/InvoiceEditorFields.h"

#include <QTimer>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

void readInvoiceDocument(const InvoicePreviewDocument& form, InvoicePreviewData& d)
{
    // A typed number wins and keeps its outer blanks. If it is blank, the stored number is used: "
    // " with "42" stored gives "42". With nothing stored, the typed text stays as it is.
    const QString typed = form.invoiceNumberText();
    if (!typed.trimmed().isEmpty())
        d.invoiceNumber = typed;
    else
        d.invoiceNumber = form.storedInvoiceNumber().value_or(typed);
    d.issueDate = form.issueDate();
    d.dueDate = form.dueDate();
    d.status = form.status();
    d.isProforma = form.isProforma();
    d.isCopy = form.isCopy();
}

void readInvoiceClient(const InvoicePreviewClient& form, InvoicePreviewData& d)
{
    // The name stays a plain string, because previewInvoice tests it for empty to choose the
    // placeholder.
    d.clientName = form.clientName();
    d.clientMol = emptyToNull(form.clientMol());
    d.clientEmail = emptyToNull(form.clientEmail());
    d.clientAddress = emptyToNull(form.clientAddress());
    d.clientVatNumber = emptyToNull(form.clientVatNumber());
    d.clientEik = emptyToNull(form.clientEik());
    d.clientPhoneNumber = emptyToNull(form.clientPhoneNumber());
}

void readInvoiceLines(const InvoicePreviewLines& form, InvoicePreviewData& d)
{
    // Each draft is a copy, so adapting its item type to the payment type leaves the form's own
    // lines unchanged.
    for (LineItemDraft draft : form.lineDrafts()) {
        draft.itemType = form.itemTypeForPaymentType(draft.itemType);
        d.items.append(draft);
    }
    d.paymentType = form.paymentType();
}

void readInvoiceTerms(const InvoicePreviewTerms& form, InvoicePreviewData& d)
{
    d.iban = emptyToNull(form.iban());
    d.notes = emptyToNull(form.notes());
    d.paymentTerms = emptyToNull(form.paymentTerms());
    d.purchaseOrderNumber = emptyToNull(form.purchaseOrderNumber());
    d.showAmountInWords = form.showAmountInWords();
    d.showPaymentTerms = form.showPaymentTerms();
}

} // namespace

InvoicePreviewData invoicePreviewDataFromForm(const InvoicePreviewForm& form)
{
    InvoicePreviewData d;
    readInvoiceDocument(form, d);
    readInvoiceClient(form, d);
    readInvoiceLines(form, d);
    readPreviewAmounts(form, d);
    readInvoiceTerms(form, d);
    d.showQuantityType = false;
    return d;
}

InvoicePreviewRequest buildInvoicePreviewRequest(const InvoicePreviewForm& form, const InvoicePreviewPreferences& preferences)
{
    InvoicePreviewData data = invoicePreviewDataFromForm(form);
    // The preferences win over the switches that readInvoiceTerms took from the form.
    data.showAmountInWords = preferences.showAmountInWords;
    data.showPaymentTerms = preferences.showPaymentTerms;
    data.showQuantityType = false;
    return InvoicePreviewRequest{preferences.language, preferences.paymentMethod, std::move(data)};
}

InvoiceLineItem lineItemFromDraft(const LineItemDraft& d)
{
    // The position and trip link are cleared after the draft is converted, so no preview line
    // carries them. Debit note previews build their lines here too.
    InvoiceLineItem item = lineItemAsDrafted(d);
    item.position = 0;
    item.tripId = std::nullopt;
    return item;
}

Invoice previewInvoice(const InvoicePreviewData& d, QDateTime now)
{
    Invoice invoice;
    invoice.id = u"preview"_s;
    invoice.invoiceNumber = d.invoiceNumber.isEmpty() ? u"PREVIEW-"_s + QString::number(now.toMSecsSinceEpoch()) : d.invoiceNumber;
    invoice.issueDate = d.issueDate;
    invoice.dueDate = d.dueDate;
    copyClientDetails(invoice, d);
    // Must follow copyClientDetails, so that the placeholder is not overwritten.
    invoice.clientName = d.clientName.isEmpty() ? u"Client Name"_s : d.clientName;
    invoice.iban = d.iban;
    invoice.notes = d.notes;
    for (const LineItemDraft& draft : d.items)
        invoice.items.append(lineItemFromDraft(draft));
    // The form's own status is kept here, whereas a debit note preview is always marked as sent.
    invoice.status = d.status;
    invoice.paymentType = d.paymentType;
    invoice.paymentTerms = d.paymentTerms;
    invoice.purchaseOrderNumber = d.purchaseOrderNumber;
    copyAmountOverrides(invoice, d);
    invoice.currency = d.currency;
    invoice.isProforma = d.isProforma;
    invoice.isCopy = d.isCopy;
    return invoice;
}

InvoicePreviewPdfGenerator::InvoicePreviewPdfGenerator(PreviewCompanyProfileLoader& profiles, Layout layout, Now now)
    : m_profiles(profiles), m_layout(std::move(layout)), m_now(std::move(now))
{
}

QCoro::Task<std::optional<QByteArray>> InvoicePreviewPdfGenerator::generate(InvoicePreviewRequest request)
{
    try {
        // The generator may be destroyed while the profile loads. The ticket is taken before that
        // wait and tested after it, before m_now and m_layout are used.
        const auto ticket = m_guard.ticket();
        auto loading = m_profiles.load();
        const std::optional<CompanyProfile> profile = co_await std::move(loading);
        if (!ticket || !profile)
            co_return std::nullopt;
        // No title or number label is set, so the layout picks them by whether the invoice is a
        // pro forma.
        InvoicePdfOptions options;
        options.language = request.language;
        options.paymentMethod = request.paymentMethod;
        options.quantityDecimals = 5;
        options.hideCountUnit = false;
        options.showAmountInWords = request.data.showAmountInWords;
        options.showPaymentTerms = request.data.showPaymentTerms;
        Invoice invoice = previewInvoice(request.data, m_now());
        auto layout = m_layout(std::move(invoice), *profile, options);
        // The co_await has to stay inside the try block; returning the task itself would let a
        // layout failure escape the handler.
        co_return co_await std::move(layout);
    } catch (...) {
        // A preview that cannot be made shows the last PDF, or the empty view.
        co_return std::nullopt;
    }
}

} // namespace quorvane
