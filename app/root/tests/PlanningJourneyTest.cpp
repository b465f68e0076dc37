// A new user's planning on the GPS side through the real window, as a person does it: only clicks on
// what is shown and typed keys. A quick route from the truck's place, in the planner's sheet and
// docked beside the map that draws it; a polygon geofence of the company's (drawn on a colleague's
// phone) found, edited with its alerts, seen so again and deleted. Each step checks what the user
// sees and leaves a picture in <build>/screenshots/planning/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "backend/harness/BackendHarness.h"
#include "core/tests/ui/OutsideScopeReads.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "partners/tests/UrlCapture.h"
#include "root/MainWindow.h"
#include "core/ui/TileMapWidget.h"
#include "core/util/GeoMath.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using quorvane::testing::RealApp;
using quorvane::testing::shown;

namespace {

using quorvane::testing::kSlow;

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop);

} // namespace

TEST(PlanningJourney, ARouteAndAPolygonGeofencePlannedThroughTheRealWindow)
{
    // The first failed check ends the walk: every later step stands on the ones before it.
    GTEST_FLAG_SET(throw_on_failure, true);
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    RealApp app(QStringLiteral("planning"));
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectNoneRefusedOnTheWay();
    EXPECT_TRUE(outsideScopeReads.shown().isEmpty()) << "Shown after reading the language or theme from no scope:\n"
                                                     << outsideScopeReads.shown().join(u'\n').toStdString();
}

namespace {

// The text of the route result's tile `name` ("distance", "duration", "toll", "fuel"); empty while
// none shows.
QString routeFigure(const RealApp& app, const QString& name)
{
    for (QWidget* value : app.window().findChildren<QWidget*>(QStringLiteral("gps-route-tile-") + name + QStringLiteral("-value")))
        if (value->isVisible())
            return value->property("text").toString();
    return {};
}

// Waits until the route result's tile `name` reads `figure`.
void expectRouteFigure(const RealApp& app, const QString& name, const QString& figure)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return routeFigure(app, name) == figure; }, kSlow))
        << name.toStdString() << " reads " << routeFigure(app, name).toStdString() << " on " << shown(app).toStdString();
}

// The quick route planner from the truck's panel on the live map: to Plovdiv from where the truck
// stands in Sofia, its figures; a stop on the way, the longer route; the stop removed again.
void planTheRoute(RealApp& app)
{
    app.clickItem(QStringLiteral("Map"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Plan Route"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Plan Route"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Truck current location"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Custom origin")));
    app.screenshot(QStringLiteral("planner"));
    app.fill(QStringLiteral("To"), QStringLiteral("Plovdiv"));
    app.clickItem(QStringLiteral("Plovdiv, Bulgaria"));
    // Calculated once the destination is placed, without a click on Calculate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !routeFigure(app, QStringLiteral("distance")).isEmpty(); }, kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    // The fake's road is the straight line at 80 km/h, 0.20 EUR of toll a km; a truck of no fleet
    // profile burns 30 L/100 km at the default 1.50 EUR/L.
    expectRouteFigure(app, QStringLiteral("distance"), QStringLiteral("132.7 km"));
    expectRouteFigure(app, QStringLiteral("duration"), QStringLiteral("1 h 40 min"));
    expectRouteFigure(app, QStringLiteral("toll"), QStringLiteral("EUR 26.53"));
    expectRouteFigure(app, QStringLiteral("fuel"), QStringLiteral("EUR 59.70"));
    EXPECT_TRUE(app.shows(QStringLiteral("EUR 86.23"))) << "tolls and fuel together: " << shown(app).toStdString();
    app.screenshot(QStringLiteral("planner-route"));

    // A stop at Pazardzhik, typed as its coordinates: added after Plovdiv, the truck drives there
    // and back west; moved up before Plovdiv, on the way.
    app.click(QStringLiteral("Add Stop"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Stop 1"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Stop 1"), QStringLiteral("42.1928, 24.3336"));
    expectRouteFigure(app, QStringLiteral("distance"), QStringLiteral("167.2 km"));
    expectRouteFigure(app, QStringLiteral("duration"), QStringLiteral("2 h 6 min"));
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("planner-stop-after"));
    app.click(app.findNear(QStringLiteral("Stop 1"), QStringLiteral("Move up")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QWidget* stop = app.find(QStringLiteral("Stop 1"));
        const QWidget* to = app.find(QStringLiteral("To"));
        return stop && to && stop->mapTo(&app.window(), QPoint()).y() < to->mapTo(&app.window(), QPoint()).y();
    }, kSlow)) << "the stop above the destination";
    expectRouteFigure(app, QStringLiteral("distance"), QStringLiteral("134.9 km"));
    expectRouteFigure(app, QStringLiteral("duration"), QStringLiteral("1 h 42 min"));
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("planner-stop-on-the-way"));
    // Taken off again: the first route's figures.
    app.click(app.findNear(QStringLiteral("Stop 1"), QStringLiteral("Remove")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Stop 1"), kSlow)) << shown(app).toStdString();
    expectRouteFigure(app, QStringLiteral("distance"), QStringLiteral("132.7 km"));
    app.click(app.findNear(QStringLiteral("Truck current location"), QStringLiteral("Close")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Truck current location"), kSlow)) << shown(app).toStdString();
}

// The map the user sees now (the widest shown one).
quorvane::TileMapWidget* shownMap(const RealApp& app)
{
    quorvane::TileMapWidget* widest = nullptr;
    for (auto* map : app.window().findChildren<quorvane::TileMapWidget*>())
        if (map->isVisible() && (!widest || map->width() > widest->width()))
            widest = map;
    return widest;
}

// The window made wider on the dispatcher's full-HD screen: the planner docks in the truck's panel
// beside the map, which draws the planned route.
void theRouteOnTheMap(RealApp& app)
{
    app.window().resize(1600, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window().width() == 1600; }, kSlow)) << app.window().width();
    app.click(QStringLiteral("Plan Route"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Truck current location"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    // The route's ends named on the map, and its line from the truck to Plovdiv: the straight road
    // of 132.7 km.
    quorvane::TileMapWidget* map = shownMap(app);
    ASSERT_NE(map, nullptr);
    const auto markerNamed = [&](const QString& label) {
        const QList<quorvane::MapMarker>& markers = map->markers();
        return std::any_of(markers.cbegin(), markers.cend(), [&](const quorvane::MapMarker& m) { return m.label == label; });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return markerNamed(QStringLiteral("2. 4000 Plovdiv, Bulgaria")); }, kSlow));
    EXPECT_TRUE(markerNamed(QStringLiteral("1. Near Sofia, BG")));
    const QList<quorvane::MapPolyline>& lines = map->polylines();
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const quorvane::MapPolyline& line) {
        if (line.points.size() < 2)
            return false;
        const double metres = quorvane::haversineMeters(quorvane::LatLng{line.points.first().lat, line.points.first().lng},
            quorvane::LatLng{line.points.last().lat, line.points.last().lng});
        return std::abs(metres - 132700) < 1000;
    })) << lines.size() << " lines, none of the route";
    expectRouteFigure(app, QStringLiteral("distance"), QStringLiteral("132.7 km"));
    app.screenshot(QStringLiteral("planner-docked"));
}

// A polygon the company's dispatcher drew on the phone around the Plovdiv terminal: four corners,
// stored for the company whose VAT number is `vat`, with no alert settings of its own.
void aPolygonFromThePhone(RealApp& app, const QString& vat)
{
    quorvane::backend::PgParams params;
    const QByteArray company = params.add(vat);
    const quorvane::backend::PgResult stored = app.backend().superuser()->exec(
        "INSERT INTO public.geofences (company_id, name, type, coordinates) SELECT id, 'Plovdiv terminal', 'polygon', "
        "'[{\"lat\": 42.160, \"lng\": 24.700}, {\"lat\": 42.160, \"lng\": 24.760}, {\"lat\": 42.120, \"lng\": 24.760}, "
        "{\"lat\": 42.120, \"lng\": 24.700}]'::jsonb FROM public.companies WHERE claimed_vat_number = "
            + company + " RETURNING id",
        params);
    ASSERT_EQ(stored.rows(), 1) << vat.toStdString();
}

// The shown geofence list's row `row`: its menu of the three dots at its right end, and `entry` in it.
void rowMenuEntry(RealApp& app, int row, const QString& entry)
{
    QAbstractItemView* list = nullptr;
    for (QWidget* box : app.window().findChildren<QWidget*>(QStringLiteral("geofence-workspace")))
        for (QAbstractItemView* view : box->findChildren<QAbstractItemView*>())
            if (view->isVisible())
                list = view;
    ASSERT_NE(list, nullptr) << shown(app).toStdString();
    const QRect shownRow = list->visualRect(list->model()->index(row, 0));
    app.click(list->viewport(), QPoint(shownRow.right() - 24, shownRow.center().y()));
    app.clickItem(entry);
}

// Whether the alert chip `text` of the open dialog shows chosen.
bool chipChosen(const RealApp& app, const QString& text)
{
    auto* chip = qobject_cast<QAbstractButton*>(app.find(text));
    return chip && chip->isChecked();
}

// The polygon on the geofence page: listed with its corners, renamed, its alerts by e-mail to the
// dispatch desk instead of the push ones, seen so again when the editor opens anew.
void thePolygonOnTheGeofencePage(RealApp& app)
{
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add GPS"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("New Geofence"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select a point on the map for the geofence center."), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Manage"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Plovdiv terminal"), kSlow)) << shown(app).toStdString();
    // Its row's second line, "Polygon · 4 points • 0 trucks", is painted: the picture shows it.
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("geofence-polygon-listed"));

    rowMenuEntry(app, 0, QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Geofence"), kSlow)) << shown(app).toStdString();
    // A polygon has no radius to edit; its alerts start as the defaults: push on, e-mail off.
    EXPECT_FALSE(app.shows(QStringLiteral("Radius (m)"))) << shown(app).toStdString();
    EXPECT_TRUE(chipChosen(app, QStringLiteral("Push Notification")));
    EXPECT_FALSE(chipChosen(app, QStringLiteral("Email Notification")));
    app.screenshot(QStringLiteral("geofence-polygon-edit"));
    app.fill(QStringLiteral("Name"), QStringLiteral("Plovdiv terminal east"));
    app.click(QStringLiteral("Push Notification"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chipChosen(app, QStringLiteral("Push Notification")); }, kSlow));
    app.click(QStringLiteral("Email Notification"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Gmail is connected for geofence emails"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Recipient Email"), QStringLiteral("dispatch@balkan-cargo.bg"));
    app.click(QStringLiteral("Add recipient"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("dispatch@balkan-cargo.bg"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("geofence-polygon-alerts"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Geofence"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Plovdiv terminal east"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("geofence-polygon-saved"));

    // Away to the live map and back: the page reads the geofence anew.
    app.click(QStringLiteral("Dashboard"));
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add GPS"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("New Geofence"));
    app.click(QStringLiteral("Manage"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Plovdiv terminal east"), kSlow)) << shown(app).toStdString();
    rowMenuEntry(app, 0, QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Geofence"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(chipChosen(app, QStringLiteral("Push Notification"))) << "push kept off";
    EXPECT_TRUE(chipChosen(app, QStringLiteral("Email Notification"))) << "e-mail kept on";
    EXPECT_TRUE(app.shows(QStringLiteral("dispatch@balkan-cargo.bg"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("geofence-polygon-reopened"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Geofence"), kSlow)) << shown(app).toStdString();

}

// Bulgarian in the settings, the window at its least width: the planner in its sheet with the
// route's figures in Bulgarian, then the polygon's alerts and its deletion on the geofence page.
void bulgarianAtTheLeastWidth(RealApp& app)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Планирай маршрут"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Планирай маршрут"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Текуща локация на камиона"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("До"), QStringLiteral("Plovdiv"));
    app.clickItem(QStringLiteral("Plovdiv, Bulgaria"));
    expectRouteFigure(app, QStringLiteral("distance"), QStringLiteral("132,7 km"));
    expectRouteFigure(app, QStringLiteral("duration"), QStringLiteral("1 ч 40 мин"));
    expectRouteFigure(app, QStringLiteral("toll"), QStringLiteral("EUR 26,53"));
    expectRouteFigure(app, QStringLiteral("fuel"), QStringLiteral("EUR 59,70"));
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("planner-bg"));
    quorvane::testing::expectBulgarianOnlyBesideTheRouteDistance(app);
    app.click(app.findNear(QStringLiteral("Текуща локация на камиона"), QStringLiteral("Затвори")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Текуща локация на камиона"), kSlow)) << shown(app).toStdString();

    app.click(QStringLiteral("Нова геозона"));
    app.click(QStringLiteral("Управление"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Plovdiv terminal east"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("geofences-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    rowMenuEntry(app, 0, QStringLiteral("Редактирай"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Редактирай геозона"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(chipChosen(app, QStringLiteral("Имейл известие")));
    EXPECT_TRUE(app.shows(QStringLiteral("dispatch@balkan-cargo.bg"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("geofence-edit-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Редактирай геозона"), kSlow)) << shown(app).toStdString();

    rowMenuEntry(app, 0, QStringLiteral("Изтрий"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Изтрий геозона"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("geofence-delete-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    app.click(QStringLiteral("Изтрий"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Все още няма геозони"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Plovdiv terminal east")));
    app.screenshot(QStringLiteral("geofence-deleted-bg"));
    quorvane::testing::expectBulgarianOnly(app);
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    quorvane::testing::connectGps(app);
    planTheRoute(app);
    theRouteOnTheMap(app);
    quorvane::testing::connectGmail(app, desktop);
    aPolygonFromThePhone(app, account.vatNumber);
    thePolygonOnTheGeofencePage(app);
    bulgarianAtTheLeastWidth(app);
}

} // namespace
