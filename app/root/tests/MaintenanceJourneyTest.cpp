// A fleet manager's maintenance of a truck and the fleet's operations through the real window, as
// a person does it: only clicks on what is shown, typed keys, Enter, Escape and Tab. The truck's
// odometer is its GPS provider's (the fake's, 123,457 km). Each step checks what the user sees
// and leaves a picture in <build>/screenshots/maintenance/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"

#include "root/MainWindow.h"

#include <QTest>

#include <gtest/gtest.h>

using quorvane::testing::RealApp;
using quorvane::testing::kSlow;
using quorvane::testing::shown;

namespace {

const QString kTruck = QStringLiteral("CA 1234 AB");

// Waits until some shown text contains `part` (a card's line of several figures).
void expectShowing(const RealApp& app, const QString& part)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(part); }, kSlow)) << part.toStdString() << " not on " << shown(app).toStdString();
}

// The truck's page from the fleet's list, on its maintenance tab.
void openTheMaintenance(RealApp& app)
{
    quorvane::testing::openTruck(app, kTruck);
    if (::testing::Test::HasFatalFailure())
        return;
    app.click(QStringLiteral("Maintenance"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Maintenance History"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
}

// An oil change every 15,000 km, added to the truck that never had one recorded: at its GPS
// odometer it is long overdue, on the truck's status panel and on the fleet's alerts card.
void anOilChangeOverdue(RealApp& app)
{
    openTheMaintenance(app);
    if (::testing::Test::HasFatalFailure())
        return;
    app.screenshot(QStringLiteral("maintenance-tab"));
    app.click(QStringLiteral("Configure"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Every 25000 km or 180 days"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Add Schedule"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add Maintenance Schedule"), kSlow)) << shown(app).toStdString();
    // The truck has its full service already: the editor starts on a custom task.
    app.click(QStringLiteral("Custom"));
    app.clickItem(QStringLiteral("Oil change"));
    app.fill(QStringLiteral("Interval (km)"), QStringLiteral("15000"));
    app.screenshot(QStringLiteral("oil-change-schedule"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Every 15000 km or 180 days"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Oil change"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("schedules"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Maintenance Schedules"))) << shown(app).toStdString();

    // No oil change on record: due at 15,000 km, 108,457 km behind the truck's odometer.
    expectShowing(app, QStringLiteral("Overdue by 108457 km"));
    EXPECT_TRUE(app.shows(QStringLiteral("Maintenance Status"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Attention Required"))) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("status-overdue"));

    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Fleet"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management")));
    app.click(QStringLiteral("Vehicles"));
    app.click(QStringLiteral("Fleet maintenance alerts"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("108457 km overdue"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("alerts-card"));
}

// A service from the status panel's Record, of `type` (picked in the editor, which starts on the
// full service; a name of its own for "Custom…") at the truck's odometer, with its cost and
// workshop: ends once it is saved.
void recordFromTheStatusPanel(RealApp& app, const QString& type, const QString& cost, const QString& shot, const QString& name = {})
{
    QWidget* record = app.findNear(QStringLiteral("Maintenance Status"), QStringLiteral("+ Record"));
    ASSERT_NE(record, nullptr) << shown(app).toStdString();
    app.click(record);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Vehicle: ") + kTruck, kSlow)) << shown(app).toStdString();
    // The truck's odometer, from its GPS.
    quorvane::testing::expectFieldText(app, QStringLiteral("Odometer at Service (km)"), QStringLiteral("123457"));
    app.click(QStringLiteral("Full Service"));
    app.clickItem(type);
    if (!name.isEmpty())
        app.fill(QStringLiteral("Custom Type Name"), name);
    app.fill(QStringLiteral("Cost"), cost);
    app.fill(QStringLiteral("Service Provider"), QStringLiteral("Truck Service Sofia"));
    app.screenshot(shot);
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Record Maintenance"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectMessage(app, QStringLiteral("Maintenance recorded successfully"));
}

// The menu of the history's row that shows `description`: its entry `entry`.
void fromTheRowMenu(RealApp& app, const QString& description, const QString& entry)
{
    // The history lays its rows out anew as each read after a change comes in.
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    QWidget* menu = app.findNear(description, QStringLiteral("⋮"));
    ASSERT_NE(menu, nullptr) << shown(app).toStdString();
    app.clickMenuEntry(menu, entry);
}

// The oil change done at the truck's odometer, recorded from the status panel: the schedule starts
// again from it and the history lists it with its cost. An air filter recorded by mistake beside it
// is deleted, and the oil change's cost corrected.
void theOilChangeRecorded(RealApp& app)
{
    // The editor offers the oil change's schedule as the one task of its own beside the full service
    // (under the name of a custom task, which that schedule has none of).
    recordFromTheStatusPanel(app, QStringLiteral("Custom"), QStringLiteral("180"), QStringLiteral("oil-change-record"));
    if (::testing::Test::HasFatalFailure())
        return;
    expectShowing(app, QStringLiteral("Due in 15000 km"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 Record"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("Truck Service Sofia"), QStringLiteral("180.00"), QStringLiteral("123457 km")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    app.scrollIntoView(app.find(QStringLiteral("1 Record")));
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("oil-change-recorded"));

    recordFromTheStatusPanel(app, QStringLiteral("Custom…"), QStringLiteral("25"), QStringLiteral("wipers-record"),
        QStringLiteral("Wiper blades"));
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 Records"), kSlow)) << shown(app).toStdString();
    // The wiper blades were the driver's own purchase: the record goes.
    fromTheRowMenu(app, QStringLiteral("25.00"), QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Delete Record"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("delete-record"));
    app.click(QStringLiteral("Delete"));
    quorvane::testing::expectMessage(app, QStringLiteral("Record deleted successfully"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 Record"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Wiper blades"))) << shown(app).toStdString();

    // The workshop's bill came to 195.00: the oil change corrected.
    fromTheRowMenu(app, QStringLiteral("180.00"), QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Vehicle: ") + kTruck, kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFieldText(app, QStringLiteral("Cost"), QStringLiteral("180.00"));
    app.fill(QStringLiteral("Cost"), QStringLiteral("195"));
    app.screenshot(QStringLiteral("edit-record"));
    app.click(QStringLiteral("Save"));
    quorvane::testing::expectMessage(app, QStringLiteral("Updated successfully"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("195.00"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("1 Record"))) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("180.00"))) << shown(app).toStdString();
    expectShowing(app, QStringLiteral("Due in 15000 km"));
    app.scrollIntoView(app.find(QStringLiteral("195.00")));
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("record-edited"));
}

// The workshop's bill for the truck's full service, entered by hand as a supplier invoice: once it
// is saved the application offers to start the full-service reminder again from it, at the truck's
// odometer; confirmed, the service shows in the truck's history with the bill's amount and the next
// one falls due a full interval on.
void theFullServiceBill(RealApp& app)
{
    quorvane::testing::enterByHand(app, QStringLiteral("Credit Invoice"), QStringLiteral("How do you want to create the credit invoice?"),
        QStringLiteral("Create Credit Invoice"));
    if (::testing::Test::HasFatalFailure())
        return;
    app.fill(QStringLiteral("Invoice Number"), QStringLiteral("TS-2027-031"));
    app.fill(QStringLiteral("Business"), QStringLiteral("Truck Service Sofia"));
    app.screenshot(QStringLiteral("full-service-bill-empty"));
    app.fill(QStringLiteral("Type"), QStringLiteral("Full"));
    app.clickItem(QStringLiteral("Full Service"));
    app.fill(QStringLiteral("Description"), QStringLiteral("Full service CA 1234 AB"));
    app.fill(QStringLiteral("Quantity"), QStringLiteral("1"));
    app.fill(QStringLiteral("Unit Price"), QStringLiteral("640"));
    app.fill(QStringLiteral("Tax Rate:"), QStringLiteral("20"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 768.00"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("full-service-bill"));
    app.click(QStringLiteral("Save Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Confirm Full Service"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("EUR 640.00"))) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    // The odometer the workshop wrote on its bill.
    app.fill(QStringLiteral("Odometer at service"), QStringLiteral("123457"));
    app.screenshot(QStringLiteral("confirm-full-service"));
    app.click(QStringLiteral("Confirm selected"));
    quorvane::testing::expectMessage(app, QStringLiteral("Full Service reminder updated for 1 vehicle(s)."));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Credit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("TS-2027-031"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("full-service-bill-saved"));

    openTheMaintenance(app);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(app.waitFor(QStringLiteral("Next Full Service: 148,457 km"), kSlow)) << shown(app).toStdString();
    expectShowing(app, QStringLiteral("Due in 25000 km"));
    EXPECT_FALSE(app.shows(QStringLiteral("Attention Required"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("640.00"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("2 Records"))) << shown(app).toStdString();
    app.scrollIntoView(app.find(QStringLiteral("640.00")));
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("full-service-reset"));
}

// The fleet's figures of the day on its overview, as one line.
void expectTheFleetsFigures(RealApp& app, const QString& figures)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Fleet"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management")));
    app.click(QStringLiteral("Overview"));
    ASSERT_TRUE(app.waitFor(figures, kSlow)) << shown(app).toStdString();
}

// The truck into the workshop for its brakes, through the availability's own dialog on its page:
// the fleet's figures count it there, and the fleet's filter by availability lists it alone.
void intoTheWorkshop(RealApp& app)
{
    quorvane::testing::openTruck(app, kTruck);
    if (::testing::Test::HasFatalFailure())
        return;
    app.click(QStringLiteral("Overview"));
    app.click(QStringLiteral("Change availability"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Work performed and reason"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.click(QStringLiteral("Available"));
    app.clickItem(QStringLiteral("In workshop"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Expected return"))) << shown(app).toStdString();
    app.fill(QStringLiteral("Work performed and reason"), QStringLiteral("Brake pads worn, in for new ones"));
    app.screenshot(QStringLiteral("availability-form"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Work performed and reason"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("in-workshop"));

    expectTheFleetsFigures(app, QStringLiteral("Available: 1   ·   In workshop: 1   ·   Out of service: 0   ·   Unavailable: 0   ·   "
                                               "Open defects: 0   ·   Repair jobs: 0   ·   No recorded inspection: 2"));
    if (::testing::Test::HasFatalFailure())
        return;
    app.screenshot(QStringLiteral("fleet-figures"));

    app.click(QStringLiteral("Vehicles"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 vehicles"), kSlow)) << shown(app).toStdString();
    // The filter's button, its name in the tooltip.
    app.click(QStringLiteral("⚲"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Exact filters"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Any status"));
    app.clickItem(QStringLiteral("In workshop"));
    app.screenshot(QStringLiteral("filter-panel"));
    app.click(QStringLiteral("Apply"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 vehicles"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(kTruck)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("CB 5678 AB"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("⚲ 1"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("filtered"));
}

// In Bulgarian at the least width: the fleet's filter cleared, the truck back from the workshop
// through its availability's dialog, its maintenance as it stands after both services, and the
// fleet's alerts card with nothing left to do.
void inBulgarian(RealApp& app)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    if (::testing::Test::HasFatalFailure())
        return;
    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Автопарк"));
    app.click(QStringLiteral("Превозни средства"));
    app.click(QStringLiteral("⚲ 1"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Точни филтри"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("В сервиз"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("filter-panel-bg"));
    quorvane::testing::expectBulgarianOnlyButServiceDistances(app);
    app.click(QStringLiteral("Изчисти всичко"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Всички състояния"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Приложи"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("CB 5678 AB"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("⚲"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("fleet-bg"));
    quorvane::testing::expectBulgarianOnlyButServiceDistances(app);

    // The brakes done: the truck back in service.
    app.doubleClickItem(kTruck);
    ASSERT_TRUE(app.waitFor(QStringLiteral("3D модел"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Преглед"));
    app.click(QStringLiteral("Промени готовността"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Извършена работа и основание"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    EXPECT_TRUE(app.shows(QStringLiteral("Очаквано връщане"))) << shown(app).toStdString();
    app.click(QStringLiteral("В сервиз"));
    app.clickItem(QStringLiteral("В готовност"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Очаквано връщане"))) << shown(app).toStdString();
    app.fill(QStringLiteral("Извършена работа и основание"), QStringLiteral("New pads fitted, road tested"));
    app.screenshot(QStringLiteral("availability-form-bg"));
    quorvane::testing::expectBulgarianOnlyButServiceDistances(app);
    app.click(QStringLiteral("Запази"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Извършена работа и основание"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("back-in-service-bg"));
    quorvane::testing::expectBulgarianOnlyButServiceDistances(app);

    // Its maintenance after the oil change and the full service.
    app.click(QStringLiteral("Поддръжка"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Статус на поддръжка"), kSlow)) << shown(app).toStdString();
    expectShowing(app, QStringLiteral("Дължим след 15000 км"));
    expectShowing(app, QStringLiteral("Дължим след 25000 км"));
    EXPECT_TRUE(app.shows(QStringLiteral("Смяна на масло"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Пълно обслужване"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 записа"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("maintenance-bg"));
    quorvane::testing::expectBulgarianOnlyButServiceDistances(app);

    // Nothing left for the fleet to do: its alerts card says so, and its figures count both trucks
    // ready.
    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Автопарк"));
    app.click(QStringLiteral("Превозни средства"));
    app.click(QStringLiteral("Сигнали за поддръжка на автопарка"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Всички камиони са наред"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Камиони без проблеми с поддръжката: 2"))) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("alerts-card-bg"));
    quorvane::testing::expectBulgarianOnlyButServiceDistances(app);
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Всички камиони са наред"))) << shown(app).toStdString();
    app.click(QStringLiteral("Преглед"));
    expectShowing(app, QStringLiteral("В готовност: 2"));
    EXPECT_TRUE(app.shows(QStringLiteral("В сервиз: 0"))) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("fleet-figures-bg"));
    quorvane::testing::expectBulgarianOnlyButServiceDistances(app);
}

void walk(RealApp& app)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::addTruck(app, kTruck);
    quorvane::testing::connectGps(app);
    quorvane::testing::addTruck(app, QStringLiteral("CB 5678 AB"));
    anOilChangeOverdue(app);
    if (::testing::Test::HasFatalFailure())
        return;
    app.press(Qt::Key_Escape);
    openTheMaintenance(app);
    if (::testing::Test::HasFatalFailure())
        return;
    theOilChangeRecorded(app);
    if (::testing::Test::HasFatalFailure())
        return;
    app.click(QStringLiteral("Finance"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Revenue Breakdown"), kSlow));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No invoices yet"), kSlow)) << shown(app).toStdString();
    theFullServiceBill(app);
    if (::testing::Test::HasFatalFailure())
        return;
    intoTheWorkshop(app);
    if (::testing::Test::HasFatalFailure())
        return;
    inBulgarian(app);
}

} // namespace

TEST(MaintenanceJourney, ATrucksMaintenanceAndTheFleetsOperations)
{
    RealApp app(QStringLiteral("maintenance"));
    quorvane::testing::watchMessages(&app.window());
    quorvane::testing::walkThrough(app, [&] { walk(app); });
    quorvane::testing::expectNoneRefusedOnTheWay();
}
