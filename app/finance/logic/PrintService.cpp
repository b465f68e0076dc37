/*
 * Makes the PDF first and prints it only when it has bytes; an empty document throws before any
 * print job is started.
 */
#include "finance/api/PrintService.h"

#include "core/runtime/AppErrors.h"

namespace quorvane {

// `service` is held by reference and must outlive the task.
QCoro::Task<bool> printPdfDocument(PrintService& service, QString jobName, std::function<QCoro::Task<QByteArray>()> pdf,
    PrintPageFormat format)
{
    auto making = pdf();
    const QByteArray bytes = co_await std::move(making);
    if (bytes.isEmpty())
        throw StateError(u"Nothing to print: the document is empty"_qs);
    auto printing = service.print(jobName, bytes, format);
    co_return co_await std::move(printing);
}

} // namespace quorvane
