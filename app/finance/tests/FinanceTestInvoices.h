#pragma once

// A plain outgoing invoice of the finance tests: issued 1 March 2025, sent, 20 % in EUR, to Acme,
// with one freight line of `quantity` × `unitPrice`.

#include "domain/catalogue/FinanceRecords.h"
#include "testing/TestSupport.h"

namespace quorvane::testing {

inline Invoice sampleInvoice(const QString& number, double quantity = 1, double unitPrice = 100,
    const QString& dueDate = QStringLiteral("2025-03-31"))
{
    Invoice invoice;
    invoice.invoiceNumber = number;
    invoice.issueDate = *Instant::parseIso(u"2025-03-01"_qs);
    invoice.dueDate = *Instant::parseIso(dueDate);
    invoice.clientName = u"Acme"_qs;
    invoice.status = InvoiceStatus::sent;
    invoice.taxRate = 20;
    invoice.currency = u"EUR"_qs;
    InvoiceLineItem line;
    line.description = u"Freight"_qs;
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    invoice.items = {line};
    return invoice;
}

} // namespace quorvane::testing
