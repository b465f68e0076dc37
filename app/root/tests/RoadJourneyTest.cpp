// A new user's trucks on the road through the real window, as a person does it: only clicks on
// what is shown, typed keys, Enter, Escape and Tab. Each step checks what the user sees and leaves
// a picture in <build>/screenshots/road/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/tests/ui/OutsideScopeReads.h"
#include "core/util/SofiaTime.h"
#include "root/MainWindow.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QDate>
#include <QRegularExpression>
#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::addTruck;
using quorvane::testing::expectBulgarianOnly;

namespace {

using quorvane::testing::kSlow;

void walk(RealApp& app);

} // namespace

TEST(RoadJourney, TrucksOnTheRoadThroughTheRealWindow)
{
    // The first failed check ends the walk: every later step stands on the ones before it.
    GTEST_FLAG_SET(throw_on_failure, true);
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    RealApp app(QStringLiteral("road"));
    quorvane::testing::walkThrough(app, [&] { walk(app); });
    quorvane::testing::expectTheWalksEnd(outsideScopeReads);
}

namespace {

// The map the user sees now (the widest shown one).
QWidget* shownMap(const RealApp& app)
{
    QWidget* widest = nullptr;
    for (QWidget* w : app.window().findChildren<QWidget*>())
        if (w->inherits("quorvane::TileMapWidget") && w->isVisible() && (!widest || w->width() > widest->width()))
            widest = w;
    return widest;
}

// The shown item view inside the widget named `inside`.
QAbstractItemView* shownList(const RealApp& app, const QString& inside)
{
    for (QWidget* box : app.window().findChildren<QWidget*>(inside))
        for (QAbstractItemView* view : box->findChildren<QAbstractItemView*>())
            if (view->isVisible())
                return view;
    return nullptr;
}

// The next Sunday from today (today when it is one): the day the calendar bans Germany.
QDate nextSunday()
{
    const QDate today = sofiaCalendarDay(Instant::nowUtc());
    return today.addDays((7 - today.dayOfWeek()) % 7);
}

// The traffic-ban calendar of the coming days, a country's work-order warnings and its alerts.
void trafficBans(RealApp& app)
{
    app.click(QStringLiteral("Traffic bans"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Country filter"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // Germany's Sunday ban among the days ahead, by date and weekday.
    const QString sunday = QLocale(QLocale::English).toString(nextSunday(), QStringLiteral("dd.MM.yyyy, dddd"));
    ASSERT_TRUE(app.waitFor(sunday, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Germany")));
    EXPECT_TRUE(app.shows(QStringLiteral("Night driving 22:00 - 05:00")));
    app.screenshot(QStringLiteral("traffic-bans"));
    app.click(QStringLiteral("All countries"));
    app.clickItem(QStringLiteral("Germany (DE)"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No work orders currently match traffic-ban countries.")));
    // Germany's alerts on: the chip shows it chosen.
    app.click(QStringLiteral("Germany alerts"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* chip = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Germany alerts")));
        return chip && chip->isChecked();
    }, kSlow));
    app.screenshot(QStringLiteral("traffic-bans-germany"));
}

// A photographed page through Scan to PDF: the page editor, then one PDF saved where the user
// says, as the screen then tells.
void scanToPdf(RealApp& app)
{
    const QString image = quorvane::testing::photoOfAPaper(app, QStringLiteral("cmr-page.png"), QStringLiteral("CMR 0042"));
    ASSERT_FALSE(image.isEmpty());

    app.click(QStringLiteral("Scan to PDF"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Drop CMR images here"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("scan"));
    app.click(QStringLiteral("Choose images"));
    quorvane::testing::chooseFile(app, image);
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Paper edges detected — review and confirm"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("scan-page"));
    // The page's button under its preview (the page list names the step too).
    QAbstractButton* confirm = nullptr;
    for (QWidget* w : app.findAll(QStringLiteral("Confirm this page")))
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            confirm = button;
    ASSERT_NE(confirm, nullptr);
    app.click(confirm);
    ASSERT_TRUE(app.waitFor(QStringLiteral("All pages are confirmed. The PDF is ready."), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("scan-confirmed"));
    app.click(QStringLiteral("Save PDF"));
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, kSlow));
    app.screenshot(QStringLiteral("scan-save-dialog"));
    const QString pdf = app.folder().filePath(QStringLiteral("cmr-0042.pdf"));
    app.type(pdf);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("PDF saved to ") + pdf, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("scan-saved"));
    QFile saved(pdf);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.read(5) == "%PDF-");
}

// Bulgarian in the settings, the window at its least width: the live map with its vehicle panel
// and the traffic bans.
void bulgarianAtTheLeastWidth(RealApp& app)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    app.screenshot(QStringLiteral("settings-bg"));

    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    // The selected vehicle's panel, under the map at this width.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Сподели локация"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Планирай маршрут")));
    app.screenshot(QStringLiteral("gps-bg"));
    expectBulgarianOnly(app);
    // Its sharing, with the link made before.
    app.click(QStringLiteral("Сподели локация"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Активни връзки (1)"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("share-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Активни връзки (1)")));

    // The truck's day on the history screen, from the map's view switch: the day asked before.
    app.click(QStringLiteral("История"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Детайли за историята · 1 период"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("history-bg"));
    expectBulgarianOnly(app);

    app.click(QStringLiteral("Забрани за движение"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Филтър по държава"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("traffic-bans-bg"));
    expectBulgarianOnly(app);

    app.click(QStringLiteral("Сканиране в PDF"));
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("scan-bg"));
    expectBulgarianOnly(app);
}

// A geofence placed on the map for the truck, listed, renamed, and its alerts.
void geofenceFromTheMap(RealApp& app)
{
    app.clickItem(QStringLiteral("Map"));
    app.click(QStringLiteral("New Geofence"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select a point on the map for the geofence center."), kSlow))
        << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("geofence-new"));
    app.click(QStringLiteral("Select Trucks"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select all trucks")));
    app.clickItem(QStringLiteral("CA 1234 AB — Iveco Daily"));
    app.screenshot(QStringLiteral("geofence-trucks"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select all trucks")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 trucks selected")));
    // The centre: a click on the shown map.
    QWidget* map = shownMap(app);
    ASSERT_NE(map, nullptr);
    app.click(map, map->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QStringList shown = app.visibleTexts();
        return std::any_of(shown.begin(), shown.end(), [](const QString& t) { return t.startsWith(QStringLiteral("Selected center: ")); });
    }, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("geofence-pin"));
    app.click(QStringLiteral("Create Geofence"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select Trucks"), kSlow)) << "the form starts again";
    app.screenshot(QStringLiteral("geofence-created"));
    app.click(QStringLiteral("Manage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("GF CA 1234 AB ")); }, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("geofence-manage"));

    // Its menu: the three dots at the row's right end.
    QAbstractItemView* list = shownList(app, QStringLiteral("geofence-workspace"));
    ASSERT_NE(list, nullptr);
    const QRect row = list->visualRect(list->model()->index(0, 0));
    app.click(list->viewport(), QPoint(row.right() - 24, row.center().y()));
    app.clickItem(QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Geofence"), kSlow));
    app.screenshot(QStringLiteral("geofence-edit"));
    app.fill(QStringLiteral("Name"), QStringLiteral("Sofia depot"));
    app.click(QStringLiteral("Email Notification"));
    // E-mail alerts go through the user's Gmail, which this user has not connected: the dialog
    // says so and the push alerts alone are kept.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Connect Gmail before enabling geofence email alerts"), kSlow));
    app.screenshot(QStringLiteral("geofence-edit-alerts"));
    app.click(QStringLiteral("Email Notification"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Recipient emails")));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Geofence"), kSlow));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Sofia depot"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("GF CA 1234 AB ")));
    app.screenshot(QStringLiteral("geofence-renamed"));
}

// The truck's live location shared with a customer from its panel on the map: the link made, and
// listed with the vehicle's sharing afterwards.
void shareTheLocation(RealApp& app)
{
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add GPS"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.clickItem(QStringLiteral("Vehicles"));
    app.click(QStringLiteral("CA1234AB"));
    app.clickItem(QStringLiteral("Map"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Share Location"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The panel names the linked truck once the fleet's match is read, a moment after it opens.
    EXPECT_TRUE(app.waitFor(QStringLiteral("Iveco · Daily"), kSlow)) << "the linked truck";
    app.screenshot(QStringLiteral("gps-map-selected"));
    app.click(QStringLiteral("Share Location"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Share Link"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("share-dialog"));
    app.fill(QStringLiteral("Audience name"), QStringLiteral("Balkan Cargo"));
    app.click(QStringLiteral("1 Day"));
    app.screenshot(QStringLiteral("share-filled"));
    app.click(QStringLiteral("Create Share Link"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Share link created!"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    // The public link, and when it ends: a day from now.
    const QStringList shown = app.visibleTexts();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& t) { return t.contains(QStringLiteral("/track?token=")); }))
        << shown.join(u'|').toStdString();
    const QString tomorrow = sofiaCalendarDay(Instant::nowUtc()).addDays(1).toString(QStringLiteral("d/M/yyyy"));
    EXPECT_TRUE(app.shows(QStringLiteral("Expires: ") + tomorrow)) << shown.join(u'|').toStdString();
    app.screenshot(QStringLiteral("share-created"));
    app.click(QStringLiteral("Done"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Share link created!")));
    app.click(QStringLiteral("Share Location"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Active links (1)"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Balkan Cargo")));
    app.screenshot(QStringLiteral("share-active-links"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Active links (1)")));
}

// The truck's day on the history screen: its driving range and the summary.
void historyOfTheDay(RealApp& app)
{
    app.click(QStringLiteral("History"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select a vehicle and date range to view history"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("history"));
    app.click(QStringLiteral("Select Range"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Maximum range: 32 days"), kSlow));
    app.screenshot(QStringLiteral("history-range"));
    // Today, as the sheet starts.
    app.click(QStringLiteral("Apply"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Maximum range: 32 days")));
    // Today's driving as one range, its ends each named once above their coordinates.
    const QString today = sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("dd-MM-yyyy"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Detailed Ranges - %1 (1 range)").arg(today), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    for (const QString& part : {QStringLiteral("History Details · 1 range"), QStringLiteral("Total Range Summary"), QStringLiteral("Distance:"),
             QStringLiteral("Beginning odometer:"), QStringLiteral("Fuel used:")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << app.visibleTexts().join(u'|').toStdString();
    const QStringList shown = app.visibleTexts();
    const qsizetype coordinates = std::count_if(shown.begin(), shown.end(), [](const QString& t) {
        static const QRegularExpression latLng(QStringLiteral("^-?\\d+\\.\\d{6}, -?\\d+\\.\\d{6}$"));
        return latLng.match(t).hasMatch();
    });
    const qsizetype places = std::count_if(shown.begin(), shown.end(), [](const QString& t) { return t.startsWith(QStringLiteral("Near ")); });
    EXPECT_GT(places, 0) << shown.join(u'|').toStdString();
    EXPECT_EQ(coordinates, places) << shown.join(u'|').toStdString();
    app.screenshot(QStringLiteral("history-day"));
}

void walk(RealApp& app)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    addTruck(app, QStringLiteral("CA 1234 AB"));
    app.click(QStringLiteral("Vehicles"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("CA 1234 AB")));
    app.screenshot(QStringLiteral("fleet"));
    quorvane::testing::connectGps(app);
    geofenceFromTheMap(app);
    shareTheLocation(app);
    historyOfTheDay(app);
    trafficBans(app);
    scanToPdf(app);
    bulgarianAtTheLeastWidth(app);
}

} // namespace
