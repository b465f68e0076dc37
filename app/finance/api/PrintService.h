#pragma once

// The seam to the system's printing: one print job per document, handed over as PDF bytes. The
// finance screens print through it; tests give their own.

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// In points; the default is A4 with 20 mm margins.
struct PrintPageFormat {
    QSizeF size{595.28, 841.89};
    QMarginsF margins{56.69, 56.69, 56.69, 56.69};
    friend bool operator==(const PrintPageFormat&, const PrintPageFormat&) = default;
};

class PrintService {
public:
    virtual ~PrintService() = default;
    // Shows the system's print dialog for the job and prints its pages; finishes when the dialog
    // and the job are done. False when the user cancelled.
    virtual QCoro::Task<bool> print(QString jobName, QByteArray pdf, PrintPageFormat format) = 0;
};

// Makes the PDF only when the job is printed, then hands it to the service; waits until the
// print dialog is finished.
QCoro::Task<bool> printPdfDocument(PrintService& service, QString jobName, std::function<QCoro::Task<QByteArray>()> pdf,
    PrintPageFormat format = {});

} // namespace quorvane
