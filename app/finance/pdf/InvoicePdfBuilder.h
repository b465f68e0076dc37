#pragma once

// The one layout of invoices, pro forma invoices, credit and debit notes and the recurring
// schedule's fill-in template: an A4 PDF in English or Bulgarian. The layout itself is a plain
// function of its inputs (it may run off the UI thread); the builder gathers the fonts, the logo
// and the bank accounts first.

#include "core/models/CompanyRecords.h"
#include "core/pdf/PdfResources.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct InvoicePdfOptions {
    // "en" or "bg"; anything else prints English.
    QString language = QStringLiteral("en");
    // Absent: "proformaInvoice" / "proformaInvoiceNo" for a pro forma, else "invoice" / "invoiceNo".
    std::optional<QString> documentTitleKey;
    std::optional<QString> numberLabelKey;
    // "none", "cash" or "bank_transfer"; other values print no payment-method line.
    std::optional<QString> paymentMethod;
    int quantityDecimals = 5;
    // Set: unit prices print with up to six decimals.
    std::optional<int> unitPriceDecimals;
    bool hideCountUnit = false;
    bool showAmountInWords = true;
    bool showPaymentTerms = true;
    // Number and dates become fillable form fields.
    bool isRecurringTemplate = false;

    // The options the credit and debit notes print with.
    static InvoicePdfOptions noteOptions(QString language, QString titleKey, QString numberLabelKey,
        bool showAmountInWords, bool showPaymentTerms);
};

struct InvoicePdfAssets {
    PdfFont regular;
    PdfFont bold;
    // Most recently changed first; empty: the profile's own bank data is printed.
    QList<BankAccount> bankAccounts;
    std::optional<QImage> logo;
};

// Lays the document out and writes it; throws StateError when the writer cannot paint.
QByteArray layoutInvoicePdf(const Invoice& invoice, const CompanyProfile& profile, const InvoicePdfOptions& options,
    const InvoicePdfAssets& assets);

// The invoice with the lines that print nothing left out: a line stays when it has a description,
// a licence plate in its description or vehicle text, an item type, notes, a unit price or an
// amount override.
Invoice withoutEmptyLines(const Invoice& invoice);

class InvoicePdfBuilder {
public:
    // Never fails: an empty list when the accounts cannot be read.
    using BankAccountsLoader = std::function<QCoro::Task<QList<BankAccount>>()>;

    InvoicePdfBuilder(PdfResources& resources, BankAccountsLoader bankAccounts);

    QCoro::Task<QByteArray> build(Invoice invoice, CompanyProfile profile, InvoicePdfOptions options);
    // The same, laid out on a worker thread (the loads stay on this one): the live preview's form,
    // so that typing never waits for a layout.
    QCoro::Task<QByteArray> buildInBackground(Invoice invoice, CompanyProfile profile, InvoicePdfOptions options);
    // Fonts, logo (scaled into its box later) and bank accounts of one job.
    QCoro::Task<InvoicePdfAssets> loadAssets(std::optional<QString> logoUrl);

private:
    PdfResources& m_resources;
    BankAccountsLoader m_bankAccounts;
};

} // namespace quorvane
