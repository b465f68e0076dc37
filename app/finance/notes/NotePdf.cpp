/*
 * Turns credit and debit notes into the invoice-shaped data and layout options that the PDF
 * renderer takes, so one renderer can print both kinds. Each render function builds the invoice
 * from the note, joins it with the profile, language and options in one request, and passes back
 * the renderer's bytes. Nothing is kept between calls; the two kinds differ here in their number
 * field and label keys.
 */
#include "finance/api/NotePdf.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/AppErrors.h"
#include "finance/api/FinanceDocuments.h"

namespace quorvane {

namespace {

template <typename Note>
Invoice invoiceShaped(const Note& note, const QString& number)
{
    Invoice invoice;
    invoice.id = note.id;
    invoice.invoiceNumber = number;
    invoice.issueDate = note.issueDate;
    // The two note types may declare this field as a plain value or as an optional, so the branch
    // is chosen at compile time. An optional due date that is empty falls back to the issue date:
    // issued on 5 March without one, the note is due on 5 March.
    if constexpr (std::is_same_v<decltype(note.dueDate), Instant>)
        invoice.dueDate = note.dueDate;
    else
        invoice.dueDate = note.dueDate.value_or(note.issueDate);
    // The assignments below run after this shared copy, so their values stand whatever it put into
    // the same fields.
    copyNoteIntoInvoice(invoice, note);
    invoice.notes = note.notes;
    if constexpr (std::is_same_v<decltype(note.paymentType), PaymentType>)
        invoice.paymentType = note.paymentType;
    else
        invoice.paymentType = note.paymentType.value_or(PaymentType::debit);
    invoice.exchangeRates = noteRatesForPrinting(note.exchangeRates);
    invoice.isProforma = false;
    invoice.excludeFromAnalytics = false;
    return invoice;
}

NotePdfLayoutOptions noteOptions(QString title, QString number, bool amountInWords, bool paymentTerms)
{
    NotePdfLayoutOptions options;
    options.titleLabelKey = std::move(title);
    options.numberLabelKey = std::move(number);
    options.quantityDecimals = 6;
    options.formatUnitPrice = formatNoteUnitPrice;
    options.showCountLabel = false;
    options.paymentMethod = std::nullopt;
    options.showAmountInWords = amountInWords;
    options.showPaymentTerms = paymentTerms;
    options.recurringTemplate = false;
    return options;
}

} // namespace

Invoice invoiceFromCreditNote(const CreditNote& note)
{
    return invoiceShaped(note, note.creditNoteNumber);
}

Invoice invoiceFromDebitNote(const DebitNote& note)
{
    return invoiceShaped(note, note.debitNoteNumber);
}

QString formatNoteUnitPrice(double price, const QString& currency)
{
    // The amount is brought to six decimals before grouping, and the currency goes in front with
    // one space.
    return currency + u' ' + groupThousands(formatAmountSixDecimals(price));
}

NotePdfLayoutOptions creditNotePdfOptions(bool showAmountInWords, bool showPaymentTerms)
{
    return noteOptions(u"creditNote"_qs, u"creditNoteNo"_qs, showAmountInWords, showPaymentTerms);
}

NotePdfLayoutOptions debitNotePdfOptions(bool showAmountInWords, bool showPaymentTerms)
{
    return noteOptions(u"debitNote"_qs, u"debitNoteNo"_qs, showAmountInWords, showPaymentTerms);
}

// The input is taken by value, so it lives in the coroutine while the renderer works; the renderer
// is a reference and must outlive the task.
QCoro::Task<QByteArray> renderCreditNotePdfBytes(NotePdfRenderer& renderer, CreditNotePdfRenderInput input)
{
    NotePdfRequest request{invoiceFromCreditNote(input.note), std::move(input.profile), input.language,
        creditNotePdfOptions(input.showAmountInWords, input.showPaymentTerms)};
    co_return co_await renderer.render(std::move(request));
}

QCoro::Task<QByteArray> renderDebitNotePdfBytes(NotePdfRenderer& renderer, DebitNotePdfRenderInput input)
{
    NotePdfRequest request{invoiceFromDebitNote(input.note), std::move(input.profile), input.language,
        debitNotePdfOptions(input.showAmountInWords, input.showPaymentTerms)};
    co_return co_await renderer.render(std::move(request));
}

QCoro::Task<CompanyProfile> loadCompanyProfileForPdfRefresh(CompanyProfileFetch fetchProfile)
{
    std::optional<CompanyProfile> profile;
    if (fetchProfile)
        profile = co_await fetchProfile();
    // An empty fetch function and a fetch that yields nothing both end in this error.
    if (!profile)
        throw StateError(u"Company profile unavailable for PDF refresh"_qs);
    co_return *profile;
}

} // namespace quorvane
