// A dispatcher building a hard work order in the editor through the real window, as a person does
// it: only clicks on what is shown, typed keys, Enter, Escape and Tab. Four stops added, one moved
// up from its handle's menu and one deleted, an appointment window typed the wrong way round, a
// stop left half filled, the price by the kilometre; the order saved, opened again with everything
// kept, and left with its changes kept and then dropped. Each step checks what the user sees and
// leaves a picture in <build>/screenshots/editor/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/tests/ui/OutsideScopeReads.h"
#include "core/util/SofiaTime.h"
#include "root/MainWindow.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quorvane;
using quorvane::testing::RealApp;

namespace {

using quorvane::testing::kSlow;
using quorvane::testing::shown;

void walk(RealApp& app);

} // namespace

TEST(EditorJourney, AHardWorkOrderBuiltInTheEditorThroughTheRealWindow)
{
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    RealApp app(QStringLiteral("editor"));
    quorvane::testing::walkThrough(app, [&] { walk(app); });
    quorvane::testing::expectTheWalksEnd(outsideScopeReads);
}

namespace {

// The text of the address field of the stop `activity` ("Activity 2"); empty when none shows.
QString addressOf(const RealApp& app, const QString& activity)
{
    QWidget* address = app.fieldNear(activity, QStringLiteral("Address"));
    return address ? address->property("text").toString() : QString();
}

// Waits until the stops' addresses read `addresses`, the first stop's first.
void expectStops(const RealApp& app, const QStringList& addresses)
{
    const auto current = [&] {
        QStringList now;
        for (qsizetype i = 0; i < addresses.size(); ++i)
            now.append(addressOf(app, QStringLiteral("Activity %1").arg(i + 1)));
        return now;
    };
    const auto matches = [&] {
        const QStringList now = current();
        for (qsizetype i = 0; i < addresses.size(); ++i)
            if (!now[i].contains(addresses[i]))
                return false;
        return !app.find(QStringLiteral("Activity %1").arg(addresses.size() + 1));
    };
    ASSERT_TRUE(QTest::qWaitFor(matches, kSlow)) << current().join(u'|').toStdString() << "\n" << shown(app).toStdString();
}

// The stop `activity` added, its address typed and `offered` picked.
void addStop(RealApp& app, const QString& activity, const QString& typed, const QString& offered)
{
    quorvane::testing::addActivity(app, activity);
    if (::testing::Test::HasFatalFailure())
        return;
    app.fill(QStringLiteral("Search for address"), typed, activity);
    app.clickItem(offered);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Checking address…"), kSlow)) << shown(app).toStdString();
}

// The customer, the truck and four stops: Sofia, Plovdiv, Berlin and Port Varna; the port moved up
// before Berlin from its handle's menu, then Plovdiv deleted.
void fourStopsMovedAndOneDeleted(RealApp& app)
{
    quorvane::testing::beginTheFirstWorkOrder(app);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search shippers"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Search or type new Supplier name"));
    app.clickItem(QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Truck plate number"), QStringLiteral("CA 1234"));
    app.clickItem(QStringLiteral("CA 1234 AB"));
    quorvane::testing::stopsAddressed(app, {QStringLiteral("Sofia"), QStringLiteral("Sofia, Bulgaria")},
        {QStringLiteral("Plovdiv"), QStringLiteral("Plovdiv, Bulgaria")});
    addStop(app, QStringLiteral("Activity 3"), QStringLiteral("Lagerstrasse"), QStringLiteral("Lagerstrasse 5, Berlin, Germany"));
    addStop(app, QStringLiteral("Activity 4"), QStringLiteral("Port Varna"), QStringLiteral("Port Varna, Varna, Bulgaria"));
    if (app.shows(QStringLiteral("Select time type"))) {
        app.press(Qt::Key_Escape);
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type")));
    }
    expectStops(app, {QStringLiteral("Sofia"), QStringLiteral("Plovdiv"), QStringLiteral("Berlin"), QStringLiteral("Varna")});
    app.screenshot(QStringLiteral("four-stops"));

    // The port one place up, from the menu of its handle.
    QWidget* handle = app.findNear(QStringLiteral("Activity 4"), QStringLiteral("Drag to reorder stop"));
    ASSERT_NE(handle, nullptr) << shown(app).toStdString();
    app.rightClickMenuEntry(handle, QStringLiteral("Move up"));
    expectStops(app, {QStringLiteral("Sofia"), QStringLiteral("Plovdiv"), QStringLiteral("Varna"), QStringLiteral("Berlin")});
    app.screenshot(QStringLiteral("port-moved-up"));

    // Plovdiv deleted: the stops after it move up a number.
    app.clickNear(QStringLiteral("Activity 2"), QStringLiteral("Delete"));
    expectStops(app, {QStringLiteral("Sofia"), QStringLiteral("Varna"), QStringLiteral("Berlin")});
    app.screenshot(QStringLiteral("plovdiv-deleted"));
}

// The coming Sunday (today when it is one): a day Germany bans trucks.
QDate comingSunday()
{
    const QDate today = sofiaCalendarDay(Instant::nowUtc());
    return today.addDays((7 - today.dayOfWeek()) % 7);
}

// The loading's appointment window typed the wrong way round: refused in the dialog, which stays
// open until the end comes after the start. Then the unloading's day.
void anAppointmentWindow(RealApp& app)
{
    app.clickNear(QStringLiteral("Activity 1"), QStringLiteral("Set date and time"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select time type"))) << shown(app).toStdString();
    app.click(QStringLiteral("Interval"));
    app.fill(QStringLiteral("Start"), QStringLiteral("0900"));
    app.fill(QStringLiteral("End"), QStringLiteral("0830"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("End time must be after the start time"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("appointment-window-refused"));
    app.click(QStringLiteral("Save"));
    EXPECT_TRUE(app.shows(QStringLiteral("Select time type"))) << "the dialog stays open";
    EXPECT_TRUE(app.shows(QStringLiteral("End time must be after the start time")));
    app.fill(QStringLiteral("End"), QStringLiteral("1130"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("End time must be after the start time"))) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("Window duration: 2 h 30 min")); })) << shown(app).toStdString();
    app.screenshot(QStringLiteral("appointment-window"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type"))) << shown(app).toStdString();
    const QString today = sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("dd.MM.yyyy"));
    ASSERT_TRUE(app.findNear(QStringLiteral("Activity 1"), today + QStringLiteral("  09:00–11:30")) != nullptr) << shown(app).toStdString();
    app.screenshot(QStringLiteral("appointment-set"));

    // The unloading in Berlin on the coming Sunday, a day only: the highlighted day of the
    // calendar clicked, then the arrow keys to the Sunday.
    app.clickNear(QStringLiteral("Activity 3"), today);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select time type"))) << shown(app).toStdString();
    const QPointer<QCalendarWidget> grid = quorvane::testing::shownCalendar(app);
    ASSERT_NE(grid, nullptr);
    auto* days = grid->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    app.click(days->viewport(), days->visualRect(days->currentIndex()).center());
    for (int day = 0; day < sofiaCalendarDay(Instant::nowUtc()).daysTo(comingSunday()); ++day)
        app.press(Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid && grid->selectedDate() == comingSunday(); })) << "the calendar's day";
    app.screenshot(QStringLiteral("unloading-on-sunday"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type"))) << shown(app).toStdString();
    ASSERT_NE(app.findNear(QStringLiteral("Activity 3"), comingSunday().toString(QStringLiteral("dd.MM.yyyy"))), nullptr) << shown(app).toStdString();
}

// A fourth stop added (on the day of the one before it) and left without its address: the driver's instructions, which save the
// order first, name what it lacks, and Cancel keeps the editor as it was; the stop then deleted.
void aHalfFilledStop(RealApp& app)
{
    quorvane::testing::addActivity(app, QStringLiteral("Activity 4"));
    if (::testing::Test::HasFatalFailure())
        return;
    app.click(QStringLiteral("Copy instructions to driver"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Incomplete activities"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("The following activities have missing fields:"), QStringLiteral("Activity 4"),
             QStringLiteral("Missing: Address"), QStringLiteral("Do you want to save anyway? Incomplete activities will be ignored."),
             QStringLiteral("Save anyway")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("incomplete-activities"));
    app.clickNear(QStringLiteral("Save anyway"), QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Incomplete activities"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Add Work Order"))) << "the editor stays";
    app.clickNear(QStringLiteral("Activity 4"), QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Activity 4"))) << shown(app).toStdString();
    expectStops(app, {QStringLiteral("Sofia"), QStringLiteral("Varna"), QStringLiteral("Berlin")});
}

// The number that `pattern` captures in the first shown text it matches, its thousands' commas
// dropped ("1,722.6 km" gives 1722.6); negative when none shows.
double shownNumber(const RealApp& app, const QRegularExpression& pattern)
{
    for (const QString& text : app.visibleTexts()) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (match.hasMatch())
            return match.captured(1).remove(u',').toDouble();
    }
    return -1;
}

// What the pricing section shows for `kilometres` at `rate` euro a kilometre: the total's line and
// the formula under it.
QStringList perKilometreTotals(const QString& kilometres, const QString& rate)
{
    const QString sum = QString::number(kilometres.toDouble() * rate.toDouble(), 'f', 2);
    return {QStringLiteral("Total price (EUR): %1 EUR").arg(sum), QStringLiteral("%1 km × %2 EUR/km").arg(kilometres, rate)};
}

// The price by the kilometre: the kilometres the route gives, at 1.35 EUR a kilometre, and the
// total and its formula under them. The kilometres as the field shows them.
QString pricedByTheKilometre(RealApp& app)
{
    app.click(QStringLiteral("Fixed price"));
    app.clickItem(QStringLiteral("Per kilometre"));
    EXPECT_TRUE(app.waitFor(QStringLiteral("Total is calculated from distance × rate."), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Rate (EUR/km)"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    // The kilometres follow the route's whole length, which its breakdown shows to the tenth.
    static const QRegularExpression routeTotal(QStringLiteral("^([\\d,]+\\.\\d) km$"));
    double routed = -1;
    double kilometres = -1;
    QWidget* field = app.field(QStringLiteral("Kilometers"));
    EXPECT_NE(field, nullptr);
    if (!field)
        return {};
    EXPECT_TRUE(QTest::qWaitFor([&] {
        routed = shownNumber(app, routeTotal);
        bool read = false;
        kilometres = field->property("text").toString().toDouble(&read);
        return routed > 0 && read && std::abs(kilometres - routed) < 0.05;
    }, kSlow)) << "the route's " << routed << " km, the price's " << kilometres << " km: " << shown(app).toStdString();
    const QString typed = field->property("text").toString();
    app.fill(QStringLiteral("Rate (EUR/km)"), QStringLiteral("1.35"));
    const QStringList totals = perKilometreTotals(typed, QStringLiteral("1.35"));
    for (const QString& line : totals)
        EXPECT_TRUE(app.waitFor(line, kSlow)) << line.toStdString() << " not on " << shown(app).toStdString();
    app.scrollIntoView(app.find(totals.last()));
    app.screenshot(QStringLiteral("priced-by-the-kilometre"));
    return typed;
}

// The button `text` of a strip that scrolls sideways, brought into its view with clicks on the
// arrow at the right end of the strip's scroll bar.
void clickAcross(RealApp& app, const QString& text)
{
    QWidget* button = app.find(text);
    ASSERT_NE(button, nullptr) << shown(app).toStdString();
    QAbstractScrollArea* strip = nullptr;
    for (QWidget* p = button->parentWidget(); p && !strip; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && area->horizontalScrollBar()->maximum() > 0)
            strip = area;
    ASSERT_NE(strip, nullptr) << text.toStdString() << " stands in no strip that scrolls sideways";
    QScrollBar* bar = strip->horizontalScrollBar();
    const QPointer<QWidget> target(button);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!target)
            return false;
        const QRect shown(target->mapTo(strip->viewport(), QPoint(0, 0)), target->size());
        if (strip->viewport()->rect().contains(shown))
            return true;
        app.click(bar, QPoint(bar->width() - 4, bar->height() / 2));
        return false;
    }, kSlow)) << text.toStdString() << " never came into the strip's view";
    app.click(button);
}

// A figure as the route panels show it ("1,499.1 km", "€299.82"), as a number.
double figure(QString text)
{
    static const QRegularExpression notPartOfTheNumber(QStringLiteral("[^\\d.]"));
    return text.remove(notPartOfTheNumber).toDouble();
}

// The second leg's second alternative chosen on the map: the route's whole distance, driving time
// and tolls follow it, as the legs' breakdown adds them up, and so do the kilometres of the price
// and its total. The kilometres as the price's field shows them then.
QString aLegChanged(RealApp& app, const QString& kilometresBefore)
{
    const QString distanceBefore = quorvane::testing::shownAfter(app, QStringLiteral("Total Distance"));
    const QString tollsBefore = quorvane::testing::shownAfter(app, QStringLiteral("Total Tolls"));
    clickAcross(app, QStringLiteral("Leg 2 · B · 1499 km · 18h 44m"));
    if (::testing::Test::HasFatalFailure())
        return {};
    // Priced once chosen: its chip then shows the leg's tolls too, still in view where it was chosen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("Leg 2 · B · 1499 km · 18h 44m · €")); }, kSlow)) << shown(app).toStdString();
    const QString chosen = quorvane::testing::shownStartingWith(app, QStringLiteral("Leg 2 · B · 1499 km · 18h 44m · €"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QWidget* chip = app.find(chosen);
        return chip && !chip->visibleRegion().isEmpty();
    }, kSlow)) << chosen.toStdString() << " scrolled out of its line";
    EXPECT_TRUE(QTest::qWaitFor([&] { return quorvane::testing::shownAfter(app, QStringLiteral("Total Tolls")) != tollsBefore; }, kSlow))
        << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    const QString distance = quorvane::testing::shownAfter(app, QStringLiteral("Total Distance"));
    const QString tolls = quorvane::testing::shownAfter(app, QStringLiteral("Total Tolls"));
    EXPECT_NE(distance, distanceBefore);
    app.screenshot(QStringLiteral("leg-changed"));

    app.click(QStringLiteral("Leg breakdown"));
    const QStringList first = quorvane::testing::shownAfterLabel(app, QStringLiteral("Route 1 → 2"), 4);
    const QStringList second = quorvane::testing::shownAfterLabel(app, QStringLiteral("Route 2 → 3"), 4);
    EXPECT_EQ(first.value(0), QStringLiteral("1000 Sofia, Bulgaria → Port Varna, 9000 Varna, Bulgaria")) << shown(app).toStdString();
    EXPECT_EQ(second.value(0), QStringLiteral("Port Varna, 9000 Varna, Bulgaria → Lagerstraße 5, 10115 Berlin, Germany"))
        << shown(app).toStdString();
    EXPECT_EQ(std::lround(figure(second.value(1))), 1499) << "the chosen alternative's length: " << second.join(u'|').toStdString();
    EXPECT_NEAR(figure(first.value(1)) + figure(second.value(1)), figure(distance), 0.11) << first.join(u'|').toStdString() << " and "
        << second.join(u'|').toStdString() << " make " << distance.toStdString();
    EXPECT_EQ(QStringLiteral("€") + QString::number(figure(first.value(3)) + figure(second.value(3)), 'f', 2), tolls)
        << first.join(u'|').toStdString() << " and " << second.join(u'|').toStdString();
    app.screenshot(QStringLiteral("leg-breakdown"));
    // Escape, which the open popup takes while it holds the keyboard.
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_NE(popup, nullptr);
    if (popup)
        QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_TRUE(app.waitUntilGone(QStringLiteral("Route 2 → 3"))) << shown(app).toStdString();

    QWidget* field = app.field(QStringLiteral("Kilometers"));
    EXPECT_NE(field, nullptr);
    if (!field)
        return {};
    double kilometres = -1;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        kilometres = field->property("text").toString().toDouble();
        return field->property("text").toString() != kilometresBefore && std::abs(kilometres - figure(distance)) < 0.05;
    }, kSlow)) << "the price's " << kilometres << " km for the route's " << distance.toStdString();
    const QString typed = field->property("text").toString();
    const QStringList totals = perKilometreTotals(typed, QStringLiteral("1.35"));
    for (const QString& line : totals)
        EXPECT_TRUE(app.waitFor(line, kSlow)) << line.toStdString() << " not on " << shown(app).toStdString();
    app.scrollIntoView(app.find(totals.last()));
    app.screenshot(QStringLiteral("leg-changed-price"));
    return typed;
}

// The arrival notifications, opened from their section's title: the fleet's truck has no GPS link,
// which they need, and the editor says so.
void arrivalNotificationsWithoutGps(RealApp& app)
{
    app.click(QStringLiteral("Arrival Notifications"));
    const QString needsGps = QStringLiteral("This Fleet truck needs an active GPS link before order arrival notifications can be enabled.");
    ASSERT_TRUE(app.waitFor(needsGps, kSlow)) << shown(app).toStdString();
    app.scrollIntoView(app.find(needsGps));
    app.screenshot(QStringLiteral("arrival-notifications"));
}

// The open order's editor, from its detail: ends once the editor shows its stops.
void editTheOrder(RealApp& app, const QString& invoice, const QString& edit, const QString& title, const QString& stops)
{
    ASSERT_TRUE(QTest::qWaitFor([&] {
        app.clickNear(invoice, edit);
        return app.waitFor(title, 3000);
    }, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(stops, kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
}

// Saved, and opened again from the list: the stops in their order with the loading's window, the
// price by the kilometre at its rate.
QString savedAndOpenedAgain(RealApp& app, const QString& kilometres)
{
    const QString number = quorvane::testing::createTheWorkOrder(app);
    EXPECT_FALSE(number.isEmpty()) << shown(app).toStdString();
    if (number.isEmpty())
        return {};
    app.screenshot(QStringLiteral("saved"));
    app.clickItem(number);
    EXPECT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitUntilGone(QStringLiteral("Loading data..."), kSlow)) << shown(app).toStdString();
    const QString total = perKilometreTotals(kilometres, QStringLiteral("1.35")).first().section(u' ', -2);
    EXPECT_TRUE(app.waitFor(total, kSlow)) << total.toStdString() << " not on " << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("detail"));

    editTheOrder(app, QStringLiteral("Invoice"), QStringLiteral("Edit"), QStringLiteral("Edit Work Order"), QStringLiteral("Activity 3"));
    if (::testing::Test::HasFatalFailure())
        return {};
    expectStops(app, {QStringLiteral("Sofia"), QStringLiteral("Varna"), QStringLiteral("Berlin")});
    const QString today = sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_NE(app.findNear(QStringLiteral("Activity 1"), today + QStringLiteral("  09:00–11:30")), nullptr) << shown(app).toStdString();
    EXPECT_NE(app.findNear(QStringLiteral("Activity 3"), comingSunday().toString(QStringLiteral("dd.MM.yyyy"))), nullptr) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Per kilometre"))) << shown(app).toStdString();
    quorvane::testing::expectFieldText(app, QStringLiteral("Rate (EUR/km)"), QStringLiteral("1.35"));
    for (const QString& line : perKilometreTotals(kilometres, QStringLiteral("1.35")))
        EXPECT_TRUE(app.waitFor(line, kSlow)) << line.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("opened-again"));
    return number;
}

// The rate changed, then the editor left: asked first; Keep Editing keeps the change, Discard
// Changes leaves the order as it was saved.
void leftWithChanges(RealApp& app, const QString& kilometres)
{
    app.fill(QStringLiteral("Rate (EUR/km)"), QStringLiteral("1.60"));
    const QStringList changed = perKilometreTotals(kilometres, QStringLiteral("1.60"));
    ASSERT_TRUE(app.waitFor(changed.first(), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Unsaved Changes"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("You have unsaved changes. Do you want to discard them?"), QStringLiteral("Keep Editing"),
             QStringLiteral("Discard Changes"), QStringLiteral("Save")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("unsaved-changes"));
    app.click(QStringLiteral("Keep Editing"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Unsaved Changes"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Edit Work Order")));
    quorvane::testing::expectFieldText(app, QStringLiteral("Rate (EUR/km)"), QStringLiteral("1.60"));
    EXPECT_TRUE(app.shows(changed.first())) << shown(app).toStdString();
    app.screenshot(QStringLiteral("kept-editing"));

    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Unsaved Changes"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Discard Changes"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Work Order"), kSlow)) << shown(app).toStdString();
    const QString saved = perKilometreTotals(kilometres, QStringLiteral("1.35")).first().section(u' ', -2);
    EXPECT_TRUE(app.waitFor(saved, kSlow)) << saved.toStdString() << " not on " << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("discarded"));
    editTheOrder(app, QStringLiteral("Invoice"), QStringLiteral("Edit"), QStringLiteral("Edit Work Order"), QStringLiteral("Activity 3"));
    if (::testing::Test::HasFatalFailure())
        return;
    quorvane::testing::expectFieldText(app, QStringLiteral("Rate (EUR/km)"), QStringLiteral("1.35"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Work Order"), kSlow)) << "no question without a change: " << shown(app).toStdString();
}

// What the traffic-ban page shows of a warning, in the language it is walked in.
struct BanWarning {
    QString page;
    QString warnings;
    QString group;
    QString open;
    QString row;
};

// The traffic-ban page from the navigation, the warning's group opened from its heading and the
// page turned down to its row.
void theWarning(RealApp& app, const BanWarning& warning)
{
    app.click(warning.page);
    ASSERT_TRUE(app.waitFor(warning.warnings, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(warning.group, kSlow)) << shown(app).toStdString();
    app.click(warning.group);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* open = app.find(warning.open);
        if (open)
            app.scrollIntoView(open);
        return open && app.shows(warning.row);
    }, kSlow)) << shown(app).toStdString();
}

// The traffic bans: Germany's Sunday ban, the day the order unloads in Berlin, warns of the order;
// its Open leads to the order's editor.
void theSundayBanWarns(RealApp& app, const QString& number)
{
    const QString ban = QStringLiteral("Germany on ") + QLocale(QLocale::English).toString(comingSunday(), QStringLiteral("d MMM yyyy"));
    const QString row = QStringLiteral("CA 1234 AB / WO ") + number;
    theWarning(app, {QStringLiteral("Traffic bans"), QStringLiteral("Work-order warnings"), ban, QStringLiteral("Open"), row});
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(quorvane::testing::shownAfterLabel(app, ban, 3), (QStringList{QStringLiteral("1 work order • 00:00 - 22:00"), row,
                                                                  QStringLiteral("00:00 - 22:00")}))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("traffic-ban-warning"));
    app.clickNear(row, QStringLiteral("Open"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Work Order"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity 3"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    quorvane::testing::expectFieldText(app, QStringLiteral("Work Order Number"), number);
    app.screenshot(QStringLiteral("traffic-ban-order"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Work Order"), kSlow)) << shown(app).toStdString();
}

// Bulgarian at the window's least width: the order's detail, its editor with the legs' breakdown,
// the loading's window typed the wrong way round, the question on leaving with a change, and the
// Sunday's traffic-ban warning.
void inBulgarian(RealApp& app, const QString& number)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    app.screenshot(QStringLiteral("settings-bg"));
    quorvane::testing::openTheOrderInBulgarian(app, number);
    app.screenshot(QStringLiteral("detail-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    editTheOrder(app, QStringLiteral("Фактура"), QStringLiteral("Редактирай"), QStringLiteral("Редактирай заявка"), QStringLiteral("Дейност 3"));
    if (::testing::Test::HasFatalFailure())
        return;
    app.screenshot(QStringLiteral("editor-bg"));
    quorvane::testing::expectBulgarianOnlyBesideTheRoutes(app);
    // The legs' breakdown, closed with Escape as before.
    app.click(QStringLiteral("Отсечки по маршрута"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Маршрут 2 → 3"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("leg-breakdown-bg"));
    quorvane::testing::expectBulgarianOnlyBesideTheRoutes(app);
    if (QWidget* popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Маршрут 2 → 3"))) << shown(app).toStdString();

    const QString today = sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("dd.MM.yyyy"));
    app.clickNear(QStringLiteral("Дейност 1"), today + QStringLiteral("  09:00–11:30"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Изберете тип час"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Край"), QStringLiteral("0830"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Крайният час трябва да е след началния"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("appointment-refused-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Изберете тип час"))) << shown(app).toStdString();
    EXPECT_NE(app.findNear(QStringLiteral("Дейност 1"), today + QStringLiteral("  09:00–11:30")), nullptr) << "the window as it was";

    app.fill(QStringLiteral("Тарифа (EUR/км)"), QStringLiteral("1.60"));
    app.scrollIntoView(app.find(QStringLiteral("Отказ")));
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Незапазени промени"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Имате незапазени промени. Искате ли да ги отхвърлите?"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("unsaved-changes-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    app.click(QStringLiteral("Отхвърли промените"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Редактирай заявка"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));

    // The Sunday's warning among the traffic bans.
    theWarning(app, {QStringLiteral("Забрани за движение"), QStringLiteral("Предупреждения за заявки"),
                        QStringLiteral("Германия на ") + QLocale(QLocale::Bulgarian).toString(comingSunday(), QStringLiteral("d MMM yyyy")),
                        QStringLiteral("Отвори"), QStringLiteral("CA 1234 AB / Заявка ") + number});
    if (::testing::Test::HasFatalFailure())
        return;
    app.screenshot(QStringLiteral("traffic-ban-warning-bg"));
    quorvane::testing::expectBulgarianOnly(app);
}

void walk(RealApp& app)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::addCustomer(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("office@balkancargo.bg"), QStringLiteral("BG123456789"));
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    fourStopsMovedAndOneDeleted(app);
    anAppointmentWindow(app);
    aHalfFilledStop(app);
    const QString kilometres = aLegChanged(app, pricedByTheKilometre(app));
    arrivalNotificationsWithoutGps(app);
    const QString number = savedAndOpenedAgain(app, kilometres);
    leftWithChanges(app, kilometres);
    theSundayBanWarns(app, number);
    inBulgarian(app, number);
}

} // namespace
