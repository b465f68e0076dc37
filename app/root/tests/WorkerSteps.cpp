/*
 * Drives the running app by its visible texts: open a page, wait for a text that shows it has
 * loaded, then fill, click and save. One step creates a work order and hands back its number; the
 * other two find a worker by name and change him. A failed wait adds what the app shows to the
 * test's failure. A failed step returns early without stopping its caller, which has to look at
 * the result before it goes on.
 */
#include "JourneySteps.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

// The walks' steps for a worker: his first completed work order, his form and his truck.

namespace quorvane::testing {

// Returns a value, so gtest's ASSERT macros cannot be used here. ADD_FAILURE is not fatal: a
// caller learns of an early stop from the empty number, not from HasFatalFailure().
QString aCompletedWorkOrderOfToday(RealApp& app, const QString& supplier, const QString& truck, const QString& driver)
{
    beginTheFirstWorkOrder(app);
    if (!app.waitFor(QStringLiteral("Search shippers"), kSlow)) {
        ADD_FAILURE() << shown(app).toStdString();
        return {};
    }
    app.fill(QStringLiteral("Search or type new Supplier name"), supplier);
    // Only the first seven characters are typed, to narrow the list; the click then needs the full
    // text of the entry.
    app.fill(QStringLiteral("Truck plate number"), truck.left(7));
    app.clickItem(truck);
    // Types the first word alone: "First Last" searches for "First", then the full name is
    // clicked.
    app.fill(QStringLiteral("Driver name (optional)"), driver.section(u' ', 0, 0));
    app.clickItem(driver);
    stopsOfToday(app, {QStringLiteral("Sofia"), QStringLiteral("Sofia, Bulgaria")}, {QStringLiteral("Plovdiv"), QStringLiteral("Plovdiv, Bulgaria")});
    // A fatal failure inside a helper ends that helper only, so it is checked here before going
    // on.
    if (::testing::Test::HasFatalFailure())
        return {};
    app.screenshot(QStringLiteral("work-order"));
    const QString number = createTheWorkOrder(app);
    if (number.isEmpty()) {
        ADD_FAILURE() << shown(app).toStdString();
        return {};
    }

    // Driven and done: completed from its detail.
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    if (!app.waitFor(number, kSlow)) {
        ADD_FAILURE() << shown(app).toStdString();
        return {};
    }
    app.clickItem(number);
    if (!app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) {
        ADD_FAILURE() << shown(app).toStdString();
        return {};
    }
    app.click(QStringLiteral("More"));
    app.clickItem(QStringLiteral("Mark as Completed"));
    // These two checks do not stop the step: the number is returned even when they fail.
    EXPECT_TRUE(app.waitFor(QStringLiteral("Completed"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("2/2"))) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("work-order-completed"));
    return number;
}

void editTheWorker(RealApp& app, const QString& name, const QList<std::pair<QString, QString>>& fields, const QString& shot)
{
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Workers"));
    ASSERT_TRUE(app.waitFor(name, kSlow)) << shown(app).toStdString();
    app.clickItem(name);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Payment Rates"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Per Day Rate"))) << shown(app).toStdString();
    // Filled in list order; an empty list saves the form as it stands.
    for (const auto& [label, value] : fields)
        app.fill(label, value);
    app.screenshot(shot);
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Worker saved successfully"), kSlow)) << shown(app).toStdString();
}

void assignTheTruck(RealApp& app, const QString& name, const QString& plate)
{
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Workers"));
    ASSERT_TRUE(app.waitFor(name, kSlow)) << shown(app).toStdString();
    app.clickItem(name);
    app.click(QStringLiteral("Assign truck"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search trucks"), kSlow)) << shown(app).toStdString();
    app.clickItem(plate);
    app.click(QStringLiteral("Save"));
    // The search field going away is the sign that the dialog closed after saving.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Search trucks"), kSlow)) << shown(app).toStdString();
}

} // namespace quorvane::testing
