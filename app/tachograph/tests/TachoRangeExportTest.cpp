// The range overview's sums over the saved imports and the workbook of a range: sheets, labels in
// both languages, header styles, empty and formatted cells, and the vehicle units' plates.

#include "core/spreadsheet/SpreadsheetReader.h"
#include "tachograph/data/TachoRangeExport.h"
#include "tachograph/data/TachoRangeFiles.h"
#include "testing/TestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Puts a record at UTC midnight of its date. Rest, work and availability are fixed at 100, 10 and
// 1, so a sum that picked the wrong kind of minutes would show in its digits. A distance or
// odometer left out stays unset, which the tests below keep apart from 0.
TachoDailyRecord day(QDate date, qint64 driving, std::optional<double> distance = std::nullopt, std::optional<qint64> start = std::nullopt,
                     std::optional<qint64> end = std::nullopt)
{
    TachoDailyRecord r;
    r.date = Instant::fromDateTime(QDateTime(date, QTime(0, 0), QTimeZone::utc()));
    r.totalDrivingMinutes = driving;
    r.totalRestMinutes = 100;
    r.totalWorkMinutes = 10;
    r.totalAvailabilityMinutes = 1;
    r.distanceKm = distance;
    r.startOdometer = start;
    r.endOdometer = end;
    return r;
}

// Goes through savedImportAsTachoFile instead of filling a TachoFile by hand, so whether the file
// counts as a driver card or a vehicle unit follows from the card number, as it does for a saved
// import.
TachoFile file(const QString& name, const QString& card, QList<TachoDailyRecord> days, std::optional<QString> first = std::nullopt)
{
    TachoImportRecord record;
    record.fileName = name;
    record.driverCardNumber = card;
    record.driverFirstName = first;
    return savedImportAsTachoFile(record, std::move(days));
}

TEST(TachoRangeExportTest, TheSummaryCountsEachKindOverItsRange)
{
    // Three files have card subjects but c.ddd holds no days, so it must not count among the
    // imports with activity.
    const QList<TachoFile> files = {
        file(u"a.ddd"_qs, u"C1"_qs, {day(QDate(2026, 12, 3), 300), day(QDate(2026, 12, 1), 200, 0.0)}),
        // The same day from a second card download counts again.
        file(u"b.ddd"_qs, u"C2"_qs, {day(QDate(2026, 12, 3), 50)}),
        file(u"u.ddd"_qs, u"VU_CB1234AB"_qs, {day(QDate(2026, 12, 5), 400)}),
        // A lower-case prefix is a card's.
        file(u"c.ddd"_qs, u"vu_X"_qs, {}),
    };
    EXPECT_EQ(files[2].driver.issuingAuthority, u"Vehicle unit"_qs);
    EXPECT_EQ(files[0].driver.countryCode, u"XX"_qs);

    const TachoRangeSummary all = summarizeTachoRange(files);
    // The range is drawn from the records of both kinds: the first day comes from a card, the last
    // from the vehicle unit.
    EXPECT_EQ(all.dateRange, (TachoDayRange{QDate(2026, 12, 1), QDate(2026, 12, 5)}));
    EXPECT_EQ(all.driverCard.importsWithActivity, 2);
    EXPECT_EQ(all.driverCard.dailyRecordCount, 3);
    // 300 + 200 from C1 and 50 from C2. The distance below has a value because one of these three
    // records carries one, even though it is 0.
    EXPECT_EQ(all.driverCard.totals.drivingMinutes, 550);
    EXPECT_EQ(all.driverCard.totals.distanceKm, 0.0) << "a distance of 0 is a distance";
    EXPECT_EQ(all.vehicleUnit.importsWithActivity, 1);
    EXPECT_FALSE(all.vehicleUnit.totals.distanceKm);

    // Both ends belong to the range; a day outside does not.
    const TachoRangeSummary some = summarizeTachoRange(files, TachoDayRange{QDate(2026, 12, 2), QDate(2026, 12, 3)});
    // 3 December is left once for each card. The record of 1 December, the one with a distance,
    // falls outside, so the distance total goes back to unset.
    EXPECT_EQ(some.driverCard.dailyRecordCount, 2);
    EXPECT_FALSE(some.driverCard.totals.distanceKm);
    EXPECT_EQ(some.vehicleUnit, TachoRangeTotals{});
    // The answer is the span of the days found, not the span asked for: 2 to 3 December narrows to
    // the 3rd, and a range without records has no span.
    EXPECT_EQ(some.dateRange, (TachoDayRange{QDate(2026, 12, 3), QDate(2026, 12, 3)}));
    EXPECT_FALSE(summarizeTachoRange(files, TachoDayRange{QDate(2026, 11, 1), QDate(2026, 11, 2)}).dateRange);
    EXPECT_FALSE(summarizeTachoRange({}).dateRange);

    // A picked span starting after midnight leaves its first day out.
    const Instant midnight = Instant::fromDateTime(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    // The midnight is local time, since no zone is given, unlike the UTC days of the records. An
    // end that falls exactly on midnight of the 3rd still counts the 3rd.
    EXPECT_EQ(tachoWholeDays(midnight, midnight.addSecs(2 * 86400)), (TachoDayRange{QDate(2026, 12, 1), QDate(2026, 12, 3)}));
    EXPECT_EQ(tachoWholeDays(midnight.addSecs(60), midnight.addSecs(2 * 86400)), (TachoDayRange{QDate(2026, 12, 2), QDate(2026, 12, 3)}));
}

TEST(TachoRangeExportTest, TheWorkbookHoldsTheOverviewAndEachKindsDays)
{
    TachoFile unit = file(u"u.ddd"_qs, u"VU_CB1234AB"_qs, {day(QDate(2026, 12, 5), 400, 12.5, 1000, 1012)});
    TachoVehicleUsage usage;
    usage.vehicleRegistration = u"CA1234AB"_qs;
    usage.vehicleCountry = u"BG"_qs;
    usage.vin = u"VIN1"_qs;
    // Same plate, but without country and VIN. With the repeated usage below, the truck sheet must
    // list each distinct label once and the VIN once. The plate also differs from the one in the
    // card number, so the label can come from the usages alone.
    TachoVehicleUsage bare = usage;
    bare.vehicleCountry = QString();
    bare.vin = std::nullopt;
    unit.vehicleUsages = {usage, usage, bare};
    const QList<TachoFile> files = {
        file(u"a.ddd"_qs, u"C1"_qs, {day(QDate(2026, 12, 3), 300), day(QDate(2026, 12, 1), 200, 0.0)}, u"Ivan"_qs),
        file(u"n.ddd"_qs, u"C-NONAME"_qs, {day(QDate(2026, 12, 2), 10)}),
        unit,
    };
    EXPECT_EQ(vehicleUsageLabel(usage), u"BG-CA1234AB"_qs);
    EXPECT_EQ(vehicleUsageLabel(bare), u"CA1234AB"_qs);

    SpreadsheetWorkbook english = buildTachoRangeWorkbook(files, u"en"_qs, TachoDayRange{QDate(2026, 12, 1), QDate(2026, 12, 5)});
    // The workbook is written to bytes and read back, so the checks see what the saved file holds
    // and not the builder's own state.
    const std::vector<SpreadsheetReadSheet> sheets = readSpreadsheet(english.toBytes());
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].name, u"Overview"_qs);
    EXPECT_EQ(sheets[1].name, u"Driver Records"_qs);
    EXPECT_EQ(sheets[2].name, u"Truck Records"_qs);
    const SpreadsheetReadSheet& overview = sheets[0];
    EXPECT_EQ(overview.rowCount(), 19);
    EXPECT_EQ(overview.text(1, 2), u"01.12.2026"_qs);
    EXPECT_EQ(overview.text(2, 2), u"05.12.2026"_qs);
    EXPECT_EQ(overview.cell(4, 2)->number, 4) << "daily records of both kinds";
    // Row 11 of the overview holds the card distance, here 0. The Bulgarian workbook below reads
    // the same cell with no card day in range and expects it empty.
    EXPECT_EQ(overview.cell(11, 2)->style.numberFormat, u"#,##0.00"_qs);
    EXPECT_EQ(overview.text(10, 1), u"Availability minutes"_qs);
    const SpreadsheetReadCell* header = overview.cell(0, 0);
    EXPECT_TRUE(header->style.bold);
    EXPECT_EQ(header->style.fillColour.toUpper(), u"#4472C4"_qs);
    EXPECT_EQ(overview.columnWidths.at(1), 24);

    const SpreadsheetReadSheet& drivers = sheets[1];
    EXPECT_EQ(drivers.rowCount(), 4);
    EXPECT_EQ(drivers.text(1, 1), u"Ivan"_qs);
    EXPECT_EQ(drivers.text(1, 3), u"03.12.2026"_qs) << "newest first";
    EXPECT_EQ(drivers.text(1, 8), u""_qs) << "no distance is an empty cell";
    EXPECT_EQ(drivers.cell(2, 8)->kind, SpreadsheetReadCell::Kind::Number) << "a distance of 0 is the number 0";
    EXPECT_EQ(drivers.cell(2, 8)->style.numberFormat, u"#,##0.00"_qs);
    // The rows run 3, 1 and 2 December: newest first within one card's file, with the files kept
    // apart, not one date order over the sheet.
    EXPECT_EQ(drivers.text(3, 1), u"C-NONAME"_qs) << "no names: the card number";
    EXPECT_EQ(drivers.columnWidths.at(0), 28);

    const SpreadsheetReadSheet& trucks = sheets[2];
    EXPECT_EQ(trucks.rowCount(), 2);
    EXPECT_EQ(trucks.text(0, 1), u"Vehicle Registrations"_qs);
    EXPECT_EQ(trucks.text(1, 1), u"BG-CA1234AB, CA1234AB"_qs);
    EXPECT_EQ(trucks.text(1, 2), u"VIN1"_qs);
    EXPECT_EQ(trucks.cell(1, 10)->number, 1012);

    // Narrowing to 5 December leaves the vehicle unit's day alone, so the driver sheet must still
    // exist with its header.
    SpreadsheetWorkbook bulgarian = buildTachoRangeWorkbook(files, u"bg"_qs, TachoDayRange{QDate(2026, 12, 5), QDate(2026, 12, 5)});
    const std::vector<SpreadsheetReadSheet> bg = readSpreadsheet(bulgarian.toBytes());
    EXPECT_EQ(bg[0].name, u"Обобщение"_qs);
    EXPECT_EQ(bg[1].name, u"Записи на шофьори"_qs);
    EXPECT_EQ(bg[2].name, u"Записи на камиони"_qs);
    EXPECT_EQ(bg[2].text(0, 2), u"VIN"_qs);
    EXPECT_EQ(bg[1].rowCount(), 1) << "only the header: no card day in range";
    EXPECT_EQ(bg[0].text(11, 2), u""_qs) << "no card distance";
    // Without card days this figure is the number 0, while the distance above is left empty.
    EXPECT_EQ(bg[0].cell(7, 2)->number, 0);
}

} // namespace
} // namespace quorvane
