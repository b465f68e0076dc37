#pragma once

// The mail of one invoice: its HTML body (always English, the client's language being unknown),
// its subject and the name its PDF goes out under.

#include "domain/catalogue/FinanceRecords.h"

#include <QString>

namespace quorvane {

// "Invoice <number> from <company>".
QString invoiceEmailSubject(const QString& companyName, const Invoice& invoice);
// "Invoice_<number>.pdf".
QString invoiceEmailPdfFileName(const Invoice& invoice);
// The whole document: greeting, the total, the details table (payment terms only when given), the
// thanks and the closing. Every value of the invoice and the company is escaped.
QString buildInvoiceEmailHtml(const QString& companyName, const Invoice& invoice);

} // namespace quorvane
