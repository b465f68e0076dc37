/*
 * Builds a three-sheet workbook from tachograph files and a range of days, then hands it over to
 * be saved. The overview takes its figures from summarizeTachoRange; the two record sheets walk
 * the same files, one for cards and one for vehicle units, with a row for each day
 * tachoRecordsInRange keeps. Labels are looked up by their English text through one
 * TachoExportLabels, so sheet names, headers and overview rows share a language. Row 0 of each
 * sheet is the header and data starts at row 1.
 */
#include "tachograph/data/TachoRangeExport.h"

#include "tachograph/data/TachoRangeFiles.h"

#include "core/util/TextHelpers.h"

#include <QHash>

#include <cstring>
#include <optional>
#include <variant>

namespace quorvane {

namespace {

struct LabelPair {
    const char* english;
    const char* bulgarian;
};

// The English text is the lookup key and must match the text passed to TachoExportLabels exactly,
// down to case and punctuation. That is why "Distance km" for the overview and "Distance (km)" for
// the record sheets are separate entries. A label without an entry appears in English in a
// Bulgarian workbook.
constexpr LabelPair kLabels[] = {
    {"Overview", "Обобщение"},
    {"Driver Records", "Записи на шофьори"},
    {"Truck Records", "Записи на камиони"},
    {"Category", "Категория"},
    {"Metric", "Показател"},
    {"Value", "Стойност"},
    {"Range", "Период"},
    {"Start", "Начало"},
    {"End", "Край"},
    {"All imports", "Всички импорти"},
    {"Imports with activity", "Импорти с дейност"},
    {"Daily records", "Дневни записи"},
    {"Driver card", "Карта на шофьор"},
    {"Driving minutes", "Минути шофиране"},
    {"Rest minutes", "Минути почивка"},
    {"Work minutes", "Минути работа"},
    {"Availability minutes", "Минути на разположение"},
    {"Distance km", "Разстояние (км)"},
    {"Truck / VU", "Камион / VU"},
    {"File Name", "Име на файл"},
    {"Driver", "Шофьор"},
    {"Card Number", "Номер на карта"},
    {"Date", "Дата"},
    {"Distance (km)", "Разстояние (км)"},
    {"Start Odometer", "Начален километраж"},
    {"End Odometer", "Краен километраж"},
    {"Vehicle Registrations", "Регистрации на превозни средства"},
    {"VIN", "VIN"},
};

const QString kDistanceFormat = QStringLiteral("#,##0.00");

QString dottedDay(QDate day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

using OverviewValue = std::variant<std::monostate, QString, qint64, double>;

// Shows a distance with grouped thousands and two decimals, so 1234.5 reads as 1,234.50. The
// overview and the record sheets both ask for it under the same style name.
int distanceStyle(SpreadsheetWorkbook& workbook)
{
    SpreadsheetCellStyle style;
    style.numberFormat = kDistanceFormat;
    return workbook.addStyle(QStringLiteral("TachoDistance"), style);
}

void writeTachoHeaderRow(SpreadsheetWorkbook& workbook, SpreadsheetSheet& sheet, const QString& sheetName, const QStringList& labels)
{
    SpreadsheetCellStyle style;
    style.bold = true;
    style.fillColour = QStringLiteral("#4472C4");
    style.fontColour = QStringLiteral("#FFFFFF");
    style.horizontal = SpreadsheetCellStyle::Alignment::Centre;
    // The style's name comes from the sheet's name, "Driver Records" giving
    // "HeaderStyle_Driver_Records", so each sheet has a header style of its own. The copy is
    // needed because replace changes the string it is called on.
    const int id = workbook.addStyle(QStringLiteral("HeaderStyle_") + QString(sheetName).replace(u' ', u'_'), style);
    for (int column = 0; column < labels.size(); ++column)
        sheet.setText(0, column, labels[column], id);
}

void setTachoRecordColumnWidths(SpreadsheetSheet& sheet)
{
    // One width for each of the eleven columns named by recordHeaders, in the same order; a column
    // added there needs a width here and a higher loop bound.
    const double widths[] = {28, 24, 20, 14, 16, 16, 16, 20, 14, 16, 16};
    for (int column = 0; column < 11; ++column)
        sheet.setColumnWidth(column, widths[column]);
}

// Fills the value column according to the type the variant holds: text as it is, whole numbers
// without a style, real numbers with the distance style. An empty variant becomes an empty text,
// so an unknown distance does not read as 0.
void writeOverviewValue(SpreadsheetSheet& sheet, int row, const OverviewValue& value, int distance)
{
    if (const auto* text = std::get_if<QString>(&value))
        sheet.setText(row, 2, *text);
    else if (const auto* whole = std::get_if<qint64>(&value))
        sheet.setNumber(row, 2, double(*whole));
    else if (const auto* real = std::get_if<double>(&value))
        sheet.setNumber(row, 2, *real, distance);
    else
        sheet.setText(row, 2, QString());
}

void writeTachoOverviewSheet(SpreadsheetWorkbook& workbook, SpreadsheetSheet& sheet, const QString& name, const TachoExportLabels& l,
                             const TachoRangeSummary& summary, const TachoDayRange& range)
{
    writeTachoHeaderRow(workbook, sheet, name, {l("Category"), l("Metric"), l("Value")});
    const int distance = distanceStyle(workbook);
    const auto distanceOf = [](const TachoRangeTotals& t) -> OverviewValue {
        return t.totals.distanceKm ? OverviewValue(*t.totals.distanceKm) : OverviewValue();
    };
    const TachoRangeTotals& d = summary.driverCard;
    const TachoRangeTotals& v = summary.vehicleUnit;
    // The rows appear in this order, with English keys that are translated only when written. The
    // "All imports" rows add both kinds, so 3 card imports and 2 unit imports with activity show
    // 5; minutes and distances are given per kind only. Counts are cast to qint64 to take the
    // variant's whole-number form.
    const std::tuple<const char*, const char*, OverviewValue> rows[] = {
        {"Range", "Start", dottedDay(range.start)},
        {"Range", "End", dottedDay(range.end)},
        {"All imports", "Imports with activity", qint64(d.importsWithActivity + v.importsWithActivity)},
        {"All imports", "Daily records", qint64(d.dailyRecordCount + v.dailyRecordCount)},
        {"Driver card", "Imports with activity", qint64(d.importsWithActivity)},
        {"Driver card", "Daily records", qint64(d.dailyRecordCount)},
        {"Driver card", "Driving minutes", d.totals.drivingMinutes},
        {"Driver card", "Rest minutes", d.totals.restMinutes},
        {"Driver card", "Work minutes", d.totals.workMinutes},
        {"Driver card", "Availability minutes", d.totals.availabilityMinutes},
        {"Driver card", "Distance km", distanceOf(d)},
        {"Truck / VU", "Imports with activity", qint64(v.importsWithActivity)},
        {"Truck / VU", "Daily records", qint64(v.dailyRecordCount)},
        {"Truck / VU", "Driving minutes", v.totals.drivingMinutes},
        {"Truck / VU", "Rest minutes", v.totals.restMinutes},
        {"Truck / VU", "Work minutes", v.totals.workMinutes},
        {"Truck / VU", "Availability minutes", v.totals.availabilityMinutes},
        {"Truck / VU", "Distance km", distanceOf(v)},
    };
    int row = 1;
    for (const auto& [category, metric, value] : rows) {
        sheet.setText(row, 0, l(category));
        sheet.setText(row, 1, l(metric));
        writeOverviewValue(sheet, row, value, distance);
        ++row;
    }
    sheet.setColumnWidth(0, 20);
    sheet.setColumnWidth(1, 24);
    sheet.setColumnWidth(2, 20);
}

// Columns D to K of one day.
void writeRecordFigures(SpreadsheetSheet& sheet, int row, const TachoDailyRecord& record, int distance)
{
    // Columns 0 to 2 are left to the caller, since they differ between the card and vehicle unit
    // sheets.
    sheet.setText(row, 3, dottedDay(tachoRecordDay(record.date)));
    sheet.setNumber(row, 4, double(record.totalDrivingMinutes));
    sheet.setNumber(row, 5, double(record.totalRestMinutes));
    sheet.setNumber(row, 6, double(record.totalWorkMinutes));
    sheet.setNumber(row, 7, double(record.totalAvailabilityMinutes));
    // A missing distance or odometer reading is written as an empty text, which keeps it apart
    // from a real 0.
    if (record.distanceKm)
        sheet.setNumber(row, 8, *record.distanceKm, distance);
    else
        sheet.setText(row, 8, QString());
    const auto odometer = [&](int column, const std::optional<qint64>& value) {
        if (value)
            sheet.setNumber(row, column, double(*value));
        else
            sheet.setText(row, column, QString());
    };
    odometer(9, record.startOdometer);
    odometer(10, record.endOdometer);
}

// `second` and `third` are English keys, translated here like the others. The order has to follow
// the columns the builder and writeRecordFigures write to, as nothing else ties a header to its
// figures.
QStringList recordHeaders(const TachoExportLabels& l, const char* second, const char* third)
{
    return {l("File Name"), l(second), l(third), l("Date"), l("Driving minutes"), l("Rest minutes"), l("Work minutes"),
            l("Availability minutes"), l("Distance (km)"), l("Start Odometer"), l("End Odometer")};
}

} // namespace

QString TachoExportLabels::operator()(const char* english) const
{
    if (m_bulgarian) {
        // Compares the characters, not the pointers, so a key may come from any string; without a
        // match the English text below is the answer.
        for (const LabelPair& pair : kLabels) {
            if (std::strcmp(pair.english, english) == 0)
                return QString::fromUtf8(pair.bulgarian);
        }
    }
    return QString::fromUtf8(english);
}

QString vehicleUsageLabel(const TachoVehicleUsage& usage)
{
    // An empty country counts as none, which avoids a label beginning with a hyphen.
    if (usage.vehicleCountry && !usage.vehicleCountry->isEmpty())
        return *usage.vehicleCountry + u'-' + usage.vehicleRegistration;
    return usage.vehicleRegistration;
}

SpreadsheetWorkbook buildTachoRangeWorkbook(const QList<TachoFile>& files, const QString& language, const TachoDayRange& range)
{
    const TachoExportLabels l(language);
    SpreadsheetWorkbook workbook;
    const QString overviewName = l("Overview");
    const QString driverName = l("Driver Records");
    const QString truckName = l("Truck Records");
    SpreadsheetSheet overview = workbook.addSheet(overviewName);
    SpreadsheetSheet drivers = workbook.addSheet(driverName);
    SpreadsheetSheet trucks = workbook.addSheet(truckName);
    writeTachoOverviewSheet(workbook, overview, overviewName, l, summarizeTachoRange(files, range), range);
    const int distance = distanceStyle(workbook);

    writeTachoHeaderRow(workbook, drivers, driverName, recordHeaders(l, "Driver", "Card Number"));
    // Runs on across the files, so the days follow each other without gaps and a file with no day
    // in the range leaves no row.
    int row = 1;
    for (const TachoFile& file : files) {
        // Vehicle units are left for the second pass. The test and the day filter are the ones
        // summarizeTachoRange uses, so the overview's "Daily records" for each kind equals the
        // number of data rows on its sheet; changing the split in one place would break that.
        if (isVehicleUnitCardNumber(file.driver.cardNumber))
            continue;
        QStringList names;
        for (const std::optional<QString>& part : {file.driver.firstName, file.driver.lastName})
            if (part && !part->isEmpty())
                names.append(*part);
        // Either name alone is enough; the card number stands in only when both are missing or
        // empty.
        const QString driver = names.isEmpty() ? file.driver.cardNumber : names.join(u' ');
        for (const TachoDailyRecord& record : tachoRecordsInRange(file, range)) {
            drivers.setText(row, 0, file.fileName);
            drivers.setText(row, 1, driver);
            drivers.setText(row, 2, file.driver.cardNumber);
            writeRecordFigures(drivers, row, record, distance);
            ++row;
        }
    }
    setTachoRecordColumnWidths(drivers);

    writeTachoHeaderRow(workbook, trucks, truckName, recordHeaders(l, "Vehicle Registrations", "VIN"));
    // The truck sheet counts its own rows, starting again below its header.
    row = 1;
    for (const TachoFile& file : files) {
        if (!isVehicleUnitCardNumber(file.driver.cardNumber))
            continue;
        QStringList plates;
        QStringList vins;
        // Plates and VINs are gathered in separate lists and joined separately, so a position in
        // one text need not belong to the same position in the other. A missing VIN goes in as an
        // empty text for the join to handle.
        for (const TachoVehicleUsage& usage : file.vehicleUsages) {
            plates.append(vehicleUsageLabel(usage));
            vins.append(usage.vin.value_or(QString()));
        }
        // Joined once per file and repeated on each of its rows: the texts name all the file's
        // vehicles, not just those used on the row's day.
        const QString plateText = joinDistinctNonEmpty(plates);
        const QString vinText = joinDistinctNonEmpty(vins);
        for (const TachoDailyRecord& record : tachoRecordsInRange(file, range)) {
            trucks.setText(row, 0, file.fileName);
            trucks.setText(row, 1, plateText);
            trucks.setText(row, 2, vinText);
            writeRecordFigures(trucks, row, record, distance);
            ++row;
        }
    }
    setTachoRecordColumnWidths(trucks);
    return workbook;
}

// The arguments are taken by value because the coroutine may outlive the caller's own variables.
// The workbook is complete before the first wait, and a failure while saving reaches the caller
// through the awaited task.
QCoro::Task<QString> exportTachoRange(QList<TachoFile> files, QString language, TachoDayRange range, WorkbookDestination destination)
{
    auto saving = saveWorkbookToDocuments(buildTachoRangeWorkbook(files, language, range), QStringLiteral("tachograph_range_export"),
                                          std::move(destination));
    co_return co_await std::move(saving);
}

} // namespace quorvane
