// The read-only route of a saved work order, read back from the real local backend through the
// work-order repository, over tiles of the tile fake: the layouts by width, the tabs of narrow
// windows, the side panel's figures and stops, and the text for a work order without a line.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/runtime/LocalPreferences.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapTileSource.h"
#include "routing/tests/RoutingTestServices.h"
#include "routing/tests/StoredPlannedTrip.h"
#include "routing/ui/SavedRouteMapView.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/fakes/TileFake.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QLabel>
#include <QTabBar>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Member order matters, because members are destroyed in reverse: the account container goes
// before the app container it was built on, and both go before the client, preferences and clock
// they use. Windows are locals of the tests and so are gone before any member.
class SavedRouteMapViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The company has to exist before a member can sign in to it, and the user id from that
        // sign-in is what the account container is built with.
        companyId = seed.createCompany(u"Saved Route Transport"_s);
        const QString userId = seed.signInMember(*client, companyId, u"saved"_s);
        app = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{overrideBackendClient(*client), encryption.override(),
                                                      localPreferenceStoreProvider.overrideWithValue(preferences.factory())},
            clock);
        // A child of the app container, so it shares the client, encryption and preferences set
        // there and adds who is signed in and for which company.
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId))});
        source = testing::fakeTileSource(tiles, clock);
    }

    // A work order of three stops stored on the server; `line` is its planned route.
    Trip stored(const Json& line, bool secondPlaced = true)
    {
        // Distance, time and toll sit on the stop a leg starts from, so the last stop has none.
        // The second stop covers two edge cases: its company name is just spaces, and with
        // `secondPlaced` false its latitude of 91 lies outside the valid range of -90 to 90.
        Json stops = Json::array({
            Json{{"stop_id", "a"}, {"type", "loading"}, {"dateTime", "2026-12-21T08:00:00.000"}, {"timeType", "fixed"},
                {"address", "Sofia, Iskarsko shose 7"}, {"company_name", "Alpha Foods"}, {"lat", 42.6977}, {"lng", 23.3219},
                {"distanceToNext", 146000.0}, {"timeToNext", 5400}, {"toll_cost_to_next", 12.5}},
            Json{{"stop_id", "b"}, {"type", "midpoint"}, {"dateTime", "2026-12-21T11:00:00.000"}, {"timeType", "none"},
                {"address", "Plovdiv"}, {"company_name", "  "}, {"lat", secondPlaced ? 42.1354 : 91.0}, {"lng", 24.7453},
                {"distanceToNext", 254000.0}, {"timeToNext", 9000}, {"toll_cost_to_next", 8.0}},
            Json{{"stop_id", "c"}, {"type", "unloading"}, {"dateTime", "2026-12-21T16:00:00.000"}, {"timeType", "fixed"},
                {"address", "Burgas, Port"}, {"lat", 42.5048}, {"lng", 27.4626}},
        });
        // The final 0 is the stored total distance in metres, which makes the view add up the legs
        // instead.
        return testing::storedPlannedTrip(seed, *account, companyId, "WO-77", "active", stops, line, 0);
    }

    // The window owns the view, so the returned pointer is good for as long as the window lives.
    // No layout ties their sizes together: after resizing the window, a test must set the view's
    // geometry itself.
    SavedRouteMapView* show(QWidget& window, const Trip& trip)
    {
        // The view gets bare pointers to the tile source and the overlays. Both belong to the
        // fixture and outlive the window.
        auto* view = new SavedRouteMapView(trip, RouteMapView::Dependencies{source.get(), &overlays, nullptr, {}}, &window);
        view->setGeometry(window.rect());
        window.show();
        // Lets pending show and layout events run, so that widths and visibility can be checked
        // right after the call.
        QCoreApplication::processEvents();
        return view;
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    testing::MemoryPreferenceStore preferences;
    testing::ManualClock clock;
    testing::FakeHttpServer server;
    // Serves its tiles through `server`, which therefore has to be declared first.
    testing::TileFake tiles{server};
    std::unique_ptr<MapTileSource> source;
    // Built from the same preference store as the app container, so `preferences` must stay
    // declared above it.
    MapOverlayNotifier overlays{preferences.factory()};
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    QString companyId;
};

// Latitude comes first in each pair. The first, third and fifth points are the positions of the
// three stops, and the other two bend the line between them.
const Json kLine = Json::array({Json::array({42.6977, 23.3219}), Json::array({42.40, 24.00}), Json::array({42.1354, 24.7453}),
    Json::array({42.30, 26.00}), Json::array({42.5048, 27.4626})});

// Starts wide and then narrows one and the same view, so the layout has to switch while it is open
// and not just when it is created.
TEST_F(SavedRouteMapViewTest, SideBySideFromSevenHundredSixtyWithTheStopsAndFigures)
{
    auto window = testing::makeWindow(QSize(1280, 760));
    // The pictures show the page background of the theme, as the application does.
    window->setAutoFillBackground(true);
    SavedRouteMapView* view = show(*window, stored(kLine));
    ASSERT_TRUE(view->summary().hasRoute());
    ASSERT_NE(view->mapView(), nullptr);
    EXPECT_TRUE(view->sideBySide());
    EXPECT_EQ(view->sidePanel()->width(), 360);
    EXPECT_FALSE(testing::child<QLabel>(view, "savedRouteNoLine")->isVisible());
    EXPECT_EQ(view->mapView()->inputs().routes.size(), 1);
    EXPECT_EQ(view->mapView()->inputs().markers.size(), 3);
    // Markers are indexed from 0 but numbered from 1.
    EXPECT_EQ(view->mapView()->inputs().markers[2].stopNumber, 3);
    // The stored total of 0 m gives way to the legs' sum; driving time from the legs, tolls summed.
    EXPECT_EQ(testing::child<QLabel>(view, "savedRouteDistance")->text(), u"400.0 km"_s);
    // 5400 s and 9000 s make 14,400 s, which is 4 h. In the same way 146,000 m and 254,000 m give
    // the 400.0 km above, and €12.50 and €8.00 the €20.50 below.
    EXPECT_EQ(testing::child<QLabel>(view, "savedRouteDuration")->text(), u"4 h"_s);
    EXPECT_EQ(testing::child<QLabel>(view, "savedRouteTolls")->text(), u"€20.50"_s);
    const auto texts = [&](const char* row) {
        QStringList out;
        // Labels without an object name are skipped, so the positions compared below count named
        // labels only.
        for (const QLabel* label : testing::child<QWidget>(view, row)->findChildren<QLabel*>())
            if (!label->objectName().isEmpty())
                out.append(label->text());
        return out;
    };
    EXPECT_EQ(texts("savedRouteStop-0").mid(0, 3), (QStringList{u"Loading"_s, u"Alpha Foods"_s, u"Sofia, Iskarsko shose 7"_s}));
    // The company name of spaces leaves no empty label behind: the address moves up to second
    // place.
    EXPECT_EQ(texts("savedRouteStop-1").mid(0, 2), (QStringList{u"Midpoint"_s, u"Plovdiv"_s})) << "a blank company is left out";
    // A leg's toll is written as the totals write theirs.
    EXPECT_EQ(testing::child<QLabel>(view, "savedRouteLeg-0")->text(), u"Leg 1 · 146 km · 1h 30m · €12.50"_s);
    // Three stops make two legs, numbered 0 and 1 in the object names.
    EXPECT_EQ(view->findChild<QLabel*>(u"savedRouteLeg-2"_s), nullptr) << "no leg after the last stop";
    // Tiles arrive asynchronously from the fake server, so the pictures wait until some have been
    // served.
    EXPECT_TRUE(testing::eventually([&] { return tiles.tilesServed() >= 4; }));
    testing::saveThemedPictures(window.get(), u"saved-route-view-wide"_s);

    // The widths are taken on both sides of each border: 960 keeps the 360-pixel panel, 959 drops
    // to 310, 760 is the last width side by side and 759 switches to tabs.
    window->resize(960, 700);
    view->setGeometry(window->rect());
    EXPECT_EQ(view->sidePanel()->width(), 360);
    window->resize(959, 700);
    view->setGeometry(window->rect());
    EXPECT_EQ(view->sidePanel()->width(), 310);
    window->resize(760, 700);
    view->setGeometry(window->rect());
    EXPECT_TRUE(view->sideBySide());
    EXPECT_EQ(view->sidePanel()->width(), 310);
    window->resize(759, 700);
    view->setGeometry(window->rect());
    EXPECT_FALSE(view->sideBySide());
    EXPECT_TRUE(view->tabs()->isVisible());
    EXPECT_EQ(view->tabs()->currentIndex(), 0) << "a saved line opens on the map";
    EXPECT_FALSE(view->sidePanel()->isVisible());
    // With tabs, the map and the panel take turns: choosing the second tab shows the stops and
    // hides the map area.
    view->tabs()->setCurrentIndex(1);
    EXPECT_TRUE(view->sidePanel()->isVisible());
    EXPECT_FALSE(testing::child<QWidget>(view, "savedRouteMapArea")->isVisible());
}

TEST_F(SavedRouteMapViewTest, WithoutALineTheStopsShowUnderTheTextAndNarrowOpensOnStops)
{
    auto window = testing::makeWindow(QSize(420, 720));
    // The pictures show the page background of the theme, as the application does.
    window->setAutoFillBackground(true);
    // A single stored point is no line. Passing false also moves the second stop to latitude 91,
    // so one view covers both the missing route and a stop that cannot be placed.
    SavedRouteMapView* view = show(*window, stored(Json::array({Json::array({42.6977, 23.3219})}), false));
    EXPECT_FALSE(view->summary().hasRoute());
    EXPECT_FALSE(view->sideBySide());
    EXPECT_EQ(view->tabs()->tabText(0), u"Map"_s);
    EXPECT_EQ(view->tabs()->tabText(1), u"Stops"_s);
    // Without a route the narrow view opens on the stops, whereas the one with a saved line opens
    // on tab 0.
    EXPECT_EQ(view->tabs()->currentIndex(), 1);
    EXPECT_TRUE(view->sidePanel()->isVisible());
    testing::saveThemedPictures(window.get(), u"saved-route-view-narrow-stops"_s);
    // The text about the missing line is checked on the map tab, so that tab has to be chosen
    // first: a widget on a hidden page does not count as visible.
    view->tabs()->setCurrentIndex(0);
    auto* text = testing::child<QLabel>(view, "savedRouteNoLine");
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), u"No route line was saved for this order."_s);
    // The map is still created without a line, because two stops can be placed on it.
    ASSERT_NE(view->mapView(), nullptr);
    EXPECT_TRUE(view->mapView()->inputs().routes.isEmpty());
    // The stop at latitude 91 stays off the map; the next one keeps its own number.
    ASSERT_EQ(view->mapView()->inputs().markers.size(), 2);
    // The second marker is the third stop. Numbering the markers by their own order would give 2
    // and no longer match the list.
    EXPECT_EQ(view->mapView()->inputs().markers[1].stopNumber, 3);
    EXPECT_NE(testing::child<QWidget>(view, "savedRouteStop-1"), nullptr) << "still in the list";
    EXPECT_TRUE(testing::eventually([&] { return tiles.tilesServed() >= 2; }));
    testing::saveThemedPictures(window.get(), u"saved-route-view-narrow-map"_s);
}

TEST_F(SavedRouteMapViewTest, AWorkOrderWithoutStopsSaysSo)
{
    auto window = testing::makeWindow(QSize(900, 500));
    // The pictures show the page background of the theme, as the application does.
    window->setAutoFillBackground(true);
    // Built in place and never stored: with no stops and no line, the view has nothing to place on
    // a map and creates none.
    Trip trip;
    trip.id = u"none"_s;
    SavedRouteMapView* view = show(*window, trip);
    EXPECT_EQ(view->mapView(), nullptr);
    EXPECT_TRUE(testing::child<QLabel>(view, "savedRouteNoLine")->isVisible());
    EXPECT_EQ(testing::child<QLabel>(view, "savedRouteNoStops")->text(), u"No route stops"_s);
    // Figures that are not known show a dash, so they cannot be mistaken for a real zero.
    EXPECT_EQ(testing::child<QLabel>(view, "savedRouteDistance")->text(), u"—"_s);
    EXPECT_EQ(testing::child<QLabel>(view, "savedRouteTolls")->text(), u"—"_s);
    // The language changes while the view is open. Once events have run, the existing labels must
    // carry the new texts without the view being built again.
    AppStrings::setScope(window.get(), Language::bulgarian);
    QCoreApplication::processEvents();
    EXPECT_EQ(testing::child<QLabel>(view, "savedRouteNoStops")->text(), u"Няма спирки по маршрута"_s);
    EXPECT_EQ(testing::child<QLabel>(view, "savedRouteNoLine")->text(), u"За тази заявка няма запазена линия на маршрута."_s);
}

} // namespace
} // namespace quorvane
