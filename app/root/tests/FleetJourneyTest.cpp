// A new user's fleet and people through the real window, as a person does it: only clicks on what
// is shown, typed keys, Enter, Escape and Tab. Each step checks what the user sees and leaves a
// picture in <build>/screenshots/fleet/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/SamplePdf.h"
#include "testing/TestSupport.h"

#include "core/tests/auth/AccountTestBackend.h"
#include "core/util/SofiaTime.h"
#include "root/MainWindow.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::kSlow;
using quorvane::testing::shown;

namespace {

// Two trucks and two trailers from the make and model catalogue.
void buildTheFleet(RealApp& app)
{
    using quorvane::testing::addVehicle;
    const QString model = QStringLiteral("Select the vehicle's model");
    const QString year = QStringLiteral("Select year");
    addVehicle(app, QStringLiteral("CB 1001 AB"), QStringLiteral("Truck"), QStringLiteral("DAF"),
        {{model, QStringLiteral("XF")}, {year, QStringLiteral("2022")}}, QStringLiteral("add-daf"));
    addVehicle(app, QStringLiteral("CB 1002 AB"), QStringLiteral("Truck"), QStringLiteral("Volvo"),
        {{model, QStringLiteral("FH")}, {year, QStringLiteral("2020")}});
    addVehicle(app, QStringLiteral("CB 2001 EE"), QStringLiteral("Trailer"), QStringLiteral("Krone"),
        {{year, QStringLiteral("2019")}}, QStringLiteral("add-krone"));
    addVehicle(app, QStringLiteral("CB 2002 EE"), QStringLiteral("Trailer"), QStringLiteral("Schmitz Cargobull"),
        {{year, QStringLiteral("2021")}});
    app.click(QStringLiteral("Overview"));
    // The overview's counts stand in one block, a line each.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("Total vehicles\n4\nTrucks\n2\nTrailers\n2")); }, kSlow))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("fleet-overview"));
    app.click(QStringLiteral("Vehicles"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("4 vehicles"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("fleet-list"));
    app.click(QStringLiteral("Assignments"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Unassigned vehicles"), kSlow));
    app.screenshot(QStringLiteral("assignments"));
    // The DAF pulls the Krone: chosen in its form, opened from its card.
    app.click(QStringLiteral("CB 1001 AB"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Trailer plate number (optional)"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("edit-daf"));
    app.fill(QStringLiteral("Trailer plate number (optional)"), QStringLiteral("CB 2001"));
    app.clickItem(QStringLiteral("CB 2001 EE"));
    app.screenshot(QStringLiteral("daf-with-trailer"));
    app.click(QStringLiteral("Save Changes"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management"), kSlow)) << shown(app).toStdString();
    // The pair with its make and model; the Volvo and the Schmitz stay free.
    app.click(QStringLiteral("Assignments"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Connected truck-trailer pairs"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("DAF XF"), QStringLiteral("Krone"), QStringLiteral("Unassigned vehicles")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    EXPECT_EQ(quorvane::testing::shownAfter(app, QStringLiteral("Trucks")), QStringLiteral("CB 1002 AB"));
    EXPECT_EQ(quorvane::testing::shownAfter(app, QStringLiteral("Trailers")), QStringLiteral("CB 2002 EE"));
    app.screenshot(QStringLiteral("pairs"));

    // The trucks of one make, through the list's filters.
    app.click(QStringLiteral("Vehicles"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("4 vehicles"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("⚲"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Exact filters"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("filters"));
    app.click(QStringLiteral("Trucks"));
    app.click(QStringLiteral("Make"));
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("filter-make"));
    // Picked by its name, as a person aims at it.
    app.clickItem(QStringLiteral("Volvo"));
    app.click(QStringLiteral("Apply"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Clear All")));
    EXPECT_EQ(quorvane::testing::shownAfter(app, QStringLiteral("Make")), QStringLiteral("Volvo"));
    app.screenshot(QStringLiteral("filter-chosen"));
    app.click(QStringLiteral("Apply"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Clear All")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 vehicles"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("⚲ 2"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("CB 1002 AB"))) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("CB 1001 AB"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("filtered"));
    app.clickMenuEntry(QStringLiteral("Saved views"), QStringLiteral("Save current view"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("View name")));
    app.fill(QStringLiteral("View name"), QStringLiteral("Volvo trucks"));
    app.screenshot(QStringLiteral("save-view"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("View name")));
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("view-saved"));
}

// The saved view is the account's: after a sign-out and back in, the fleet's views list it beside
// the built-in ones, and choosing it filters the list again.
void theViewAfterSigningBackIn(RealApp& app, const quorvane::testing::JourneyAccount& account)
{
    quorvane::testing::signOut(app, quorvane::testing::SignUpTexts::english());
    app.fill(QStringLiteral("Email"), account.email);
    app.fill(QStringLiteral("Password"), account.password);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Fleet"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management")));
    app.click(QStringLiteral("Vehicles"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("CB 1002 AB"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("fleet-after-sign-in"));
    app.clickMenuEntry(QStringLiteral("Saved views"), QStringLiteral("All Vehicles"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("4 vehicles"), kSlow)) << shown(app).toStdString();
    app.clickMenuEntry(QStringLiteral("Saved views"), QStringLiteral("Volvo trucks"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 vehicles"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("saved-view-again"));
    app.clickMenuEntry(QStringLiteral("Saved views"), QStringLiteral("All Vehicles"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("4 vehicles"), kSlow)) << shown(app).toStdString();
}

// The expiry `day` (on the 15th to the 22nd of its month) chosen from the form's "No expiry date
// set" in the calendar as a person picks it; `shot` names the picture of the calendar.
// `calendarIcon`, when given, is the shown icon that opens the calendar instead of the text.
void chooseExpiry(RealApp& app, QDate day, const QString& shot, QWidget* calendarIcon = nullptr)
{
    if (calendarIcon)
        app.click(calendarIcon);
    else
        app.click(QStringLiteral("No expiry date set"));
    quorvane::testing::chooseDay(app, day, shot);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("No expiry date set"))) << shown(app).toStdString();
}

// The first day from `from` on that falls on the 15th to the 22nd of its month.
QDate midMonthFrom(QDate from)
{
    while (from.day() < 15 || from.day() > 22)
        from = from.addDays(1);
    return from;
}

// A vehicle document of `type` titled `title`, expiring on `expiry` (none when null), added from the
// truck's documents tab.
void addDocument(RealApp& app, const QString& type, const QString& title, QDate expiry)
{
    app.click(QStringLiteral("+ Add Document"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Document Title")));
    app.click(QStringLiteral("Insurance"));
    app.clickItem(type);
    app.fill(QStringLiteral("Document Title"), title);
    if (expiry.isValid())
        chooseExpiry(app, expiry, QStringLiteral("expiry-") + title.section(u' ', 0, 0).toLower());
    app.screenshot(QStringLiteral("document-") + title.section(u' ', 0, 0).toLower());
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Document Title"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(title, kSlow)) << shown(app).toStdString();
}

void theTrucksDocuments(RealApp& app)
{
    app.doubleClickItem(QStringLiteral("CB 1001 AB"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Vehicle specifications"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("truck-page"));
    app.click(QStringLiteral("Documents"));
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("truck-documents"));
    const QDate today = sofiaCalendarDay(Instant::nowUtc());
    const QDate expired = midMonthFrom(today.addMonths(-2).addDays(1 - today.day()));
    const QDate soon = midMonthFrom(today.addDays(5));
    addDocument(app, QStringLiteral("Insurance"), QStringLiteral("Cargo insurance 2026"), expired);
    addDocument(app, QStringLiteral("Technical Inspection"), QStringLiteral("Annual inspection"), soon);
    addDocument(app, QStringLiteral("Insurance"), QStringLiteral("Civil liability 2027"), today.addDays(365));
    // Each with its day and its state, and the counts of the states above them.
    const QLocale english(QLocale::English);
    for (const QString& part : {QStringLiteral("Insurance · ") + english.toString(expired, QStringLiteral("MMM d, yyyy")),
             QStringLiteral("Technical Inspection · ") + english.toString(soon, QStringLiteral("MMM d, yyyy")),
             QStringLiteral("EXPIRED"), QStringLiteral("%1 days").arg(today.daysTo(soon)), QStringLiteral("Valid for 365 days"),
             QStringLiteral("3 documents"), QStringLiteral("EXPIRED 1"), QStringLiteral("EXPIRING SOON 1"), QStringLiteral("VALID 1")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("truck-documents-added"));
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Fleet"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management")));
    app.click(QStringLiteral("Overview"));
    // The truck's two documents that need the user, under its plate, and only the one truck counted.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Document issues: 1"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("Cargo insurance 2026"), english.toString(expired, QStringLiteral("d MMM yyyy")),
             QStringLiteral("Annual inspection"), english.toString(soon, QStringLiteral("d MMM yyyy"))})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Civil liability 2027"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("fleet-overview-documents"));
    app.click(QStringLiteral("Dashboard"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions")));
    // The expired one and the one due within two weeks; the valid one is not there.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Expired (1)"), kSlow)) << shown(app).toStdString();
    EXPECT_EQ(quorvane::testing::shownAfter(app, QStringLiteral("Expiring Documents")), QStringLiteral("2"));
    for (const QString& part : {QStringLiteral("Cargo insurance 2026"), QStringLiteral("%1d ago").arg(expired.daysTo(today)),
             QStringLiteral("Annual inspection"), QStringLiteral("%1 days").arg(today.daysTo(soon))})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Civil liability 2027"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("dashboard-documents"));
}

void defectToRepair(RealApp& app)
{
    quorvane::testing::openTruck(app, QStringLiteral("CB 1002 AB"));
    if (::testing::Test::HasFatalFailure())
        return;
    app.click(QStringLiteral("Report defect"));
    ASSERT_TRUE(app.waitForAnswers());
    app.fill(QStringLiteral("Description"), QStringLiteral("Brake pressure warning on the dashboard"));
    app.screenshot(QStringLiteral("defect-form"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Photos and documents"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("defect-reported"));
    // The inspector: the brakes picked from its catalogue.
    app.click(QStringLiteral("3D model"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select a component"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Find a part or service"), QStringLiteral("brake"));
    app.clickItem(QStringLiteral("Brake inspection"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select a component"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("inspector"));
    app.click(QStringLiteral("Overview"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Record inspection")));
    app.click(QStringLiteral("Record inspection"));
    ASSERT_TRUE(app.waitForAnswers());
    for (const QString& item : {QStringLiteral("Brakes safe"), QStringLiteral("Tyres safe"), QStringLiteral("Lights working"),
             QStringLiteral("Vehicle and load securing safe")}) {
        // On its box: the check box spans the dialog's width, and only its box and text take a click.
        QWidget* box = app.find(item);
        ASSERT_NE(box, nullptr) << item.toStdString();
        app.click(box, QPoint(8, box->height() / 2));
    }
    app.fill(QStringLiteral("Work performed and reason"), QStringLiteral("Weekly walk-around check"));
    app.screenshot(QStringLiteral("inspection-form"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Work performed and reason"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("inspection-recorded"));
    // The defect's own "Plan repair", the one right under it.
    QWidget* defect = app.find(QStringLiteral("Major · Brake pressure warning on the dashboard"));
    ASSERT_NE(defect, nullptr) << shown(app).toStdString();
    QWidget* plan = nullptr;
    const int below = defect->mapToGlobal(QPoint(0, defect->height())).y();
    for (QWidget* button : app.findAll(QStringLiteral("Plan repair"))) {
        const int top = button->mapToGlobal(QPoint(0, 0)).y();
        if (top >= below && (!plan || top < plan->mapToGlobal(QPoint(0, 0)).y()))
            plan = button;
    }
    ASSERT_NE(plan, nullptr) << shown(app).toStdString();
    app.click(plan);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Open defects")));
    ASSERT_TRUE(app.waitForAnswers());
    app.fill(QStringLiteral("Service Provider"), QStringLiteral("Truck Service Sofia"));
    app.fill(QStringLiteral("Estimated Cost (EUR)"), QStringLiteral("450"));
    app.screenshot(QStringLiteral("repair-form"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Open defects"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("repair-planned"));
    app.click(QStringLiteral("Start repair"));
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("repair-start"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Complete repair"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("repair-started"));
    app.click(QStringLiteral("Complete repair"));
    ASSERT_TRUE(app.waitForAnswers());
    // No expense is booked for the truck yet: the dialog offers a new one.
    EXPECT_TRUE(app.shows(QStringLiteral("Record a new maintenance expense"))) << shown(app).toStdString();
    app.fill(QStringLiteral("Actual cost (EUR)"), QStringLiteral("480"));
    app.fill(QStringLiteral("Mileage (km)"), QStringLiteral("412000"));
    app.fill(QStringLiteral("Work performed and reason"), QStringLiteral("Brake valve replaced"));
    QWidget* back = app.find(QStringLiteral("Return to service after completion"));
    ASSERT_NE(back, nullptr);
    app.click(back, QPoint(8, back->height() / 2));
    app.screenshot(QStringLiteral("repair-complete"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Actual cost (EUR)"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    // Back in service with the odometer the workshop read; the defect stays until it is resolved.
    ASSERT_TRUE(app.waitFor(QStringLiteral("412,000 km"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("✔ Available"))) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Complete repair"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("repair-completed"));
    app.click(QStringLiteral("Resolve defect"));
    ASSERT_TRUE(app.waitForAnswers());
    app.fill(QStringLiteral("Work performed and reason"), QStringLiteral("Fixed by the brake valve repair"));
    app.screenshot(QStringLiteral("resolve-defect"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Work performed and reason"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("No open defects or repair jobs"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Brake pressure warning on the dashboard"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("defect-resolved"));
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Fleet"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management")));
    app.click(QStringLiteral("Overview"));
    // Nothing open on the trucks any more; the repair's cost is the Volvo's, in the fleet's costs.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Available: 2   ·   In workshop: 0   ·   Out of service: 0   ·   Unavailable: 0   ·   "
                                           "Open defects: 0   ·   Repair jobs: 0   ·   No recorded inspection: 1"), kSlow))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("fleet-health"));
    app.click(QStringLiteral("Vehicle cost analysis"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Costs by vehicle"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Recorded costs"), QStringLiteral("480.00 EUR"));
    expectFigure(app, QStringLiteral("CB 1002 AB"), QStringLiteral("480.00 EUR"));
    expectFigure(app, QStringLiteral("CB 1001 AB"), QStringLiteral("0.00 EUR"));
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("fleet-costs"));
    // The built-in view of the trucks that need the user for their maintenance: the Volvo past its
    // first full service, the DAF without an odometer to tell; no trailer.
    app.click(QStringLiteral("Vehicles"));
    app.clickMenuEntry(QStringLiteral("Saved views"), QStringLiteral("Maintenance due"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 vehicles"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("CB 1002 AB"), QStringLiteral("Full Service · 25000 km · ")
             + sofiaCalendarDay(Instant::nowUtc()).addDays(180).toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("CB 1001 AB")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("CB 2002 EE"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("maintenance-due-view"));
    app.clickMenuEntry(QStringLiteral("Saved views"), QStringLiteral("All Vehicles"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("4 vehicles"), kSlow)) << shown(app).toStdString();
}

// A worker's document of `type` from the file `file` (a small PDF written for it), expiring on
// `expiry`, uploaded from the worker's page through the attach dialog and the system's file dialog.
void addWorkerDocument(RealApp& app, const QString& type, const QString& file, QDate expiry)
{
    app.click(QStringLiteral("Upload Document"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Document Type")));
    if (type != QStringLiteral("Driving License")) {
        app.click(QStringLiteral("Driving License"));
        app.clickItem(type);
    }
    // The calendar icon beside the expiry line (an icon alone, without a caption).
    QWidget* calendar = nullptr;
    for (QWidget* top : app.reachableWindows())
        if (!calendar)
            calendar = top->findChild<QWidget*>(QStringLiteral("documentExpiryPick"));
    ASSERT_NE(calendar, nullptr) << shown(app).toStdString();
    chooseExpiry(app, expiry, QStringLiteral("worker-expiry-") + file.section(u'.', 0, 0), calendar);
    const QString path = app.folder().write(file, quorvane::testing::samplePdf(1, type));
    // The form's Choose Files opens the Attach Files dialog, whose own Choose Files opens the system's.
    app.click(QStringLiteral("Choose Files"));
    ASSERT_TRUE(QTest::qWaitFor([] {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == QLatin1String("workOrderAttachDialog");
    }, kSlow));
    app.click(QStringLiteral("Choose Files"));
    quorvane::testing::chooseFile(app, path);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Document uploaded successfully"), kSlow)) << shown(app).toStdString();
}

// A driver and an office colleague from the dashboard's quick action; the driver's page.
void thePeople(RealApp& app)
{
    const auto addWorker = [&](const quorvane::testing::WorkerEntry& worker, const QString& total) {
        app.click(QStringLiteral("Dashboard"));
        quorvane::testing::addWorker(app, worker, total);
    };
    addWorker({QStringLiteral("Petar Ivanov"), QStringLiteral("Driver"), QStringLiteral("+359 887 100 200")}, QStringLiteral("Total workers: 1"));
    if (::testing::Test::HasFatalFailure())
        return;
    addWorker({QStringLiteral("Maria Petrova"), QStringLiteral("Dispatcher"), QStringLiteral("+359 887 300 400")}, QStringLiteral("Total workers: 2"));
    if (::testing::Test::HasFatalFailure())
        return;
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Workers"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Maria Petrova"), kSlow));
    app.screenshot(QStringLiteral("workers"));
    app.clickItem(QStringLiteral("Petar Ivanov"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Upload Document"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("driver-page"));
    const QDate today = sofiaCalendarDay(Instant::nowUtc());
    addWorkerDocument(app, QStringLiteral("Driving License"), QStringLiteral("driving-licence.pdf"), midMonthFrom(today.addDays(5)));
    // A new upload takes no past expiry: the certificate runs a year.
    addWorkerDocument(app, QStringLiteral("Medical Certificate"), QStringLiteral("medical.pdf"), today.addDays(365));
    // The driving licence runs out within the month; the certificate runs a year.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Medical Certificates"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("EXPIRED 0"), QStringLiteral("EXPIRING SOON 1"), QStringLiteral("VALID 1"),
             QStringLiteral("Expires: ") + QLocale(QLocale::English).toString(midMonthFrom(today.addDays(5)), QStringLiteral("d MMM yyyy")),
             QStringLiteral("EXPIRING SOON"), QStringLiteral("Medical Certificates")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("driver-documents"));

    // The driver's app account, as the dispatcher sees it: off until it is enabled.
    QWidget* enabled = app.find(QStringLiteral("Driver app enabled"));
    ASSERT_NE(enabled, nullptr) << shown(app).toStdString();
    app.click(enabled, QPoint(8, enabled->height() / 2));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Send invitation"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("driver-app-enabled"));
    // A mistyped address is refused; the right one gets the invitation.
    app.fill(QStringLiteral("Driver email"), QStringLiteral("petar.ivanov"));
    app.click(QStringLiteral("Send invitation"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Please enter a valid email address"))) << shown(app).toStdString();
    const QString email = quorvane::testing::uniqueEmail(QStringLiteral("driver"));
    app.fill(QStringLiteral("Driver email"), email);
    app.click(QStringLiteral("Send invitation"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Invitation sent"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Sent to ") + email)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Resend invitation"))) << shown(app).toStdString();
    // The driver's mail with the sign-in link, from our server's outbox.
    EXPECT_FALSE(app.outboxLink(email, QStringLiteral("invite")).isEmpty());
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("driver-invited"));
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Workers"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Maria Petrova"), kSlow));

    // His truck, from his page.
    app.clickItem(QStringLiteral("Petar Ivanov"));
    app.click(QStringLiteral("Assign truck"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search trucks"), kSlow)) << shown(app).toStdString();
    // Trucks only: the trailers are no driver's.
    EXPECT_FALSE(app.shows(QStringLiteral("CB 2002 EE"))) << shown(app).toStdString();
    app.clickItem(QStringLiteral("CB 1001 AB"));
    app.screenshot(QStringLiteral("assign-truck"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Search trucks"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    EXPECT_TRUE(app.shows(QStringLiteral("DAF XF 2022"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("truck-assigned"));

    // The dispatcher's own identity card, valid for a year.
    app.clickItem(QStringLiteral("Maria Petrova"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Dispatcher"), kSlow)) << shown(app).toStdString();
    addWorkerDocument(app, QStringLiteral("ID Document"), QStringLiteral("identity-card.pdf"), today.addDays(365));
    ASSERT_TRUE(app.waitFor(QStringLiteral("VALID 1"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("EXPIRING SOON 0"))) << shown(app).toStdString();
    // The driver app is the company's: her page offers an invitation without switching it on again.
    EXPECT_TRUE(app.shows(QStringLiteral("Send invitation"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("staff-documents"));

    // The home dashboard's card now names the driver's licence beside the truck's two documents.
    app.click(QStringLiteral("Dashboard"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Petar Ivanov"), kSlow)) << shown(app).toStdString();
    EXPECT_EQ(quorvane::testing::shownAfter(app, QStringLiteral("Expiring Documents")), QStringLiteral("3"));
    EXPECT_EQ(quorvane::testing::shownAfter(app, QStringLiteral("Petar Ivanov")), QStringLiteral("Driving License"));
    EXPECT_FALSE(app.shows(QStringLiteral("Maria Petrova"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("dashboard-people-documents"));

    // The fleet knows the DAF's driver: its overview counts one truck with a driver, and the list
    // names him as its operator.
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Fleet"));
    app.click(QStringLiteral("Overview"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("With a driver\n1\nWithout a driver\n1")); }, kSlow))
        << shown(app).toStdString();
    app.click(QStringLiteral("Vehicles"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Petar Ivanov"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("fleet-with-driver"));
}

// The fleet's list with its filters and the driver's page in Bulgarian, the window at its least
// width.
void inBulgarianAtTheLeastWidth(RealApp& app)
{
    quorvane::testing::inBulgarianAt1024(app);
    if (::testing::Test::HasFatalFailure())
        return;
    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Автопарк"));
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("fleet-bg"));
    quorvane::testing::expectBulgarianOnlyButServiceDistances(app);
    app.click(QStringLiteral("Превозни средства"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("CB 2002 EE"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("⚲"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Точни филтри")));
    app.screenshot(QStringLiteral("fleet-filters-bg"));
    quorvane::testing::expectBulgarianOnlyButServiceDistances(app);
    app.click(QStringLiteral("Ремаркета"));
    app.click(QStringLiteral("Приложи"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 превозни средства"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("CB 1001 AB"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("fleet-trailers-bg"));
    quorvane::testing::expectBulgarianOnlyButServiceDistances(app);
    // The saved view, by its name, among the built-in ones.
    app.clickMenuEntry(QStringLiteral("Запазени изгледи"), QStringLiteral("Volvo trucks"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 превозни средства"), kSlow)) << shown(app).toStdString();
    app.clickMenuEntry(QStringLiteral("Запазени изгледи"), QStringLiteral("Всички превозни средства"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("4 превозни средства"), kSlow)) << shown(app).toStdString();
    // The list as cards.
    app.click(QStringLiteral("Мрежова форма"));
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("fleet-grid-bg"));
    quorvane::testing::expectBulgarianOnlyButServiceDistances(app);
    app.click(QStringLiteral("Таблична форма"));
    ASSERT_TRUE(app.waitForAnswers());
    // The truck's documents with their states.
    app.doubleClickItem(QStringLiteral("CB 1001 AB"));
    app.click(QStringLiteral("Документи"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Cargo insurance 2026"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("ИЗТЕКЪЛ"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("truck-documents-bg"));
    quorvane::testing::expectBulgarianOnlyButServiceDistances(app);
    app.click(QStringLiteral("Персонал"));
    app.click(QStringLiteral("Служители"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Petar Ivanov"), kSlow)) << shown(app).toStdString();
    app.clickItem(QStringLiteral("Petar Ivanov"));
    ASSERT_TRUE(app.waitForAnswers());
    // His name beside his initials on one line, as it fits there.
    QLabel* name = nullptr;
    for (QWidget* widget : app.findAll(QStringLiteral("Petar Ivanov")))
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->wordWrap())
            name = label;
    ASSERT_NE(name, nullptr) << shown(app).toStdString();
    EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(name->text()));
    app.screenshot(QStringLiteral("driver-page-bg"));
    quorvane::testing::expectBulgarianOnly(app);
}

void walk(RealApp& app)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    if (::testing::Test::HasFatalFailure())
        return;
    buildTheFleet(app);
    if (::testing::Test::HasFatalFailure())
        return;
    theViewAfterSigningBackIn(app, account);
    if (::testing::Test::HasFatalFailure())
        return;
    theTrucksDocuments(app);
    if (::testing::Test::HasFatalFailure())
        return;
    defectToRepair(app);
    if (::testing::Test::HasFatalFailure())
        return;
    thePeople(app);
    if (::testing::Test::HasFatalFailure())
        return;
    inBulgarianAtTheLeastWidth(app);
}

} // namespace

TEST(FleetJourney, ANewUsersFleetAndPeople)
{
    RealApp app(QStringLiteral("fleet"));
    quorvane::testing::walkThrough(app, [&] { walk(app); });
    quorvane::testing::expectNoneRefusedOnTheWay();
}
