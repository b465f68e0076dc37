#pragma once

// What other areas ask of the work orders an invoice covers.

#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

// The work orders an invoice links: its own list of ids, then the ids its lines name (blank ones
// left out), each once.
QList<QString> invoiceLinkedTripIds(const Invoice& invoice);

} // namespace quorvane
