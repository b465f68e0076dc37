#pragma once

// Printing through Qt: the print dialog over the window, then every page of the PDF drawn with
// QtPdf onto the printer at the printer's resolution. Qt's print support is an engine module,
// loaded with the first print.

#include "finance/api/PrintService.h"

#include <QPointer>
#include <QWidget>

class QPagedPaintDevice;

namespace quorvane {

class SystemPrintService final : public PrintService {
public:
    explicit SystemPrintService(QWidget* window) : m_window(window) {}
    QCoro::Task<bool> print(QString jobName, QByteArray pdf, PrintPageFormat format) override;

private:
    QPointer<QWidget> m_window;
};

// The pages of `pdf` onto `printer` (set up by the caller), each scaled into the paint rectangle of
// its page layout; false when the PDF does not open.
bool printPdfPages(const QByteArray& pdf, QPagedPaintDevice& printer);

} // namespace quorvane
