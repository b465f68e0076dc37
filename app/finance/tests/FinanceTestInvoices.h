#pragma once

// The plain documents of the finance tests.

#include "domain/catalogue/FinanceRecords.h"
#include "testing/TestSupport.h"

#include <optional>

namespace quorvane::testing {

// An outgoing invoice issued 1 March 2025, sent, 20 % in EUR, to Acme, with one freight line of
// `quantity` × `unitPrice`.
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

// A credit note received from Acme, issued 10 March 2025 in EUR, with no lines; against
// `original` when one is given.
inline CreditNote acmeCreditNote(const QString& number, const std::optional<QString>& original = std::nullopt)
{
    CreditNote note;
    note.creditNoteNumber = number;
    note.issueDate = *Instant::parseIso(u"2025-03-10"_qs);
    note.clientName = u"Acme"_qs;
    note.originalInvoiceNumber = original;
    note.status = DocumentStatus::received;
    note.currency = u"EUR"_qs;
    return note;
}

// That credit note for 30 EUR in all against `original`.
inline CreditNote sampleCreditNote(const QString& number, const QString& original)
{
    CreditNote note = acmeCreditNote(number, original);
    note.totalAmountOverride = 30;
    return note;
}

} // namespace quorvane::testing
