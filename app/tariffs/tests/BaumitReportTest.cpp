// The Baumit report's rows from work orders and invoice rows (period bounds, invoice links, saved
// prices and currencies, the tariff's confirmation of a price, references and warnings) and its
// workbook read back: sheets by month, sections by plant, styles, merges, formulas with their
// stored results, fills, widths, heights and page setup.

#include "core/runtime/AppErrors.h"
#include "core/spreadsheet/SpreadsheetReader.h"
#include "domain/tests/catalogue/TripStops.h"
#include "tariffs/logic/BaumitMatcher.h"
#include "tariffs/logic/BaumitReport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// Builds Baumit work orders, invoice rows and a one-destination tariff in memory, runs them
// through buildBaumitReport and checks the rows and warnings that come back. The second test skips
// that step: it fills report rows by hand, writes the workbook to bytes and reads it back, so a
// layout failure there does not come from matching or pricing. The same tenant goes on the invoice
// rows and into buildBaumitReport, and an order names Baumit either as customer or as supplier.
const QString kReportTenant = u"tenant"_s;
const QString kReportBaumit = u"baumit"_s;

TripActivity reportStop(TripActivityType type, const char* address, const char* when)
{
    return testing::tripStop(type, address, testing::isoInstant(when));
}

// A Baumit work order loaded at Elin Pelin on `day` at noon, unloading at `unloadings`.
Trip reportLoad(const char* id, const char* day, double price, QList<const char*> unloadings = {"гр. Габрово"},
    const char* currency = "EUR", const char* note = "тр. ед. 4711")
{
    Trip trip;
    trip.id = QString::fromUtf8(id);
    // The id is also the tail of the work order number, so "a" becomes "2026-a"; reportRowOf and
    // reportWarningsOf rebuild that same text to find an order.
    trip.tripNumber = u"2026-"_s + trip.id;
    trip.customerId = kReportBaumit;
    // The padding must be gone in the report, where both plates are expected as
    // "CA1234AB/CA5678EE".
    trip.truckPlateNumber = u" CA1234AB "_s;
    trip.trailerPlateNumber = u"CA5678EE"_s;
    // Noon UTC falls on the same calendar day in any zone less than twelve hours from UTC, so the
    // period bounds do not depend on the machine's time zone.
    const std::string at = std::string(day) + "T12:00:00Z";
    trip.activities.append(reportStop(TripActivityType::loading, "Завод Баумит, гр. Елин Пелин", at.c_str()));
    // One stop per entry, even when an address is repeated: two Gabrovo entries make two unloading
    // stops, and the second is charged as an extra address.
    for (const char* unloading : unloadings)
        trip.activities.append(reportStop(TripActivityType::unloading, unloading, at.c_str()));
    PricingConfiguration pricing = PricingConfiguration::jsonDefaults();
    pricing.currency = QString::fromUtf8(currency);
    pricing.ratePrice = price;
    trip.pricingConfiguration = pricing;
    Goods goods;
    // The report reads its reference out of this text: "тр. ед. 4711" gives "4711", and an empty
    // note gives a missingReference warning.
    goods.additionalInfo = QString::fromUtf8(note);
    trip.goods = QList<Goods>{goods};
    return trip;
}

// An invoice row as JSON. All trips go into trip_ids, but the single line item holds only the
// first, or null when there is none. Order "c" on F-1 is therefore linked through trip_ids alone.
Json reportInvoice(const char* id, const char* number, QList<const char*> trips, const char* status = "sent", bool proforma = false)
{
    Json ids = Json::array();
    for (const char* trip : trips)
        ids.push_back(trip);
    return Json{{"id", id}, {"company_id", kReportTenant.toStdString()}, {"invoice_number", number}, {"payment_type", "debit"},
        {"status", status}, {"is_proforma", proforma},
        {"invoice_line_items", Json::array({Json{{"trip_id", ids.empty() ? Json(nullptr) : ids[0]}}})},
        {"trip_ids", ids}};
}

// A tariff of 138.00 base plus 12.00 toll, together the 150.00 that most orders here carry, in
// force from the first day of the reported period.
BaumitDestinationMatcher reportGabrovoAt150()
{
    BaumitDestination gabrovo;
    gabrovo.id = u"d1"_s;
    gabrovo.plant = BaumitPlant::elinPelin;
    gabrovo.name = u"Габрово"_s;
    gabrovo.revision = 1;
    BaumitTariffVersion version;
    version.validFrom = QDate(2026, 1, 1);
    version.baseCents = 13800;
    version.tollCents = 1200;
    version.revision = 1;
    gabrovo.versions = {version};
    // The catalogue is a temporary that ends with this statement, so the returned matcher must not
    // refer back to it.
    return buildBaumitMatcher(BaumitTariffCatalogue{{gabrovo}});
}

// Finds an order's row, or null when the report left it out. The pointer leads into report.rows,
// so the report must outlive it and its rows must stay unchanged.
const BaumitReportRow* reportRowOf(const BaumitReport& report, const char* id)
{
    for (const BaumitReportRow& row : report.rows)
        if (row.workOrderNumber == u"2026-"_s + QString::fromUtf8(id))
            return &row;
    return nullptr;
}

// Collects one order's warnings in report order. The tests compare whole lists, so an extra,
// repeated or reordered warning fails as well as a missing one.
QList<BaumitReportWarningKind> reportWarningsOf(const BaumitReport& report, const char* id)
{
    QList<BaumitReportWarningKind> kinds;
    for (const BaumitReportWarning& warning : report.warnings)
        if (warning.workOrderNumber == u"2026-"_s + QString::fromUtf8(id))
            kinds.append(warning.kind);
    return kinds;
}

TEST(BaumitReport, RowsFollowThePeriodTheInvoicesThePricesAndTheTariff)
{
    BaumitWorkOrderSet source;
    source.userId = u"user"_s;
    source.customerId = kReportBaumit;
    // Orders a and b lie either side of the period's end: 31 January is still in, 1 February is
    // out. Orders e and f differ only in price, which decides whether the tariff confirms them,
    // and i has both an address outside the tariff and no note.
    source.workOrders = {reportLoad("a", "2026-01-31", 150), reportLoad("b", "2026-02-01", 150), reportLoad("c", "2026-01-10", 0.05),
        reportLoad("d", "2026-01-11", 99, {"гр. Габрово"}, "USD"), reportLoad("e", "2026-01-12", 167.90, {"гр. Габрово", "гр. Габрово"}),
        reportLoad("f", "2026-01-12", 170, {"гр. Габрово", "гр. Габрово"}), reportLoad("g", "2026-01-13", 150),
        reportLoad("h", "2026-01-14", 150), reportLoad("i", "2026-01-15", 150, {"Varna"}, "EUR", "")};
    // Here Baumit is the supplier, not the customer, so the amount must come from supplierPrice:
    // 120 gives 12000 cents, while the order's own ratePrice is 0.
    Trip supplied = reportLoad("j", "2026-01-16", 0);
    supplied.customerId = u"someone"_s;
    supplied.supplierId = kReportBaumit;
    supplied.supplierPrice = 120;
    source.workOrders.append(supplied);
    source.workOrders.append(source.workOrders.first()); // read twice, listed once
    // Order a is on F-1 and F-0, given in that order but expected sorted. Orders g and h each have
    // a single invoice, a proforma and a cancelled one, which do not count as links.
    source.invoiceRows = {reportInvoice("1", "F-1", {"a", "b", "c", "d", "e", "f", "i", "j"}), reportInvoice("2", "F-0", {"a"}),
        reportInvoice("3", "P-1", {"g"}, "draft", true), reportInvoice("4", "C-1", {"h"}, "cancelled")};
    const BaumitDestinationMatcher matcher = reportGabrovoAt150();
    // The period's end is the first argument and its start the third, with the orders between
    // them. Both are QDate, so swapping them compiles and shows up only as an ArgumentError.
    const BaumitReport report = buildBaumitReport(QDate(2026, 1, 31), source, QDate(2026, 1, 1), &matcher, kReportTenant);

    QStringList listed;
    for (const BaumitReportRow& row : report.rows)
        listed.append(row.workOrderNumber);
    // By day, then reference; February, proforma-only and cancelled-only loads are out.
    EXPECT_EQ(listed, (QStringList{u"2026-c"_s, u"2026-d"_s, u"2026-e"_s, u"2026-f"_s, u"2026-i"_s, u"2026-j"_s, u"2026-a"_s}));
    const BaumitReportRow* a = reportRowOf(report, "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->invoiceNumbers, (QStringList{u"F-0"_s, u"F-1"_s}));
    EXPECT_EQ(a->reference, u"4711"_s);
    EXPECT_EQ(a->vehiclePlates, u"CA1234AB/CA5678EE"_s);
    EXPECT_EQ(a->route, u"Елин Пелин - Габрово"_s);
    EXPECT_EQ(a->plant, BaumitPlant::elinPelin);
    EXPECT_EQ(a->amountCents, 15000);
    EXPECT_EQ(a->tollCents, 1200);
    EXPECT_EQ(a->extraAddressCents, 0);
    EXPECT_EQ(reportWarningsOf(report, "a"), QList{BaumitReportWarningKind::multipleInvoices});
    // Saved prices are doubles in currency units and the report holds whole cents, so 0.05 must
    // become exactly 5.
    EXPECT_EQ(reportRowOf(report, "c")->amountCents, 5);
    // A USD price is not converted: the amount stays empty, and the currency warning stands alone
    // without a second one about the breakdown.
    EXPECT_EQ(reportRowOf(report, "d")->amountCents, std::nullopt);
    EXPECT_EQ(reportWarningsOf(report, "d"), QList{BaumitReportWarningKind::unsupportedCurrency});
    // 150.00 and two unloading stops: 167.90 is the tariff's price, 170.00 is not.
    EXPECT_EQ(reportRowOf(report, "e")->tollCents, 1200);
    // The second stop adds 1790 cents to 13800 + 1200, which gives the saved 16790 exactly; only
    // then are the toll and the extra address split out.
    EXPECT_EQ(reportRowOf(report, "e")->extraAddressCents, 1790);
    EXPECT_EQ(reportRowOf(report, "f")->tollCents, std::nullopt);
    EXPECT_EQ(reportWarningsOf(report, "f"), QList{BaumitReportWarningKind::unavailablePriceBreakdown});
    EXPECT_EQ(reportWarningsOf(report, "i"),
        (QList{BaumitReportWarningKind::unavailablePriceBreakdown, BaumitReportWarningKind::missingReference}));
    EXPECT_EQ(reportRowOf(report, "j")->amountCents, 12000);

    // Without the tariff every known amount lacks its breakdown; a reversed period fails.
    const BaumitReport bare = buildBaumitReport(QDate(2026, 1, 31), source, QDate(2026, 1, 1), nullptr, kReportTenant);
    // The same order e had a confirmed breakdown above, so the missing matcher alone causes this
    // warning.
    EXPECT_EQ(reportWarningsOf(bare, "e"), QList{BaumitReportWarningKind::unavailablePriceBreakdown});
    EXPECT_THROW(buildBaumitReport(QDate(2026, 1, 1), source, QDate(2026, 1, 2), nullptr, kReportTenant), ArgumentError);
    // The name holds the period's start and end, then the given moment down to the millisecond,
    // with each part zero-padded: 9:05:07 and 42 ms become 090507_042.
    EXPECT_EQ(baumitReportFileName(report, QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7, 42))),
        u"baumit_20260101_20260131_20260203_090507_042.xlsx"_s);
}

TEST(BaumitReport, TheWorkbookHoldsAMonthASheetAPlantASectionAndItsTotals)
{
    BaumitReport report;
    report.start = QDate(2026, 1, 1);
    report.end = QDate(2026, 2, 28);
    // Makes a row whose three amounts are present or absent together: a priced row gets 12.00 toll
    // and no extra address, an unpriced one has all three empty.
    const auto row = [](const char* number, QDate day, std::optional<BaumitPlant> plant, std::optional<qint64> cents) {
        BaumitReportRow r;
        r.workOrderNumber = QString::fromUtf8(number);
        r.loadingDay = day;
        r.plant = plant;
        r.reference = u"R"_s + QString::fromUtf8(number);
        r.route = u"Елин Пелин - Габрово"_s;
        r.amountCents = cents;
        r.tollCents = cents ? std::optional<qint64>(1200) : std::nullopt;
        r.extraAddressCents = cents ? std::optional<qint64>(0) : std::nullopt;
        return r;
    };
    report.rows = {row("1", QDate(2026, 1, 5), BaumitPlant::elinPelin, 15000), row("2", QDate(2026, 1, 6), BaumitPlant::elinPelin, 5),
        row("3", QDate(2026, 1, 7), BaumitPlant::yambol, std::nullopt), row("4", QDate(2026, 2, 2), std::nullopt, 10000)};
    // Row "2" loses its reference after being built, which gives January one highlighted reference
    // cell beside a filled one.
    report.rows[1].reference.clear();
    // Going through bytes checks what a spreadsheet program would be given, not the state of the
    // writer's own objects.
    const std::vector<SpreadsheetReadSheet> sheets = readSpreadsheet(buildBaumitReportWorkbook(report).toBytes());
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, u"януари 2026"_s);
    EXPECT_EQ(sheets[1].name, u"февруари 2026"_s);

    const SpreadsheetReadSheet& january = sheets[0];
    // text and cell take zero-based row and column, while formulas and merged ranges use sheet
    // notation: cell(5, 6) is G6, and row index 7 is sheet row 8.
    EXPECT_EQ(january.text(1, 0), u"ОПИС на фирма \"ТОРЛЕК ЛОГИСТИКС\" ЕООД"_s);
    EXPECT_EQ(january.cell(1, 0)->style.fontName, u"Times New Roman"_s);
    EXPECT_EQ(january.cell(1, 0)->style.fontSize, 14);
    // The period line shows the whole report's bounds even on the sheet of a single month.
    EXPECT_EQ(january.text(2, 0), u"01.01.2026 – 28.02.2026 · EUR"_s);
    EXPECT_EQ(january.text(3, 0), u"Елин Пелин"_s);
    EXPECT_EQ(january.cell(3, 0)->style.fillColour, u"#E7EEF8"_s);
    EXPECT_EQ(january.text(4, 5), u"Цена по заявка без ДДС"_s);
    EXPECT_EQ(january.rowHeights.at(4), 60);
    EXPECT_EQ(january.columnWidths.at(2), 40);
    // Row 6: 150 EUR, and 180.00 with VAT; row 7: 0.05 and 0.06, without a reference.
    const SpreadsheetReadCell* gross = january.cell(5, 6);
    ASSERT_TRUE(gross);
    EXPECT_EQ(gross->formula, u"IF(ISNUMBER(F6),ROUND(F6*1.2,2),\"\")"_s);
    EXPECT_DOUBLE_EQ(gross->number, 180);
    EXPECT_EQ(gross->style.numberFormat, u"#,##0.00 \"EUR\""_s);
    EXPECT_EQ(gross->style.border, u"thin"_s);
    EXPECT_EQ(gross->style.borderColour, u"#BFBFBF"_s);
    EXPECT_DOUBLE_EQ(january.cell(6, 6)->number, 0.06);
    EXPECT_EQ(january.cell(6, 1)->style.fillColour, u"#FFF2CC"_s);
    EXPECT_EQ(january.cell(5, 0)->style.numberFormat, u"dd/mm/yyyy"_s);
    EXPECT_EQ(january.text(7, 0), u"Общо Елин Пелин"_s);
    // The total appears only when both rows hold a number; otherwise it is an empty text, so a
    // partial sum is never shown as the plant's total. Here 150.00 and 0.05 are both present, and
    // the VAT column adds 180.00 and 0.06 to 180.06.
    EXPECT_EQ(january.cell(7, 5)->formula, u"IF(COUNT(F6:F7)=2,ROUND(SUM(F6:F7),2),\"\")"_s);
    EXPECT_DOUBLE_EQ(january.cell(7, 6)->number, 180.06);
    // Yambol's one row has no price: its totals and the month's stay blank and highlighted.
    EXPECT_EQ(january.text(9, 0), u"Ямбол"_s);
    EXPECT_EQ(january.cell(11, 5)->style.fillColour, u"#FFF2CC"_s);
    EXPECT_EQ(january.text(12, 0), u"Общо Ямбол"_s);
    // The stored result of a blank total is an empty text and not a zero, which the month's COUNT
    // would have taken for an amount.
    EXPECT_EQ(january.cell(12, 5)->kind, SpreadsheetReadCell::Kind::Text);
    EXPECT_EQ(january.cell(12, 5)->text, QString());
    EXPECT_EQ(january.cell(12, 5)->style.fillColour, u"#FFF2CC"_s);
    EXPECT_EQ(january.text(14, 0), u"Общо за януари 2026"_s);
    // The month adds the plant totals in F8 and F13, not the rows. F13 is an empty text, so COUNT
    // gives 1 instead of 2 and the month stays blank too.
    EXPECT_EQ(january.cell(14, 5)->formula, u"IF(COUNT(F8,F13)=2,ROUND(SUM(F8,F13),2),\"\")"_s);
    EXPECT_EQ(january.cell(14, 5)->text, QString());
    EXPECT_EQ(january.cell(14, 6)->text, QString());
    EXPECT_EQ(std::find(january.mergedRanges.begin(), january.mergedRanges.end(), u"A2:I2"_s) != january.mergedRanges.end(), true);
    // The total's label spans A to E, the five columns ahead of the first price column F.
    EXPECT_EQ(std::find(january.mergedRanges.begin(), january.mergedRanges.end(), u"A8:E8"_s) != january.mergedRanges.end(), true);
    EXPECT_EQ(january.orientation, u"landscape"_s);
    EXPECT_TRUE(january.fitToPage);
    EXPECT_EQ(january.fitToWidth, 1);
    EXPECT_EQ(january.fitToHeight, 1);
    // February's load names no plant.
    EXPECT_EQ(sheets[1].text(3, 0), u"други"_s);
    // With a single section the total follows its one row, at index 6, and equals that row's 10000
    // cents as 100.
    EXPECT_DOUBLE_EQ(sheets[1].cell(6, 5)->number, 100);

    // A report without rows has no month to make a sheet for, and building it fails instead of
    // giving an empty workbook.
    report.rows.clear();
    EXPECT_THROW(buildBaumitReportWorkbook(report), ArgumentError);
}

} // namespace
} // namespace quorvane
