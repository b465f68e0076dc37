/*
 * Prints the chosen copies of an invoice one after the other, giving each print job its own
 * request and a callback that renders it on demand.
 */
#include "finance/pdf/InvoicePrinting.h"

#include "core/runtime/AppErrors.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {

QString invoicePrintJobName(const QString& number, bool copy)
{
    return u"Invoice "_s + number + (copy ? u" - Copy"_s : u" - Original"_s);
}

QCoro::Task<void> printInvoiceCopies(PrintService& printing, InvoicePdfRenderer& renderer, InvoicePdfRequest request,
    bool original, bool copy)
{
    if (!original && !copy)
        throw StateError(u"At least one print option must be selected."_s);
    for (const bool asCopy : {false, true}) {
        if (asCopy ? !copy : !original)
            continue;
        // The callback shares ownership of this request, so the data lives as long as the callback
        // does, and the copy flag of one job cannot change another's.
        auto job = std::make_shared<InvoicePdfRequest>(request);
        job->invoice.isCopy = asCopy;
        QCoro::Task<bool> printed = printPdfDocument(printing, invoicePrintJobName(request.invoice.invoiceNumber, asCopy),
            [&renderer, job]() -> QCoro::Task<QByteArray> {
                QCoro::Task<QByteArray> rendering = renderer.render(*job);
                co_return co_await rendering;
            });
        // An exception from the original's job leaves here, and the copy is then not printed.
        co_await printed;
    }
}

} // namespace quorvane
