#pragma once

// Printing through Qt: the print dialog over the window, then every page of the PDF drawn with
// QtPdf onto the printer at the printer's resolution.

#include "finance/api/PrintService.h"

#include <QPointer>
#include <QWidget>

class QPrinter;

namespace quorvane {

class SystemPrintService final : public PrintService {
public:
    explicit SystemPrintService(QWidget* window) : m_window(window) {}
    QCoro::Task<bool> print(QString jobName, QByteArray pdf, PrintPageFormat format) override;

private:
    QPointer<QWidget> m_window;
};

// The pages of `pdf` onto `printer` (set up by the caller); false when the PDF does not open.
bool printPdfPages(const QByteArray& pdf, QPrinter& printer);

} // namespace quorvane
