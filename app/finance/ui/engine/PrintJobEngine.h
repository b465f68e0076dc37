#pragma once

// What printing asks of Qt's print support, an engine module loaded on the first print
// (core/runtime/EngineModule.h): the printer set up for one job and the print dialog over it. Qt's
// print support library does not show through this header; the pages are drawn onto the printer
// as a paged paint device.

#include <QMarginsF>
#include <QSizeF>
#include <QString>

class QDialog;
class QPagedPaintDevice;
class QWidget;

namespace quorvane {

// One job's printer and its dialog. The dialog is a child of the window it was made over and goes
// with it; deleting the job deletes the printer and, later, a dialog still there.
class PrintJobEngine {
public:
    virtual ~PrintJobEngine() = default;
    // The print dialog, titled with the job's name; opened by the caller.
    virtual QDialog* dialog() = 0;
    // The printer as the user left it in the dialog.
    virtual QPagedPaintDevice& printer() = 0;
};

} // namespace quorvane

// A high-resolution printer for the document `jobName` with portrait pages of `pagePoints` and
// `marginsPoints`, and its print dialog over `window`.
extern "C" Q_DECL_EXPORT quorvane::PrintJobEngine* quorvane_create_print_job(QWidget* window, const QString& jobName,
    QSizeF pagePoints, QMarginsF marginsPoints);
