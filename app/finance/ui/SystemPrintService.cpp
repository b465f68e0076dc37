#include "finance/ui/SystemPrintService.h"

#include "core/pdf/PdfPageRenderer.h"
#include "core/ui/ModalDialogs.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace quorvane {

bool printPdfPages(const QByteArray& pdf, QPrinter& printer)
{
    const PdfPageRenderer document(pdf);
    if (!document.isReady() || document.pageCount() < 1)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect target = printer.pageLayout().paintRectPixels(printer.resolution());
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        const double scale = std::min(target.width() / points.width(), target.height() / points.height());
        const QSize pixels = (points * scale).toSize();
        const QImage image = document.render(page, pixels);
        painter.drawImage(QRect(QPoint(0, 0), pixels), image);
    }
    painter.end();
    return true;
}

QCoro::Task<bool> SystemPrintService::print(QString jobName, QByteArray pdf, PrintPageFormat format)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(QPageLayout(QPageSize(format.size, QPageSize::Point), QPageLayout::Portrait, format.margins,
        QPageLayout::Point));
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), m_window);
    dialog->setWindowTitle(jobName);
    auto waiting = openAndAwait(dialog);
    const int result = co_await std::move(waiting);
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;
    co_return printPdfPages(pdf, *printer);
}

} // namespace quorvane
