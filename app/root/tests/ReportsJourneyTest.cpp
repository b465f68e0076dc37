// An office's month closed with its reports through the real window, as a person does it: only
// clicks on what is shown, typed keys, Enter and Escape. A small month is made first on the screens
// (two customers, two trucks, a work order on each, both invoiced and one of them paid, a
// workshop's bill); then the finance reports of every kind that reads that month differently (the
// register, whole and for one truck, the ageing as of today and as of a day before the month, the
// VAT summary, the turnover, the statement of the month before), the transport reports (the fleet's
// overview, its distance and activity, the register of one customer), and the fleet's costs over
// two periods, each figure read back from the PDF the desktop opened against what was entered. The
// Bulgarian part at 1024 px reads the VAT summary, the ageing's options, the register and the costs
// in Bulgarian. Each step leaves a picture in <build>/screenshots/reports/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/runtime/Instant.h"
#include "core/util/SofiaTime.h"
#include "partners/tests/UrlCapture.h"
#include "root/MainWindow.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::UrlCapture;
using quorvane::testing::expectInPdf;
using quorvane::testing::kSlow;
using quorvane::testing::shown;

namespace {

const QString kBalkan = QStringLiteral("Balkan Cargo OOD");
const QString kTrans = QStringLiteral("Trans Express EOOD");
const QString kWorkshop = QStringLiteral("Truck Service Sofia");
const QString kFirstTruck = QStringLiteral("CA 1234 AB");
const QString kSecondTruck = QStringLiteral("CB 5678 BK");
const QString kBill = QStringLiteral("TS-2027-014");
const QString kCancelledBill = QStringLiteral("TS-2027-015");
// The orders' route, from their first stop's address to their last one's.
const QString kRoute = QStringLiteral("1000 Sofia, Bulgaria -> 4000 Plovdiv, Bulgaria");

// The month as its saves numbered it.
struct Month {
    QString balkansOrder;
    QString transOrder;
    // Balkan Cargo's invoice, paid; Trans Express's, left open.
    QString paidInvoice;
    QString openInvoice;
    // The credit note against the open invoice.
    QString creditNote;
};

// What was entered, each fact once, and the figures the reports must make of it.
struct Figures {
    // Balkan Cargo's order on the first truck: 1,000.00 and 20 % VAT, invoiced and paid.
    QString paidNet = QStringLiteral("EUR 1,000.00");
    QString paidVat = QStringLiteral("EUR 200.00");
    QString paidGross = QStringLiteral("EUR 1,200.00");
    // Trans Express's order on the second truck: 800.00 and 20 % VAT, invoiced, open.
    QString openNet = QStringLiteral("EUR 800.00");
    QString openVat = QStringLiteral("EUR 160.00");
    QString openGross = QStringLiteral("EUR 960.00");
    // The workshop's bill: 300.00 and 20 % VAT, for no truck of the fleet.
    QString billNet = QStringLiteral("EUR 300.00");
    QString billVat = QStringLiteral("EUR 60.00");
    QString billGross = QStringLiteral("EUR 360.00");
    // The credit note against Trans Express's invoice: 100.00 and its 20 % VAT taken back.
    QString noteNet = QStringLiteral("EUR -100.00");
    QString noteVat = QStringLiteral("EUR -20.00");
    QString noteGross = QStringLiteral("EUR -120.00");
    // Trans Express's invoice less the note.
    QString transNet = QStringLiteral("EUR 700.00");
    QString transVat = QStringLiteral("EUR 140.00");
    QString transGross = QStringLiteral("EUR 840.00");
    // Both invoices' gross less the note's, less the bill's; the sales' VAT (less the note's) less
    // the bill's.
    QString revenue = QStringLiteral("EUR 2,040.00");
    QString outputVat = QStringLiteral("EUR 340.00");
    QString netPosition = QStringLiteral("EUR 1,680.00");
    QString vatBalance = QStringLiteral("EUR 280.00");
    // Each customer's share of the customers' 2,040.00, cut to one decimal.
    QString balkansShare = QStringLiteral("58.8%");
    QString transShare = QStringLiteral("41.1%");
    QString nothing = QStringLiteral("EUR 0.00");
    // The work orders' prices, both invoiced; the bill is the company's only expense.
    QString orders = QStringLiteral("EUR 1,800.00");
    QString companyProfit = QStringLiteral("EUR 1,440.00");
    QString companyMargin = QStringLiteral("80.0%");
    // Sofia to Plovdiv as the routing plans it (132.67 km), rounded up; twice.
    QString plannedKm = QStringLiteral("133 km");
    QString bothPlannedKm = QStringLiteral("266 km");
    // No GPS-backed distance: nothing covered, the whole planned distance short (of one order, of
    // both).
    QString variance = QStringLiteral("-132 km");
    QString bothVariance = QStringLiteral("-265 km");
    // An order's estimated cost: the toll the routing service answers for the route (0.20 EUR a km
    // of its line, 26.54), and its fuel at 30 litres a 100 km and 1.50 a litre, no price being
    // known (59.70 of the 132.67 km); what the orders make once it is taken off, each cut to the
    // cent.
    QString estimate = QStringLiteral("EUR 86.24");
    QString bothEstimates = QStringLiteral("EUR 172.48");
    QString balkansProjected = QStringLiteral("EUR 913.75");
    QString transProjected = QStringLiteral("EUR 713.75");
    QString projected = QStringLiteral("EUR 1,627.51");
    // The bill in the fleet's costs: without VAT, for no vehicle of the fleet.
    QString billInCosts = QStringLiteral("300.00 EUR");
    QString tollInCosts = QStringLiteral("26.54 EUR");
    QString noCosts = QStringLiteral("0.00 EUR");
};
const Figures kFigures;

// The texts the report screens are walked with, in the language of the interface.
struct ReportScreenTexts {
    QString finance;
    QString transport;
    QString reports;
    QString financePicker;
    QString transportPicker;
    QString reportLanguage;
    QString generate;
    QString financeReady;
    QString transportReady;

    static ReportScreenTexts english()
    {
        return {QStringLiteral("Finance"), QStringLiteral("Transport"), QStringLiteral("Reports"), QStringLiteral("Finance reports"),
            QStringLiteral("Transport reports"), QStringLiteral("Report language"), QStringLiteral("Generate PDF"),
            QStringLiteral("Financial report is ready"), QStringLiteral("Transport report is ready.")};
    }
    static ReportScreenTexts bulgarian()
    {
        return {QStringLiteral("Финанси"), QStringLiteral("Транспорт"), QStringLiteral("Отчети"), QStringLiteral("Финансови отчети"),
            QStringLiteral("Транспортни отчети"), QStringLiteral("Език на отчета"), QStringLiteral("Генерирай PDF"),
            QStringLiteral("Финансовият отчет е готов"), QStringLiteral("Транспортният отчет е готов.")};
    }
};

// The first day of the finance's period, until the user chooses another.
const QDate kFinanceStart(2020, 1, 1);

QDate today()
{
    return sofiaCalendarDay(Instant::nowUtc());
}

// The month before today's, first and last day.
QDate firstOfLastMonth()
{
    return QDate(today().year(), today().month(), 1).addMonths(-1);
}
QDate lastOfLastMonth()
{
    return QDate(today().year(), today().month(), 1).addDays(-1);
}

QString dotted(QDate day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString compact(QDate day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

// The shown widget named `name`, in the dialog that shows on top when one does; null when none shows.
QWidget* named(const RealApp& app, const QString& name)
{
    for (QWidget* window : app.reachableWindows())
        if (QWidget* found = window->objectName() == name ? window : window->findChild<QWidget*>(name); found && found->isVisible())
            return found;
    return nullptr;
}

// In the custom range dialog that the last click opened, the box `box` ("startYearBox") clicked and
// `value` picked in the grid it opens.
void pickDatePart(RealApp& app, const QString& box, const QString& value, const QString& grid)
{
    QWidget* part = named(app, box);
    ASSERT_NE(part, nullptr) << box.toStdString() << " | " << shown(app).toStdString();
    app.click(part);
    ASSERT_TRUE(app.waitFor(grid, kSlow)) << shown(app).toStdString();
    app.click(value);
    ASSERT_TRUE(app.waitUntilGone(grid, kSlow)) << shown(app).toStdString();
}

// The range from `first` to `last` (both before the range the dialog opened on) chosen in the custom
// range dialog that the last click opened, its parts picked as a person picks them: the start's
// year, month and day, then the end's month, year and day, so that the end never passes before the
// start on the way; then Apply. `shot` names its picture.
void chooseRange(RealApp& app, QDate first, QDate last, const QString& shot, const QStringList& grids)
{
    const QLocale english(QLocale::English);
    const auto month = [&](QDate d) { return english.monthName(d.month(), QLocale::ShortFormat); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return named(app, QStringLiteral("customDateRangeDialog")) != nullptr; }, kSlow))
        << shown(app).toStdString();
    const QString& years = grids.at(0);
    const QString& months = grids.at(1);
    const QString& days = grids.at(2);
    pickDatePart(app, QStringLiteral("startYearBox"), QString::number(first.year()), years);
    pickDatePart(app, QStringLiteral("startMonthBox"), month(first), months);
    pickDatePart(app, QStringLiteral("startDayBox"), QString::number(first.day()), days);
    pickDatePart(app, QStringLiteral("endMonthBox"), month(last), months);
    pickDatePart(app, QStringLiteral("endYearBox"), QString::number(last.year()), years);
    pickDatePart(app, QStringLiteral("endDayBox"), QString::number(last.day()), days);
    app.screenshot(shot);
    QWidget* apply = named(app, QStringLiteral("customRangeApply"));
    ASSERT_NE(apply, nullptr) << shown(app).toStdString();
    app.click(apply);
    ASSERT_TRUE(QTest::qWaitFor([&] { return named(app, QStringLiteral("customDateRangeDialog")) == nullptr; }, kSlow))
        << shown(app).toStdString();
}

const QStringList kEnglishGrids{QStringLiteral("Select Year"), QStringLiteral("Select Month"), QStringLiteral("Select Day")};

// A report from `screen`'s Reports: the kind picked by its description in the picker titled
// `picker`, `options` run in its options dialog (its picture `shot`-options), Generate PDF: the PDF
// the desktop opened, once the screen has said it is ready (its picture `shot`).
// `onTheScreen`: the screen shows already, as another one opened it (its entry in the navigation
// would open it afresh).
QString aReport(RealApp& app, const UrlCapture& desktop, const ReportScreenTexts& texts, bool finance, const QString& description,
    const QString& shot, const std::function<void()>& options = {}, bool onTheScreen = false)
{
    qsizetype seen = desktop.opened.size();
    if (!onTheScreen)
        app.click(finance ? texts.finance : texts.transport);
    app.click(texts.reports);
    [&] { ASSERT_TRUE(app.waitFor(finance ? texts.financePicker : texts.transportPicker, kSlow)) << shown(app).toStdString(); }();
    if (::testing::Test::HasFatalFailure())
        return {};
    // Picked by its description: the row's title may hold an ampersand, which the helpers read as
    // a mnemonic.
    app.click(description);
    [&] { ASSERT_TRUE(app.waitFor(texts.reportLanguage, kSlow)) << shown(app).toStdString(); }();
    if (::testing::Test::HasFatalFailure())
        return {};
    if (options)
        options();
    if (::testing::Test::HasFatalFailure())
        return {};
    app.screenshot(shot + QStringLiteral("-options"));
    app.click(texts.generate);
    const QString pdf = quorvane::testing::nextOpenedFile(desktop, seen);
    EXPECT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << shown(app).toStdString();
    quorvane::testing::expectMessage(app, finance ? texts.financeReady : texts.transportReady);
    app.screenshot(shot);
    return pdf;
}

// The file's name is the report's key and its period, start and end, as year, month and day.
void expectNamed(const QString& pdf, const QString& key, QDate first, QDate last)
{
    EXPECT_EQ(QFileInfo(pdf).fileName(), key + u'_' + compact(first) + u'_' + compact(last) + QStringLiteral(".pdf")) << pdf.toStdString();
}

// The file's name is the report's key and a period that holds today.
void expectNamedForToday(const QString& pdf, const QString& key)
{
    static const QRegularExpression name(QStringLiteral("^(\\w+)_(\\d{8})_(\\d{8})\\.pdf$"));
    const QRegularExpressionMatch m = name.match(QFileInfo(pdf).fileName());
    ASSERT_TRUE(m.hasMatch()) << pdf.toStdString();
    EXPECT_EQ(m.captured(1), key);
    EXPECT_LE(m.captured(2), compact(today())) << pdf.toStdString();
    EXPECT_GE(m.captured(3), compact(today())) << pdf.toStdString();
}

// The report's title and the scope box's text: the box's lines come out of the PDF's text in
// either order beside the title, "SCOPE" over the scope or under it.
void expectTitleAndScope(const QString& pdf, const QString& title, const QString& scope, const QString& label = QStringLiteral("SCOPE"))
{
    const QString text = quorvane::testing::pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(title + u' ' + scope + u' ' + label) || text.contains(title + u' ' + label + u' ' + scope))
        << title.toStdString() << " / " << scope.toStdString() << " not in " << pdf.toStdString() << ":\n" << text.toStdString();
}

// A credit note against the open invoice, from the invoice list: its transport line taken from the
// invoice and lowered to 100.00, so that the note takes back 120.00 with its VAT.
void creditPartOfTheOpenInvoice(RealApp& app, const Month& month)
{
    using quorvane::testing::shownStartingWith;
    quorvane::testing::aCreditNoteByHand(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.fill(QStringLiteral("Original Invoice Number"), month.openInvoice);
    app.click(QStringLiteral("Look up invoice"));
    quorvane::testing::expectFieldText(app, QStringLiteral("Client Name"), kTrans);
    app.click(QStringLiteral("Load from invoice"));
    const QString line = QStringLiteral("Transport service: ") + month.transOrder;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownStartingWith(app, line).isEmpty(); }, kSlow)) << shown(app).toStdString();
    app.clickNear(shownStartingWith(app, line), QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit line item"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Unit Price"), QStringLiteral("100"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit line item"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("120.00 EUR"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("credit-note"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Credit Note"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Credit Note"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("credit-note-saved"));
}

// On the shown invoice list, the status of the row `number` changed to `status` from the menu its
// status cell opens.
void changeTheStatus(RealApp& app, const QString& number, const QString& status)
{
    QTableView* table = quorvane::testing::invoiceTable(app);
    ASSERT_NE(table, nullptr) << shown(app).toStdString();
    const QAbstractItemModel* model = table->model();
    QModelIndex cell;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int r = 0; r < model->rowCount() && !cell.isValid(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->index(r, c).data().toString() == number)
                    for (int s = 0; s < model->columnCount(); ++s)
                        if (model->index(r, s).data().toString().endsWith(QStringLiteral(" ▾")))
                            cell = model->index(r, s);
        return cell.isValid();
    }, kSlow)) << shown(app).toStdString();
    // The status column starts at the list's right edge: its chip is clicked where it begins.
    const QRect rect = table->visualRect(cell);
    app.click(table->viewport(), QPoint(rect.left() + 12, rect.center().y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.find(status) != nullptr; }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("status-menu"));
    app.click(status);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->index(cell.row(), cell.column()).data().toString() == status + QStringLiteral(" ▾"); }, kSlow))
        << shown(app).toStdString();
}

void theMonth(RealApp& app, Month& month)
{
    using namespace quorvane::testing;
    addCustomer(app, kBalkan, QStringLiteral("office@balkancargo.bg"));
    addCustomer(app, kTrans, QStringLiteral("dispatch@transexpress.bg"));
    addTruck(app, kFirstTruck);
    addTruck(app, kSecondTruck);
    month.balkansOrder = aWorkOrderOfToday(app, kBalkan, QStringLiteral("1000"), QStringLiteral("EUR"), {}, kFirstTruck);
    ASSERT_FALSE(::testing::Test::HasFailure());
    month.transOrder = aWorkOrderOfToday(app, kTrans, QStringLiteral("800"), QStringLiteral("EUR"), {month.balkansOrder}, kSecondTruck);
    ASSERT_FALSE(::testing::Test::HasFailure());
    app.screenshot(QStringLiteral("work-orders-saved"));
    month.paidInvoice = invoiceFromTheWorkOrderList(app, month.balkansOrder, 1);
    ASSERT_FALSE(::testing::Test::HasFailure());
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    openFromTheInvoiceList(app, month.paidInvoice);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    payInFull(app, QStringLiteral("1200"), kFigures.paidGross);
    closeTheInvoice(app);
    ASSERT_FALSE(::testing::Test::HasFailure());
    month.openInvoice = invoiceFromTheWorkOrderList(app, month.transOrder, 2);
    ASSERT_FALSE(::testing::Test::HasFailure());
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search invoices (truck, city, client, line items, etc.)"), kSlow)) << shown(app).toStdString();
    aSupplierBillByHand(app, {kBill, kWorkshop, QStringLiteral("Brake repair"), QStringLiteral("300"), QStringLiteral("20"),
        kFigures.billGross}, QStringLiteral("bill"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(QStringLiteral("bill-saved"));
    // A second bill of the workshop's, entered twice by mistake and cancelled: it counts nowhere.
    aSupplierBillByHand(app, {kCancelledBill, kWorkshop, QStringLiteral("Brake repair"), QStringLiteral("100"), QStringLiteral("20"),
        QStringLiteral("EUR 120.00")}, QStringLiteral("second-bill"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    changeTheStatus(app, kCancelledBill, QStringLiteral("Cancelled"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(QStringLiteral("second-bill-cancelled"));
    creditPartOfTheOpenInvoice(app, month);
    month.creditNote = quorvane::testing::numberOfTheMonth(3);
}

const QString kRegister = QStringLiteral("Auditable invoice and note register with optional truck allocations and excluded-document disclosure.");
const QString kAging = QStringLiteral("Separate customer and vendor balances by due-date bucket, including drafts and missing due dates.");
const QString kVat = QStringLiteral("Input and output VAT by rate and month, including debit- and credit-note adjustments.");
const QString kTurnover = QStringLiteral("Separate customer-revenue and vendor-expense rankings without inferred profitability.");
const QString kStatement = QStringLiteral("Revenue, expenses, net document position, VAT, monthly movement, statuses, and item types.");

// The month's documents in the register, whole and then for the first truck alone.
void theRegister(RealApp& app, const UrlCapture& desktop, const Month& month)
{
    const ReportScreenTexts texts = ReportScreenTexts::english();
    const QString issued = dotted(today());
    const QString whole = aReport(app, desktop, texts, true, kRegister, QStringLiteral("register"));
    ASSERT_FALSE(whole.isEmpty());
    // The finance's period: from the first day of 2020 to today.
    expectNamed(whole, QStringLiteral("financial_document_register"), kFinanceStart, today());
    expectTitleAndScope(whole, QStringLiteral("Financial Document Register"), QStringLiteral("All documents"));
    expectInPdf(whole, {
        QStringLiteral("Period: %1 - %2").arg(dotted(kFinanceStart), issued),
        QStringLiteral("INVOICE REVENUE INVOICE EXPENSES NET DOCUMENT POSITION VAT BALANCE ") + kFigures.revenue + u' ' + kFigures.billGross
            + u' ' + kFigures.netPosition + u' ' + kFigures.vatBalance,
        QStringLiteral("Documents Revenue documents Expense documents Adjustments Reporting currency 4 3 1 1 EUR"),
        QStringLiteral("Included documents 4 documents"),
        QStringLiteral("Date Document Type Party Direction Status Net VAT Gross Original document"),
        QStringLiteral("%1 %2 Invoice %3 Revenue Paid %4 %5 %6 -").arg(issued, month.paidInvoice, kBalkan, kFigures.paidNet, kFigures.paidVat, kFigures.paidGross),
        QStringLiteral("%1 %2 Invoice %3 Revenue Draft %4 %5 %6 -").arg(issued, month.openInvoice, kTrans, kFigures.openNet, kFigures.openVat, kFigures.openGross),
        QStringLiteral("%1 %2 Invoice %3 Expense Received %4 %5 %6 -").arg(issued, kBill, kWorkshop, kFigures.billNet, kFigures.billVat, kFigures.billGross),
        // The note names the invoice it corrects.
        QStringLiteral("%1 %2 Credit note %3 Revenue Sent %4 %5 %6 %7")
            .arg(issued, month.creditNote, kTrans, kFigures.noteNet, kFigures.noteVat, kFigures.noteGross, month.openInvoice)});
    // The cancelled bill is shown apart, for the audit only.
    expectInPdf(whole, {QStringLiteral("Excluded / cancelled / proforma documents 1 document Shown for auditability only; these rows do not affect report totals."),
        QStringLiteral("%1 %2 Invoice %3 Expense Cancelled EUR 100.00 EUR 20.00 EUR 120.00 -").arg(issued, kCancelledBill, kWorkshop)});

    // For the first truck: only Balkan Cargo's invoice, of its work order on that truck, counts.
    const QString truck = aReport(app, desktop, texts, true, kRegister, QStringLiteral("register-truck"), [&] {
        app.click(QStringLiteral("All financial documents"));
        app.clickItem(kFirstTruck);
        ASSERT_TRUE(app.waitFor(kFirstTruck, kSlow)) << shown(app).toStdString();
    });
    ASSERT_FALSE(truck.isEmpty());
    expectTitleAndScope(truck, QStringLiteral("Financial Document Register"), kFirstTruck);
    expectInPdf(truck, {
        QStringLiteral("INVOICE REVENUE INVOICE EXPENSES NET DOCUMENT POSITION VAT BALANCE ") + kFigures.paidGross + u' ' + kFigures.nothing
            + u' ' + kFigures.paidGross + u' ' + kFigures.paidVat,
        QStringLiteral("Included documents 1 document"),
        // Eleven columns: the allocated gross and the document's, and the basis of the allocation
        // (the header's two-word labels run over two lines).
        QStringLiteral("Allocated Document Date Document Type Party Direction Status Net VAT Allocation basis gross gross"),
        QStringLiteral("%1 %2 Invoice %3 Revenue Paid %4 %5 %6 %6 Line / work-order link")
            .arg(issued, month.paidInvoice, kBalkan, kFigures.paidNet, kFigures.paidVat, kFigures.paidGross)});
    const QString text = quorvane::testing::pdfText(truck);
    EXPECT_FALSE(text.contains(month.openInvoice) || text.contains(kBill) || text.contains(kCancelledBill)) << text.toStdString();
}

// The balances as of today, then as of a day of the month before, when nothing was issued yet.
void theAgeing(RealApp& app, const UrlCapture& desktop, const Month& month)
{
    const ReportScreenTexts texts = ReportScreenTexts::english();
    const QString now = aReport(app, desktop, texts, true, kAging, QStringLiteral("ageing"), [&] {
        EXPECT_FALSE(quorvane::testing::shownStartingWith(app, QStringLiteral("As of: ")).isEmpty()) << shown(app).toStdString();
    });
    ASSERT_FALSE(now.isEmpty());
    expectInPdf(now, {QStringLiteral("Receivables & Payables Aging"), QStringLiteral("Period: As of ") + dotted(today()),
        // The paid invoice is no balance; the open one is a draft, owing what the note left of it
        // (the note counts through the invoice it corrects). The bill is due in 30 days.
        QStringLiteral("Receivables aging Bucket Documents Amount Not due 0 EUR 0.00 1-30 days 0 EUR 0.00 31-60 days 0 EUR 0.00 "
                       "61-90 days 0 EUR 0.00 91+ days 0 EUR 0.00 Missing due date 0 EUR 0.00 Drafts 1 ") + kFigures.transGross,
        QStringLiteral("Payables aging Bucket Documents Amount Not due 1 ") + kFigures.billGross,
        QStringLiteral("Open document detail 2 documents"),
        QStringLiteral("%1 %2 Payable %3 Not due %4 %5 %6 Receivable %3 Drafts %7")
            .arg(kBill, kWorkshop, dotted(today().addDays(30)), kFigures.billGross, month.openInvoice, kTrans, kFigures.transGross)});
    EXPECT_FALSE(quorvane::testing::pdfText(now).contains(month.paidInvoice + u' ' + kBalkan));

    // As of the 15th of the month before: nothing issued by then, every bucket empty.
    const QDate before = firstOfLastMonth().addDays(14);
    const QString then = aReport(app, desktop, texts, true, kAging, QStringLiteral("ageing-before"), [&] {
        app.click(quorvane::testing::shownStartingWith(app, QStringLiteral("As of: ")));
        quorvane::testing::chooseDay(app, before, QStringLiteral("ageing-as-of"));
    });
    ASSERT_FALSE(then.isEmpty());
    expectInPdf(then, {QStringLiteral("Period: As of ") + dotted(before),
        QStringLiteral("Missing due date 0 EUR 0.00 Drafts 0 EUR 0.00"), QStringLiteral("Open document detail 0 documents"),
        QStringLiteral("No matching financial documents.")});
    // The ageing's start does not move; its end is the day chosen.
    EXPECT_TRUE(QFileInfo(then).fileName().endsWith(u'_' + compact(before) + QStringLiteral(".pdf"))) << then.toStdString();
}

// The VAT of the month by rate and by month, and the turnover of its customers and its supplier.
void theVatAndTheTurnover(RealApp& app, const UrlCapture& desktop, const Month&)
{
    const ReportScreenTexts texts = ReportScreenTexts::english();
    const QString vat = aReport(app, desktop, texts, true, kVat, QStringLiteral("vat"));
    ASSERT_FALSE(vat.isEmpty());
    expectNamed(vat, QStringLiteral("invoice_vat_summary"), kFinanceStart, today());
    const QString row = kFigures.outputVat + u' ' + kFigures.billVat + u' ' + kFigures.vatBalance + QStringLiteral(" 4");
    expectInPdf(vat, {QStringLiteral("Invoice VAT Summary"),
        QStringLiteral("VAT by tax rate Group Output VAT Input VAT VAT position Documents 20.00% ") + row,
        QStringLiteral("VAT by month Group Output VAT Input VAT VAT position Documents ") + today().toString(QStringLiteral("yyyy-MM")) + u' ' + row,
        // The credit note lowers the output VAT of the sales.
        QStringLiteral("Note adjustments Group Output VAT Input VAT VAT position Documents Credit note · Revenue %1 %2 %1 1")
            .arg(kFigures.noteVat, kFigures.nothing)});

    const QString turnover = aReport(app, desktop, texts, true, kTurnover, QStringLiteral("turnover"));
    ASSERT_FALSE(turnover.isEmpty());
    expectInPdf(turnover, {QStringLiteral("Customer & Vendor Turnover"),
        QStringLiteral("Customer turnover Party Documents Net VAT Gross Share Open Overdue"),
        // The paid invoice is neither open nor overdue; the draft is open.
        QStringLiteral("%1 1 %2 %3 %4 %5 %6 %6").arg(kBalkan, kFigures.paidNet, kFigures.paidVat, kFigures.paidGross, kFigures.balkansShare, kFigures.nothing),
        // The draft invoice and the sent note are both open.
        QStringLiteral("%1 2 %2 %3 %4 %5 %4 %6").arg(kTrans, kFigures.transNet, kFigures.transVat, kFigures.transGross, kFigures.transShare, kFigures.nothing),
        QStringLiteral("Vendor turnover Party Documents Net VAT Gross Share Open Overdue %1 1 %2 %3 %4 100.0% %4 %5")
            .arg(kWorkshop, kFigures.billNet, kFigures.billVat, kFigures.billGross, kFigures.nothing)});
    // Largest first.
    const QString text = quorvane::testing::pdfText(turnover);
    EXPECT_LT(text.indexOf(kBalkan), text.indexOf(kTrans)) << text.toStdString();
}

// The statement of the month before, chosen in the period's calendar: nothing was issued then.
void theMonthBefore(RealApp& app, const UrlCapture& desktop)
{
    const ReportScreenTexts texts = ReportScreenTexts::english();
    const QString pdf = aReport(app, desktop, texts, true, kStatement, QStringLiteral("statement-before"), [&] {
        app.click(named(app, QStringLiteral("financeReportPeriod")));
        chooseRange(app, firstOfLastMonth(), lastOfLastMonth(), QStringLiteral("statement-range"), kEnglishGrids);
    });
    ASSERT_FALSE(pdf.isEmpty());
    expectNamed(pdf, QStringLiteral("invoice_revenue_expense_statement"), firstOfLastMonth(), lastOfLastMonth());
    expectInPdf(pdf, {QStringLiteral("Period: %1 - %2").arg(dotted(firstOfLastMonth()), dotted(lastOfLastMonth())),
        QStringLiteral("INVOICE REVENUE INVOICE EXPENSES NET DOCUMENT POSITION VAT BALANCE EUR 0.00 EUR 0.00 EUR 0.00 EUR 0.00"),
        QStringLiteral("Documents Revenue documents Expense documents Adjustments Reporting currency 0 0 0 0 EUR"),
        QStringLiteral("Monthly movement No matching financial documents.")});
}

const QString kLedger = QStringLiteral("Income and costs for one truck or the whole fleet, including Finance expenses, note adjustments, and excluded documents.");
const QString kDistance = QStringLiteral("Per-truck order counts, planned and GPS-backed actual kilometres, coverage, variance, and averages.");
const QString kWorkOrderRegister = QStringLiteral("Detailed period register with assignments, route, dates, status, distance, revenue, and exception flags.");

// The fleet's overview of the month, its distance and activity, and Balkan Cargo's register.
void theTransportReports(RealApp& app, const UrlCapture& desktop, const Month& month)
{
    const ReportScreenTexts texts = ReportScreenTexts::english();
    // The picker left with Cancel: no options, no report.
    const qsizetype opened = desktop.opened.size();
    app.click(texts.transport);
    app.click(texts.reports);
    ASSERT_TRUE(app.waitFor(texts.transportPicker, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("transport-reports"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(texts.transportPicker, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    EXPECT_FALSE(app.shows(texts.reportLanguage) || app.shows(QStringLiteral("Generating transport report..."))) << shown(app).toStdString();
    EXPECT_EQ(desktop.opened.size(), opened);

    const QString overview = aReport(app, desktop, texts, false, kLedger, QStringLiteral("fleet-overview"), [&] {
        EXPECT_TRUE(app.shows(QStringLiteral("All trucks generates a compact company overview"))) << shown(app).toStdString();
    });
    ASSERT_FALSE(overview.isEmpty());
    expectNamedForToday(overview, QStringLiteral("fleet_income_cost_overview"));
    expectTitleAndScope(overview, QStringLiteral("Fleet Income & Cost Overview"), QStringLiteral("All trucks"));
    expectInPdf(overview, {
        QStringLiteral("WORK-ORDER INCOME COMPANY EXPENSES COMPANY PROFIT PROFIT MARGIN ") + kFigures.orders + u' ' + kFigures.billGross
            + u' ' + kFigures.companyProfit + u' ' + kFigures.companyMargin,
        QStringLiteral("Work orders Total planned km Invoiced Uninvoiced Excluded documents (display only) Reporting currency 2 ")
            + kFigures.bothPlannedKm + QStringLiteral(" 2 0 0 EUR"),
        QStringLiteral("CA1234AB 1 %1 %2 %1 100.0%").arg(kFigures.paidNet, kFigures.nothing),
        QStringLiteral("CB5678BK 1 %1 %2 %1 100.0%").arg(kFigures.openNet, kFigures.nothing),
        QStringLiteral("Shared / unassigned 0 %1 %2 EUR -360.00 —").arg(kFigures.nothing, kFigures.billGross),
        QStringLiteral("Company total 2 %1 %2 %3 %4").arg(kFigures.orders, kFigures.billGross, kFigures.companyProfit, kFigures.companyMargin),
        QStringLiteral("Income by customer Customer Orders Income %1 1 %2 %3 1 %4 Total 2 %5")
            .arg(kBalkan, kFigures.paidNet, kTrans, kFigures.openNet, kFigures.orders),
        // The bill's line has no category: it is counted under its kind of expense.
        QStringLiteral("Category Entries Gross Financial document 1 %1 Total 1 %1").arg(kFigures.billGross)});

    const QString distance = aReport(app, desktop, texts, false, kDistance, QStringLiteral("fleet-distance"));
    ASSERT_FALSE(distance.isEmpty());
    expectNamedForToday(distance, QStringLiteral("fleet_distance_work_order_activity"));
    // Both orders completed by their invoices; no GPS-backed distance for either.
    const QString truckRow = QStringLiteral(" 1 1 0 0 %1 0 km 0.0% %2 %1").arg(kFigures.plannedKm, kFigures.variance);
    expectTitleAndScope(distance, QStringLiteral("Fleet Distance & Work Order Activity"), QStringLiteral("All work orders"));
    expectInPdf(distance, {
        QStringLiteral("WORK ORDERS PLANNED KM COVERED ACTUAL KM ACTUAL-DISTANCE COVERAGE 2 ") + kFigures.bothPlannedKm + QStringLiteral(" 0 km 0.0%"),
        QStringLiteral("Completed Active / in progress Cancelled (display only) Actual distance covered Reporting currency 2 0 0 0/2 EUR"),
        QStringLiteral("Activity by truck"), kFirstTruck + truckRow, kSecondTruck + truckRow});

    // Balkan Cargo's orders alone, over the month chosen by its first and last day.
    const QDate first(today().year(), today().month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    const QString registered = aReport(app, desktop, texts, false, kWorkOrderRegister, QStringLiteral("work-order-register"), [&] {
        app.click(QStringLiteral("All customers"));
        app.clickItem(kBalkan);
        app.click(named(app, QStringLiteral("transportReportPeriod")));
        chooseRange(app, first, last, QStringLiteral("work-order-register-range"), kEnglishGrids);
    });
    ASSERT_FALSE(registered.isEmpty());
    expectNamed(registered, QStringLiteral("work_order_register"), first, last);
    expectTitleAndScope(registered, QStringLiteral("Work Order Register"), kBalkan);
    expectInPdf(registered, {
        QStringLiteral("Period: %1 - %2").arg(dotted(first), dotted(last)),
        QStringLiteral("REGISTERED ORDERS COMPLETED ACTIVE EXCEPTIONS 1 1 0 1"),
        QStringLiteral("Detailed period register 1 row"),
        QStringLiteral("%1 / L %2 %3 Unassigned driver %4 %5").arg(dotted(today()), month.balkansOrder, kFirstTruck, kBalkan, kRoute),
        QStringLiteral("Completed %1 / — %2 Unassigned driver, No actual distance").arg(kFigures.plannedKm.chopped(3), kFigures.paidNet)});
    EXPECT_FALSE(quorvane::testing::pdfText(registered).contains(month.transOrder));
}

const QString kDriverActivity = QStringLiteral("Assigned, completed, active, and cancelled orders with planned and actual kilometres per driver.");
const QString kProfitability = QStringLiteral("Per-order results and truck, customer, and route breakdowns with recorded and projected margins kept separate.");

// The month's orders by driver (no order has one yet) and their profitability: no cost was
// recorded against them, and their saved estimate is the route's toll.
void theDriversAndTheProfit(RealApp& app, const UrlCapture& desktop)
{
    const ReportScreenTexts texts = ReportScreenTexts::english();
    const QString drivers = aReport(app, desktop, texts, false, kDriverActivity, QStringLiteral("driver-activity"), [&] {
        // The driver alone narrows this report.
        EXPECT_TRUE(app.shows(QStringLiteral("All drivers"))) << shown(app).toStdString();
        EXPECT_FALSE(app.shows(QStringLiteral("All trucks")) || app.shows(QStringLiteral("All customers"))) << shown(app).toStdString();
    });
    ASSERT_FALSE(drivers.isEmpty());
    expectNamedForToday(drivers, QStringLiteral("driver_work_order_activity"));
    expectTitleAndScope(drivers, QStringLiteral("Driver Work Order Activity"), QStringLiteral("All work orders"));
    expectInPdf(drivers, {QStringLiteral("Activity by driver 1 row"),
        QStringLiteral("Unassigned driver 2 2 0 0 %1 0 km 0.0% %2 %3").arg(kFigures.bothPlannedKm, kFigures.bothVariance, kFigures.plannedKm)});

    const QString profit = aReport(app, desktop, texts, false, kProfitability, QStringLiteral("profitability"));
    ASSERT_FALSE(profit.isEmpty());
    expectNamedForToday(profit, QStringLiteral("work_order_profitability"));
    expectTitleAndScope(profit, QStringLiteral("Work Order Profitability"), QStringLiteral("All work orders"));
    // The orders' rows run over two lines of their cells: their figures are read in the groups'.
    const QString group = QStringLiteral("%1 1 %2 %3 %4 %2 %5");
    expectInPdf(profit, {QStringLiteral("WORK-ORDER REVENUE RECORDED COSTS RECORDED-COST PROFIT PROJECTED PROFIT %1 %2 %1 %3")
                             .arg(kFigures.orders, kFigures.nothing, kFigures.projected),
        QStringLiteral("Profitability by work order 2 rows"),
        QStringLiteral("EUR 1,000.00 %1 / — %2 %3 %4 / 91.3%").arg(kFigures.plannedKm.chopped(3), kFigures.nothing, kFigures.estimate,
            kFigures.balkansProjected),
        // The orders of one day come in no fixed order.
        QStringLiteral("By truck Group Orders Revenue Recorded costs Estimated costs Recorded profit Projected profit "),
        group.arg(kSecondTruck, kFigures.openNet, kFigures.nothing, kFigures.estimate, kFigures.transProjected),
        group.arg(kFirstTruck, kFigures.paidNet, kFigures.nothing, kFigures.estimate, kFigures.balkansProjected),
        group.arg(kBalkan, kFigures.paidNet, kFigures.nothing, kFigures.estimate, kFigures.balkansProjected),
        group.arg(kTrans, kFigures.openNet, kFigures.nothing, kFigures.estimate, kFigures.transProjected),
        QStringLiteral("By route Group Orders Revenue Recorded costs Estimated costs Recorded profit Projected profit %1 2 %2 %3 %4 %2 %5")
            .arg(kRoute, kFigures.orders, kFigures.nothing, kFigures.bothEstimates, kFigures.projected)});
}

// The fleet's dashboard: Transport, Fleet, its Overview (the current health first).
void theFleetsOverview(RealApp& app)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Fleet"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Overview"));
}

// On the cost analysis, the period of `preset` chosen from its period's presets.
void costsOf(RealApp& app, const QString& preset)
{
    app.click(named(app, QStringLiteral("fleetCostsPeriod")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select Date Range"), kSlow)) << shown(app).toStdString();
    app.click(preset);
}

// The fleet's health now: neither truck has a GPS link yet, the one thing that needs the user.
void theFleetsHealth(RealApp& app)
{
    theFleetsOverview(app);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Needs attention"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Missing GPS links: 2"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Document issues: 0"))) << shown(app).toStdString();
    const QString noLink = QStringLiteral("No active saved GPS link. Open vehicle overview to manage the link.");
    app.click(QStringLiteral("Missing GPS links: 2"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("All"), kSlow)) << shown(app).toStdString();
    // A card per truck, each saying what is missing.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QStringList texts = app.visibleTexts();
        return std::count_if(texts.begin(), texts.end(), [&](const QString& t) { return t.endsWith(noLink); }) == 2;
    }, kSlow)) << shown(app).toStdString();
    for (const QString& plate : {kFirstTruck, kSecondTruck})
        EXPECT_TRUE(app.shows(plate)) << plate.toStdString() << " | " << shown(app).toStdString();
    app.screenshot(QStringLiteral("health-gps"));
    app.click(QStringLiteral("All"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("All"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Missing GPS links: 2"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("health"));
}

// The fleet's costs of the last 30 days: the bill stands apart, for no vehicle; the month before
// holds nothing, and the transport hub opened from there reports on that month.
void theFleetsCosts(RealApp& app, const UrlCapture& desktop)
{
    app.click(QStringLiteral("Vehicle cost analysis"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Costs by vehicle"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Unassigned expenses"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFigure(app, QStringLiteral("Unassigned expenses"), kFigures.billInCosts);
    quorvane::testing::expectFigure(app, QStringLiteral("Recorded costs"), kFigures.noCosts);
    quorvane::testing::expectFigure(app, kFirstTruck, kFigures.noCosts);
    app.click(QStringLiteral("Unassigned expenses"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Company expenses without a matching fleet vehicle. Excluded from vehicle totals."), kSlow))
        << shown(app).toStdString();
    EXPECT_TRUE(app.shows(kBill)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("costs"));

    // The month before: the bill is not of it.
    costsOf(app, QStringLiteral("Last Month"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Unassigned expenses"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Costs by vehicle"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFigure(app, QStringLiteral("Recorded costs"), kFigures.noCosts);
    app.screenshot(QStringLiteral("costs-last-month"));

    // The transport hub for that month, and its report: no order was loaded then. The report's
    // message, read, has gone from over the link.
    quorvane::testing::messagesRead();
    app.click(named(app, QStringLiteral("fleetCostsTransport")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Work Orders"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("transport-of-last-month"));
    const ReportScreenTexts texts = ReportScreenTexts::english();
    const QString period = dotted(firstOfLastMonth()) + QStringLiteral(" - ") + dotted(lastOfLastMonth());
    const QString distance = aReport(app, desktop, texts, false, kDistance, QStringLiteral("fleet-distance-last-month"), [&] {
        ASSERT_TRUE(app.waitFor(period, kSlow)) << shown(app).toStdString();
    }, true);
    ASSERT_FALSE(distance.isEmpty());
    expectNamed(distance, QStringLiteral("fleet_distance_work_order_activity"), firstOfLastMonth(), lastOfLastMonth());
    expectInPdf(distance, {QStringLiteral("Period: ") + period,
        QStringLiteral("WORK ORDERS PLANNED KM COVERED ACTUAL KM ACTUAL-DISTANCE COVERAGE 0 0 km 0 km 0.0%"),
        QStringLiteral("Activity by truck 0 rows"), QStringLiteral("coverage shows covered eligible orders. No matching work orders or operational expenses.")});
}

// The first truck's costs of the current month, and its finance from there: the register of its
// documents over that period, the truck already chosen.
void theFirstTrucksFinance(RealApp& app, const UrlCapture& desktop, const Month& month)
{
    theFleetsOverview(app);
    app.click(QStringLiteral("Vehicle cost analysis"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Costs by vehicle"), kSlow)) << shown(app).toStdString();
    costsOf(app, QStringLiteral("Current Month"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Unassigned expenses"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFigure(app, QStringLiteral("Unassigned expenses"), kFigures.billInCosts);
    app.click(QStringLiteral("All Vehicles"));
    app.clickItem(kFirstTruck);
    ASSERT_TRUE(app.waitUntilGone(kSecondTruck, kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Cost categories and monthly history"));
    ASSERT_TRUE(app.waitForAnswers());
    // Its one month: the toll its order saved (its fuel was not saved), nothing recorded.
    const QString thisMonth = QLocale(QLocale::English).toString(today(), QStringLiteral("MMM yyyy"));
    ASSERT_TRUE(app.waitFor(thisMonth, kSlow)) << shown(app).toStdString();
    app.scrollIntoView(app.find(thisMonth));
    EXPECT_EQ(quorvane::testing::shownAfterLabel(app, thisMonth, 1), QStringList{kFigures.tollInCosts}) << shown(app).toStdString();
    app.screenshot(QStringLiteral("costs-first-truck"));

    quorvane::testing::messagesRead();
    app.click(named(app, QStringLiteral("fleetCostsFinance")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Revenue Breakdown"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("finance-of-the-first-truck"));
    const QDate first(today().year(), today().month(), 1);
    const ReportScreenTexts texts = ReportScreenTexts::english();
    const QString pdf = aReport(app, desktop, texts, true, kRegister, QStringLiteral("register-of-the-first-truck"), [&] {
        ASSERT_TRUE(app.waitFor(dotted(first) + QStringLiteral(" - ") + dotted(today()), kSlow)) << shown(app).toStdString();
        EXPECT_EQ(qobject_cast<QComboBox*>(named(app, QStringLiteral("financeReportAllocation")))->currentText(), kFirstTruck)
            << shown(app).toStdString();
    }, true);
    ASSERT_FALSE(pdf.isEmpty());
    expectNamed(pdf, QStringLiteral("financial_document_register"), first, today());
    expectTitleAndScope(pdf, QStringLiteral("Financial Document Register"), kFirstTruck);
    expectInPdf(pdf, {QStringLiteral("Included documents 1 document"), month.paidInvoice + QStringLiteral(" Invoice ") + kBalkan});
}

// The interface in Bulgarian at its least width: the VAT summary in Bulgarian, the ageing's
// options, the register of the month and the fleet's costs.
void inBulgarian(RealApp& app, const UrlCapture& desktop, const Month& month)
{
    using quorvane::testing::expectBulgarianOnly;
    const ReportScreenTexts texts = ReportScreenTexts::bulgarian();
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    const QString vat = aReport(app, desktop, texts, true,
        QStringLiteral("Входящ и изходящ ДДС по ставка и месец, включително корекции от дебитни и кредитни известия."),
        QStringLiteral("vat-bg"), [&] {
            expectBulgarianOnly(app);
            app.click(QStringLiteral("Български"));
        });
    ASSERT_FALSE(vat.isEmpty());
    expectBulgarianOnly(app);
    const QString row = kFigures.outputVat + u' ' + kFigures.billVat + u' ' + kFigures.vatBalance + QStringLiteral(" 4");
    expectTitleAndScope(vat, QStringLiteral("Обобщение на ДДС по документи"), QStringLiteral("Всички документи"), QStringLiteral("ОБХВАТ"));
    expectInPdf(vat, {
        QStringLiteral("ДДС по данъчна ставка Група Начислен ДДС Данъчен кредит ДДС позиция Документи 20.00% ") + row,
        QStringLiteral("Корекции от известия Група Начислен ДДС Данъчен кредит ДДС позиция Документи Кредитно известие · Приход %1 %2 %1 1")
            .arg(kFigures.noteVat, kFigures.nothing)});

    // The register in Bulgarian, of every document again (the finance keeps the first truck from
    // the fleet's costs), the statuses in Bulgarian too. The message of the report before, the
    // same, has gone first.
    quorvane::testing::messagesRead();
    const QString registerBg = aReport(app, desktop, texts, true,
        QStringLiteral("Одитируем регистър на фактури и известия с незадължителни разпределения към камион и видими изключени документи."),
        QStringLiteral("register-bg"), [&] {
            app.click(kFirstTruck);
            app.clickItem(QStringLiteral("Всички финансови документи"));
            app.click(QStringLiteral("Български"));
            expectBulgarianOnly(app);
        });
    ASSERT_FALSE(registerBg.isEmpty());
    expectTitleAndScope(registerBg, QStringLiteral("Регистър на финансовите документи"), QStringLiteral("Всички документи"), QStringLiteral("ОБХВАТ"));
    expectInPdf(registerBg, {QStringLiteral("Включени документи 4 документа"),
        QStringLiteral("Дата Документ Тип Контрагент Посока Статус Нетно ДДС Общо Оригинален документ"),
        QStringLiteral("%1 Фактура %2 Приход Платено %3 %4 %5 -").arg(month.paidInvoice, kBalkan, kFigures.paidNet, kFigures.paidVat, kFigures.paidGross),
        QStringLiteral("%1 Кредитно известие %2 Приход Изпратено %3 %4 %5 %6")
            .arg(month.creditNote, kTrans, kFigures.noteNet, kFigures.noteVat, kFigures.noteGross, month.openInvoice),
        QStringLiteral("Изключени / анулирани / проформа документи 1 документа"),
        QStringLiteral("%1 Фактура %2 Разход Анулирано").arg(kCancelledBill, kWorkshop)});

    // The ageing's options: the period is a day, as of which the balances stand.
    app.click(texts.finance);
    app.click(texts.reports);
    ASSERT_TRUE(app.waitFor(texts.financePicker, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("finance-reports-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Отделни салда по клиенти и доставчици според падежа, включително чернови и липсващи падежи."));
    ASSERT_TRUE(app.waitFor(texts.reportLanguage, kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(quorvane::testing::shownStartingWith(app, QStringLiteral("Към: ")).isEmpty()) << shown(app).toStdString();
    app.screenshot(QStringLiteral("ageing-options-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(texts.reportLanguage, kSlow)) << shown(app).toStdString();

    const QString registered = aReport(app, desktop, texts, false,
        QStringLiteral("Подробен регистър за периода с назначения, маршрут, дати, статус, дистанция, приход и изключения."),
        QStringLiteral("work-order-register-bg"), [&] {
            expectBulgarianOnly(app);
            app.click(QStringLiteral("Български"));
        });
    ASSERT_FALSE(registered.isEmpty());
    expectBulgarianOnly(app);
    expectTitleAndScope(registered, QStringLiteral("Регистър на работните поръчки"), QStringLiteral("Всички работни поръчки"), QStringLiteral("ОБХВАТ"));
    expectInPdf(registered, {
        QStringLiteral("РЕГИСТРИРАНИ ПОРЪЧКИ ЗАВЪРШЕНИ АКТИВНИ ИЗКЛЮЧЕНИЯ 2 2 0 2"),
        QStringLiteral("Подробен регистър за периода 2 реда"),
        // The exceptions run over two lines of their cell.
        QStringLiteral("%1 / Т %2 %3 Без шофьор %4 %5 Завършена %6 / — %7 дистанция")
            .arg(dotted(today()), month.transOrder, kSecondTruck, kTrans, kRoute, kFigures.plannedKm.chopped(3), kFigures.openNet),
        QStringLiteral("Без шофьор, Липсва реална")});

    app.click(texts.transport);
    app.click(QStringLiteral("Автопарк"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Преглед"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Преглед"));
    app.click(QStringLiteral("Анализ на разходите по МПС"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Неразпределени разходи"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("costs-bg"));
    // The cost per kilometre keeps "km" as it is laid down, in both languages.
    quorvane::testing::expectBulgarianOnlyBeside(app, {QRegularExpression(QStringLiteral("^\"Записан разход на km: "))});
}

void walk(RealApp& app, const UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::watchMessages(&app.window());
    Month month;
    theMonth(app, month);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    theRegister(app, desktop, month);
    theAgeing(app, desktop, month);
    theVatAndTheTurnover(app, desktop, month);
    theMonthBefore(app, desktop);
    theTransportReports(app, desktop, month);
    theDriversAndTheProfit(app, desktop);
    theFleetsHealth(app);
    theFleetsCosts(app, desktop);
    theFirstTrucksFinance(app, desktop, month);
    inBulgarian(app, desktop, month);
}

} // namespace

TEST(ReportsJourney, AnOfficesMonthClosedWithItsReports)
{
    // What the application hands to the desktop: the reports it opens.
    UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    RealApp app(QStringLiteral("reports"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectNoneRefusedOnTheWay();
}
