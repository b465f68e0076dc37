#pragma once

#include "core/runtime/Instant.h"
#include "core/spreadsheet/SpreadsheetWorkbook.h"

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;

// Where a finished workbook goes: the documents folder, the clock of its time stamp and the hand-over
// to the system's default application (whose result nobody checks).
struct WorkbookDestination {
    // The folder's path; an empty text when there is none.
    std::function<QString()> documentsFolder;
    const Clock* clock = nullptr; // required
    std::function<void(const QString& path)> openFile;
};

// The platform's documents folder, created when missing; empty when there is none.
QString standardDocumentsFolder();

// base name + "_" + the local time as yyyyMMdd_HHmmss + ".xlsx". The base name is the caller's
// constant; one holding a path separator is refused with ArgumentError.
QString timestampedWorkbookName(const QString& baseName, Instant now);

// Writes the workbook to the documents folder under `timestampedWorkbookName`, replacing a file of
// that name, releases the workbook, hands the file to `openFile` and answers its full path.
// Failures ("Unable to get application documents directory", the write's) reach the caller.
QCoro::Task<QString> saveWorkbookToDocuments(SpreadsheetWorkbook workbook, QString baseName,
                                             WorkbookDestination destination);

} // namespace quorvane
