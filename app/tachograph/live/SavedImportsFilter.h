#pragma once

// The saved imports list's search, kind filter and grid.

#include "tachograph/api/TachoImportRecord.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quorvane {

enum class TachoImportFilter { all, drivers, trucks };

// The import's file name, card number, names, display name, country and kind, lower-cased.
QString tachoImportSearchText(const TachoImportRecord& record);

// The imports the filter admits whose texts, or linked worker's name (from worker id to name),
// hold the trimmed search text whatever its case; in list order.
QList<TachoImportRecord> filterSavedImports(const QList<TachoImportRecord>& imports, TachoImportFilter filter, const QString& search,
                                            const QHash<QString, QString>& workerNames = {});

// The wide list's grid for the width given to it: (width + 16) / 416 columns (at least one), 16 apart;
// cards 328 high below 360 px, 312 below 420 and 280 from there.
struct SavedImportsGrid {
    int columns = 1;
    double cardWidth = 0;
    int cardHeight = 328;
};
SavedImportsGrid savedImportsGrid(double width);

} // namespace quorvane
