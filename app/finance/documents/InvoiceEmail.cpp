/*
 * Builds the texts of an invoice mail from the invoice and the company name: subject, PDF file
 * name and HTML body. The functions keep no state and send nothing; the body is put together from
 * the shared mail building blocks.
 */
#include "finance/documents/InvoiceEmail.h"

#include "core/format/DateTimeFormat.h"
#include "core/format/NumberFormat.h"
#include "settings/api/EmailHtml.h"

namespace quorvane {

namespace {

// The invoice's own currency text goes in front of every amount, so no symbol is derived.
QString amountText(const Invoice& invoice, double amount)
{
    return invoice.currency + u' ' + formatMoney(amount);
}

QString invoiceTitle(const Invoice& invoice)
{
    return (invoice.isProforma ? u"Proforma Invoice "_qs : u"Invoice "_qs) + invoice.invoiceNumber;
}

} // namespace

QString invoiceEmailSubject(const QString& companyName, const Invoice& invoice)
{
    return u"Invoice "_qs + invoice.invoiceNumber + u" from "_qs + companyName;
}

QString invoiceEmailPdfFileName(const Invoice& invoice)
{
    return u"Invoice_"_qs + invoice.invoiceNumber + u".pdf"_qs;
}

QString buildInvoiceEmailHtml(const QString& companyName, const Invoice& invoice)
{
    const QString title = invoiceTitle(invoice);
    // An override replaces the computed total in both the highlighted block and the table.
    // Subtotal and VAT are still computed: 100 and 20 with an override of 115 are listed as 100,
    // 20 and 115.
    const double total = invoice.totalAmountOverride.value_or(invoice.totalAmount());
    QList<EmailDetailRow> rows{
        {u"Invoice Number"_qs, invoice.invoiceNumber},
        {u"Issue Date"_qs, formatDateOrDash(invoice.issueDate.toDateTime().date())},
        {u"Due Date"_qs, formatDateOrDash(invoice.dueDate.toDateTime().date())},
        {u"Customer"_qs, invoice.clientName},
        {u"Subtotal"_qs, amountText(invoice, invoice.subtotal())},
        {u"VAT"_qs, amountText(invoice, invoice.taxAmount())},
        {u"Total Amount"_qs, amountText(invoice, total)},
    };
    // Missing and blank terms are treated alike, so the table does not get a row without a value.
    const QString terms = invoice.paymentTerms.value_or(QString()).trimmed();
    if (!terms.isEmpty())
        rows << EmailDetailRow{u"Payment Terms"_qs, terms};
    // The order of this list is the order in the mail, as the parts are simply joined.
    const QStringList content{
        emailParagraphHtml(u"Dear "_qs + invoice.clientName + u','),
        emailParagraphHtml(u"Please find attached your "_qs + (invoice.isProforma ? u"proforma invoice"_qs : u"invoice"_qs) +
            u". The key details are listed below."_qs),
        emailAmountBlockHtml(u"Total amount ("_qs + invoice.currency + u')', amountText(invoice, total)),
        emailDetailsTableHtml(u"Invoice details"_qs, rows),
        u"<div style=\"margin-top:24px;\">"_qs +
            emailParagraphHtml(u"If you have any questions about this invoice, please contact us. Thank you for your business!"_qs) +
            u"</div>"_qs,
        emailClosingHtml(u"Best regards,"_qs, companyName),
    };
    return buildEmailHtmlDocument(u"FINANCIAL DOCUMENTS"_qs, companyName, content.join(u'\n'),
        title + u" from "_qs + companyName + u". PDF attached."_qs, title);
}

} // namespace quorvane
