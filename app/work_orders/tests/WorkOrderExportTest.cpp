// The work-order spreadsheet, written and read back: headers and sheet name in both languages,
// the header style, the cells of every column with their formats, the price rules with the cut to
// two decimals, the widths, and the VAT lookup that reads customers only when it needs them.

#include "core/spreadsheet/SpreadsheetReader.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "work_orders/bulk/WorkOrderExport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Without a second argument the trip has no pricing, which must export as euros and zero amounts.
// No customer id is set either, so a test that needs a VAT number adds one.
Trip exportTrip(const char* number, std::optional<PricingConfiguration> pricing = std::nullopt)
{
    Trip t;
    t.id = QString::fromLatin1(number).toLower();
    t.tripNumber = QString::fromLatin1(number);
    t.status = u"in_progress"_qs;
    // 2025-03-01 23:30 UTC is already the second of March in Sofia.
    t.createdAt = Instant::fromUtcMicros(1740871800LL * 1000000);
    t.pricingConfiguration = std::move(pricing);
    return t;
}

// Sets neither the forwarder mark nor a supplier price; tests add those to see which amount the
// export picks.
PricingConfiguration exportRate(double price, const char* currency = "EUR")
{
    PricingConfiguration p;
    p.pricingType = PricingType::rateBased;
    p.ratePrice = price;
    p.currency = QString::fromLatin1(currency);
    return p;
}

// Takes the workbook through its bytes and the reader, so callers see what a stored file would
// hold. The count is checked with EXPECT because ASSERT cannot be used in a function that returns
// a value; the empty sheet returned on failure avoids calling front() on an empty list.
SpreadsheetReadSheet exportReadBack(const QList<Trip>& trips, const QHash<QString, QString>& vat, const QString& language)
{
    auto sheets = readSpreadsheet(buildWorkOrderExportWorkbook(trips, vat, language).toBytes());
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.empty() ? SpreadsheetReadSheet{} : sheets.front();
}

// Bulgarian is recognised whatever the case or region, so "BG_bg" acts like "bg", and a code that
// is neither language, such as "de", falls back to English.
TEST(WorkOrderExportTest, HeadersSheetNameStyleAndWidthsInBothLanguages)
{
    struct Case {
        const char* language;
        QString sheetName;
        QString first;
        QString last;
    };
    const std::vector<Case> cases = {
        {"en", u"Work Orders"_qs, u"Work Order Number"_qs, u"Distance (km)"_qs},
        {"bg", u"Работни поръчки"_qs, u"Номер на заявка"_qs, u"Разстояние (км)"_qs},
        {"BG_bg", u"Работни поръчки"_qs, u"Номер на заявка"_qs, u"Разстояние (км)"_qs},
        {"de", u"Work Orders"_qs, u"Work Order Number"_qs, u"Distance (km)"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // An export without trips still has its header row, hence a row count of 1.
        const auto sheet = exportReadBack({}, {}, QString::fromLatin1(c.language));
        EXPECT_EQ(sheet.name, c.sheetName);
        EXPECT_EQ(sheet.text(0, 0), c.first);
        EXPECT_EQ(sheet.text(0, 12), c.last);
        EXPECT_EQ(sheet.rowCount(), 1);
        for (int column = 0; column < 13; ++column) {
            const auto* header = sheet.cell(0, column);
            // Fatal, because the pointer is dereferenced right below.
            ASSERT_NE(header, nullptr) << column;
            EXPECT_TRUE(header->style.bold);
            EXPECT_EQ(header->style.fillColour, u"#4472C4"_qs);
            EXPECT_EQ(header->style.fontColour, u"#FFFFFF"_qs);
            EXPECT_EQ(header->style.horizontal, u"center"_qs);
        }
        // One width per column in sheet order. The comparison lets a width come back up to 0.08
        // off the value listed here.
        const std::vector<double> widths = {20, 20, 20, 20, 15, 20, 12, 12, 10, 18, 15, 18, 15};
        for (int column = 0; column < 13; ++column)
            EXPECT_NEAR(sheet.columnWidths.at(column), widths[static_cast<std::size_t>(column)], 0.08) << column;
    }
    // The flag picks Bulgarian. Comparing the whole list fixes the column order, on which the
    // indexes of the row test depend: 1 customer, 2 VAT number, 6 status, 8 currency and 9 to 12
    // the amounts.
    EXPECT_EQ(workOrderExportHeaders({false}),
              (QStringList{u"Work Order Number"_qs, u"Customer"_qs, u"Customer VAT Number"_qs, u"Contractor"_qs,
                           u"Truck"_qs, u"Driver"_qs, u"Status"_qs, u"Created Date"_qs, u"Currency"_qs,
                           u"Price (excl. VAT)"_qs, u"VAT (20%)"_qs, u"Total (incl. VAT)"_qs, u"Distance (km)"_qs}));
    EXPECT_EQ(workOrderExportHeaders({true}),
              (QStringList{u"Номер на заявка"_qs, u"Клиент"_qs, u"ДДС номер на клиента"_qs, u"Изпълнител"_qs,
                           u"Камион"_qs, u"Шофьор"_qs, u"Статус"_qs, u"Дата на създаване"_qs, u"Валута"_qs,
                           u"Цена (без ДДС)"_qs, u"ДДС (20%)"_qs, u"Общо (с ДДС)"_qs, u"Разстояние (км)"_qs}));
}

// Row 0 is the header, so row n holds the nth trip of the list. Each trip brings a different price
// rule, and the amounts are checked after the cut to two decimals.
TEST(WorkOrderExportTest, RowsCarryTheTextsAndTheCutAmounts)
{
    // This price tells the rules apart. 100.129 is cut to 100.12, where rounding would give
    // 100.13. The total is 100.129 x 1.2 = 120.1548, cut to 120.15; worked from the cut price it
    // would be 120.144 and end as 120.14.
    Trip full = exportTrip("WO-1", exportRate(100.129, "BGN"));
    full.customerId = u"c1"_qs;
    // A name that looks like a formula must arrive as text with an empty formula, so that a
    // spreadsheet shows it instead of evaluating it.
    full.customerName = u"=HYPERLINK(\"http://x\",\"y\")"_qs;
    full.contractorName = u"Carrier Ltd"_qs;
    full.truckPlateNumber = u"CB1234AB"_qs;
    full.driverName = u"Ivan"_qs;
    // Exported divided by 1000 under the kilometre heading: 987 becomes 0.987 and is cut to 0.98,
    // not rounded to 0.99.
    full.totalDistance = 987;
    Trip noCustomerId = exportTrip("WO-2");
    noCustomerId.customerName = u"Named Only"_qs;
    noCustomerId.status = u"completed"_qs;
    // A forwarded work order whose pricing is not marked forwarded is priced by its rate.
    Trip forwarded = exportTrip("WO-3", exportRate(250));
    forwarded.isForwarder = true;
    forwarded.pricingConfiguration->supplierPrice = 999;
    // The mark on the pricing itself switches to the supplier price, so the rate of 400 plays no
    // part: 310.555 is cut to 310.55, its VAT of 62.111 to 62.11 and the total of 372.666 to
    // 372.66.
    PricingConfiguration markedForwarded = exportRate(400);
    markedForwarded.isForwarder = true;
    markedForwarded.supplierPrice = 310.555;
    PricingConfiguration byKilometre;
    byKilometre.pricingType = PricingType::kilometerBased;
    byKilometre.totalKilometers = 120.5;
    byKilometre.pricePerKilometer = 1.1;
    byKilometre.currency = u"USD"_qs;

    const QList<Trip> trips = {full, noCustomerId, forwarded, exportTrip("WO-4", markedForwarded), exportTrip("WO-5", byKilometre)};
    // The VAT numbers are keyed by customer id, and only the first trip has an id to look up.
    const auto sheet = exportReadBack(trips, {{u"c1"_qs, u"BG123456789"_qs}}, u"en"_qs);
    ASSERT_EQ(sheet.rowCount(), 6);

    // Covers columns 0 to 8. The stored status comes out in upper case, and the date is the day in
    // Sofia, not the UTC one.
    const QStringList firstRowTexts = {u"WO-1"_qs, u"=HYPERLINK(\"http://x\",\"y\")"_qs, u"BG123456789"_qs,
                                       u"Carrier Ltd"_qs, u"CB1234AB"_qs, u"Ivan"_qs, u"IN_PROGRESS"_qs,
                                       u"02.03.2025"_qs, u"BGN"_qs};
    for (int column = 0; column < firstRowTexts.size(); ++column) {
        const auto* cell = sheet.cell(1, column);
        ASSERT_NE(cell, nullptr) << column;
        EXPECT_EQ(cell->kind, SpreadsheetReadCell::Kind::Text) << column;
        EXPECT_TRUE(cell->formula.isEmpty()) << column;
        EXPECT_EQ(cell->text, firstRowTexts[column]) << column;
    }
    EXPECT_EQ(sheet.text(2, 1), u"Named Only"_qs);
    EXPECT_EQ(sheet.text(2, 2), QString()) << "no customer id: no VAT number, whatever the name";
    EXPECT_EQ(sheet.text(2, 6), u"COMPLETED"_qs);
    EXPECT_EQ(sheet.text(2, 8), u"EUR"_qs) << "no pricing: euros";

    struct Amounts {
        int row;
        double price, vat, total, distance;
    };
    const std::vector<Amounts> amounts = {
        {1, 100.12, 20.02, 120.15, 0.98},   // cut, VAT and total from the uncut price
        {2, 0, 0, 0, 0},                    // no pricing, no distance
        {3, 250, 50, 300, 0},               // forwarded work order, pricing not marked: its rate
        {4, 310.55, 62.11, 372.66, 0},      // pricing marked forwarded: the supplier price
        {5, 132.55, 26.51, 159.06, 0},      // kilometres x price per km (132.55 uncut)
    };
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.row);
        const double expected[] = {a.price, a.vat, a.total, a.distance};
        for (int i = 0; i < 4; ++i) {
            const auto* cell = sheet.cell(a.row, 9 + i);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->kind, SpreadsheetReadCell::Kind::Number);
            // Compares the stored number, so the cut has to be in the value itself; the number
            // format would only change how 100.129 is displayed.
            EXPECT_DOUBLE_EQ(cell->number, expected[i]) << "column " << 9 + i;
            EXPECT_EQ(cell->style.numberFormat, u"#,##0.00"_qs);
        }
    }
}

// The reader ignores the ids it gets and answers with c1, with c2 that has no VAT number and with
// c3 that no trip names. Only c1 may remain in the result, and the deleted customer, absent from
// the answer, must cause no entry either.
TEST(WorkOrderExportTest, VatLookupReadsCustomersOnlyWhenAWorkOrderHasOne)
{
    int reads = 0;
    QList<QString> asked;
    // The captures of a coroutine lambda live in the closure, not in the coroutine's frame. The
    // two variables it refers to are declared above the service and so outlive it.
    WorkOrderExportService service([&](QList<QString> ids) -> QCoro::Task<QList<Customer>> {
        ++reads;
        asked = ids;
        Customer withVat;
        withVat.id = u"c1"_qs;
        withVat.vatNumber = u"BG111"_qs;
        Customer withoutVat;
        withoutVat.id = u"c2"_qs;
        Customer unrelated;
        unrelated.id = u"c3"_qs;
        unrelated.vatNumber = u"BG333"_qs;
        co_return QList<Customer>{withVat, withoutVat, unrelated};
    });
    Trip named = exportTrip("A");
    named.customerName = u"Name without id"_qs;
    // A name alone does not count as a customer: with no id among the trips, the result is empty
    // and the reader is not called.
    EXPECT_TRUE(runTask(service.fetchCustomerVatNumbers({named, exportTrip("B")})).isEmpty());
    EXPECT_EQ(reads, 0);

    Trip first = exportTrip("C");
    first.customerId = u"c1"_qs;
    Trip second = exportTrip("D");
    second.customerId = u"c2"_qs;
    Trip gone = exportTrip("E");
    gone.customerId = u"deleted"_qs;
    // The first trip is passed twice, yet its id may be asked for only once, and the three
    // different ids must go into a single read.
    const auto numbers = runTask(service.fetchCustomerVatNumbers({first, second, gone, first}));
    EXPECT_EQ(reads, 1);
    // Sorted because the order in which the ids are asked for is left open.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (QList<QString>{u"c1"_qs, u"c2"_qs, u"deleted"_qs}));
    EXPECT_EQ(numbers, (QHash<QString, QString>{{u"c1"_qs, u"BG111"_qs}}));
}

TEST(WorkOrderExportTest, ExportWritesTheTimeStampedFileAndOpensIt)
{
    testing::TempDir documents;
    testing::ManualClock clock;
    QStringList opened;
    // Built without a reader, which is enough here because the trip has no customer id and the
    // lookup then reads nothing.
    WorkOrderExportService service({});
    const QString path = runTask(exportWorkOrdersToExcel(
        service, {exportTrip("WO-9", exportRate(10))}, u"bg"_qs,
        {[&] { return documents.path(); }, &clock, [&](const QString& p) { opened.append(p); }}));
    // The manual clock is not advanced, so now() still gives the time the export used and the
    // expected name can be worked out afterwards.
    EXPECT_EQ(path, documents.path() + u"/"_qs + timestampedWorkbookName(u"work_orders_export"_qs, clock.now()));
    EXPECT_EQ(opened, QStringList{path});
    // Cuts the folder and the slash off the path, leaving the bare file name to read from the
    // temporary folder.
    const auto sheets = readSpreadsheet(documents.read(path.mid(documents.path().size() + 1)));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, u"Работни поръчки"_qs);
    EXPECT_EQ(sheets[0].text(1, 0), u"WO-9"_qs);
}

} // namespace
} // namespace quorvane
