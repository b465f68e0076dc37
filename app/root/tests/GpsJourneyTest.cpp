// A dispatcher's day on the GPS dashboard through the real window, as a person does it: only
// clicks on what is shown and typed keys. The live data is the GPS providers' fakes': the header's
// live status paused, resumed and refreshed, a second provider's account added from the accounts
// dialog, the vehicle list searched, the map's markers, the selected truck's panel with its linked
// truck, a route planned from it, the truck moving and the panel following it, a vehicle that has
// not reported for long. Each step checks what the user sees and leaves a picture in
// <build>/screenshots/gps/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/runtime/Json.h"
#include "core/tests/ui/OutsideScopeReads.h"
#include "core/ui/TileMapWidget.h"
#include "gps/dashboard/LiveFleetMapView.h"
#include "root/MainWindow.h"
#include "testing/fakes/AdvanceGpsFake.h"
#include "testing/fakes/RangeGpsFake.h"
#include "testing/fakes/RoutingFakeSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace quorvane;
using quorvane::testing::kSlow;
using quorvane::testing::RealApp;
using quorvane::testing::shown;

namespace {

void walk(RealApp& app);

} // namespace

TEST(GpsJourney, ADispatchersDayOnTheGpsDashboard)
{
    // The first failed check ends the walk: every later step stands on the ones before it.
    GTEST_FLAG_SET(throw_on_failure, true);
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    RealApp app(QStringLiteral("gps"));
    quorvane::testing::walkThrough(app, [&] { walk(app); });
    quorvane::testing::expectTheWalksEnd(outsideScopeReads);
}

namespace {

using quorvane::testing::kSofiaLat;
using quorvane::testing::kSofiaLng;
using quorvane::testing::shownStartingWith;
constexpr double kPlovdivLat = 42.1354;
constexpr double kPlovdivLng = 24.7453;
constexpr double kBurgasLat = 42.5048;
constexpr double kBurgasLng = 27.4626;

// An amount as the planner shows it ("EUR 26.54"); none without one.
std::optional<double> euros(const QString& text)
{
    if (!text.startsWith(QStringLiteral("EUR ")))
        return std::nullopt;
    bool ok = false;
    const double value = text.mid(4).remove(u',').toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The header's live status chip, null while none shows.
QToolButton* liveStatus(const RealApp& app)
{
    for (auto* chip : app.window().findChildren<QToolButton*>(QStringLiteral("gpsLiveStatus")))
        if (chip->isVisible())
            return chip;
    return nullptr;
}

QString liveStatusText(const RealApp& app)
{
    QToolButton* chip = liveStatus(app);
    return chip ? chip->text() : QString();
}

// The vehicles the live map shows, by the name its marker gives on hover.
QStringList markersOnTheMap(const RealApp& app)
{
    QStringList names;
    for (auto* view : app.window().findChildren<LiveFleetMapView*>())
        if (view->isVisible())
            for (const MapMarker& marker : view->map()->markers())
                if (marker.id.startsWith(QStringLiteral("vehicle:")))
                    names.append(marker.tooltip);
    names.sort();
    return names;
}

// The header of the live map: the title, the one account's chip and the live status, its tooltip
// the status line with the age of the last update.
void theHeader(RealApp& app)
{
    quorvane::testing::wideLiveMap(app);
    ASSERT_TRUE(app.waitFor(QStringLiteral("GPS Dashboard"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return liveStatusText(app) == QStringLiteral("Live"); }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.find(QStringLiteral("Main fleet"))) << shown(app).toStdString();
    const QString tip = liveStatus(app)->toolTip();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Live · ")) && tip.endsWith(QStringLiteral("s ago"))) << tip.toStdString();
    app.screenshot(QStringLiteral("header"));
}

// Pause live updates from the status menu: the chip says Paused; Refresh now still reads the
// provider once; Resume brings the periodic reads back.
void pausedAndResumed(RealApp& app)
{
    const QString user = QString::fromLatin1(quorvane::testing::RangeGpsFake::kUser);
    app.clickMenuEntry(liveStatus(app), QStringLiteral("Pause live updates"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return liveStatusText(app) == QStringLiteral("Paused"); }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(liveStatus(app)->toolTip().startsWith(QStringLiteral("Paused · "))) << liveStatus(app)->toolTip().toStdString();
    app.screenshot(QStringLiteral("paused"));

    const qsizetype before = app.fakes().rangeGps().positionRequestsOf(user).size();
    app.clickMenuEntry(liveStatus(app), QStringLiteral("Refresh now"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.fakes().rangeGps().positionRequestsOf(user).size() > before; }, kSlow));
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    EXPECT_EQ(liveStatusText(app), QStringLiteral("Paused"));

    app.clickMenuEntry(liveStatus(app), QStringLiteral("Resume live updates"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return liveStatusText(app) == QStringLiteral("Live"); }, kSlow)) << shown(app).toStdString();
    const qsizetype resumed = app.fakes().rangeGps().positionRequestsOf(user).size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.fakes().rangeGps().positionRequestsOf(user).size() > resumed; }, kSlow))
        << "no live read after resuming";
    app.screenshot(QStringLiteral("resumed"));
}

// The AdvanceGPS account added from the accounts dialog: the chip counts one more account, and the
// list its two vehicles. Its CA1111AA reports from Sofia now; its other vehicle last reported on New
// Year's Day of 2025.
void aSecondAccount(RealApp& app)
{
    app.fakes().advanceGps().setVehicleReport(QStringLiteral("V-1"), 42.6505, 23.3795, QDateTime::currentSecsSinceEpoch());
    app.click(QStringLiteral("Main fleet"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("GPS accounts"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("RangeGPS • fleet-range"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("accounts"));
    app.click(QStringLiteral("Add GPS"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add a GPS connection"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("AdvanceGPS"));
    app.fill(QStringLiteral("Username"), QString::fromLatin1(quorvane::testing::AdvanceGpsFake::kUser));
    app.fill(QStringLiteral("Password"), QString::fromLatin1(quorvane::testing::AdvanceGpsFake::kPassword));
    app.fill(QStringLiteral("Name (optional)"), QStringLiteral("Depot"));
    app.screenshot(QStringLiteral("add-connection"));
    app.click(QStringLiteral("Connect AdvanceGPS"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Add a GPS connection"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("+1"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("4 vehicles"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("two-accounts"));
}

// The vehicles' names in the order the list's rows show them, top to bottom.
QStringList listedVehicles(const RealApp& app)
{
    const QStringList names{QStringLiteral("CA1111AA"), QStringLiteral("CA1234AB"), QStringLiteral("CB 2222, BB"), QStringLiteral("Vehicle 1003")};
    QList<std::pair<int, QString>> rows;
    for (QWidget* row : app.window().findChildren<QWidget*>(QStringLiteral("gpsVehicleRow")))
        if (row->isVisible())
            for (auto* label : row->findChildren<QLabel*>())
                if (label->isVisible() && names.contains(label->text()))
                    rows.append({row->mapTo(&app.window(), QPoint()).y(), label->text()});
    std::sort(rows.begin(), rows.end());
    QStringList listed;
    for (const auto& row : rows)
        listed.append(row.second);
    return listed;
}

// RangeGPS fails a refresh: the dashboard says it shows the account's last data and keeps its
// vehicles; once RangeGPS answers again, the notice goes.
void aProviderFails(RealApp& app)
{
    const QString cached = QStringLiteral("Some GPS accounts are temporarily showing cached data.");
    app.fakes().rangeGps().answerPositionsOf(QString::fromLatin1(quorvane::testing::RangeGpsFake::kUser),
        quorvane::testing::HttpAnswer::json(Json{{"error", "Internal error"}}, 500));
    app.clickMenuEntry(liveStatus(app), QStringLiteral("Refresh now"));
    ASSERT_TRUE(app.waitFor(cached, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.find(QStringLiteral("4 vehicles")) && app.find(QStringLiteral("CA1234AB"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("cached-data"));
    quorvane::testing::truckAt(app, kSofiaLat, kSofiaLng);
    app.clickMenuEntry(liveStatus(app), QStringLiteral("Refresh now"));
    ASSERT_TRUE(app.waitUntilGone(cached, kSlow)) << shown(app).toStdString();
}

// The header's Filters with the fleet's truck CA 1234 AB chosen: the list and the map keep only
// the GPS vehicle linked to it; Clear All brings the four back.
void theTruckFilter(RealApp& app)
{
    app.click(QStringLiteral("Filters"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Clear All"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("All Trucks"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select Trucks"), kSlow)) << shown(app).toStdString();
    // The truck's box at the start of its row, ticked.
    QListWidget* trucks = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* dialog = QApplication::activeModalWidget();
        trucks = dialog ? dialog->findChild<QListWidget*>() : nullptr;
        return trucks && trucks->count() == 1;
    }, kSlow)) << shown(app).toStdString();
    const QRect row = trucks->visualItemRect(trucks->item(0));
    app.click(trucks->viewport(), QPoint(row.left() + 10, row.center().y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trucks->item(0)->checkState() == Qt::Checked; }, kSlow));
    app.screenshot(QStringLiteral("truck-picked"));
    // The picker's Apply, then the sheet's.
    app.click(QStringLiteral("Apply"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 Truck"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("truck-filter"));
    app.click(QStringLiteral("Apply"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Clear All"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Vehicle 1003"), kSlow)) << shown(app).toStdString();
    EXPECT_EQ(listedVehicles(app), QStringList{QStringLiteral("CA1234AB")});
    EXPECT_EQ(markersOnTheMap(app), QStringList{QStringLiteral("CA1234AB")});
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("truck-filtered"));
    // Clear All closes the sheet at once.
    app.click(QStringLiteral("Filters"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Clear All"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Clear All"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Clear All"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listedVehicles(app).size() == 4; }, kSlow)) << shown(app).toStdString();
}

// The search over the vehicle list: the plates typed keep their vehicles; cleared, all four show,
// sorted by name once A-Z is chosen in place of their state.
void theListSearched(RealApp& app)
{
    app.fill(QStringLiteral("Search vehicles..."), QStringLiteral("CA1"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Vehicle 1003"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("CA1234AB")) && app.shows(QStringLiteral("CA1111AA"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("searched"));
    app.fill(QStringLiteral("Search vehicles..."), QString());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Vehicle 1003"), kSlow)) << shown(app).toStdString();
    const QStringList all{QStringLiteral("CA1111AA"), QStringLiteral("CA1234AB"), QStringLiteral("CB 2222, BB"), QStringLiteral("Vehicle 1003")};
    EXPECT_EQ(markersOnTheMap(app), all);
    app.clickMenuEntry(QStringLiteral("State"), QStringLiteral("A-Z"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listedVehicles(app) == all; }, kSlow)) << listedVehicles(app).join(u'|').toStdString();
    app.screenshot(QStringLiteral("sorted"));
}

// The truck selected in the list: its panel shows it driving at the provider's speed, its linked
// fleet truck, where it is and the work order `number` it drives.
void theTrucksPanel(RealApp& app, const QString& number)
{
    app.click(QStringLiteral("CA1234AB"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Share Location"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Iveco · Daily"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Work Order ") + number, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Driving · 63"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Near Sofia, BG"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("truck-panel"));
}

// A route planned from the truck to Plovdiv: the distance and the tolls are the routing
// provider's.
void aRoutePlanned(RealApp& app)
{
    app.click(QStringLiteral("Plan Route"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Truck current location"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("planner"));
    app.fill(QStringLiteral("To"), QStringLiteral("Plovdiv"));
    app.clickItem(QStringLiteral("Plovdiv, Bulgaria"));
    app.click(QStringLiteral("Calculate"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total Distance"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("route-planned"));

    // The fake drives straight from the truck to Plovdiv's centre at 80 km/h and asks 0.20 EUR a
    // kilometre of toll.
    using quorvane::testing::shownAfter;
    const double km = quorvane::testing::lineLengthMetres(quorvane::testing::densifiedLine({{kSofiaLat, kSofiaLng}, {kPlovdivLat, kPlovdivLng}})) / 1000;
    EXPECT_EQ(shownAfter(app, QStringLiteral("Total Distance")), QString::number(km, 'f', 1) + QStringLiteral(" km")) << shown(app).toStdString();
    const qint64 minutes = (std::llround(km / 80 * 3600) + 59) / 60;
    EXPECT_EQ(shownAfter(app, QStringLiteral("Duration")),
        QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60)) << shown(app).toStdString();
    const std::optional<double> toll = euros(shownAfter(app, QStringLiteral("Total toll")));
    ASSERT_TRUE(toll) << shown(app).toStdString();
    EXPECT_NEAR(*toll, km * 0.20, 0.011) << shown(app).toStdString();
    // The fuel: the route's litres at the consumption and price the note names.
    static const QRegularExpression note(QStringLiteral("^≈ ([\\d.]+) L at ([\\d.]+) L/100 km and EUR ([\\d.]+)/L\\. "));
    const QRegularExpressionMatch fuelNote = note.match(shownStartingWith(app, QStringLiteral("≈ ")));
    ASSERT_TRUE(fuelNote.hasMatch()) << shown(app).toStdString();
    const double consumption = fuelNote.captured(2).toDouble();
    const double price = fuelNote.captured(3).toDouble();
    EXPECT_EQ(fuelNote.captured(1), QString::number(km * consumption / 100, 'f', 1));
    const std::optional<double> fuel = euros(shownAfter(app, QStringLiteral("Estimated fuel")));
    ASSERT_TRUE(fuel) << shown(app).toStdString();
    EXPECT_NEAR(*fuel, km * consumption / 100 * price, 0.006) << shown(app).toStdString();
    const std::optional<double> both = euros(shownAfter(app, QStringLiteral("Tolls + fuel (estimate)")));
    ASSERT_TRUE(both) << shown(app).toStdString();
    EXPECT_NEAR(*both, *toll + *fuel, 0.006) << shown(app).toStdString();
}

// Where the map draws the marker of the vehicle `name`; none while it shows none.
std::optional<webMercator::GeoPoint> markerOf(const RealApp& app, const QString& name)
{
    for (auto* view : app.window().findChildren<LiveFleetMapView*>())
        if (view->isVisible())
            for (const MapMarker& marker : view->map()->markers())
                if (marker.id.startsWith(QStringLiteral("vehicle:")) && marker.tooltip == name)
                    return marker.position;
    return std::nullopt;
}

bool markerAt(const RealApp& app, const QString& name, double lat, double lng)
{
    const std::optional<webMercator::GeoPoint> at = markerOf(app, name);
    return at && std::abs(at->lat - lat) < 1e-4 && std::abs(at->lng - lng) < 1e-4;
}

// The truck drives on to Plovdiv, the account's other vehicle from Varna to Burgas: the truck's
// panel follows it, and the map's marker the other vehicle. (The selected truck's marker goes
// where its day's trail ends, which the fake draws elsewhere.)
void theTruckMoves(RealApp& app)
{
    using quorvane::testing::RangeGpsFake;
    const auto markerShown = [&] {
        const std::optional<webMercator::GeoPoint> at = markerOf(app, QStringLiteral("Vehicle 1003"));
        return at ? QStringLiteral("%1, %2").arg(at->lat).arg(at->lng) : QStringLiteral("none");
    };
    ASSERT_TRUE(markerAt(app, QStringLiteral("Vehicle 1003"), 43.2141, 27.9147)) << markerShown().toStdString();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    app.fakes().rangeGps().answerPositionsOf(QString::fromLatin1(RangeGpsFake::kUser),
        RangeGpsFake::positionsAnswerOf({{QStringLiteral("1001"), kPlovdivLat, kPlovdivLng, now}, {QStringLiteral("1003"), kBurgasLat, kBurgasLng, now}}));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Near Plovdiv, BG"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return markerAt(app, QStringLiteral("Vehicle 1003"), kBurgasLat, kBurgasLng); }, kSlow))
        << "the marker stays at " << markerShown().toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("truck-moved"));
}

// The selected vehicle's details from its panel's More: each row's figure as `rows` give them (its
// picture `shot`); closed with Escape.
void vehicleDetails(RealApp& app, const QList<std::pair<QString, QString>>& rows, const QString& shot)
{
    // The panel's own More (the header has one too).
    QWidget* more = nullptr;
    for (auto* button : app.window().findChildren<QAbstractButton*>(QStringLiteral("gps-inspector-more")))
        if (button->isVisible())
            more = button;
    ASSERT_NE(more, nullptr) << shown(app).toStdString();
    app.clickMenuEntry(more, QStringLiteral("Details"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Vehicle Details"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    for (const auto& [label, figure] : rows)
        EXPECT_EQ(quorvane::testing::shownAfter(app, label), figure) << label.toStdString() << " on " << shown(app).toStdString();
    app.screenshot(shot);
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Vehicle Details"), kSlow)) << shown(app).toStdString();
}

// The truck stops at Plovdiv with its engine running: idle. The account's other vehicle stands in
// Burgas with its engine off since three hours ago: parked in the list and on its panel; its
// details tell how long ago it reported.
void aParkedVehicle(RealApp& app)
{
    using quorvane::testing::RangeGpsFake;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    app.fakes().rangeGps().answerPositionsOf(QString::fromLatin1(RangeGpsFake::kUser),
        RangeGpsFake::positionsAnswerOf({{QStringLiteral("1001"), kPlovdivLat, kPlovdivLng, now, 0, true},
            {QStringLiteral("1003"), kBurgasLat, kBurgasLng, now - 3 * 3600 - 120, 0, false}}));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return quorvane::testing::shownAfterLabel(app, QStringLiteral("Vehicle 1003"), 2).contains(QStringLiteral("Parked"));
    }, kSlow)) << shown(app).toStdString();
    // The truck waits at Plovdiv with its engine running.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Idle · 0"), kSlow)) << shown(app).toStdString();
    // Its row in the list: its name, its speed and its state.
    const QStringList texts = app.visibleTexts();
    bool idleRow = false;
    for (qsizetype i = 0; i + 2 < texts.size(); ++i)
        idleRow = idleRow || (texts[i] == QStringLiteral("CA1234AB") && texts[i + 1] == QStringLiteral("0 km/h") && texts[i + 2] == QStringLiteral("Idle"));
    EXPECT_TRUE(idleRow) << shown(app).toStdString();
    app.click(QStringLiteral("Vehicle 1003"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Address: Near Burgas, BG"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.find(QStringLiteral("Parked · 0"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("parked-vehicle"));
    vehicleDetails(app, {{QStringLiteral("Ignition"), QStringLiteral("OFF")}, {QStringLiteral("Speed"), QStringLiteral("0 km/h")},
                            {QStringLiteral("Last Update"), QStringLiteral("3h ago")}},
        QStringLiteral("parked-vehicle-details"));
}

// The vehicle that last reported on New Year's Day of 2025, selected: its panel, without the
// route planned from the truck; its details tell how long ago it reported.
void theSilentVehicle(RealApp& app)
{
    app.click(QStringLiteral("CB 2222, BB"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No driver reported by AdvanceGPS."), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.find(QStringLiteral("Address: Near Varna, BG"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    EXPECT_TRUE(app.shows(QStringLiteral("No Fleet truck is linked to this GPS vehicle yet."))) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Total Distance"))) << "the truck's route in another vehicle's panel: " << shown(app).toStdString();
    app.screenshot(QStringLiteral("silent-vehicle"));
    const qint64 days = (QDateTime::currentSecsSinceEpoch() - 1735689600) / 86400;
    vehicleDetails(app, {{QStringLiteral("Speed"), QStringLiteral("54 km/h")}, {QStringLiteral("Last Update"), QString::number(days) + QStringLiteral("d ago")}},
        QStringLiteral("silent-vehicle-details"));
}

// From the truck's panel to the work order `number` it drives (its next stop's tile), to its page in the fleet, and back
// on the map to its day in the history.
void theTrucksLinks(RealApp& app, const QString& number)
{
    app.click(QStringLiteral("CA1234AB"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Work Order ") + number, kSlow)) << shown(app).toStdString();
    // The order's next stop, with its pencil, opens the order.
    app.click(QStringLiteral("Next stop"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Share Location"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Work Order"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    quorvane::testing::expectFieldText(app, QStringLiteral("Work Order Number"), number);
    quorvane::testing::expectFieldText(app, QStringLiteral("Truck plate number"), QStringLiteral("CA 1234 AB"));
    app.screenshot(QStringLiteral("work-order-from-panel"));
    quorvane::testing::cancelWithoutSaving(app, QStringLiteral("Edit Work Order"));
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Iveco · Daily"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Iveco · Daily"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Linked GPS vehicle"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.find(QStringLiteral("CA 1234 AB")) && app.find(QStringLiteral("Iveco · Daily · 2021 · Truck"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("RangeGPS • Main fleet"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("truck-page"));
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Share Location"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("History"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("History View"), kSlow)) << shown(app).toStdString();
    // The history opens on the truck the panel showed.
    EXPECT_TRUE(app.find(QStringLiteral("CA1234AB"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("truck-history"));
}

// The shown widget `name` of kind `Widget`; null while none shows.
template <typename Widget>
Widget* shownNamed(const RealApp& app, const QString& name)
{
    for (auto* widget : app.window().findChildren<Widget*>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// Bulgarian in the settings, the window at its least width: the narrow header counts the two
// accounts on an icon, whose dialog lists them; Depot disabled there leaves its vehicles off the
// list until it is enabled again.
void theAccountsInBulgarian(RealApp& app)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return liveStatusText(app) == QStringLiteral("На живо"); }, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    EXPECT_FALSE(app.find(QStringLiteral("GPS табло"))) << "no title in the narrow header";
    QToolButton* accounts = shownNamed<QToolButton>(app, QStringLiteral("gps-manage-connections"));
    ASSERT_NE(accounts, nullptr) << shown(app).toStdString();
    EXPECT_EQ(accounts->text(), QStringLiteral("2"));
    EXPECT_EQ(accounts->toolTip(), QStringLiteral("GPS акаунти"));
    app.screenshot(QStringLiteral("dashboard-bg"));
    quorvane::testing::expectBulgarianOnly(app);

    app.click(accounts);
    ASSERT_TRUE(app.waitFor(QStringLiteral("AdvanceGPS • fleet-advance"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("RangeGPS • fleet-range"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("accounts-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    app.clickNear(QStringLiteral("AdvanceGPS • fleet-advance"), QStringLiteral("Деактивирай"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Неактивен"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.findNear(QStringLiteral("AdvanceGPS • fleet-advance"), QStringLiteral("Активирай"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("depot-disabled-bg"));
    app.click(QStringLiteral("Затвори"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("AdvanceGPS • fleet-advance"), kSlow)) << shown(app).toStdString();
    app.clickItem(QStringLiteral("Превозни средства"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 превозни средства"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("CA1111AA"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("depot-off-bg"));
    quorvane::testing::expectBulgarianOnly(app);

    app.click(accounts);
    ASSERT_TRUE(app.waitFor(QStringLiteral("AdvanceGPS • fleet-advance"), kSlow)) << shown(app).toStdString();
    app.clickNear(QStringLiteral("AdvanceGPS • fleet-advance"), QStringLiteral("Активирай"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Неактивен"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Затвори"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("4 превозни средства"), kSlow)) << shown(app).toStdString();
}

// The live status paused and resumed from its Bulgarian menu; the truck's details in the narrow
// list.
void theTruckInBulgarian(RealApp& app)
{
    app.clickMenuEntry(liveStatus(app), QStringLiteral("Пауза на живите данни"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return liveStatusText(app) == QStringLiteral("На пауза"); }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(liveStatus(app)->toolTip().startsWith(QStringLiteral("На пауза · преди "))) << liveStatus(app)->toolTip().toStdString();
    app.clickMenuEntry(liveStatus(app), QStringLiteral("Продължи живите данни"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return liveStatusText(app) == QStringLiteral("На живо"); }, kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("CA1234AB"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Обратно към всички превозни средства"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("truck-bg"));
    quorvane::testing::expectBulgarianOnly(app);
}

void walk(RealApp& app)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::addCustomer(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("office@balkancargo.bg"));
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    quorvane::testing::truckAt(app, kSofiaLat, kSofiaLng);
    quorvane::testing::connectGps(app);
    const QString number = quorvane::testing::aWorkOrderOfToday(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("1200"), QStringLiteral("EUR"));
    ASSERT_FALSE(number.isEmpty());
    theHeader(app);
    pausedAndResumed(app);
    aSecondAccount(app);
    aProviderFails(app);
    theListSearched(app);
    theTruckFilter(app);
    theTrucksPanel(app, number);
    aRoutePlanned(app);
    theTruckMoves(app);
    aParkedVehicle(app);
    theSilentVehicle(app);
    theTrucksLinks(app, number);
    theAccountsInBulgarian(app);
    theTruckInBulgarian(app);
}

} // namespace
