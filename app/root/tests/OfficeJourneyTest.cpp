// A new user's month in the office through the real window, as a person does it: only clicks on
// what is shown, typed keys, Enter, Escape and Tab. Each step checks what the user sees and leaves
// a picture in <build>/screenshots/office/.
#include "BulgarianCheck.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "partners/tests/UrlCapture.h"
#include "core/ui/MessageHost.h"
#include "core/util/SofiaTime.h"
#include "root/MainWindow.h"

#include <QAbstractButton>
#include <QDate>
#include <QLocale>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::addTruck;
using quorvane::testing::clickButton;
using quorvane::testing::enterByHand;
using quorvane::testing::expectFigure;
using quorvane::testing::expectInPdf;
using quorvane::testing::kSlow;
using quorvane::testing::shown;
using quorvane::testing::nextOpenedFile;
using quorvane::testing::pdfText;
using quorvane::testing::shownAfter;

namespace {

// A day as the application writes it.
QString shownDay(QDate day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// The invoice number the automatic numbering gives the month's first invoice.
QString firstNumberOfTheMonth()
{
    return sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("yyyyMM")) + QStringLiteral("0001");
}

// Whether `text` (prefix and a day) names a first of the month after today, at most a month
// ahead: the next document of a schedule billed on day 1 that starts today.
bool namesTheNextFirst(const QString& text, const QString& prefix)
{
    if (!text.startsWith(prefix))
        return false;
    const QDate day = QDate::fromString(text.mid(prefix.size()), QStringLiteral("dd.MM.yyyy"));
    const QDate today = sofiaCalendarDay(Instant::nowUtc());
    return day.isValid() && day.day() == 1 && day >= today && day <= today.addMonths(1);
}

void expectTheNextFirst(const RealApp& app, const QString& prefix)
{
    const QStringList texts = app.visibleTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return namesTheNextFirst(text, prefix); }))
        << prefix.toStdString() << "the first of next month not on " << texts.join(u'|').toStdString();
}

// The English of the product's own texts that a Bulgarian screen shows, data aside.
void expectBulgarianOnly(const RealApp& app, QStringList& refused)
{
    static const quorvane::testing::BulgarianCheck check(quorvane::testing::sourceDir() + QStringLiteral("/app"));
    for (const QString& text : check.refused(app.everyShownText(), app.typed()))
        if (!refused.contains(text))
            refused << text;
}

// A driver from the dashboard's quick action, paid by the day and by the kilometre, and his first
// payroll: calculated, the days and kilometres of the month entered, created as a draft.
void payTheDriver(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::addWorker(app, {QStringLiteral("Georgi Kolev"), QStringLiteral("Driver"), QStringLiteral("+359 887 000 111")},
        QStringLiteral("Total workers: 1"), QStringLiteral("worker-form"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // His pay rates, from his details.
    quorvane::testing::editTheWorker(app, QStringLiteral("Georgi Kolev"),
        {{QStringLiteral("Per Kilometer Rate"), QStringLiteral("0.25")}, {QStringLiteral("Per Day Rate"), QStringLiteral("60")}},
        QStringLiteral("worker-rates"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectFigure(app, QStringLiteral("Per Kilometer Rate"), QStringLiteral("€0.25/km"));
    expectFigure(app, QStringLiteral("Per Day Rate"), QStringLiteral("€60.00/day"));
    app.screenshot(QStringLiteral("worker-rates-saved"));

    // The payroll of the last 30 days, from the people hub.
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Payroll"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No payroll periods found"), kSlow)) << shown(app).toStdString();
    quorvane::testing::calculateAPayroll(app, QStringLiteral("Create Payroll"), QStringLiteral("Georgi Kolev"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(app.shows(QStringLiteral("€60.00/day"))) << shown(app).toStdString();
    // Every calendar day of the 30 days back to today counts until the user enters the days worked.
    ASSERT_EQ(app.find(QStringLiteral("days · Quantity"))->property("text").toString(), QStringLiteral("31"));
    EXPECT_TRUE(app.shows(QStringLiteral("= 1,860.00 EUR"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-calculated"));
    quorvane::testing::createThePayroll(app, {QStringLiteral("22"), QStringLiteral("= 1,320.00 EUR"), QStringLiteral("4200"),
        QStringLiteral("= 1,050.00 EUR"), QStringLiteral("€2370.00"), QStringLiteral("22 working days, 4200 km from the trip sheets")});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The new draft on the list, its figures on its card and in the tiles.
    ASSERT_TRUE(app.waitFor(QStringLiteral("4,200.00 km"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("22 days"), QStringLiteral("Base: 1,050.00 EUR"), QStringLiteral("Days: 1,320.00 EUR")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Total"), QStringLiteral("2,370.00 EUR"));
    expectFigure(app, QStringLiteral("Draft"), QStringLiteral("1"));
    app.screenshot(QStringLiteral("payroll-created"));

    // Its detail, with the payslip saved beside it.
    app.clickItem(QStringLiteral("Georgi Kolev"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Saved calculation evidence"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("Worker: Georgi Kolev"), QStringLiteral("Total: 2,370.00 EUR"),
             QStringLiteral("22 working days, 4200 km from the trip sheets"), QStringLiteral("Status: Draft")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("PAYROLL STATEMENT"), kSlow) || app.find(QStringLiteral("Open document")))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-detail"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Saved calculation evidence"))) << shown(app).toStdString();

    // Approved from its card, with the review its entered figures ask for, then paid.
    clickButton(app, QStringLiteral("Approve"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Confirm Action"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-approve"));
    app.fill(QStringLiteral("Review findings and reason for accepting these quantities"), QStringLiteral("Checked against the trip sheets"));
    clickButton(app, QStringLiteral("Approve"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Confirm Action"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Approved"), QStringLiteral("1"));
    app.screenshot(QStringLiteral("payroll-approved"));
    clickButton(app, QStringLiteral("Mark as Paid"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Confirm Action"), kSlow)) << shown(app).toStdString();
    clickButton(app, QStringLiteral("Mark as Paid"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Confirm Action"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Paid"), QStringLiteral("1"));
    expectFigure(app, QStringLiteral("Draft"), QStringLiteral("0"));
    app.screenshot(QStringLiteral("payroll-paid"));
    // The payslip saved with it, opened from the card, holds the figures.
    qsizetype seen = desktop.opened.size();
    clickButton(app, QStringLiteral("Open PDF"));
    const QString payslip = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(payslip.endsWith(QStringLiteral(".pdf"))) << payslip.toStdString() << "\n" << shown(app).toStdString();
    expectInPdf(payslip, {QStringLiteral("PAYROLL STATEMENT"), QStringLiteral("Period: %1 - %2").arg(shownDay(sofiaCalendarDay(Instant::nowUtc()).addDays(-30)), shownDay(sofiaCalendarDay(Instant::nowUtc()))),
        QStringLiteral("Georgi Kolev €60.00 per day"), QStringLiteral("Work Days 22 €60.00 €1320.00"),
        QStringLiteral("Kilometers 4200 €0.25 €1050.00"), QStringLiteral("TOTAL EARNINGS €2370.00")});

    // The same days again are refused, and the dialog keeps what was entered.
    quorvane::testing::calculateAPayroll(app, QStringLiteral("Create Payroll Period"), QStringLiteral("Georgi Kolev"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.fill(QStringLiteral("KM · Quantity"), QStringLiteral("100"));
    app.fill(QStringLiteral("Reason for manual adjustment"), QStringLiteral("Late trip sheet"));
    app.click(QStringLiteral("Create"));
    ASSERT_TRUE(QTest::qWaitFor([] {
        const MessageHost* host = MessageHost::appHost();
        return host && host->currentText()
            == QStringLiteral("This worker already has a payslip for part of this period. Choose dates that do not overlap.");
    }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.everyShownText().contains(QStringLiteral("Late trip sheet"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-overlap"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Earnings Breakdown"))) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Total"), QStringLiteral("2,370.00 EUR"));
}

// The truck's details from the fleet's list, on its maintenance tab.
void openTheTrucksMaintenance(RealApp& app)
{
    quorvane::testing::openTruck(app, QStringLiteral("CA 1234 KX"));
    if (::testing::Test::HasFatalFailure())
        return;
    app.click(QStringLiteral("Maintenance"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Maintenance History"), kSlow)) << shown(app).toStdString();
}

// A truck, its full service with its cost, and the next service due that follows from it; the
// fleet's overview and the home dashboard's maintenance card agree.
void serviceTheTruck(RealApp& app)
{
    addTruck(app, QStringLiteral("CA 1234 KX"));
    if (::testing::Test::HasFatalFailure())
        return;

    openTheTrucksMaintenance(app);
    ASSERT_TRUE(app.waitFor(QStringLiteral("No maintenance records yet"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("truck-maintenance"));
    app.click(QStringLiteral("Record"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Vehicle: CA 1234 KX"))) << shown(app).toStdString();
    app.fill(QStringLiteral("Odometer at Service (km)"), QStringLiteral("182000"));
    app.fill(QStringLiteral("Cost"), QStringLiteral("840.50"));
    app.fill(QStringLiteral("Service Provider"), QStringLiteral("Truck Service Sofia"));
    app.screenshot(QStringLiteral("maintenance-record"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Record Maintenance"), kSlow)) << shown(app).toStdString();
    // The service in the history, and the next one due a full interval (25,000 km) after it.
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 Record"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("Truck Service Sofia"), QStringLiteral("840.50"), QStringLiteral("182000 km")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Next Full Service: 207,000 km"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Odometer target"), QStringLiteral("207,000 km"));
    app.screenshot(QStringLiteral("maintenance-recorded"));
    // A calibration every 5 days beside it, from the maintenance schedules.
    app.click(QStringLiteral("Configure"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Every 25000 km or 180 days"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Add Schedule"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add Maintenance Schedule"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Custom Type Name"), QStringLiteral("Tachograph calibration"));
    app.fill(QStringLiteral("Interval (days)"), QStringLiteral("5"));
    app.screenshot(QStringLiteral("maintenance-schedule"));
    app.click(QStringLiteral("Save"));
    // A custom schedule keeps its 10000 km beside the days typed.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Every 10000 km or 5 days"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Tachograph calibration"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("maintenance-schedules"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Maintenance Schedules"))) << shown(app).toStdString();

    // The calibration is due within days: the fleet's health lists the truck (under the one label
    // it gives every due service) and the dashboard's maintenance card names it.
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Fleet"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management")));
    app.click(QStringLiteral("Overview"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Full Service due: 1"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Full Service overdue: 0"))) << shown(app).toStdString();
    const QString dueDay = QLocale(QLocale::English).toString(sofiaCalendarDay(Instant::nowUtc()).addDays(5), QStringLiteral("d MMM yyyy"));
    EXPECT_TRUE(app.shows(dueDay + QStringLiteral(" · 10000 km remaining"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("fleet-overview"));
    app.click(QStringLiteral("Dashboard"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Tachograph calibration • Due in 5 days"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Due (1)"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("dashboard-maintenance"));
}

// The workshop's bill for a repair of the truck (named on its line), entered by hand from the
// finance area's invoicing; the finance tab counts it as an expense.
void enterTheRepairBill(RealApp& app)
{
    app.click(QStringLiteral("Finance"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Revenue Breakdown"), kSlow));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No invoices yet"), kSlow)) << shown(app).toStdString();
    quorvane::testing::aSupplierBillByHand(app, {QStringLiteral("TS-2027-014"), QStringLiteral("Truck Service Sofia"),
        QStringLiteral("Brake repair CA 1234 KX"), QStringLiteral("300"), QStringLiteral("20"), QStringLiteral("EUR 360.00")},
        QStringLiteral("repair-bill"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(QStringLiteral("repair-bill-saved"));

    app.click(QStringLiteral("Finance"));
    expectFigure(app, QStringLiteral("Expenses (gross)"), QStringLiteral("360.00 EUR"));
    expectFigure(app, QStringLiteral("Gross profit"), QStringLiteral("-360.00 EUR"));
    expectFigure(app, QStringLiteral("VAT Recoverable"), QStringLiteral("60.00 EUR"));
    app.screenshot(QStringLiteral("finance-after-bill"));
}

// A customer's monthly invoice, entered once from the invoice list, then made a recurring
// schedule from the list's "Recurring invoices": its preview is the next month's invoice, and the
// schedule shows its day, amount and next document.
void scheduleTheMonthlyInvoice(RealApp& app)
{
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("TS-2027-014"), kSlow)) << shown(app).toStdString();
    enterByHand(app, QStringLiteral("Debit Invoice"), QStringLiteral("How would you like to create the debit invoice?"),
        QStringLiteral("Create Debit Invoice"));
    // The first number of the month, offered by the automatic numbering.
    EXPECT_TRUE(app.waitFor(firstNumberOfTheMonth(), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Business"), QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Description"), QStringLiteral("Dedicated truck, monthly"));
    app.fill(QStringLiteral("Quantity"), QStringLiteral("1"));
    app.fill(QStringLiteral("Unit Price"), QStringLiteral("1000"));
    app.fill(QStringLiteral("Tax Rate:"), QStringLiteral("20"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 1200.00"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("monthly-invoice"));
    app.click(QStringLiteral("Save Invoice"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Invoice %1 saved successfully").arg(firstNumberOfTheMonth()), kSlow))
        << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Total Revenue (gross)"), QStringLiteral("1,200.00 EUR"));

    app.click(QStringLiteral("Recurring invoices"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create a schedule from a saved customer or supplier invoice."), kSlow))
        << shown(app).toStdString();
    app.click(QStringLiteral("+ Add schedule"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Schedule name"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Choose invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("🔍 Search by invoice number"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("recurring-source"));
    app.click(QStringLiteral("🧾 %1\nBalkan Cargo OOD · Debit").arg(firstNumberOfTheMonth()));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1200.00 EUR"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Schedule name"), QStringLiteral("Balkan Cargo dedicated truck"));
    // Billed on day 1 by default: the next document is on the coming first of a month.
    expectTheNextFirst(app, QStringLiteral("Next document: "));
    app.screenshot(QStringLiteral("recurring-schedule"));
    app.click(QStringLiteral("Preview"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Preview saved PDF"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("recurring-preview"));
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Preview saved PDF"))) << shown(app).toStdString();
    app.click(QStringLiteral("Save"));
    // The message shows under the dialog, in the window's message bar.
    ASSERT_TRUE(QTest::qWaitFor([] {
        const MessageHost* host = MessageHost::appHost();
        return host && host->currentText() == QStringLiteral("Recurring invoice schedule saved.");
    }, kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("Balkan Cargo dedicated truck"), QStringLiteral("Balkan Cargo OOD · Debit · Invoice"),
             QStringLiteral("Every month on day 1   1200.00 EUR")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    expectTheNextFirst(app, QStringLiteral("Next document: "));
    app.screenshot(QStringLiteral("recurring-saved"));
    app.click(QStringLiteral("Generated documents"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No documents have been generated yet."), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("recurring-generated"));
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("No documents have been generated yet."))) << shown(app).toStdString();
    // Closed by its cross (its tooltip says "Close"): the helpers give a key to the main window
    // once the dialog above has gone, where a desktop would activate this dialog again.
    app.click(QStringLiteral("✕"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("+ Add schedule"))) << shown(app).toStdString();
}

// The finance report from the finance tab's Reports card and the truck's ledger from the
// transport hub's, each through its options dialog: the PDF opened on the desktop holds the bill.
void theReports(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Reports"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Finance reports"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("finance-reports"));
    // Picked by its description: the row's title holds an ampersand, which the helpers read as a
    // mnemonic.
    app.click(QStringLiteral("Revenue, expenses, net document position, VAT, monthly movement, statuses, and item types."));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Report language"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("finance-report-options"));
    app.click(QStringLiteral("Generate PDF"));
    const QString financePdf = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(financePdf.endsWith(QStringLiteral(".pdf"))) << financePdf.toStdString() << "\n" << shown(app).toStdString();
    app.screenshot(QStringLiteral("finance-report"));
    // Revenue, expenses, the net position and the VAT balance, in the order of their tiles.
    expectInPdf(financePdf, {QStringLiteral("Invoice Revenue & Expense Statement"),
        QStringLiteral("INVOICE REVENUE INVOICE EXPENSES NET DOCUMENT POSITION VAT BALANCE EUR 1,200.00 EUR 360.00 EUR 840.00 EUR 140.00"),
        QStringLiteral("Draft 1 EUR 1,200.00"), QStringLiteral("Received 1 EUR 360.00")});

    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Reports"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Transport reports"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("transport-reports"));
    app.click(QStringLiteral("Income and costs for one truck or the whole fleet, including Finance expenses, note adjustments, and excluded documents."));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Report language"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("All trucks"));
    app.clickItem(QStringLiteral("CA 1234 KX"));
    app.screenshot(QStringLiteral("transport-report-options"));
    app.click(QStringLiteral("Generate PDF"));
    const QString ledgerPdf = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(ledgerPdf.endsWith(QStringLiteral(".pdf"))) << ledgerPdf.toStdString() << "\n" << shown(app).toStdString();
    app.screenshot(QStringLiteral("transport-report"));
    expectInPdf(ledgerPdf, {QStringLiteral("Truck Work Order Income & Cost Ledger CA 1234 KX"), QStringLiteral("Truck expenses 1 row"),
        QStringLiteral("TS-2027-014 Truck Service Sofia"), QStringLiteral("EUR 300.00 EUR 60.00 EUR 360.00")});
}

// The interface in Bulgarian from the settings, the window at its least width: the payroll, the
// recurring schedule and both reports speak Bulgarian, with the figures entered in English.
void inBulgarianAtTheLeastWidth(RealApp& app, const quorvane::testing::UrlCapture& desktop, QStringList& refused)
{
    // The bill's and the reports' messages go before the switch.
    quorvane::testing::inBulgarianAt1024(app);
    app.screenshot(QStringLiteral("settings-bg"));

    app.click(QStringLiteral("Персонал"));
    app.click(QStringLiteral("Заплати"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Georgi Kolev"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Общо"), QStringLiteral("2,370.00 EUR"));
    app.screenshot(QStringLiteral("payroll-bg"));
    expectBulgarianOnly(app, refused);
    app.clickItem(QStringLiteral("Georgi Kolev"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Затвори"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-detail-bg"));
    expectBulgarianOnly(app, refused);
    app.click(QStringLiteral("Затвори"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Запазени данни за изчислението"))) << shown(app).toStdString();
    // The next payroll's dialog at this width, with the driver chosen and calculated.
    app.click(QStringLiteral("Създай период за заплащане"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Изберете служител"), kSlow)) << shown(app).toStdString();
    app.click(app.field(QStringLiteral("Изберете служител")));
    app.clickItem(QStringLiteral("Georgi Kolev"));
    app.click(QStringLiteral("Изчисли"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Разбивка на приходите"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-dialog-bg"));
    expectBulgarianOnly(app, refused);
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Разбивка на приходите"))) << shown(app).toStdString();

    // The recurring schedule, from the invoice list.
    app.click(QStringLiteral("Финанси"));
    app.click(QStringLiteral("Фактуриране"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("TS-2027-014"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Периодични фактури"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Balkan Cargo dedicated truck"), kSlow)) << shown(app).toStdString();
    expectTheNextFirst(app, QStringLiteral("Следващ документ: "));
    app.screenshot(QStringLiteral("recurring-bg"));
    expectBulgarianOnly(app, refused);
    app.click(QStringLiteral("✕"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Balkan Cargo dedicated truck"))) << shown(app).toStdString();

    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Финанси"));
    app.click(QStringLiteral("Отчети"));
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("finance-reports-bg"));
    expectBulgarianOnly(app, refused);
    app.click(QStringLiteral("Приходи, разходи, нетна позиция, ДДС, месечно движение, статуси и видове позиции."));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Език на отчета"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Български"));
    app.screenshot(QStringLiteral("finance-report-options-bg"));
    expectBulgarianOnly(app, refused);
    app.click(QStringLiteral("Генерирай PDF"));
    const QString financePdf = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(financePdf.endsWith(QStringLiteral(".pdf"))) << financePdf.toStdString() << "\n" << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Финансовият отчет е готов"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("finance-report-bg"));
    expectBulgarianOnly(app, refused);
    // The report in Bulgarian, with the bill's figures.
    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Отчети"));
    ASSERT_TRUE(app.waitForAnswers());
    app.click(QStringLiteral("Приходи и разходи за един камион или целия автопарк, включително разходи от „Финанси“, корекции с известия и изключени документи."));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Език на отчета"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Всички камиони"));
    app.clickItem(QStringLiteral("CA 1234 KX"));
    app.click(QStringLiteral("Български"));
    app.screenshot(QStringLiteral("transport-report-options-bg"));
    expectBulgarianOnly(app, refused);
    app.click(QStringLiteral("Генерирай PDF"));
    const QString ledgerPdf = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(ledgerPdf.endsWith(QStringLiteral(".pdf"))) << ledgerPdf.toStdString() << "\n" << shown(app).toStdString();
    app.screenshot(QStringLiteral("transport-report-bg"));
    expectInPdf(ledgerPdf, {QStringLiteral("Дневник за приходи и разходи по работни"), QStringLiteral("CA 1234 KX"),
        QStringLiteral("ПРИХОД ПО ПОРЪЧКИ РАЗХОДИ ЗА КАМИОНА ПЕЧАЛБА НА КАМИОНА МАРЖ НА ПЕЧАЛБАТА EUR 0.00 EUR 360.00 EUR -360.00"),
        QStringLiteral("Разходи за камиона 1 реда"), QStringLiteral("Финансов документ TS-2027-014 Truck Service Sofia"),
        QStringLiteral("EUR 300.00 EUR 60.00 EUR 360.00")});
    expectInPdf(financePdf, {QStringLiteral("Отчет за приходи и разходи по документи"),
        QStringLiteral("ПРИХОДИ ПО ДОКУМЕНТИ РАЗХОДИ ПО ДОКУМЕНТИ НЕТНА ПОЗИЦИЯ ДДС БАЛАНС EUR 1,200.00 EUR 360.00 EUR 840.00 EUR 140.00"),
        QStringLiteral("Получено 1 EUR 360.00")});
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop, QStringList& refused)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    payTheDriver(app, desktop);
    serviceTheTruck(app);
    enterTheRepairBill(app);
    scheduleTheMonthlyInvoice(app);
    theReports(app, desktop);
    inBulgarianAtTheLeastWidth(app, desktop, refused);
}

} // namespace

TEST(OfficeJourney, ANewUsersMonthInTheOffice)
{
    // What the application hands to the desktop: the reports it opens.
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    RealApp app(QStringLiteral("office"));
    QStringList refused;
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop, refused); });
    EXPECT_TRUE(refused.isEmpty()) << "English on the Bulgarian screens:\n" << refused.join(u'\n').toStdString();
}
