/*
 * Implements the print job on QPrinter and QPrintDialog, and exports the function that creates it.
 * The dialog edits the very printer that printer() later returns, so the user's choices need no
 * copying.
 */
#include "finance/ui/engine/PrintJobEngine.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace quorvane {
namespace {

class QtPrintJobEngine final : public PrintJobEngine {
public:
    QtPrintJobEngine(QWidget* window, const QString& jobName, QSizeF pagePoints, QMarginsF marginsPoints)
        : m_printer(QPrinter::HighResolution)
    {
        m_printer.setDocName(jobName);
        // Page size and margins are both given in points, whatever the printer's resolution.
        m_printer.setPageLayout(QPageLayout(QPageSize(pagePoints, QPageSize::Point), QPageLayout::Portrait,
            marginsPoints, QPageLayout::Point));
        m_dialog = new QPrintDialog(&m_printer, window);
        m_dialog->setWindowTitle(jobName);
    }
    ~QtPrintJobEngine() override
    {
        // The window may have deleted its child dialog already; the QPointer is then null.
        if (m_dialog)
            m_dialog->deleteLater();
    }
    QDialog* dialog() override { return m_dialog; }
    QPagedPaintDevice& printer() override { return m_printer; }

private:
    QPrinter m_printer;
    QPointer<QPrintDialog> m_dialog;
};

} // namespace
} // namespace quorvane

extern "C" quorvane::PrintJobEngine* quorvane_create_print_job(QWidget* window, const QString& jobName,
    QSizeF pagePoints, QMarginsF marginsPoints)
{
    // The caller owns the returned job and has to delete it.
    return new quorvane::QtPrintJobEngine(window, jobName, pagePoints, marginsPoints);
}
