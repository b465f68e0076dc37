// A driver's advances and their repayment through the real window, as an office user does it: only
// clicks on what is shown, typed keys, Enter and Escape. The driver drives a completed work order
// on his truck; the installation then turns the company's advances on and the program starts
// again. Two advances are paid out to him (one voided as a mistake), a part of the first deducted
// from his salary with the rest carried, its remaining schedule spread again, and his payroll
// of the period saved, reviewed, approved and paid with the payslip it keeps. Each step checks
// what the user sees and leaves a picture in <build>/screenshots/advances/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"

#include "core/tests/auth/AccountTestBackend.h"
#include "core/util/SofiaTime.h"
#include "partners/tests/UrlCapture.h"

#include <QAbstractButton>
#include <QDate>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using quorvane::testing::JourneyAccount;
using quorvane::testing::RealApp;
using quorvane::testing::clickButton;
using quorvane::testing::expectFigure;
using quorvane::testing::kSlow;
using quorvane::testing::shown;

namespace {

// The days and months the walk speaks of, from today's date: the salary month open today (the
// previous one until its salary is paid on the 5th), and the advance paid out in the month before
// it, so that its first installment is carried into the open month.
struct Calendar {
    QDate today = sofiaCalendarDay(Instant::nowUtc());
    QDate open = today.day() <= 5 ? QDate(today.year(), today.month(), 1).addMonths(-1) : QDate(today.year(), today.month(), 1);
    QDate before = open.addMonths(-1);
    QDate paidOut = QDate(before.year(), before.month(), 18);
};

QString day(QDate date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString month(QDate first, bool bulgarian = false)
{
    const QLocale locale = bulgarian ? QLocale(QLocale::Bulgarian, QLocale::Bulgaria) : QLocale(QLocale::English, QLocale::UnitedStates);
    return locale.standaloneMonthName(first.month()) + u' ' + QString::number(first.year());
}

void walk(RealApp& app, const JourneyAccount& owner, const quorvane::testing::UrlCapture& desktop);

// The company of `owner` with its advances turned on, as the installation's operator does it: its
// id, for the program's setting.
QString turnAdvancesOn(const JourneyAccount& owner);

// The driver, his truck and the work order he drove, completed.
void aDriverWithACompletedWorkOrder(RealApp& app);

} // namespace

TEST(AdvancesJourney, ADriversAdvancesDeductedAndHisPayslipThroughTheRealWindow)
{
    quorvane::testing::UrlCapture desktop({QStringLiteral("file")});
    JourneyAccount owner;
    {
        RealApp first(QStringLiteral("advances/first-start"));
        quorvane::testing::walkThrough(first, [&] {
            quorvane::testing::startCompany(first, owner);
            aDriverWithACompletedWorkOrder(first);
        });
    }
    ASSERT_FALSE(::testing::Test::HasFailure());
    const QString company = turnAdvancesOn(owner);
    ASSERT_FALSE(company.isEmpty());
    // The operator's setting of the installation, read when the program starts again.
    qputenv("QUORVANE_ADVANCES_COMPANY_ID", company.toUtf8());
    {
        RealApp app(QStringLiteral("advances"));
        quorvane::testing::walkThrough(app, [&] { walk(app, owner, desktop); });
    }
    qunsetenv("QUORVANE_ADVANCES_COMPANY_ID");
    quorvane::testing::expectNoneRefusedOnTheWay();
}

namespace {

QString turnAdvancesOn(const JourneyAccount& owner)
{
    quorvane::testing::AccountSeed seed;
    const QString company = seed.value(QStringLiteral("update public.company_settings s set driver_advances_enabled = true "
                                                      "from public.companies c where c.id = s.company_id and c.claimed_vat_number = $1 "
                                                      "returning s.company_id::text"),
                                    nlohmann::json::array({owner.vatNumber.toStdString()}))
                                .value_or(QString());
    EXPECT_FALSE(company.isEmpty()) << "no company of " << owner.vatNumber.toStdString();
    return company;
}

// Each of `parts` among the shown texts.
void expectShown(const RealApp& app, const QStringList& parts)
{
    for (const QString& part : parts)
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.visibleTexts().contains(part); }, kSlow)) << part.toStdString() << " not on " << shown(app).toStdString();
}

void aDriverWithACompletedWorkOrder(RealApp& app)
{
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("Dashboard"));
    quorvane::testing::addWorker(app, {QStringLiteral("Georgi Kolev"), QStringLiteral("Driver"), QStringLiteral("+359 887 000 111")},
        QStringLiteral("Total workers: 1"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // His truck and his pay by the day and by the drop-off, from his page.
    quorvane::testing::assignTheTruck(app, QStringLiteral("Georgi Kolev"), QStringLiteral("CA 1234 AB"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitForAnswers());
    app.click(QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Per Day Rate")));
    app.fill(QStringLiteral("Per Day Rate"), QStringLiteral("50"));
    app.fill(QStringLiteral("Per Dropoff"), QStringLiteral("35"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Worker saved successfully"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Per Day Rate"), QStringLiteral("€50.00/day"));
    expectShown(app, {QStringLiteral("€35.00/dropoff"), QStringLiteral("CA 1234 AB")});
    app.screenshot(QStringLiteral("driver"));

    // The work order he drives on it today, from Sofia to Plovdiv, driven and done.
    const QString number = quorvane::testing::aCompletedWorkOrderOfToday(app, QStringLiteral("Balkan Cargo OOD"),
        QStringLiteral("CA 1234 AB"), QStringLiteral("Georgi Kolev"));
    ASSERT_FALSE(number.isEmpty()) << shown(app).toStdString();
}

// A new advance for the driver: its amount over `months` salary months from the month of its
// payout, its note; `paidOut` chosen in the calendar unless it is today. Ends back on the list.
void payOutAnAdvance(RealApp& app, const QString& amount, const QString& months, QDate paidOut, const QString& note, const QString& shot)
{
    app.click(QStringLiteral("New advance"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("You can record an advance paid out in the past."), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Driver"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Georgi Kolev"), kSlow)) << shown(app).toStdString();
    app.clickItem(QStringLiteral("Georgi Kolev"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Driver"))) << shown(app).toStdString();
    if (paidOut != sofiaCalendarDay(Instant::nowUtc())) {
        app.click(QStringLiteral("Date paid out: ") + day(sofiaCalendarDay(Instant::nowUtc())));
        quorvane::testing::chooseDay(app, paidOut, shot + QStringLiteral("-date"));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    ASSERT_TRUE(app.waitFor(QStringLiteral("Date paid out: ") + day(paidOut))) << shown(app).toStdString();
    app.fill(QStringLiteral("Amount (EUR)"), amount);
    app.fill(QStringLiteral("Number of months"), months);
    app.fill(QStringLiteral("Note (optional)"), note);
    app.screenshot(shot);
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("You can record an advance paid out in the past."), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
}

// The box `text` ticked (or cleared) with a click on its square, at the start of its line: the
// line runs across the tab, past its text.
void tickTheBox(RealApp& app, const QString& text)
{
    ASSERT_TRUE(app.waitFor(text, kSlow)) << shown(app).toStdString();
    QWidget* box = app.find(text);
    app.click(box, QPoint(8, box->height() / 2));
}

// The reference the list gives the advance paid out on `paidOut` ("A-" and eight characters).
QString referenceOf(const RealApp& app, QDate paidOut)
{
    const QStringList texts = app.visibleTexts();
    const qsizetype at = texts.indexOf(day(paidOut));
    return at > 0 && texts[at - 1].startsWith(QStringLiteral("A-")) ? texts[at - 1] : QString();
}

// Two advances paid out: 900 EUR in the month before the open one, over three months, and 150 EUR
// today entered by mistake, which is voided from its detail and stays in the history only.
void theAdvances(RealApp& app, const Calendar& when, QString& reference)
{
    app.click(QStringLiteral("Advances"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No advances yet"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("advances-empty"));
    payOutAnAdvance(app, QStringLiteral("900"), QStringLiteral("3"), when.paidOut, QStringLiteral("Cash for the Germany trip"),
        QStringLiteral("advance-new"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    payOutAnAdvance(app, QStringLiteral("150"), QStringLiteral("1"), when.today, QStringLiteral("Entered twice by mistake"),
        QStringLiteral("advance-second"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectShown(app, {day(when.paidOut), QStringLiteral("€900.00"), QStringLiteral("3 months"), day(when.today), QStringLiteral("€150.00"),
        QStringLiteral("1 month"), QStringLiteral("Outstanding")});
    expectFigure(app, QStringLiteral("Advance paid out"), QStringLiteral("€1,050.00"));
    expectFigure(app, QStringLiteral("Remaining"), QStringLiteral("€1,050.00"));
    reference = referenceOf(app, when.paidOut);
    ASSERT_FALSE(reference.isEmpty()) << shown(app).toStdString();
    app.screenshot(QStringLiteral("advances-listed"));

    // The first one's detail: its payout, note and the three installments of 300 EUR.
    app.clickItem(reference);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Cash for the Germany trip"), kSlow)) << shown(app).toStdString();
    expectShown(app, {QStringLiteral("Date paid out: ") + day(when.paidOut)});
    app.screenshot(QStringLiteral("advance-detail"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Cash for the Germany trip"))) << shown(app).toStdString();

    // The mistaken one voided.
    app.clickItem(day(when.today));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Entered twice by mistake"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Void advance"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Void this advance? It will remain in history. Any deductions must be reversed first."), kSlow))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("advance-void"));
    app.click(QStringLiteral("Confirm"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("€150.00"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Advance paid out"), QStringLiteral("€900.00"));
    tickTheBox(app, QStringLiteral("Include repaid and voided advances"));
    expectShown(app, {QStringLiteral("€150.00"), QStringLiteral("Voided")});
    app.screenshot(QStringLiteral("advances-with-voided"));
    tickTheBox(app, QStringLiteral("Include repaid and voided advances"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Voided"), kSlow)) << shown(app).toStdString();
}

// The open salary month's deductions: the first advance's installment of the month before is
// carried into it beside its own; 250 EUR deducted from the salary go to the oldest, and the 50 EUR
// left of it stay carried.
void theSalaryDeduction(RealApp& app, const Calendar& when, const QString& reference)
{
    app.clickItem(QStringLiteral("Monthly deductions"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Salary month: ") + month(when.open), kSlow)) << shown(app).toStdString();
    expectShown(app, {QStringLiteral("Payment by: ") + day(when.open.addMonths(1).addDays(4)), QStringLiteral("Georgi Kolev")});
    expectFigure(app, QStringLiteral("Still to deduct"), QStringLiteral("€600.00"));
    expectFigure(app, QStringLiteral("Carried forward"), QStringLiteral("€300.00"));
    app.click(QStringLiteral("Deduct from"));
    const QString carried = reference + QStringLiteral(" · ") + month(when.before) + QStringLiteral(" · ");
    const QString own = reference + QStringLiteral(" · ") + month(when.open) + QStringLiteral(" · ");
    expectShown(app, {carried + QStringLiteral("€300.00 · Carried forward"), own + QStringLiteral("€300.00")});
    app.screenshot(QStringLiteral("deductions-due"));

    app.click(QStringLiteral("Record deduction"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Amount to deduct (EUR)"), kSlow)) << shown(app).toStdString();
    // Everything due is offered, oldest first.
    quorvane::testing::expectFieldText(app, QStringLiteral("Amount to deduct (EUR)"), QStringLiteral("600.00"));
    expectShown(app, {QStringLiteral("Date deducted: ") + day(when.today), QStringLiteral("Salary month: ") + month(when.open)});
    app.fill(QStringLiteral("Amount to deduct (EUR)"), QStringLiteral("250"));
    const auto allocated = [&](QDate installment) {
        QWidget* field = app.fieldNear(reference + QStringLiteral(" · ") + month(installment), QStringLiteral("Amount (EUR)"));
        return field ? field->property("text").toString() : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return allocated(when.before) == QStringLiteral("250.00") && allocated(when.open) == QStringLiteral("0.00"); }, kSlow))
        << allocated(when.before).toStdString() << " / " << allocated(when.open).toStdString() << "\n" << shown(app).toStdString();
    app.screenshot(QStringLiteral("deduction"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Amount to deduct (EUR)"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Still to deduct"), QStringLiteral("€350.00"));
    expectFigure(app, QStringLiteral("Carried forward"), QStringLiteral("€50.00"));
    expectFigure(app, QStringLiteral("Deducted"), QStringLiteral("€250.00"));
    expectFigure(app, QStringLiteral("Remaining"), QStringLiteral("€650.00"));
    app.click(QStringLiteral("Deduct from"));
    expectShown(app, {carried + QStringLiteral("€50.00 · Carried forward"), own + QStringLiteral("€300.00")});
    app.screenshot(QStringLiteral("deduction-recorded"));
    // The month before: its installment's unpaid rest is carried into the open month.
    app.click(QStringLiteral("Previous month"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Salary month: ") + month(when.before), kSlow)) << shown(app).toStdString();
    expectShown(app, {QStringLiteral("Unpaid amount carried to ") + month(when.open) + QStringLiteral(": €50.00")});
    app.screenshot(QStringLiteral("deduction-carried"));
    app.click(QStringLiteral("Next month"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Salary month: ") + month(when.open), kSlow)) << shown(app).toStdString();

    app.clickItem(QStringLiteral("History"));
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("history"));
}

// What is left of the first advance spread again, over four months from the open one.
void theRemainingSchedule(RealApp& app, const Calendar& when, const QString& reference)
{
    app.clickItem(QStringLiteral("Advances"));
    ASSERT_TRUE(app.waitFor(reference, kSlow)) << shown(app).toStdString();
    app.clickItem(reference);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit remaining schedule"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Edit remaining schedule"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Only the remaining balance is rescheduled. Recorded deductions stay in history."), kSlow))
        << shown(app).toStdString();
    quorvane::testing::expectFieldText(app, QStringLiteral("Remaining"), QStringLiteral("650.00"));
    quorvane::testing::expectFieldText(app, QStringLiteral("Number of months"), QStringLiteral("2"));
    app.screenshot(QStringLiteral("schedule-remaining"));
    app.fill(QStringLiteral("Number of months"), QStringLiteral("4"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Schedule total: €650.00 / €650.00"), kSlow)) << shown(app).toStdString();
    // From the open month on; what was carried goes into the plan with the rest.
    expectShown(app, {month(when.open), month(when.open.addMonths(1)), month(when.open.addMonths(2)), month(when.open.addMonths(3))});
    EXPECT_FALSE(app.shows(month(when.before))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("schedule-spread"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Only the remaining balance is rescheduled. Recorded deductions stay in history."), kSlow))
        << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.clickItem(reference);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Cash for the Germany trip"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Schedule history"));
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("schedule-history"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Cash for the Germany trip"))) << shown(app).toStdString();
}

// The driver's payroll of the last 30 days: the completed work order's drop-off and the days he
// worked, entered with their reason; created as a draft with its payslip.
void thePayroll(RealApp& app)
{
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Payroll"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No payroll periods found"), kSlow)) << shown(app).toStdString();
    quorvane::testing::calculateAPayroll(app, QStringLiteral("Create Payroll"), QStringLiteral("Georgi Kolev"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectShown(app, {QStringLiteral("€35.00/dropoff"), QStringLiteral("€50.00/day")});
    // The work order's unloading is the one drop-off; every day of the period counts until the
    // days worked are entered.
    quorvane::testing::expectFieldText(app, QStringLiteral("Dropoffs · Quantity"), QStringLiteral("1"));
    quorvane::testing::expectFieldText(app, QStringLiteral("days · Quantity"), QStringLiteral("31"));
    expectShown(app, {QStringLiteral("= 35.00 EUR"), QStringLiteral("= 1,550.00 EUR"), QStringLiteral("€1585.00")});
    app.screenshot(QStringLiteral("payroll-calculated"));
    // The days he worked and the kilometres of his trip sheet, which no evidence gives here.
    quorvane::testing::createThePayroll(app, {QStringLiteral("20"), QStringLiteral("= 1,000.00 EUR"), QStringLiteral("145"),
        QStringLiteral("= 0.00 EUR"), QStringLiteral("€1035.00"), QStringLiteral("20 days and 145 km from the trip sheets")});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 dropoffs"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("1 trips"), QStringLiteral("145.00 km"), QStringLiteral("20 days"), QStringLiteral("Base: 35.00 EUR"), QStringLiteral("Days: 1,000.00 EUR")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Total"), QStringLiteral("1,035.00 EUR"));
    expectFigure(app, QStringLiteral("Draft"), QStringLiteral("1"));
    app.screenshot(QStringLiteral("payroll-created"));
}

// Whether a button `text` shows.
bool buttonShown(const RealApp& app, const QString& text)
{
    const QList<QWidget*> all = app.findAll(text);
    return std::any_of(all.begin(), all.end(), [](QWidget* w) { return qobject_cast<QAbstractButton*>(w) != nullptr; });
}

// Whether the shown button `text` can be pressed now.
bool enabled(const RealApp& app, const QString& text)
{
    QWidget* button = app.find(text);
    return button && button->isEnabled();
}

// The payslip approved from its card, its entered figures reviewed first (the approval waits for a
// reason that is not blank), then paid; the list filtered by status on the way. The payslip it
// saved holds the figures of its card.
void thePayslipReviewedAndPaid(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    qsizetype seen = desktop.opened.size();
    clickButton(app, QStringLiteral("Open PDF"));
    const QString payslip = quorvane::testing::nextOpenedFile(desktop, seen);
    ASSERT_TRUE(payslip.endsWith(QStringLiteral(".pdf"))) << payslip.toStdString() << "\n" << shown(app).toStdString();
    quorvane::testing::expectInPdf(payslip, {QStringLiteral("PAYROLL STATEMENT"), QStringLiteral("Georgi Kolev"),
        QStringLiteral("Period: %1 - %2").arg(day(sofiaCalendarDay(Instant::nowUtc()).addDays(-30)), day(sofiaCalendarDay(Instant::nowUtc()))),
        QStringLiteral("Work Days 20 €50.00 €1000.00"), QStringLiteral("Dropoffs 1 €35.00 €35.00"), QStringLiteral("TOTAL EARNINGS €1035.00")});

    // The card's buttons wait while its payslip opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabled(app, QStringLiteral("Approve")); }, kSlow)) << shown(app).toStdString();
    clickButton(app, QStringLiteral("Approve"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Confirm Action"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Calculation evidence requires review before approval."))) << shown(app).toStdString();
    EXPECT_FALSE(enabled(app, QStringLiteral("Approve"))) << "approved without a review";
    app.fill(QStringLiteral("Review findings and reason for accepting these quantities"), QStringLiteral("   "));
    EXPECT_FALSE(enabled(app, QStringLiteral("Approve"))) << "a blank review taken for one";
    app.fill(QStringLiteral("Review findings and reason for accepting these quantities"), QStringLiteral("Trip sheet signed by the driver"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabled(app, QStringLiteral("Approve")); }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payslip-review"));
    clickButton(app, QStringLiteral("Approve"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Confirm Action"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(quorvane::testing::messageShows(QStringLiteral("Updated successfully"))) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Approved"), QStringLiteral("1"));
    expectFigure(app, QStringLiteral("Draft"), QStringLiteral("0"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Mark as Paid"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payslip-approved"));

    // The saved payslips by status: the approved one, then none paid yet.
    app.click(QStringLiteral("All Statuses"));
    app.clickItem(QStringLiteral("Approved"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Clear Filters"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Dec 2026 – Jan 2027"), kSlow) || app.shows(QStringLiteral("Georgi Kolev"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payslips-approved"));
    app.click(app.field(QStringLiteral("Status")));
    app.clickItem(QStringLiteral("Paid"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No results found"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payslips-none-paid"));
    clickButton(app, QStringLiteral("Clear Filters"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Mark as Paid"), kSlow)) << shown(app).toStdString();

    clickButton(app, QStringLiteral("Mark as Paid"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Confirm Action"), kSlow)) << shown(app).toStdString();
    // Paying asks for no review: the approval had it.
    EXPECT_FALSE(app.shows(QStringLiteral("Calculation evidence requires review before approval."))) << shown(app).toStdString();
    clickButton(app, QStringLiteral("Mark as Paid"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Confirm Action"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Paid"), QStringLiteral("1"));
    // A paid payslip is done with: the card offers its PDF alone (the tiles keep their captions).
    ASSERT_TRUE(QTest::qWaitFor([&] { return !buttonShown(app, QStringLiteral("Mark as Paid")); }, kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(buttonShown(app, QStringLiteral("Approve"))) << shown(app).toStdString();
    EXPECT_TRUE(buttonShown(app, QStringLiteral("Open PDF"))) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Total"), QStringLiteral("1,035.00 EUR"));
    app.screenshot(QStringLiteral("payslip-paid"));

    // Its detail keeps the review beside the figures.
    app.clickItem(QStringLiteral("Georgi Kolev"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Saved calculation evidence"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    for (const QString& part : {QStringLiteral("Status: Paid"), QStringLiteral("Total: 1,035.00 EUR"),
             QStringLiteral("20 days and 145 km from the trip sheets"), QStringLiteral("Trip sheet signed by the driver")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("payslip-detail"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Saved calculation evidence"))) << shown(app).toStdString();
}

// The interface in Bulgarian, the window at its least width: the advances, the month's deductions
// with what is carried, the deduction's and the editor's dialogs, the history and the paid payslip.
void inBulgarianAtTheLeastWidth(RealApp& app, const Calendar& when, const QString& reference)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    using quorvane::testing::expectBulgarianOnly;
    app.click(QStringLiteral("Аванси"));
    ASSERT_TRUE(app.waitFor(reference, kSlow)) << shown(app).toStdString();
    expectShown(app, {QStringLiteral("Непогасени"), QStringLiteral("3 месеца"), QStringLiteral("€650.00")});
    expectFigure(app, QStringLiteral("Изплатен аванс"), QStringLiteral("€900.00"));
    app.screenshot(QStringLiteral("advances-bg"));
    expectBulgarianOnly(app);

    app.clickItem(QStringLiteral("Месечни удръжки"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Месец на заплата: ") + month(when.open, true), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("За удържане"), QStringLiteral("€162.50"));
    expectFigure(app, QStringLiteral("Удържано"), QStringLiteral("€250.00"));
    app.screenshot(QStringLiteral("deductions-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Запиши удръжка"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Сума за удържане (EUR)"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFieldText(app, QStringLiteral("Сума за удържане (EUR)"), QStringLiteral("162.50"));
    app.screenshot(QStringLiteral("deduction-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Сума за удържане (EUR)"))) << shown(app).toStdString();

    app.clickItem(QStringLiteral("История"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Корекция"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("history-bg"));
    expectBulgarianOnly(app);

    app.clickItem(QStringLiteral("Аванси"));
    ASSERT_TRUE(app.waitFor(reference, kSlow)) << shown(app).toStdString();
    app.clickItem(reference);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Промени оставащия план"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("advance-detail-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Промени оставащия план"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Общо по плана: €650.00 / €650.00"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("schedule-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Общо по плана: €650.00 / €650.00"))) << shown(app).toStdString();

    app.click(QStringLiteral("Персонал"));
    app.click(QStringLiteral("Заплати"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Georgi Kolev"), kSlow)) << shown(app).toStdString();
    expectShown(app, {QStringLiteral("Платен"), QStringLiteral("1 курса"), QStringLiteral("20 дни"), QStringLiteral("Дни: 1,000.00 EUR")});
    expectFigure(app, QStringLiteral("Общо"), QStringLiteral("1,035.00 EUR"));
    app.screenshot(QStringLiteral("payslips-bg"));
    expectBulgarianOnly(app);
    app.clickItem(QStringLiteral("Georgi Kolev"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Затвори"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("payslip-detail-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Затвори"));
}

void walk(RealApp& app, const JourneyAccount& owner, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::signIn(app, owner);
    const Calendar when;
    QString reference;
    theAdvances(app, when, reference);
    theSalaryDeduction(app, when, reference);
    theRemainingSchedule(app, when, reference);
    thePayroll(app);
    thePayslipReviewedAndPaid(app, desktop);
    inBulgarianAtTheLeastWidth(app, when, reference);
}

} // namespace
