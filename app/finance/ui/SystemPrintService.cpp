/*
 * Asks for printer settings in a dialog, then draws the PDF page by page as images onto the chosen
 * printer. The print coroutine waits for the dialog and passes the job's printer to the drawing
 * function, whose result it returns.
 */
#include "finance/ui/SystemPrintService.h"

#include "core/pdf/PdfPageRenderer.h"
#include "core/runtime/EngineModule.h"
#include "core/ui/ModalDialogs.h"
#include "finance/ui/engine/PrintJobEngine.h"

#include <QDialog>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <memory>

namespace quorvane {

bool printPdfPages(const QByteArray& pdf, QPagedPaintDevice& printer)
{
    const PdfPageRenderer document(pdf);
    if (!document.isReady() || document.pageCount() < 1)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // A printer's logical resolution is its resolution.
    const QRect target = printer.pageLayout().paintRectPixels(printer.logicalDpiX());
    for (int page = 0; page < document.pageCount(); ++page) {
        // A painter begins on a first page already, so a new one is needed only between pages.
        if (page > 0)
            printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        // The smaller ratio keeps the proportions: 595 x 842 points on a 4800 x 6736 target gives
        // scale 8 and an image of 4760 x 6736 pixels.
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
    const auto create = QUORVANE_ENGINE_ENTRY("quorvane_print_ui", quorvane_create_print_job);
    // The job provides both dialog and printer, so it has to live until the pages are drawn.
    const std::unique_ptr<PrintJobEngine> job(create(m_window, jobName, format.size, format.margins));
    auto waiting = openAndAwait(job->dialog());
    const int result = co_await std::move(waiting);
    if (result != QDialog::Accepted)
        co_return false;
    co_return printPdfPages(pdf, job->printer());
}

} // namespace quorvane
