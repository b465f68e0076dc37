/*
 * Turns invoice and note requests into layout options and passes them, with the invoice and
 * profile, to the one shared builder. An invoice request sets the language, payment method and two
 * display switches and leaves the other options at their defaults.
 */
#include "finance/pdf/InvoicePdfRenderers.h"

namespace quorvane {

QCoro::Task<QByteArray> BuilderInvoicePdfRenderer::render(InvoicePdfRequest request)
{
    InvoicePdfOptions options;
    options.language = request.language;
    options.paymentMethod = request.paymentMethod;
    options.showAmountInWords = request.showAmountInWords;
    options.showPaymentTerms = request.showPaymentTerms;
    auto building = m_builder.build(std::move(request.invoice), std::move(request.profile), std::move(options));
    co_return co_await std::move(building);
}

InvoicePdfOptions invoicePdfOptionsOfNote(const NotePdfRequest& request)
{
    const NotePdfLayoutOptions& note = request.options;
    InvoicePdfOptions options = InvoicePdfOptions::noteOptions(request.language, note.titleLabelKey,
        note.numberLabelKey, note.showAmountInWords, note.showPaymentTerms);
    options.quantityDecimals = note.quantityDecimals;
    // The request says whether to show the unit and the layout whether to hide it, so the flag is
    // inverted.
    options.hideCountUnit = !note.showCountLabel;
    options.paymentMethod = note.paymentMethod;
    options.isRecurringTemplate = note.recurringTemplate;
    return options;
}

QCoro::Task<QByteArray> BuilderNotePdfRenderer::render(NotePdfRequest request)
{
    // The options are taken from the request before its invoice and profile are moved out.
    InvoicePdfOptions options = invoicePdfOptionsOfNote(request);
    auto building = m_builder.build(std::move(request.invoice), std::move(request.profile), std::move(options));
    co_return co_await std::move(building);
}

} // namespace quorvane
