#include "tachograph/live/SavedImportsFilter.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {
bool isUnit(const TachoImportRecord& record)
{
    return record.driverCardNumber.startsWith(u"VU_");
}
} // namespace

QString tachoImportSearchText(const TachoImportRecord& record)
{
    QStringList parts{record.fileName, record.driverCardNumber};
    for (const std::optional<QString>& part : {record.driverFirstName, record.driverLastName})
        if (part && !part->isEmpty())
            parts << *part;
    parts << tachoImportDisplayName(record);
    if (record.driverCountryCode && !record.driverCountryCode->isEmpty())
        parts << *record.driverCountryCode;
    parts << (isUnit(record) ? QStringLiteral("Truck") : QStringLiteral("Driver"));
    parts.removeAll(QString());
    return parts.join(u' ').toLower();
}

QList<TachoImportRecord> filterSavedImports(const QList<TachoImportRecord>& imports, TachoImportFilter filter, const QString& search,
                                            const QHash<QString, QString>& workerNames)
{
    const QString query = search.trimmed().toLower();
    QList<TachoImportRecord> kept;
    for (const TachoImportRecord& record : imports) {
        if ((filter == TachoImportFilter::drivers && isUnit(record)) || (filter == TachoImportFilter::trucks && !isUnit(record)))
            continue;
        bool matches = query.isEmpty() || tachoImportSearchText(record).contains(query);
        if (!matches && record.workerId)
            matches = workerNames.value(*record.workerId).toLower().contains(query);
        if (matches)
            kept.append(record);
    }
    return kept;
}

SavedImportsGrid savedImportsGrid(double width)
{
    SavedImportsGrid grid;
    grid.columns = std::max(1, int(std::floor((width + 16) / 416)));
    grid.cardWidth = (width - (grid.columns - 1) * 16) / grid.columns;
    grid.cardHeight = grid.cardWidth < 360 ? 328 : grid.cardWidth < 420 ? 312 : 280;
    return grid;
}

} // namespace quorvane
