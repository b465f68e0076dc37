#pragma once

// A recurring template as the schedule form makes it: the real invoice layout with the number and
// dates as fillable fields, one page, `lines` lines of 100.

#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "finance/pdf/InvoicePdfBuilder.h"
#include "testing/RunTask.h"

namespace quorvane::testing {

inline QByteArray recurringTemplatePdf(int lines = 1)
{
    Invoice invoice;
    invoice.invoiceNumber = QStringLiteral("0000000000");
    invoice.issueDate = Instant::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC));
    invoice.dueDate = Instant::fromDateTime(QDateTime(QDate(2026, 4, 9), QTime(0, 0), Qt::UTC));
    invoice.clientName = QStringLiteral("Acme Logistics");
    invoice.currency = QStringLiteral("EUR");
    for (int i = 0; i < lines; ++i) {
        InvoiceLineItem item;
        item.description = QStringLiteral("Transport Sofia - Milan");
        item.quantity = 2;
        item.unitPrice = 100;
        invoice.items.append(item);
    }
    CompanyProfile profile;
    profile.companyName = QStringLiteral("Recurring Transport");
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    InvoicePdfBuilder builder(resources, []() -> QCoro::Task<QList<BankAccount>> { co_return QList<BankAccount>{}; });
    InvoicePdfOptions options;
    options.isRecurringTemplate = true;
    return runTask(builder.build(invoice, profile, options));
}

} // namespace quorvane::testing
