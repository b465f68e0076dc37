#pragma once

// What other areas ask of the work orders an invoice covers.

#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

// The work orders an invoice links: its own list of ids, then the ids its lines name (blank ones
// left out), each once.
QList<QString> invoiceLinkedTripIds(const Invoice& invoice);

// What an invoice of `paymentType` is expected to bill for the work order, in `invoiceCurrency`
// (through the fixed euro rates from the work order's own currency): its revenue; for a forwarded
// order the carrier cost on an incoming invoice, and the supplier price on an outgoing one.
double workOrderInvoiceAmount(const Trip& trip, PaymentType paymentType, QStringView invoiceCurrency);

} // namespace quorvane
