// The single invoice's mail: subject, PDF name and the English body of an invoice and a pro forma,
// with the payment terms only when given and every value escaped.

#include "finance/documents/InvoiceEmail.h"
#include "settings/api/EmailHtml.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// One line of 2 at 500 makes a subtotal of 1,000; 20 percent VAT adds 200, so the total is 1,200,
// the figures the cases below look for. The client name mixes Cyrillic, a script tag and an
// ampersand, so one value tests both encoding and escaping.
Invoice invoiceOf(bool proforma, std::optional<QString> terms)
{
    Invoice invoice;
    invoice.invoiceNumber = u"0000000042"_qs;
    invoice.issueDate = *Instant::parseIso(u"2025-03-01"_qs);
    invoice.dueDate = *Instant::parseIso(u"2025-03-31"_qs);
    invoice.clientName = u"Транс <script>alert(1)</script> & Co"_qs;
    invoice.currency = u"EUR"_qs;
    invoice.taxRate = 20;
    invoice.isProforma = proforma;
    invoice.paymentTerms = std::move(terms);
    InvoiceLineItem line;
    line.quantity = 2;
    line.unitPrice = 500;
    invoice.items = {line};
    return invoice;
}

TEST(InvoiceEmailTest, TheBodyNamesTheDocumentItsAmountsAndOnlyGivenTerms)
{
    // Blank terms and absent terms must both leave the row out. An override changes the total
    // alone: 1150.5 reads EUR 1,150.50 while subtotal and VAT stay 1,000.00 and 200.00.
    const struct {
        const char* name;
        bool proforma;
        std::optional<QString> terms;
        std::optional<double> override;
        const char* title;
        const char* noun;
        bool termsRow;
        const char* total;
    } cases[] = {
        {"invoice with terms", false, u"  30 days net  "_qs, std::nullopt, "Invoice 0000000042", "your invoice.", true, "EUR 1,200.00"},
        {"pro forma, blank terms", true, u"   "_qs, std::nullopt, "Proforma Invoice 0000000042", "your proforma invoice.", false,
            "EUR 1,200.00"},
        {"total override", false, std::nullopt, 1150.5, "Invoice 0000000042", "your invoice.", false, "EUR 1,150.50"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Invoice invoice = invoiceOf(row.proforma, row.terms);
        invoice.totalAmountOverride = row.override;
        const QString html = buildInvoiceEmailHtml(u"Speed \"Logistics\" OOD"_qs, invoice);
        const QString title = QString::fromUtf8(row.title);
        // The expected sentence is escaped before the search, because the company's quotation
        // marks stand escaped in the body.
        EXPECT_TRUE(html.contains(escapeHtml(title + u" from Speed \"Logistics\" OOD. PDF attached."_qs)));
        EXPECT_TRUE(html.contains(u"Please find attached "_qs + QString::fromUtf8(row.noun)));
        EXPECT_TRUE(html.contains(escapeHtml(u"Total amount (EUR)"_qs)));
        // An exact count: a total printed once, or a third time elsewhere, fails.
        EXPECT_EQ(html.count(QString::fromUtf8(row.total)), 2) << "the amount block and the Total Amount row";
        EXPECT_TRUE(html.contains(u"EUR 1,000.00"_qs) && html.contains(u"EUR 200.00"_qs)) << "subtotal and VAT";
        EXPECT_TRUE(html.contains(u"01.03.2025"_qs) && html.contains(u"31.03.2025"_qs));
        EXPECT_EQ(html.contains(u"Payment Terms"_qs), row.termsRow);
        if (row.termsRow) {
            // The angle brackets belong to the neighbouring tags, so this passes only if the
            // blanks around the given terms were trimmed.
            EXPECT_TRUE(html.contains(u">30 days net<"_qs));
        }
        EXPECT_TRUE(html.contains(u"Best regards,"_qs));
        // No value of the invoice or the company reaches the mail as markup.
        EXPECT_FALSE(html.contains(u"<script>"_qs));
        // A raw quotation mark from the company name could end an HTML attribute early.
        EXPECT_FALSE(html.contains(u"\"Logistics\""_qs));
        EXPECT_TRUE(html.contains(u"Dear Транс &lt;script&gt;"_qs));
    }
    // Subject and file name are checked apart from the body, on a plain invoice without terms.
    const Invoice invoice = invoiceOf(false, std::nullopt);
    EXPECT_EQ(invoiceEmailSubject(u"Speed OOD"_qs, invoice), u"Invoice 0000000042 from Speed OOD"_qs);
    EXPECT_EQ(invoiceEmailPdfFileName(invoice), u"Invoice_0000000042.pdf"_qs);
}

} // namespace
} // namespace quorvane
