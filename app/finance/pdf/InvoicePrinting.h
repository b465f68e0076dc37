#pragma once

// Paper copies of an invoice: the original, then the copy, each rendered only when its print
// job starts and handed to the system's printing as its own job.

#include "finance/api/InvoicePdfRenderer.h"
#include "finance/api/PrintService.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

// "Invoice <number> - Original" or "Invoice <number> - Copy" (the words are not translated).
QString invoicePrintJobName(const QString& number, bool copy);

// Prints the chosen copies of the request's invoice, the original (its copy flag cleared) before
// the copy (its copy flag set). Neither chosen: "At least one print option must be selected.".
QCoro::Task<void> printInvoiceCopies(PrintService& printing, InvoicePdfRenderer& renderer, InvoicePdfRequest request,
    bool original, bool copy);

} // namespace quorvane
