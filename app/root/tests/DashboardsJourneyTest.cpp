// An owner's look at the month through the real window, as a person does it: only clicks on what
// is shown, typed keys, Enter and Escape. A small month is made first (two customers, three work
// orders on two trucks, two invoices of which one is paid, one supplier's bill); then the finance
// dashboard's cards and their drill-downs, the transport dashboard's revenue per truck and distance
// variance, and the home dashboard's cards are read against one table of the month's figures. Each
// step leaves a picture in <build>/screenshots/dashboards/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "root/MainWindow.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QLocale>
#include <QTableView>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::expectMessage;
using quorvane::testing::kSlow;
using quorvane::testing::numberOfTheMonth;
using quorvane::testing::shown;

namespace {

void walk(RealApp& app);

} // namespace

TEST(DashboardsJourney, AnOwnersMonthReadOnTheDashboardsAndTheirDrillDowns)
{
    // The first failed check ends the walk: every later step stands on the ones before it.
    GTEST_FLAG_SET(throw_on_failure, true);
    RealApp app(QStringLiteral("dashboards"));
    quorvane::testing::walkThrough(app, [&] { walk(app); });
    quorvane::testing::expectNoneRefusedOnTheWay();
}

namespace {

const QString kBalkan = QStringLiteral("Balkan Cargo OOD");
const QString kTrans = QStringLiteral("Trans Express EOOD");
const QString kFirstTruck = QStringLiteral("CA 1234 AB");
const QString kSecondTruck = QStringLiteral("CB 5678 BK");
const QString kBill = QStringLiteral("TS-2027-014");

// The month's work orders and invoices, by the numbers their saves gave them.
struct Month {
    QString balkanOnTheFirst;
    QString transOnTheSecond;
    QString balkanOnTheSecond;
    QString paidInvoice;
    QString openInvoice;
};

// The workshop's bill, entered by hand from the invoicing as a supplier's invoice.
void enterTheWorkshopsBill(RealApp& app)
{
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search invoices (truck, city, client, line items, etc.)"), kSlow)) << shown(app).toStdString();
    quorvane::testing::aSupplierBillByHand(app, {kBill, QStringLiteral("Truck Service Sofia"), QStringLiteral("Brake repair"),
        QStringLiteral("300"), QStringLiteral("20"), QStringLiteral("EUR 360.00")}, QStringLiteral("bill"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(QStringLiteral("bill-saved"));
}

void theMonth(RealApp& app, Month& month)
{
    quorvane::testing::addCustomer(app, kBalkan, QStringLiteral("office@balkancargo.bg"));
    quorvane::testing::addCustomer(app, kTrans, QStringLiteral("dispatch@transexpress.bg"));
    quorvane::testing::addTruck(app, kFirstTruck);
    quorvane::testing::addTruck(app, kSecondTruck);
    month.balkanOnTheFirst = quorvane::testing::aWorkOrderOfToday(app, kBalkan, QStringLiteral("1000"), QStringLiteral("EUR"), {}, kFirstTruck);
    ASSERT_FALSE(::testing::Test::HasFailure());
    month.transOnTheSecond = quorvane::testing::aWorkOrderOfToday(app, kTrans, QStringLiteral("800"), QStringLiteral("EUR"),
        {month.balkanOnTheFirst}, kSecondTruck);
    ASSERT_FALSE(::testing::Test::HasFailure());
    month.balkanOnTheSecond = quorvane::testing::aWorkOrderOfToday(app, kBalkan, QStringLiteral("500"), QStringLiteral("EUR"),
        {month.balkanOnTheFirst, month.transOnTheSecond}, kSecondTruck);
    ASSERT_FALSE(::testing::Test::HasFailure());
    app.screenshot(QStringLiteral("work-orders-saved"));
    month.paidInvoice = quorvane::testing::invoiceFromTheWorkOrderList(app, month.balkanOnTheFirst, 1);
    ASSERT_FALSE(::testing::Test::HasFailure());
    // Paid in full through its editor, opened again from the invoicing.
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    quorvane::testing::openFromTheInvoiceList(app, month.paidInvoice);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::payInFull(app, QStringLiteral("1200"), QStringLiteral("EUR 1,200.00"));
    quorvane::testing::closeTheInvoice(app);
    month.openInvoice = quorvane::testing::invoiceFromTheWorkOrderList(app, month.transOnTheSecond, 2);
    ASSERT_FALSE(::testing::Test::HasFailure());
    enterTheWorkshopsBill(app);
}

// The month's figures, each fact once: every card and banner that shows one is read against it.
struct Figures {
    // Balkan Cargo's invoice of its order on the first truck (1,000.00 and 20 % VAT), paid.
    QString paidInvoice = QStringLiteral("1,200.00 EUR");
    // Trans Express's invoice of its order on the second truck (800.00 and 20 % VAT), due in 30 days.
    QString openInvoice = QStringLiteral("960.00 EUR");
    QString openInvoiceDue = QStringLiteral("Due in 29d");
    QString revenue = QStringLiteral("2,160.00 EUR");
    QString revenueNet = QStringLiteral("1,800.00 EUR");
    QString revenueVat = QStringLiteral("360.00 EUR");
    // The workshop's bill (300.00 and 20 % VAT).
    QString expenses = QStringLiteral("360.00 EUR");
    QString expensesNet = QStringLiteral("300.00 EUR");
    QString expensesVat = QStringLiteral("60.00 EUR");
    QString grossProfit = QStringLiteral("1,800.00 EUR");
    QString netProfit = QStringLiteral("1,500.00 EUR");
    // The sales' VAT less the purchases'.
    QString vatBalance = QStringLiteral("300.00 EUR");
    QString nothing = QStringLiteral("0.00 EUR");
    // The work orders' prices: 1,000.00 and 800.00 invoiced, Balkan Cargo's 500.00 on the second
    // truck not yet.
    QString invoicedOrders = QStringLiteral("2 • 1,800.00 EUR");
    QString uninvoicedOrder = QStringLiteral("500.00 EUR");
    QString uninvoicedOrders = QStringLiteral("1 • ") + uninvoicedOrder;
    QString ordersTotal = QStringLiteral("2,300.00 EUR");
    QString allOrders = QStringLiteral("3 • ") + ordersTotal;
    QString firstTrucksOrders = QStringLiteral("1,000.00 EUR");
    QString secondTrucksOrders = QStringLiteral("1,300.00 EUR");
    QString secondTrucksAverage = QStringLiteral("650.00 EUR");
    // Of the second truck's two orders, Trans Express's 800.00 is invoiced.
    QString secondTrucksInvoiced = QStringLiteral("1 • 800.00 EUR");
    // 2,300.00 over three orders, cut to the cent.
    QString ordersAverage = QStringLiteral("766.66 EUR");
    // The road from Sofia to Plovdiv, as the routing plans it.
    QString plannedChip = QStringLiteral("Total planned  132.67 km");
};
const Figures kFigures;

// Back on the Finance tab, its figures read in.
void theFinanceTab(RealApp& app, const QString& entry = QStringLiteral("Finance"), const QString& heading = QStringLiteral("Revenue Breakdown"))
{
    app.click(entry);
    ASSERT_TRUE(app.waitFor(heading, kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
}

// The key figures over the month: revenue, expenses, profit, what is owed, the work orders'
// invoicing and each truck's share.
void theKeyFigures(RealApp& app)
{
    using quorvane::testing::expectShownAfter;
    theFinanceTab(app);
    expectShownAfter(app, QStringLiteral("Revenue (gross)"),
        {kFigures.revenue, QStringLiteral("100.0%"), QStringLiteral("Net Amount"), kFigures.revenueNet, QStringLiteral("83.3%"),
            QStringLiteral("VAT"), kFigures.revenueVat, QStringLiteral("16.7%")});
    expectShownAfter(app, QStringLiteral("Expenses (gross)"),
        {kFigures.expenses, QStringLiteral("100.0%"), QStringLiteral("Net Amount"), kFigures.expensesNet, QStringLiteral("83.3%"),
            QStringLiteral("VAT"), kFigures.expensesVat, QStringLiteral("16.7%")});
    expectShownAfter(app, QStringLiteral("Gross profit"),
        {kFigures.grossProfit, QStringLiteral("83.3%"), QStringLiteral("Net Amount"), kFigures.netProfit, QStringLiteral("83.3%"),
            QStringLiteral("VAT Balance"), kFigures.vatBalance, QStringLiteral("83.3%")});
    expectShownAfter(app, QStringLiteral("Outstanding"),
        {kFigures.openInvoice, QStringLiteral("Overdue"), kFigures.nothing, QStringLiteral("Cash Flow (30d)"), kFigures.openInvoice,
            QStringLiteral("VAT Payable"), kFigures.vatBalance});
    expectShownAfter(app, QStringLiteral("Invoiced"),
        {kFigures.invoicedOrders, QStringLiteral("Uninvoiced"), kFigures.uninvoicedOrders, QStringLiteral("Total"), kFigures.allOrders});
    // Each invoice counts for the truck its work order went on.
    expectShownAfter(app, QStringLiteral("CA1234AB"), {kFigures.paidInvoice});
    expectShownAfter(app, QStringLiteral("CB5678BK"), {kFigures.openInvoice});
    app.screenshot(QStringLiteral("finance-key-figures"));

    // Hidden, every amount and share reads as bullets; shown again, the figures are back.
    const QString masked = QStringLiteral("••••");
    app.click(QStringLiteral("Hide"));
    expectShownAfter(app, QStringLiteral("Revenue (gross)"), {masked, masked});
    expectShownAfter(app, QStringLiteral("Outstanding"), {masked, QStringLiteral("Overdue"), masked});
    expectShownAfter(app, QStringLiteral("Invoiced"), {masked});
    app.screenshot(QStringLiteral("finance-amounts-hidden"));
    app.click(QStringLiteral("Show"));
    expectShownAfter(app, QStringLiteral("Revenue (gross)"), {kFigures.revenue, QStringLiteral("100.0%")});
}

// The cards under the key figures: the invoices by status, the customers by revenue, what is to
// be received and paid, and the work orders not invoiced yet.
void theCards(RealApp& app, const Month& month)
{
    using quorvane::testing::expectShownAfter;
    // One invoice of each status: Trans Express's a draft, Balkan Cargo's paid, the bill received.
    expectShownAfter(app, QStringLiteral("Invoice Status Distribution"), {QStringLiteral("Draft"), QStringLiteral("Paid"), QStringLiteral("Received")});
    expectShownAfter(app, QStringLiteral("Top Customers by Revenue"),
        {QStringLiteral("Click to search all customers"), QStringLiteral("1"), kBalkan, QStringLiteral("1 invoices"), kFigures.paidInvoice,
            QStringLiteral("2"), kTrans, QStringLiteral("1 invoices"), kFigures.openInvoice});
    expectShownAfter(app, QStringLiteral("Customer money due or overdue"),
        {kFigures.openInvoice, kFigures.openInvoiceDue, month.openInvoice, kTrans, kFigures.openInvoice});
    expectShownAfter(app, QStringLiteral("Supplier/vendor money you owe"), {kFigures.nothing, QStringLiteral("No supplier payments due")});
    app.scrollIntoView(app.find(QStringLiteral("No supplier payments due")));
    app.screenshot(QStringLiteral("finance-cards"));
    // The oldest work orders not invoiced: Balkan Cargo's on the second truck, loaded today.
    expectShownAfter(app, QStringLiteral("Uninvoiced trips aged by days"),
        {QStringLiteral("1"), month.balkanOnTheSecond, kBalkan, QStringLiteral("0d  ") + kFigures.uninvoicedOrder});
    app.scrollIntoView(app.find(month.balkanOnTheSecond));
    app.screenshot(QStringLiteral("finance-aging-list"));
    // As bars by age, the youngest bucket holds it; its dialog lists it.
    QWidget* view = app.findNear(QStringLiteral("Uninvoiced trips aged by days"), QStringLiteral("Switch view"));
    ASSERT_NE(view, nullptr) << shown(app).toStdString();
    app.clickMenuEntry(view, QStringLiteral("Chart"));
    expectShownAfter(app, QStringLiteral("0-7"), {QStringLiteral("1"), kFigures.uninvoicedOrder, QStringLiteral("8-30"), QStringLiteral("0")});
    app.scrollIntoView(app.find(QStringLiteral("60+")));
    app.screenshot(QStringLiteral("finance-aging-bars"));
    app.click(QStringLiteral("0-7"));
    const QString title = QStringLiteral("Uninvoiced trips aged by days · 0-7");
    ASSERT_TRUE(app.waitFor(title, kSlow)) << shown(app).toStdString();
    expectShownAfter(app, QStringLiteral("1"), {month.balkanOnTheSecond, kBalkan, QStringLiteral("0d  ") + kFigures.uninvoicedOrder});
    app.screenshot(QStringLiteral("finance-aging-dialog"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(title, kSlow)) << shown(app).toStdString();
}

// The drill-down's banner over the invoice list: its summary starts with `summary` and holds
// `part`; its amount line reads `amount`; the list shows `listed` and not `notListed`, and its
// totals bar the revenue `listRevenue` (when given) under `revenueCaption`.
struct Drilldown {
    QString summary;
    QString part;
    QString amount;
    QStringList listed;
    QStringList notListed;
    QString shot;
    QString listRevenue = {};
    QString revenueCaption = QStringLiteral("Total Revenue (gross)");
};

// Whether the invoice list's table has a row that shows `number`.
bool listsInvoice(const RealApp& app, const QString& number)
{
    const QTableView* table = quorvane::testing::invoiceTable(app);
    if (!table)
        return false;
    const QAbstractItemModel* model = table->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->index(r, c).data().toString() == number)
                return true;
    return false;
}

void expectTheDrilldown(RealApp& app, const Drilldown& d)
{
    ASSERT_TRUE(app.waitFor(d.amount, kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    const QString summary = quorvane::testing::shownStartingWith(app, d.summary);
    EXPECT_TRUE(!summary.isEmpty() && summary.contains(d.part)) << summary.toStdString() << " | " << shown(app).toStdString();
    for (const QString& number : d.listed)
        EXPECT_TRUE(QTest::qWaitFor([&] { return listsInvoice(app, number); }, kSlow)) << number.toStdString() << " not listed: " << shown(app).toStdString();
    for (const QString& number : d.notListed)
        EXPECT_FALSE(listsInvoice(app, number)) << number.toStdString() << " listed: " << shown(app).toStdString();
    if (!d.listRevenue.isEmpty())
        quorvane::testing::expectFigure(app, d.revenueCaption, d.listRevenue);
    app.screenshot(d.shot);
}

// Figures of the dashboard opened as the documents behind them, each with its banner; the
// banner's clear button leaves the whole list.
void theDrilldowns(RealApp& app, const Month& month)
{
    const QString& bill = kBill;
    const QString note = QStringLiteral(
        "Rows show full original documents. The dashboard amount includes credit/debit adjustments and only the selected type or truck allocation.");
    // A customer of the top customers: its revenue.
    app.click(app.findNear(QStringLiteral("Top Customers by Revenue"), kBalkan));
    expectTheDrilldown(app, {QStringLiteral("Revenue · "), kBalkan, QStringLiteral("Dashboard amount: ") + kFigures.paidInvoice,
                                {month.paidInvoice}, {month.openInvoice, bill}, QStringLiteral("drilldown-customer"), kFigures.paidInvoice});
    EXPECT_TRUE(app.shows(note)) << shown(app).toStdString();
    app.click(QStringLiteral("Clear dashboard filters"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Dashboard amount: ") + kFigures.paidInvoice, kSlow)) << shown(app).toStdString();
    for (const QString& number : {month.paidInvoice, month.openInvoice, bill})
        EXPECT_TRUE(QTest::qWaitFor([&] { return listsInvoice(app, number); }, kSlow)) << number.toStdString() << " not listed: " << shown(app).toStdString();
    app.screenshot(QStringLiteral("drilldown-cleared"));

    // The payment to receive.
    theFinanceTab(app);
    app.click(app.findNear(QStringLiteral("Customer money due or overdue"), month.openInvoice));
    expectTheDrilldown(app, {QStringLiteral("Upcoming Payments · To receive · "), QStringLiteral("Due Date ≤ "),
                                QStringLiteral("Dashboard amount: ") + kFigures.openInvoice, {month.openInvoice}, {month.paidInvoice, bill},
                                QStringLiteral("drilldown-upcoming"), kFigures.openInvoice});

    // The paid invoices of the status distribution: a count, not an amount.
    theFinanceTab(app);
    app.click(app.findNear(QStringLiteral("Invoice Status Distribution"), QStringLiteral("Paid")));
    expectTheDrilldown(app, {QStringLiteral("Invoice Status Distribution · "), QStringLiteral("Paid"), QStringLiteral("1 document"),
                                {month.paidInvoice}, {month.openInvoice, bill}, QStringLiteral("drilldown-status")});

    // The month's expenses, from the revenue and expenses card's legend.
    theFinanceTab(app);
    app.click(app.findNear(QStringLiteral("Revenue vs Expenses"), QStringLiteral("Expenses")));
    expectTheDrilldown(app, {QStringLiteral("Expenses · "), QStringLiteral(" – "), QStringLiteral("Dashboard amount: ") + kFigures.expenses,
                                {bill}, {month.paidInvoice, month.openInvoice}, QStringLiteral("drilldown-expenses")});
}

// The finance tab narrowed to the second truck: its share of the month, and a customer's
// drill-down within it; then all trucks again.
void theSecondTrucksShare(RealApp& app, const Month& month)
{
    using quorvane::testing::expectShownAfter;
    theFinanceTab(app);
    app.click(QStringLiteral("All Trucks"));
    ASSERT_TRUE(app.waitFor(kSecondTruck, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("finance-truck-picker"));
    app.click(kSecondTruck);
    expectShownAfter(app, QStringLiteral("Revenue (gross)"), {kFigures.openInvoice, QStringLiteral("100.0%")});
    expectShownAfter(app, QStringLiteral("Expenses (gross)"), {kFigures.nothing});
    expectShownAfter(app, QStringLiteral("Invoiced"), {kFigures.secondTrucksInvoiced, QStringLiteral("Uninvoiced"), kFigures.uninvoicedOrders,
        QStringLiteral("Total"), QStringLiteral("2 • ") + kFigures.secondTrucksOrders});
    app.screenshot(QStringLiteral("finance-second-truck"));
    app.click(app.findNear(QStringLiteral("Top Customers by Revenue"), kTrans));
    expectTheDrilldown(app, {QStringLiteral("Revenue · "), kTrans, QStringLiteral("Dashboard amount: ") + kFigures.openInvoice,
                                {month.openInvoice}, {month.paidInvoice, kBill}, QStringLiteral("drilldown-second-truck"), kFigures.openInvoice});
    EXPECT_TRUE(quorvane::testing::shownStartingWith(app, QStringLiteral("Revenue · ")).endsWith(QStringLiteral(" · ") + kSecondTruck))
        << shown(app).toStdString();
    theFinanceTab(app);
    app.click(kSecondTruck);
    ASSERT_TRUE(app.waitFor(QStringLiteral("All Trucks"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("All Trucks"));
    expectShownAfter(app, QStringLiteral("Revenue (gross)"), {kFigures.revenue, QStringLiteral("100.0%")});
}

// The transport dashboard: each truck's work orders and their revenue.
void theRevenuePerTruck(RealApp& app)
{
    app.click(QStringLiteral("Transport"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Revenue per truck"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    quorvane::testing::expectShownAfter(app, QStringLiteral("Revenue per truck"),
        {QStringLiteral("Total: ") + kFigures.ordersTotal, QStringLiteral("Trucks: 2"), QStringLiteral("Work Orders: 3")});
    quorvane::testing::expectShownAfter(app, QStringLiteral("Avg / order"),
        {kSecondTruck, kFigures.secondTrucksOrders, QStringLiteral("2"), kFigures.secondTrucksAverage, kFirstTruck, kFigures.firstTrucksOrders,
            QStringLiteral("1"), kFigures.firstTrucksOrders, QStringLiteral("Total"), kFigures.ordersTotal, QStringLiteral("3"),
            kFigures.ordersAverage});
    app.scrollIntoView(app.find(QStringLiteral("Revenue per truck")));
    app.screenshot(QStringLiteral("transport-revenue"));
}

// An order's days in the explorer's list: loaded and unloaded on Sofia's today, in `pattern` of
// the language.
QString loadingDays(QLocale::Language language, const QString& pattern)
{
    const QString day = QLocale(language).toString(QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Sofia")).date(), pattern);
    return day + QStringLiteral(" – ") + day;
}

// The distance variance explorer from the distance card, on the first truck: its one order, not
// compared (the trucks send no GPS data), planned over the road from Sofia to Plovdiv; then the
// second truck's two orders, searched for one.
void theDistanceVariance(RealApp& app, const Month& month)
{
    using quorvane::testing::expectShownAfter;
    app.click(app.findNear(QStringLiteral("Largest variance by truck"), QStringLiteral("View all trucks")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Distance variance explorer"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    expectShownAfter(app, QStringLiteral("Linked truck"), {kFirstTruck, QStringLiteral("Compared plan"), QStringLiteral("—"),
        QStringLiteral("Total actual"), QStringLiteral("—"), QStringLiteral("Total variance"), QStringLiteral("—"),
        QStringLiteral("Orders compared"), QStringLiteral("0/1")});
    expectShownAfter(app, QStringLiteral("Search work orders"), {month.balkanOnTheFirst, QStringLiteral("—"), kBalkan,
        QStringLiteral("1000 Sofia → 4000 Plovdiv"), loadingDays(QLocale::English, QStringLiteral("MMM d"))});
    // The selected order's detail.
    for (const QString& chip : {kFigures.plannedChip, QStringLiteral("Total actual  Unlinked"), QStringLiteral("Total variance  —")})
        EXPECT_TRUE(app.waitFor(chip, kSlow)) << chip.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("explorer"));
    app.click(QStringLiteral("GPS details"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Close"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("explorer-gps-details"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("GPS details"), kSlow) || app.find(QStringLiteral("Distance variance explorer")))
        << shown(app).toStdString();

    app.click(kFirstTruck);
    app.clickItem(kSecondTruck);
    expectShownAfter(app, QStringLiteral("Orders compared"), {QStringLiteral("0/2")});
    for (const QString& number : {month.transOnTheSecond, month.balkanOnTheSecond})
        EXPECT_TRUE(app.waitFor(number, kSlow)) << number.toStdString() << " not on " << shown(app).toStdString();
    app.fill(QStringLiteral("Search work orders"), QStringLiteral("00003"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.shows(month.transOnTheSecond); }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(month.balkanOnTheSecond)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("explorer-searched"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Distance variance explorer"), kSlow)) << shown(app).toStdString();
}

// The home dashboard: its totals and queues; the draft opened from its tile, which the recently
// opened records then list.
void theHomeDashboard(RealApp& app, const Month& month)
{
    using quorvane::testing::expectShownAfter;
    app.click(QStringLiteral("Dashboard"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    // Three invoices (the bill among them); three customers, the workshop saved with its bill.
    for (const QString& total : {QStringLiteral("Total Invoices: 3"), QStringLiteral("Total work orders: 3"),
             QStringLiteral("Total customers: 3"), QStringLiteral("Total workers: 0")})
        EXPECT_TRUE(app.waitFor(total, kSlow)) << total.toStdString() << " not on " << shown(app).toStdString();
    // Trans Express's invoice is still a draft; the two invoiced orders are done without their papers.
    const QString draft = QStringLiteral("Invoice ") + month.openInvoice;
    expectShownAfter(app, QStringLiteral("Company drafts · most recently updated first"), {draft});
    expectShownAfter(app, QStringLiteral("Completed work orders without uploaded documents"),
        {QStringLiteral("Work Order ") + month.transOnTheSecond});
    EXPECT_TRUE(app.shows(QStringLiteral("Work Order ") + month.balkanOnTheFirst)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Missing delivery paperwork · 2"))) << shown(app).toStdString();
    // The paid invoice was opened from the invoicing to be paid: the one record opened so far.
    expectShownAfter(app, QStringLiteral("Your recent records on this device"), {QStringLiteral("Invoice ") + month.paidInvoice});
    app.screenshot(QStringLiteral("home"));
    app.click(draft);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFieldText(app, QStringLiteral("Invoice Number"), month.openInvoice);
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("home-draft-opened"));
    quorvane::testing::closeTheInvoice(app);
    app.click(QStringLiteral("Dashboard"));
    expectShownAfter(app, QStringLiteral("Your recent records on this device"), {draft});
    app.screenshot(QStringLiteral("home-recently-opened"));
}

// In Bulgarian at the window's least width: the same month's figures on the finance tab, a
// customer's drill-down, the revenue per truck, the explorer and the home dashboard.
void inBulgarian(RealApp& app, const Month& month)
{
    using quorvane::testing::expectBulgarianOnly;
    using quorvane::testing::expectShownAfter;
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    theFinanceTab(app, QStringLiteral("Финанси"), QStringLiteral("Разбивка на приходите"));
    expectShownAfter(app, QStringLiteral("Приходи (брутно)"), {kFigures.revenue, QStringLiteral("100.0%")});
    expectShownAfter(app, QStringLiteral("Брутна печалба"), {kFigures.grossProfit, QStringLiteral("83.3%")});
    expectShownAfter(app, QStringLiteral("Неплатени"),
        {kFigures.openInvoice, QStringLiteral("Просрочени"), kFigures.nothing, QStringLiteral("Паричен поток (30д)"), kFigures.openInvoice,
            QStringLiteral("ДДС за плащане"), kFigures.vatBalance});
    app.screenshot(QStringLiteral("finance-bg"));
    expectBulgarianOnly(app);
    expectShownAfter(app, QStringLiteral("Плащания от клиенти към вас"),
        {kFigures.openInvoice, QStringLiteral("Дължимо след 29д"), month.openInvoice, kTrans, kFigures.openInvoice});
    app.scrollIntoView(app.find(QStringLiteral("Топ клиенти по приходи")));
    app.screenshot(QStringLiteral("finance-cards-bg"));
    expectBulgarianOnly(app);

    app.click(app.findNear(QStringLiteral("Топ клиенти по приходи"), kBalkan));
    expectTheDrilldown(app, {QStringLiteral("Приходи · "), kBalkan, QStringLiteral("Сума от таблото: ") + kFigures.paidInvoice,
                                {month.paidInvoice}, {month.openInvoice}, QStringLiteral("drilldown-customer-bg"), kFigures.paidInvoice,
                                QStringLiteral("Общи приходи (брутно)")});
    expectBulgarianOnly(app);

    app.click(QStringLiteral("Транспорт"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Приход по камион"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    expectShownAfter(app, QStringLiteral("Средно / заявка"),
        {kSecondTruck, kFigures.secondTrucksOrders, QStringLiteral("2"), kFigures.secondTrucksAverage, kFirstTruck, kFigures.firstTrucksOrders,
            QStringLiteral("1"), kFigures.firstTrucksOrders, QStringLiteral("Общо"), kFigures.ordersTotal, QStringLiteral("3"),
            kFigures.ordersAverage});
    app.scrollIntoView(app.find(QStringLiteral("Приход по камион")));
    app.screenshot(QStringLiteral("transport-bg"));
    expectBulgarianOnly(app);
    app.click(app.findNear(QStringLiteral("Най-голямо отклонение по камион"), QStringLiteral("Всички камиони")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Анализ на отклонението в километри"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    EXPECT_TRUE(app.waitFor(QStringLiteral("Общо реални  Без връзка"), kSlow)) << shown(app).toStdString();
    expectShownAfter(app, QStringLiteral("Търси заявки"), {month.balkanOnTheFirst, QStringLiteral("—"), kBalkan,
        QStringLiteral("1000 Sofia → 4000 Plovdiv"), loadingDays(QLocale::Bulgarian, QStringLiteral("d MMM"))});
    app.screenshot(QStringLiteral("explorer-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Затвори"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Анализ на отклонението в километри"), kSlow)) << shown(app).toStdString();

    app.click(QStringLiteral("Табло"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Общо клиенти: 3"), kSlow)) << shown(app).toStdString();
    expectShownAfter(app, QStringLiteral("Вашите последни записи на това устройство"), {QStringLiteral("Фактура ") + month.openInvoice});
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("home-bg"));
    expectBulgarianOnly(app);
}

void walk(RealApp& app)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::watchMessages(&app.window());
    Month month;
    theMonth(app, month);
    theKeyFigures(app);
    theCards(app, month);
    theDrilldowns(app, month);
    theSecondTrucksShare(app, month);
    theRevenuePerTruck(app);
    theDistanceVariance(app, month);
    theHomeDashboard(app, month);
    inBulgarian(app, month);
}

} // namespace
