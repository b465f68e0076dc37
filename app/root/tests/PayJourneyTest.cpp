// A driver's pay through the real window, as an office user does it: only clicks on what is
// shown, typed keys, Enter and Escape. The driver gets his contacts, his pay rates and his
// documents (one named by the office, then removed again); he drives a completed work order on a
// truck the company follows by GPS, and the dispatcher's system grants him a bonus on it. His
// payroll of the period is calculated, its kilometre source tried both ways, the truck he drove
// confirmed for the period so that the truck's GPS odometer gives his kilometres, his days
// entered; its payslip exported to a file, then the period created, found by his name, and read
// again after the program starts anew. Each step checks what the user sees and leaves a picture
// in <build>/screenshots/pay/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"

#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/OutsideScopeReads.h"
#include "core/util/SofiaTime.h"
#include "partners/tests/UrlCapture.h"
#include "testing/SamplePdf.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;
using quorvane::testing::JourneyAccount;
using quorvane::testing::RealApp;
using quorvane::testing::clickButton;
using quorvane::testing::expectFieldText;
using quorvane::testing::expectFigure;
using quorvane::testing::kSlow;
using quorvane::testing::shown;

namespace {

// The days of the payroll: from the 15th of the month that was 30 days ago to today.
struct PayPeriod {
    QDate today = sofiaCalendarDay(Instant::nowUtc());
    QDate start = QDate(today.addDays(-30).year(), today.addDays(-30).month(), 15);
    qint64 days = start.daysTo(today) + 1;
};

QString day(QDate date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The kilometres the truck's GPS odometer gives from the period's first Sofia midnight to the
// reading at `until` (a UTC time of today; none come from later): the provider's fake reads one
// position every 30 s, 14 m apart.
double gpsKilometres(const PayPeriod& period, const QDateTime& until)
{
    const qint64 from = QDateTime(period.start, QTime(0, 0), QTimeZone("Europe/Sofia")).toSecsSinceEpoch();
    return double(until.toSecsSinceEpoch() - from) * 14.0 / 1000.0;
}

// `value` with two decimals and thousands grouped, as the payroll's lines show money ("1,234.50").
QString grouped(double value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', 2);
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop);

} // namespace

TEST(PayJourney, ADriversPayFromHisGpsKilometresBonusAndDaysThroughTheRealWindow)
{
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    quorvane::testing::UrlCapture desktop({QStringLiteral("file")});
    RealApp app(QStringLiteral("pay"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectTheWalksEnd(outsideScopeReads);
}

namespace {

// Each of `parts` among the shown texts.
void expectShown(const RealApp& app, const QStringList& parts)
{
    for (const QString& part : parts)
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.visibleTexts().contains(part); }, kSlow)) << part.toStdString() << " not on " << shown(app).toStdString();
}

// The shown push button of the open dialog named `name` (one of two that show the same text).
QPushButton* dialogButton(const RealApp& app, const char* name)
{
    for (QWidget* top : app.reachableWindows())
        if (auto* button = top->findChild<QPushButton*>(QString::fromLatin1(name)); button && button->isVisible())
            return button;
    return nullptr;
}

// Waits until the open dialog's button `name` can (or cannot) be pressed.
bool waitEnabled(const RealApp& app, const char* name, bool enabled = true)
{
    return QTest::qWaitFor([&] {
        const QPushButton* button = dialogButton(app, name);
        return button && button->isEnabled() == enabled;
    }, kSlow);
}

// The driver, his contacts and rates from his page; the company's truck followed by GPS.
void theDriver(RealApp& app)
{
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::connectGps(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("Dashboard"));
    quorvane::testing::addWorker(app, {QStringLiteral("Georgi Kolev"), QStringLiteral("Driver"), QStringLiteral("+359 887 000 111")},
        QStringLiteral("Total workers: 1"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    quorvane::testing::editTheWorker(app, QStringLiteral("Georgi Kolev"),
        {{QStringLiteral("Email (Optional)"), QStringLiteral("georgi.kolev@example.com")}, {QStringLiteral("Per Kilometer Rate"), QStringLiteral("0,1")},
            {QStringLiteral("Per Dropoff"), QStringLiteral("35")}, {QStringLiteral("Per Day Rate"), QStringLiteral("40")}},
        QStringLiteral("worker-edit"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectFigure(app, QStringLiteral("Per Kilometer Rate"), QStringLiteral("€0.10/km"));
    expectFigure(app, QStringLiteral("Per Day Rate"), QStringLiteral("€40.00/day"));
    expectShown(app, {QStringLiteral("€35.00/dropoff"), QStringLiteral("georgi.kolev@example.com")});
    app.screenshot(QStringLiteral("worker-saved"));
}

// A document the office names itself: refused without its name, uploaded with it, then removed.
void aNamedDocument(RealApp& app)
{
    app.click(QStringLiteral("Upload Document"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Document Type")));
    app.click(QStringLiteral("Driving License"));
    app.clickItem(QStringLiteral("Custom"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Custom Document Name"))) << shown(app).toStdString();
    app.click(QStringLiteral("Choose Files"));
    ASSERT_TRUE(quorvane::testing::messageShows(QStringLiteral("Please enter a custom document name"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Custom Document Name"))) << "the dialog closed: " << shown(app).toStdString();
    app.screenshot(QStringLiteral("document-unnamed"));
    app.fill(QStringLiteral("Custom Document Name"), QStringLiteral("ADR Certificate"));
    const QString path = app.folder().write(QStringLiteral("adr.pdf"), quorvane::testing::samplePdf(1, QStringLiteral("ADR")));
    app.click(QStringLiteral("Choose Files"));
    ASSERT_TRUE(QTest::qWaitFor([] {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == QLatin1String("workOrderAttachDialog");
    }, kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Choose Files"));
    quorvane::testing::chooseFile(app, path);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Document uploaded successfully"), kSlow)) << shown(app).toStdString();
    expectShown(app, {QStringLiteral("Other Documents"), QStringLiteral("ADR Certificate"), QStringLiteral("VALID 1")});
    app.screenshot(QStringLiteral("document-named"));

    QWidget* remove = app.findNear(QStringLiteral("ADR Certificate"), QStringLiteral("Delete document"));
    ASSERT_NE(remove, nullptr) << shown(app).toStdString();
    app.click(remove);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Are you sure you want to delete ADR Certificate?"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("document-delete"));
    // The sheet's own Delete, not the worker's behind it.
    app.clickNear(QStringLiteral("Are you sure you want to delete ADR Certificate?"), QStringLiteral("Delete"));
    ASSERT_TRUE(quorvane::testing::messageShows(QStringLiteral("Document deleted"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("No documents yet"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("ADR Certificate"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("document-deleted"));
}

// The bonus the dispatcher's system grants the driver on his work order (the office does not
// enter bonuses).
void anOnTimeBonus(const QString& number)
{
    quorvane::testing::AccountSeed seed;
    const std::optional<QString> id = seed.value(QStringLiteral(
        "insert into public.trip_bonuses (trip_id, worker_id, company_id, bonus_type, amount, currency, description, is_automatic) "
        "select t.id, w.id, w.company_id, 'on_time_delivery', 25, 'EUR', 'Delivered on time', true "
        "from public.trips t join public.workers w on w.company_id = t.company_id "
        "where t.trip_number = $1 and w.name = 'Georgi Kolev' returning id::text"),
        nlohmann::json::array({number.toStdString()}));
    ASSERT_TRUE(id.has_value()) << "no bonus on " << number.toStdString();
}

// The payroll's dialog with the driver chosen and calculated by GPS, with nothing to show his
// kilometres yet; the tachograph's kilometres tried instead and back again.
void theFirstCalculation(RealApp& app, const PayPeriod& period)
{
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Payroll"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No payroll periods found"), kSlow)) << shown(app).toStdString();
    clickButton(app, QStringLiteral("Create Payroll"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select a worker and calculate earnings before saving payroll."))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("All actual kilometres, including empty travel, for the driver’s dated truck assignments. "
                                         "Missing historical assignments stay unknown; work orders are shown as a comparison.")))
        << shown(app).toStdString();
    EXPECT_EQ(dialogButton(app, "createPayrollExport"), nullptr) << "a payslip offered before any calculation";
    app.click(app.field(QStringLiteral("Select Worker")));
    app.clickItem(QStringLiteral("Georgi Kolev"));
    expectShown(app, {QStringLiteral("€0.10/km"), QStringLiteral("€35.00/dropoff"), QStringLiteral("€40.00/day")});

    // His primary truck is not set: the truck's movement has no truck to read.
    ASSERT_TRUE(waitEnabled(app, "createPayrollMovementDays"));
    app.click(dialogButton(app, "createPayrollMovementDays"));
    ASSERT_TRUE(quorvane::testing::messageShows(QStringLiteral("Worker has no assigned truck"))) << shown(app).toStdString();

    // The period from the 15th of the month before.
    app.click(dialogButton(app, "createPayrollStart"));
    quorvane::testing::chooseDay(app, period.start, QStringLiteral("payroll-start"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogButton(app, "createPayrollStart")->text() == day(period.start); }, kSlow))
        << shown(app).toStdString();

    ASSERT_TRUE(waitEnabled(app, "createPayrollCalculate"));
    app.click(dialogButton(app, "createPayrollCalculate"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Earnings Breakdown"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("No attributed kilometre evidence is available for this period. Check dated truck assignments and "
                                           "GPS/tachograph links, or enter reviewed kilometres and a reason.")))
        << shown(app).toStdString();
    // Every calendar day counts, the work order's unloading is the one drop-off, and the bonus is his.
    expectFieldText(app, QStringLiteral("days · Quantity"), QString::number(period.days));
    expectFieldText(app, QStringLiteral("Dropoffs · Quantity"), QStringLiteral("1"));
    expectShown(app, {QStringLiteral("Bonuses"), QStringLiteral("25.00 EUR"), QStringLiteral("= 35.00 EUR"),
        QStringLiteral("= ") + grouped(40.0 * double(period.days)) + QStringLiteral(" EUR"),
        QStringLiteral("€") + QString::number(40.0 * double(period.days) + 35 + 25, 'f', 2)});
    ASSERT_TRUE(dialogButton(app, "createPayrollConfirmTruck")) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-no-evidence"));

    // The tachograph's kilometres instead: the calculation is stale until it runs again.
    app.click(dialogButton(app, "createPayrollSourceTachograph"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Calculation inputs or tachograph links changed. Recalculate salary before creating this payroll.")))
        << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Sum of kilometers from linked tachograph records in the selected period"))) << shown(app).toStdString();
    EXPECT_EQ(dialogButton(app, "createPayrollCalculate")->text(), QStringLiteral("Recalculate"));
    EXPECT_FALSE(dialogButton(app, "createPayrollCreate")->isEnabled()) << "a stale calculation can be saved";
    app.screenshot(QStringLiteral("payroll-stale"));
    app.click(dialogButton(app, "createPayrollCalculate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogButton(app, "createPayrollCalculate")->text() == QStringLiteral("Calculate"); }, kSlow))
        << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("No attributed kilometre evidence is available for this period. Check dated truck assignments and "
                                           "GPS/tachograph links, or enter reviewed kilometres and a reason.")))
        << shown(app).toStdString();
    // No tachograph file is his: nothing to confirm a truck for.
    EXPECT_EQ(dialogButton(app, "createPayrollConfirmTruck"), nullptr) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-tachograph"));

    app.click(dialogButton(app, "createPayrollSourceGps"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogButton(app, "createPayrollCalculate")->text() == QStringLiteral("Recalculate"); }, kSlow));
    app.click(dialogButton(app, "createPayrollCalculate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogButton(app, "createPayrollCalculate")->text() == QStringLiteral("Calculate"); }, kSlow))
        << shown(app).toStdString();
    ASSERT_TRUE(waitEnabled(app, "createPayrollConfirmTruck")) << shown(app).toStdString();
}

// The truck he drove through the period confirmed, its GPS odometer giving the kilometres; the
// days he worked entered; the payslip exported to a file.
void theTruckConfirmedAndTheDaysEntered(RealApp& app, const PayPeriod& period, const quorvane::testing::UrlCapture& desktop, double& kmLine)
{
    app.click(dialogButton(app, "createPayrollConfirmTruck"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Confirm the truck this driver used throughout these dates, including empty travel. This reviewed "
                                           "mapping applies only to this payslip and does not rewrite assignment history."), kSlow))
        << shown(app).toStdString();
    EXPECT_TRUE(app.shows(day(period.start) + QStringLiteral(" – ") + day(period.today))) << shown(app).toStdString();
    // The truck and a reason, both: Calculate waits for them.
    EXPECT_FALSE(app.find(QStringLiteral("Calculate"))->isEnabled());
    app.click(app.field(QStringLiteral("Plate")));
    app.clickItem(QStringLiteral("CA 1234 AB"));
    EXPECT_FALSE(app.find(QStringLiteral("Calculate"))->isEnabled()) << "a truck confirmed without a reason";
    app.fill(QStringLiteral("Reason for manual adjustment"), QStringLiteral("Drove CA 1234 AB all month"));
    app.screenshot(QStringLiteral("payroll-confirm-truck"));
    const QDateTime asked = QDateTime::currentDateTimeUtc();
    app.click(QStringLiteral("Calculate"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Plate"), kSlow)) << shown(app).toStdString();

    // The odometer from the period's start to the last reading, that of the time asked (the rest of
    // today is still to come, so the coverage is partial); the reason comes with it.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("No attributed kilometre evidence is available for this period. Check dated truck "
                                                 "assignments and GPS/tachograph links, or enter reviewed kilometres and a reason."), kSlow))
        << shown(app).toStdString();
    const QWidget* kmField = app.field(QStringLiteral("KM · Quantity"));
    ASSERT_NE(kmField, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !kmField->property("text").toString().isEmpty(); }, kSlow)) << shown(app).toStdString();
    const double km = kmField->property("text").toString().replace(u',', u'.').toDouble();
    EXPECT_GE(km, gpsKilometres(period, asked) - 0.42) << shown(app).toStdString();
    EXPECT_LE(km, gpsKilometres(period, QDateTime::currentDateTimeUtc())) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Some distance inputs are incomplete or estimated. Review the saved sources before approval.")))
        << shown(app).toStdString();
    EXPECT_TRUE(app.everyShownText().contains(QStringLiteral("Drove CA 1234 AB all month"))) << shown(app).toStdString();
    kmLine = std::round(km * 0.1 * 100) / 100;
    expectShown(app, {QStringLiteral("= ") + grouped(kmLine) + QStringLiteral(" EUR")});
    app.screenshot(QStringLiteral("payroll-gps-kilometres"));

    // The days he worked, 16 of them (fewer than any period of this walk has).
    app.fill(QStringLiteral("days · Quantity"), QStringLiteral("16"));
    expectShown(app, {QStringLiteral("= 640.00 EUR"), QStringLiteral("€") + QString::number(640 + kmLine + 35 + 25, 'f', 2)});
    ASSERT_TRUE(waitEnabled(app, "createPayrollExport")) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-entered"));

    // The payslip to a file of the user's documents, opened for him.
    const QString documents = app.folder().filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    {
        QFile dirs(app.folder().filePath(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents).toUtf8());
    }
    qsizetype seen = desktop.opened.size();
    app.click(dialogButton(app, "createPayrollExport"));
    const QString exported = quorvane::testing::nextOpenedFile(desktop, seen);
    ASSERT_TRUE(quorvane::testing::messageShows(QStringLiteral("PDF exported successfully"))) << shown(app).toStdString();
    EXPECT_EQ(QFileInfo(exported).fileName(), QStringLiteral("payroll_Georgi_Kolev_%1_%2.pdf")
        .arg(period.start.toString(QStringLiteral("yyyyMMdd")), period.today.toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_EQ(QFileInfo(exported).absolutePath(), documents);
    quorvane::testing::expectInPdf(exported, {QStringLiteral("PAYROLL STATEMENT"), QStringLiteral("Georgi Kolev"),
        QStringLiteral("Period: %1 - %2").arg(day(period.start), day(period.today)), QStringLiteral("Work Days 16 €40.00 €640.00"),
        QStringLiteral("Kilometers %1 €0.10 €%2").arg(QString::number(km, 'f', km == std::round(km) ? 0 : 2), QString::number(kmLine, 'f', 2)),
        QStringLiteral("Dropoffs 1 €35.00 €35.00"), QStringLiteral("Bonuses - - €25.00"),
        QStringLiteral("TOTAL EARNINGS €") + QString::number(640 + kmLine + 35 + 25, 'f', 2)});
}

// Created: the period on the list and in its detail, with the evidence it saved.
void thePeriodCreated(RealApp& app, const PayPeriod& period, double kmLine)
{
    const QString total = grouped(640 + kmLine + 35 + 25) + QStringLiteral(" EUR");
    ASSERT_TRUE(waitEnabled(app, "createPayrollCreate"));
    app.click(dialogButton(app, "createPayrollCreate"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Payroll period created"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select Worker"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("16 days"), kSlow)) << shown(app).toStdString();
    expectShown(app, {QStringLiteral("1 dropoffs"), QStringLiteral("Days: 640.00 EUR")});
    expectFigure(app, QStringLiteral("Total"), total);
    expectFigure(app, QStringLiteral("Draft"), QStringLiteral("1"));
    app.screenshot(QStringLiteral("payroll-created"));

    // His periods alone: the cards then leave his name out, the detail still names him.
    app.click(QStringLiteral("All Workers"));
    app.clickItem(QStringLiteral("Georgi Kolev"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Clear Filters"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("16 days"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Total"), total);
    app.screenshot(QStringLiteral("payroll-his"));
    app.clickItem(QStringLiteral("16 days"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Saved calculation evidence"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    for (const QString& part : {QStringLiteral("Worker: Georgi Kolev"), QStringLiteral("Status: Draft"), QStringLiteral("Total: ") + total,
             QStringLiteral("Period Start: ") + day(period.start), QStringLiteral("days: 16"), QStringLiteral("Dropoffs: 1"),
             QStringLiteral("Manually selected days"), QStringLiteral("Drove CA 1234 AB all month")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("RangeGPS odometer"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-detail"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Saved calculation evidence"))) << shown(app).toStdString();
}

// His truck from now on, from his page; its GPS vehicle is found through the company's stored
// login, and its provider cannot count the days it moved.
void theTruckAssigned(RealApp& app)
{
    quorvane::testing::assignTheTruck(app, QStringLiteral("Georgi Kolev"), QStringLiteral("CA 1234 AB"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Change truck"), kSlow)) << shown(app).toStdString();
    expectShown(app, {QStringLiteral("CA 1234 AB"), QStringLiteral("Iveco Daily 2021")});
    app.screenshot(QStringLiteral("truck-assigned"));

    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Payroll"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("16 days"), kSlow)) << shown(app).toStdString();
    clickButton(app, QStringLiteral("Create Payroll Period"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select a worker and calculate earnings before saving payroll."), kSlow)) << shown(app).toStdString();
    app.click(app.field(QStringLiteral("Select Worker")));
    app.clickItem(QStringLiteral("Georgi Kolev"));
    ASSERT_TRUE(waitEnabled(app, "createPayrollMovementDays"));
    app.click(dialogButton(app, "createPayrollMovementDays"));
    ASSERT_TRUE(quorvane::testing::messageShows(QStringLiteral("GPS service does not support work days"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("movement-days"));
    app.click(dialogButton(app, "createPayrollCancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select Worker"))) << shown(app).toStdString();
}

// The program started again: the period and its payslip are kept.
void afterARestart(RealApp& app, const JourneyAccount& owner, const PayPeriod& period, const quorvane::testing::UrlCapture& desktop,
    double kmLine)
{
    app.restart();
    // Without the system's secret store the session lasted only the run before: signed in again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("Quick Actions")) || app.find(QStringLiteral("Sign In")); }, kSlow))
        << shown(app).toStdString();
    if (!app.shows(QStringLiteral("Quick Actions")))
        quorvane::testing::signIn(app, owner);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Payroll"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("16 days"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Georgi Kolev"))) << shown(app).toStdString();
    qsizetype seen = desktop.opened.size();
    clickButton(app, QStringLiteral("Open PDF"));
    const QString payslip = quorvane::testing::nextOpenedFile(desktop, seen);
    ASSERT_TRUE(payslip.endsWith(QStringLiteral(".pdf"))) << payslip.toStdString() << "\n" << shown(app).toStdString();
    quorvane::testing::expectInPdf(payslip, {QStringLiteral("PAYROLL STATEMENT"), QStringLiteral("Georgi Kolev"),
        QStringLiteral("Period: %1 - %2").arg(day(period.start), day(period.today)), QStringLiteral("Work Days 16 €40.00 €640.00"),
        QStringLiteral("Bonuses - - €25.00"), QStringLiteral("TOTAL EARNINGS €") + QString::number(640 + kmLine + 35 + 25, 'f', 2)});
    app.screenshot(QStringLiteral("payroll-restarted"));
}

// Settled from its detail: approved there, with the review that kilometres of a confirmed truck and
// entered days ask for, then paid there.
void thePeriodSettled(RealApp& app, const QString& total)
{
    app.clickItem(QStringLiteral("16 days"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Saved calculation evidence"), kSlow)) << shown(app).toStdString();
    const QString label = quorvane::testing::shownStartingWith(app, QStringLiteral("Viewing ")).mid(8);
    const QString km = quorvane::testing::shownStartingWith(app, QStringLiteral("KM: "));
    ASSERT_FALSE(label.isEmpty() || km.isEmpty()) << shown(app).toStdString();
    clickButton(app, QStringLiteral("Approve"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Confirm Action"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Saved calculation evidence"))) << "the detail stayed open: " << shown(app).toStdString();
    expectShown(app, {QStringLiteral("Approve ") + label + u'?', QStringLiteral("Calculation evidence requires review before approval."),
        QStringLiteral("RangeGPS odometer"), QStringLiteral("days: 16 · ") + km + QStringLiteral(" · Dropoffs: 1")});
    app.fill(QStringLiteral("Review findings and reason for accepting these quantities"), QStringLiteral("Odometer and trip sheets agree"));
    app.screenshot(QStringLiteral("payroll-review"));
    clickButton(app, QStringLiteral("Approve"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Confirm Action"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(quorvane::testing::messageShows(QStringLiteral("Updated successfully"))) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Approved"), QStringLiteral("1"));

    app.clickItem(QStringLiteral("16 days"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Status: Approved"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Odometer and trip sheets agree"))) << shown(app).toStdString();
    clickButton(app, QStringLiteral("Mark as Paid"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Confirm Action"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Calculation evidence requires review before approval."))) << shown(app).toStdString();
    clickButton(app, QStringLiteral("Mark as Paid"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Confirm Action"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Paid"), QStringLiteral("1"));
    expectFigure(app, QStringLiteral("Total"), total);
    app.clickItem(QStringLiteral("16 days"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Status: Paid"), kSlow)) << shown(app).toStdString();
    EXPECT_EQ(app.find(QStringLiteral("Mark as Paid")), nullptr) << "a paid period offered for payment again";
    // Its payslip, saved with it, offered beside the figures.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Open document"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-paid"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Saved calculation evidence"))) << shown(app).toStdString();
}

// In Bulgarian at the least width: the payroll, a new calculation with the truck's confirmation,
// and the driver's details with his rates.
void inBulgarian(RealApp& app)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    using quorvane::testing::expectBulgarianOnly;
    app.click(QStringLiteral("Персонал"));
    app.click(QStringLiteral("Заплати"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("16 дни"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Платен"), QStringLiteral("1"));
    app.screenshot(QStringLiteral("payroll-bg"));
    expectBulgarianOnly(app);

    clickButton(app, QStringLiteral("Създай период за заплащане"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Избери служител и изчисли възнаграждението преди запис."), kSlow)) << shown(app).toStdString();
    app.click(app.field(QStringLiteral("Изберете служител")));
    app.clickItem(QStringLiteral("Georgi Kolev"));
    // His truck's GPS login was kept for the run before only (this desktop has no secret service):
    // the program asks for it again.
    ASSERT_TRUE(waitEnabled(app, "createPayrollMovementDays"));
    app.click(dialogButton(app, "createPayrollMovementDays"));
    quorvane::testing::expectMessage(app, QStringLiteral("Няма налични GPS превозни средства. Моля, влезте в GPS."));
    ASSERT_TRUE(waitEnabled(app, "createPayrollCalculate"));
    app.click(dialogButton(app, "createPayrollCalculate"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Разбивка на приходите"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogButton(app, "createPayrollConfirmTruck") != nullptr; }, kSlow)) << shown(app).toStdString();
    // The bonus went to the period created: it is paid once.
    EXPECT_FALSE(app.shows(QStringLiteral("Бонуси"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-dialog-bg"));
    expectBulgarianOnly(app);
    app.click(dialogButton(app, "createPayrollConfirmTruck"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Рег. номер"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payroll-confirm-truck-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Рег. номер"))) << shown(app).toStdString();
    app.click(dialogButton(app, "createPayrollCancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Разбивка на приходите"))) << shown(app).toStdString();

    app.click(QStringLiteral("Персонал"));
    app.click(QStringLiteral("Служители"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Georgi Kolev"), kSlow)) << shown(app).toStdString();
    app.clickItem(QStringLiteral("Georgi Kolev"));
    // At this width his details come up in a sheet, his rates in it.
    ASSERT_TRUE(app.waitFor(QStringLiteral("€40.00/ден"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("worker-bg"));
    expectBulgarianOnly(app);
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    JourneyAccount owner;
    quorvane::testing::startCompany(app, owner);
    theDriver(app);
    aNamedDocument(app);
    const QString number = quorvane::testing::aCompletedWorkOrderOfToday(app, QStringLiteral("Balkan Cargo OOD"),
        QStringLiteral("CA 1234 AB"), QStringLiteral("Georgi Kolev"));
    ASSERT_FALSE(number.isEmpty());
    anOnTimeBonus(number);
    const PayPeriod period;
    theFirstCalculation(app, period);
    double kmLine = 0;
    theTruckConfirmedAndTheDaysEntered(app, period, desktop, kmLine);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    thePeriodCreated(app, period, kmLine);
    theTruckAssigned(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    afterARestart(app, owner, period, desktop, kmLine);
    thePeriodSettled(app, grouped(640 + kmLine + 35 + 25) + QStringLiteral(" EUR"));
    inBulgarian(app);
}

} // namespace
