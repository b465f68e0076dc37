/*
 * Saves a finished workbook under a time-stamped name in a documents folder and then offers it for
 * opening. The folder, clock and opener all come from the destination the caller passes in.
 * Folder, clock and name are checked before the workbook is turned into bytes, and the opener runs
 * last, once the file is complete.
 */
#include "core/spreadsheet/WorkbookFiles.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/util/SofiaTime.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace quorvane {

QString standardDocumentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    return folder;
}

QString timestampedWorkbookName(const QString& baseName, Instant now)
{
    if (baseName.isEmpty() || baseName.contains(QLatin1Char('/')) || baseName.contains(QLatin1Char('\\'))
        || baseName.startsWith(QLatin1Char('.')))
        throw ArgumentError(QStringLiteral("Not a workbook name: %1").arg(baseName));
    // The stamp counts whole seconds, so two saves of one base name within a second get the same
    // path.
    return baseName + QLatin1Char('_') + sofiaWallDateTime(now).toString(QStringLiteral("yyyyMMdd_HHmmss"))
           + QStringLiteral(".xlsx");
}

QCoro::Task<QString> saveWorkbookToDocuments(SpreadsheetWorkbook workbook, QString baseName,
                                             WorkbookDestination destination)
{
    const QString folder = destination.documentsFolder ? destination.documentsFolder() : QString();
    if (folder.isEmpty())
        throw StateError(QStringLiteral("Unable to get application documents directory"));
    if (!destination.clock)
        throw ArgumentError(QStringLiteral("A workbook destination needs a clock"));
    const Instant now = destination.clock->now();
    const QString path = folder + QLatin1Char('/') + timestampedWorkbookName(baseName, now);
    const QByteArray bytes = workbook.toBytes();

    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an older file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw StateError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    if (destination.openFile)
        destination.openFile(path);
    co_return path;
}

} // namespace quorvane
