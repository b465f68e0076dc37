#pragma once

// The workbook of a range of days over the saved imports: an overview of the range's totals, the
// card imports' days and the vehicle units' days, labelled in the interface language.

#include "core/spreadsheet/SpreadsheetWorkbook.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "domain/catalogue/TachographRecords.h"
#include "tachograph/import/TachoDayRange.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The labels of the workbook: English, or Bulgarian where the table has one.
class TachoExportLabels {
public:
    explicit TachoExportLabels(QString language) : m_bulgarian(language == u"bg") {}
    QString operator()(const char* english) const;

private:
    bool m_bulgarian;
};

// "BG-CA1234AB", or the registration alone without a country.
QString vehicleUsageLabel(const TachoVehicleUsage& usage);

// Overview, Driver Records and Truck Records of the files' days within the range.
SpreadsheetWorkbook buildTachoRangeWorkbook(const QList<TachoFile>& files, const QString& language, const TachoDayRange& range);

// Saves the workbook as tachograph_range_export_<local time>.xlsx in the documents folder, opens
// it and answers its path. Fails with the cause.
QCoro::Task<QString> exportTachoRange(QList<TachoFile> files, QString language, TachoDayRange range, WorkbookDestination destination);

} // namespace quorvane
