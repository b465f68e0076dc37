// The editor's route map as the work-order editor gets it through its extension, on a real account
// of the local backend (the company's routing setting is read from it), with the route calculated
// by the PTV fake and the tiles from the tile fake: the placeholder, the map after a calculation,
// the alternatives switched on by the first frame, Retry after a failed calculation and the
// full-window map following the draft.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppModules.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapBaseTileChoice.h"
#include "core/ui/MapLayerTiles.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/SystemOpener.h"
#include "domain/catalogue/RoutingEnums.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/RoutingModule.h"
#include "routing/api/CompanyMapTiles.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingClient.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/clients/TomTomRoutingClient.h"
#include "routing/planning/EditorRouteCalculation.h"
#include "routing/ui/EditorRoutePanels.h"
#include "routing/ui/RoutingProviderPanel.h"
#include "core/ui/RadioOptionCard.h"
#include "routing/ui/AvoidCountriesField.h"
#include "routing/ui/RouteStatusPanelView.h"
#include "routing/ui/RoutingUiModule.h"
#include "routing/ui/RouteMapView.h"
#include "routing/ui/WorkOrderRouteMapPanel.h"
#include "routing/tests/RouteTestRows.h"
#include "routing/tests/RoutingTestServices.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/fakes/HereRoutingFake.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/TileFake.h"
#include "testing/fakes/TomTomRoutingFake.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/WorkOrderRouteViews.h"

#include <QTextDocument>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Takes the resolved stop of the shared test rows and adds what a route needs of time: one zone
// and one moment, the same for every stop, so that the stops made here differ in name, type and
// place alone.
ActivityFormRow stop(const char* id, ActivityType type, double lat, double lng)
{
    ActivityFormRow row = testing::resolvedStop(id, type, lat, lng);
    row.timeZone = u"Europe/Sofia"_s;
    // The seconds are written as a long long so that the product, 1766131200000000, is worked out
    // in 64 bits; a plain int product would overflow.
    row.dateTime = Instant::fromLocalMicros(1766131200LL * 1000000);
    return row;
}

// One loading stop and three unloading ones, shared by the tests and therefore const. A test that
// needs an unresolved address, an identity or another address text copies a stop and changes the
// copy.
const ActivityFormRow kSofia = stop("Sofia", ActivityType::loading, 42.6977, 23.3219);
const ActivityFormRow kPlovdiv = stop("Plovdiv", ActivityType::unloading, 42.1354, 24.7453);
const ActivityFormRow kBurgas = stop("Burgas", ActivityType::unloading, 42.5048, 27.4626);
const ActivityFormRow kVarna = stop("Varna", ActivityType::unloading, 43.2141, 27.9147);

// `widget` at the top of the shown window, at its own height, the room below it left empty.
void showAtTop(QWidget& window, QWidget* widget)
{
    // The layout installs itself on the window and reparents `widget` to it, so the window owns
    // both. The stretch takes the spare height; without it the layout could hand that height to
    // the widget and hide a wrong height of its own.
    auto* column = new QVBoxLayout(&window);
    column->addWidget(widget);
    column->addStretch();
    window.show();
}

// Fixture for the editor's route views. SetUp() builds an application container and an account
// container below it; a test takes a view from the account's extension point, changes the draft,
// moves the manual clock and polls for the result. Delays and leg timeouts run on that clock,
// while HTTP answers, database reads and widget events take real time, which is why most checks
// wait through eventually().
class EditorRouteMapSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The company and the signed-in member come first because both ids are written into the
        // account container's overrides below.
        companyId = seed.createCompany(u"Map Line Transport"_s);
        const QString userId = seed.signInMember(*client, companyId, u"maps"_s);
        // Both modules register before appOverrides() is called, since the list taken there is a
        // finished vector: a module registered afterwards would be missing from the containers.
        registerRoutingModule(modules);
        registerRoutingUiModule(modules);
        std::vector<ProviderOverride> overrides = modules.appOverrides();
        overrides.push_back(overrideBackendClient(*client));
        overrides.push_back(encryption.override());
        overrides.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
        // Every tile address used here lies under the one host of the tile fake, so no picture
        // depends on a public map service.
        overrides.push_back(mapTileSettingsProvider.overrideWithValue(MapTileSettings{.host = tiles.host()}));
        // The providers' base tiles and imagery from the tile fake, with the installation's keys.
        const QString base = tiles.host().toString();
        // The values are positional: host then key for PTV, TomTom and HERE in that order. Each
        // provider gets its own path below the fake's host, so the fake can count the tiles served
        // to each one and a test can tell which base the map really draws.
        overrides.push_back(companyMapTileSettingsProvider.overrideWithValue(CompanyMapTileSettings{
            QUrl(base + u"/ptv"_s), QString::fromLatin1(testing::PtvRoutingFake::kKey), QUrl(base + u"/tomtom"_s),
            QString::fromLatin1(testing::TomTomRoutingFake::kKey), QUrl(base + u"/here"_s),
            QString::fromLatin1(testing::HereRoutingFake::kKey)}));
        overrides.push_back(mapLayerTileSettingsProvider.overrideWithValue(
            MapLayerTileSettings{.satelliteHost = QUrl(base + u"/satellite"_s), .overlayHost = QUrl(base + u"/overlays"_s)}));
        // The list is moved into the container and is spent afterwards; the overrides of the
        // account are therefore a list of their own.
        app = std::make_unique<ProviderContainer>(std::move(overrides), clock);
        // The account container is a child of the application's and adds who is signed in, the
        // company, and a routing client that talks to the PTV fake. Tests read and invalidate
        // through this container, because the draft, the legs and the company's setting belong to
        // the account.
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId)),
                testing::ptvCompanyRoutingClient(ptvFake)});
        // Held for the whole test, so the draft has a listener even while no widget is listening
        // to it, as in tests that fill the draft before they create a view.
        held = account->listen(routeDraftProvider);
    }

    // Makes the context a page would hand to the views. Navigation is recorded in `navigations`
    // instead of carried out. The lambda and the opener pointer refer to the fixture, so the
    // context must not outlive it.
    PageContext context()
    {
        PageContext context;
        context.account = account.get();
        context.opener = &opener;
        context.navigate = [this](const QString& location, bool push) { navigations.append({location, push}); };
        return context;
    }

    // Asks the extension point for the route map, as the editor does, with `compact` choosing
    // between the small framed map and the rail. It uses EXPECT because the fatal assertions of
    // GoogleTest need a function that returns void; when the views are missing or the widget has
    // another type, the result is null. The widget is created as a child of `window`.
    EditorRouteMapSection* section(QWidget& window, bool compact)
    {
        const PageContext context = this->context();
        const std::shared_ptr<WorkOrderEditorRouteViews> views = account->read(workOrderEditorRouteViewsPoint);
        EXPECT_TRUE(views);
        auto* widget = views ? qobject_cast<EditorRouteMapSection*>(views->routeMap(context, compact, &window)) : nullptr;
        EXPECT_NE(widget, nullptr);
        return widget;
    }

    // Both controllers are looked up in the account container on each call and not kept in a
    // member, so a test always talks to the one the container currently holds.
    RouteDraftController& draft() { return account->read(routeDraftProvider); }
    RouteLegsController& legs() { return account->read(routeLegsProvider); }

    // Runs the pending calculation to its end.
    bool settle()
    {
        // The clock passes the recalculation delay, which lets the waiting calculation start; its
        // HTTP answers then arrive in real time, for which up to 15 seconds are allowed. Both
        // flags are checked because a calculation is first pending and then running. With nothing
        // to calculate, as with a single stop, it simply returns true; false means the time ran
        // out.
        clock.advance(RouteDraftController::kRecalculationDelay);
        return testing::eventually([&] { return !draft().hasPendingRecalculation() && !draft().state().isCalculating; }, 15000);
    }

    // Reads the markers from the map view itself and not from the section's model, so it shows
    // what has reached the map. The reference points into the view's inputs: use it at once and do
    // not keep it across a change of the draft.
    static const QList<RouteMapMarker>& markersOf(EditorRouteMapSection* section) { return section->panel()->mapView()->inputs().markers; }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    testing::MemoryPreferenceStore preferences;
    // Declared before the two fakes because members are initialised in declaration order and both
    // fakes take this server. Its request list therefore holds the routing requests as well as the
    // tile requests.
    testing::FakeHttpServer server;
    testing::PtvRoutingFake ptvFake{server};
    testing::TileFake tiles{server};
    testing::ManualClock clock;
    AppModules modules;
    // The order of the next three members matters on destruction, which runs backwards: the
    // subscription goes first, then the account container it came from, then the application
    // container that is the account's parent.
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<ProviderSubscription> held;
    DesktopSystemOpener opener;
    QString companyId;
    // One entry per navigation asked for by a view: the location and whether it was to be pushed.
    QList<std::pair<QString, bool>> navigations;
};

// One map is taken through its states in turn, each stage starting from the draft and the widgets
// the one before it left behind, so the stages cannot be reordered or run alone.
TEST_F(EditorRouteMapSectionTest, CompactMapAfterThePlaceholderSwitchesAlternativesOnAndRetries)
{
    auto window = testing::makeWindow(QSize(420, 300));
    // The pictures show the page background of the theme, as the application does.
    EditorRouteMapSection* map = section(*window, true);
    map->setGeometry(10, 10, 400, 240);
    window->show();

    // One stop: nothing to draw yet.
    draft().replaceRows({kSofia}, {});
    // The placeholder is there for an empty draft too, so it alone does not show that the new stop
    // has been taken in; the rebuild count does.
    ASSERT_TRUE(testing::eventually([&] { return map->model().placeholder && map->rebuilds() >= 2; }));
    auto* pending = testing::child<QWidget>(map, "mobile-work-order-route-map-pending");
    EXPECT_TRUE(pending->isVisible());
    EXPECT_GE(pending->height(), 48);
    EXPECT_EQ(testing::child<QLabel>(pending, "routeMapPendingText")->text(), u"Route map unavailable until stop locations are resolved."_s);
    testing::saveThemedPictures(window.get(), u"editor-route-map-pending"_s);
    EXPECT_FALSE(legs().state().enabled) << "no map, no alternatives load";

    // Two stops of which one awaits its address: still the placeholder.
    ActivityFormRow unresolved = kPlovdiv;
    // The stop keeps its coordinates and loses only its resolved state, which shows that the map
    // goes by the state and not by the presence of coordinates.
    unresolved.addressResolutionState = ActivityAddressResolutionState::unresolved;
    draft().replaceRowsForReview({kSofia, unresolved}, {});
    // The placeholder stays, so again a further rebuild is the sign that the rows have arrived.
    ASSERT_TRUE(testing::eventually([&] { return map->rebuilds() >= 3; }));
    EXPECT_TRUE(map->model().placeholder);

    // Three located stops, calculated by the fake: the 220 px map with its markers and lines, and
    // the alternatives switched on once it has been shown.
    draft().replaceRows({kSofia, kPlovdiv, kBurgas}, {});
    ASSERT_TRUE(settle());
    // Three stops make two legs, Sofia to Plovdiv and Plovdiv to Burgas, and the map holds one
    // route for each, hence two.
    ASSERT_TRUE(testing::eventually([&] { return !map->model().placeholder && map->model().inputs.routes.size() == 2; }));
    auto* frame = testing::child<QFrame>(map, "mobile-work-order-route-map");
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->height(), 220);
    EXPECT_FALSE(pending->isVisible());
    EXPECT_EQ(markersOf(map).size(), 3);
    // Polled because the alternatives are switched on by the map being shown and not by the
    // calculation; the same flag was still false while the placeholder stood.
    ASSERT_TRUE(testing::eventually([&] { return legs().state().enabled; }));
    EXPECT_TRUE(testing::eventually([&] { return tiles.tilesServed() >= 4; }));
    auto* fullscreen = map->panel()->fullscreenButton();
    ASSERT_NE(fullscreen, nullptr);
    EXPECT_EQ(fullscreen->toolTip(), u"View fullscreen"_s);
    // QRect::right() is the last pixel inside, one less than left plus width. A margin of 16 px
    // therefore gives width minus 17: in a panel 400 px wide the button ends at pixel 383 and
    // pixels 384 to 399 stay free. The bottom edge is counted in the same way.
    EXPECT_EQ(fullscreen->geometry().right(), map->panel()->width() - 17);
    EXPECT_EQ(fullscreen->geometry().bottom(), map->panel()->height() - 17);
    // What the map says over its top leaves the zoom buttons free.
    auto* options = testing::child<QFrame>(map, "routeOptionsPanel");
    ASSERT_TRUE(testing::eventually([&] { return options->isVisible(); }));
    auto* zoomIn = testing::child<QToolButton>(map, "mapZoomIn");
    // Both rectangles are mapped to the window first, since geometry() is relative to a widget's
    // own parent and rectangles from different parents cannot be compared.
    EXPECT_FALSE(QRect(options->mapTo(window.get(), QPoint()), options->size())
            .intersects(QRect(zoomIn->mapTo(window.get(), QPoint()), zoomIn->size())));
    testing::saveThemedPictures(window.get(), u"editor-route-map-compact"_s);

    // A calculation that times out: Retry recalculates the whole route rather than reloading alternatives.
    ptvFake.setStallDelay(std::chrono::milliseconds(1500));
    ptvFake.queue({testing::RoutingFakeFailure::stalled});
    // Counted before the draft changes, so that the wait below is for a new request. The clock may
    // pass the leg timeout only after that request has reached the server; otherwise the
    // calculation might not yet be waiting for an answer when the time is moved.
    const qsizetype asked = server.requests().size();
    draft().replaceRows({kSofia, kVarna}, {});
    clock.advance(RouteDraftController::kRecalculationDelay);
    ASSERT_TRUE(server.waitForRequests(asked + 1));
    clock.advance(EditorRouteCalculation::kLegTimeout);
    ASSERT_TRUE(testing::eventually([&] { return draft().state().routeFailed && map->model().retryRecalculates; }, 15000));
    QPushButton* retry = nullptr;
    // Several buttons may carry this name, and the one that can be pressed is the visible one. The
    // pointer is cleared at the start of every poll, so a button found earlier and hidden or
    // replaced since is never returned.
    ASSERT_TRUE(testing::eventually([&] {
        retry = nullptr;
        for (QPushButton* button : map->findChildren<QPushButton*>(u"routeOptionsRetry"_s))
            if (button->isVisible())
                retry = button;
        return retry != nullptr;
    }));
    // An empty queue leaves no failure waiting for the next request, so the calculation started by
    // Retry can succeed.
    ptvFake.queue({});
    testing::click(retry);
    // Retry schedules a calculation like any change of the stops does; it does not start until
    // settle() moves the clock past the delay.
    EXPECT_TRUE(draft().hasPendingRecalculation());
    ASSERT_TRUE(settle());
    // The draft now has two stops, so a single route replaces the two drawn before, and with the
    // failure gone Retry no longer stands for a whole recalculation.
    EXPECT_TRUE(testing::eventually([&] {
        return !draft().state().routeFailed && !map->model().retryRecalculates && map->model().inputs.routes.size() == 1;
    }, 15000));
}

// The wide editor's rail: as tall as the window less 200 px, following the window; until there is
// a route to draw, a line that asks for stops, or says the map is being prepared (with a spinner)
// once a stop can be drawn; in both languages.
TEST_F(EditorRouteMapSectionTest, TheRailsPlaceholderAndHeightFollowTheStopsAndTheWindow)
{
    auto window = testing::makeWindow(QSize(500, 900));
    EditorRouteMapSection* rail = section(*window, false);
    showAtTop(*window, rail);
    // 900 px of window less 200 gives 700, and after the resize 1000 less 200 gives 800.
    // showAtTop() leaves the rest of the column to a stretch, so the height measured is the one
    // the rail asks for.
    ASSERT_TRUE(testing::eventually([&] { return rail->height() == 700; })) << rail->height();
    window->resize(500, 1000);
    ASSERT_TRUE(testing::eventually([&] { return rail->height() == 800; })) << rail->height();

    // Both helpers look the child up on every call, because a rebuild between two calls may have
    // replaced it.
    const auto text = [&] { return testing::child<QLabel>(rail, "routeMapPendingText")->text(); };
    const auto spinning = [&] { return testing::child<QWidget>(rail, "routeMapPendingSpinner")->isVisible(); };
    // One state of the draft and the line expected for it. The texts are UTF-8 bytes, so they are
    // turned into QString with fromUtf8; fromLatin1 would garble the Bulgarian ones.
    struct Case {
        QList<ActivityFormRow> rows;
        Language language;
        const char* shown;
        bool spinner;
    };
    ActivityFormRow unresolved = kPlovdiv;
    unresolved.addressResolutionState = ActivityAddressResolutionState::unresolved;
    // The cases turn on whether at least one stop can be drawn: an unresolved Plovdiv alone counts
    // as no stop at all, while beside a located Sofia it does not hold the map back from being
    // prepared.
    const Case cases[] = {
        {{}, Language::english, "Add route points to initialize the map preview.", false},
        {{}, Language::bulgarian, "Добавете точки на маршрута, за да инициализирате визуализацията.", false},
        {{unresolved}, Language::english, "Add route points to initialize the map preview.", false},
        {{kSofia}, Language::english, "Preparing route map…", true},
        {{kSofia, unresolved}, Language::bulgarian, "Подготовка на картата на маршрута…", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        AppStrings::setScope(window.get(), c.language);
        // All five cases show a placeholder, so that flag cannot tell the old state from the new
        // one. The count taken before the rows change gives the wait something that moves.
        const int before = rail->rebuilds();
        draft().replaceRowsForReview(c.rows, {});
        ASSERT_TRUE(testing::eventually([&] { return rail->rebuilds() > before; }));
        EXPECT_TRUE(rail->model().placeholder);
        EXPECT_EQ(text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(spinning(), c.spinner);
    }
    AppStrings::setScope(window.get(), Language::english);
    // The last case left two rows and Bulgarian; the picture is taken with one located stop, after
    // the text shows that the rail has taken both changes.
    draft().replaceRows({kSofia}, {});
    ASSERT_TRUE(testing::eventually([&] { return text() == u"Preparing route map…"_s; }));
    window->resize(500, 600);
    testing::saveThemedPictures(window.get(), u"editor-route-map-rail-pending"_s);
}

// Two sections are alive here, the rail in the window and another in the dialog, both fed by the
// same draft. The dialog's section must keep up with changes made after it was opened.
TEST_F(EditorRouteMapSectionTest, TheFullWindowMapFollowsTheDraftUntilItIsClosed)
{
    auto window = testing::makeWindow(QSize(1280, 800));
    // The pictures show the page background of the theme, as the application does.
    EditorRouteMapSection* rail = section(*window, false);
    // The rail sits at the right edge of the window, 880 + 400 = 1280, as tall as the window
    // itself.
    rail->setGeometry(880, 0, 400, 800);
    window->show();
    draft().replaceRows({kSofia, kPlovdiv}, {});
    ASSERT_TRUE(settle());
    ASSERT_TRUE(testing::eventually([&] { return !rail->model().placeholder && !rail->model().inputs.routes.isEmpty(); }));
    EXPECT_EQ(rail->findChild<QFrame*>(u"mobile-work-order-route-map"_s), nullptr) << "the rail has no compact frame";
    EXPECT_TRUE(testing::eventually([&] { return tiles.tilesServed() >= 4; }));
    testing::saveThemedPictures(window.get(), u"editor-route-map-rail"_s);
    EXPECT_EQ(rail->panel()->fullscreenButton()->size(), QSize(36, 36));

    testing::click(rail->panel()->fullscreenButton());
    // The dialog can be inspected right after the press because it opens without an event loop of
    // its own; a blocking exec() would not return to the test until it was closed.
    QDialog* dialog = rail->fullscreenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->size(), window->size());
    EXPECT_EQ(testing::child<QLabel>(dialog, "routeMapFullscreenTitle")->text(), u"Route Map"_s);
    // The language is set on the window and not on the dialog: the dialog belongs to the window's
    // scope and its title changes at once, with no wait in between.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(testing::child<QLabel>(dialog, "routeMapFullscreenTitle")->text(), u"Карта на маршрута"_s);
    AppStrings::setScope(window.get(), Language::english);
    // The dialog holds a section of the same class as the rail. Its panel has no full-window
    // button, so callers of fullscreenButton() must expect null there.
    auto* full = dialog->findChild<EditorRouteMapSection*>();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->panel()->fullscreenButton(), nullptr) << "no second full-window button";
    EXPECT_EQ(markersOf(full).size(), 2);
    // A second press while it is open opens nothing more.
    testing::click(rail->panel()->fullscreenButton());
    EXPECT_EQ(rail->fullscreenDialog(), dialog);

    // A stop added while the full-window map is open: the busy map, then the new line, without
    // reopening.
    draft().replaceRows({kSofia, kPlovdiv, kBurgas}, {});
    // The clock is moved by hand first, because settle() returns only when the calculation is over
    // and the busy state would be missed. Calling settle() afterwards moves the clock once more,
    // then waits for the end.
    clock.advance(RouteDraftController::kRecalculationDelay);
    ASSERT_TRUE(testing::eventually([&] { return full->model().inputs.calculating; }));
    ASSERT_TRUE(settle());
    // Both conditions are needed: the routes tell that the new line has arrived, the flag that the
    // busy look has gone. Three stops again give two routes.
    ASSERT_TRUE(testing::eventually([&] { return full->model().inputs.routes.size() == 2 && !full->model().inputs.calculating; }));
    EXPECT_EQ(markersOf(full).size(), 3);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The switch of theme or language posts events to the widgets; they are handled here so
        // that the picture shows the new look.
        QCoreApplication::processEvents();
        dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"editor-route-map-fullscreen-%1.png"_s.arg(suffix)));
        // The icon's colour is baked into its pixels, so it has to be drawn anew after a switch of
        // theme. Comparing its ink with the scheme's text colour finds an icon left over from the
        // other theme.
        EXPECT_EQ(testing::iconInk(testing::child<QToolButton>(dialog, "routeMapFullscreenClose")->icon(), 22),
                  themeOf(dialog).scheme.onSurface.rgb())
            << qPrintable(suffix);
    });
    // A stop awaiting its address has no marker there, and the map stays.
    ActivityFormRow unresolved = kBurgas;
    // Two located stops remain beside the unresolved one, which is enough for the map to stay; one
    // located stop beside an unresolved one gives the placeholder.
    unresolved.addressResolutionState = ActivityAddressResolutionState::unresolved;
    draft().replaceRowsForReview({kSofia, kPlovdiv, unresolved}, {});
    ASSERT_TRUE(testing::eventually([&] { return markersOf(full).size() == 2; }));
    EXPECT_FALSE(full->model().placeholder);

    testing::click(testing::child<QToolButton>(dialog, "routeMapFullscreenClose"));
    // Polled, as the section lets go of the dialog some time after the press. Neither `dialog` nor
    // `full` may be used after this point.
    EXPECT_TRUE(testing::eventually([&] { return rail->fullscreenDialog() == nullptr; }));
}

// The gestures are handed to the map view as the JSON objects its handlers take, without a real
// mouse. A change goes from the view to the legs controller and comes back to the view through its
// inputs, and the test checks both ends.
TEST_F(EditorRouteMapSectionTest, MapGesturesShapeTheLegsAndTheChoicesAreMarkedShownOnce)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 600));
    EditorRouteMapSection* rail = section(*window, false);
    rail->setGeometry(window->rect());
    window->show();
    draft().replaceRows({kSofia, kPlovdiv}, {});
    ASSERT_TRUE(settle());
    ASSERT_TRUE(testing::eventually([&] { return legs().state().enabled; })) << "shown on screen: the legs are marked shown";
    // The alternatives' own load waits for the clock; run it now.
    testing::runTask(legs().loadPtvAlternatives());
    ASSERT_EQ(legs().state().legs.size(), 1);
    RouteMapView* view = rail->panel()->mapView();
    // `editing` is optional and stays empty until there are legs to shape, so it is tested before
    // it is read.
    ASSERT_TRUE(testing::eventually([&] { return view->inputs().editing && view->inputs().editing->legs.size() == 1; }));

    // A long press half-way along the leg places a shaping point there, with its radius.
    view->handleShapeRequested(QJsonObject{{u"legIndex"_s, 0}, {u"lat"_s, 42.4}, {u"lng"_s, 24.0}, {u"routeFraction"_s, 0.5},
        {u"inputMode"_s, u"mouse"_s}, {u"radiusMeters"_s, 120}});
    ASSERT_TRUE(testing::eventually([&] { return legs().state().legs.value(0).shapePoints.size() == 1; }));
    EXPECT_EQ(legs().state().legs[0].shapePoints[0].radiusMeters, 120);
    ASSERT_TRUE(testing::eventually([&] { return view->inputs().editing && view->inputs().editing->legs.value(0).shapePoints.size() == 1; }))
        << "the map follows the legs";
    // A new shaping point makes the leg load again. The next gesture waits for that load, so that
    // its result cannot arrive in the middle of the following step.
    ASSERT_TRUE(testing::eventually([&] { return !legs().state().loading; }, 15000));

    // Dragged to a new place; a drag off the globe is refused.
    view->handleShapePointMoved(QJsonObject{{u"legIndex"_s, 0}, {u"pointIndex"_s, 0}, {u"lat"_s, 42.5}, {u"lng"_s, 24.1}, {u"radiusMeters"_s, 300}});
    ASSERT_TRUE(testing::eventually([&] { return legs().state().legs.value(0).shapePoints.value(0).lat == 42.5; }));
    EXPECT_EQ(legs().state().legs[0].shapePoints[0].radiusMeters, 300);
    ASSERT_TRUE(testing::eventually([&] { return !legs().state().loading; }, 15000));
    // A latitude may run from -90 to 90, so 95 is no place. Refusal gives no signal that could be
    // waited for; a short fixed wait followed by the unchanged 42.5 is the evidence.
    view->handleShapePointMoved(QJsonObject{{u"legIndex"_s, 0}, {u"pointIndex"_s, 0}, {u"lat"_s, 95.0}, {u"lng"_s, 24.1}, {u"radiusMeters"_s, 300}});
    // Time for the invalid point to be taken: it must not be.
    QTest::qWait(20);
    EXPECT_EQ(legs().state().legs[0].shapePoints[0].lat, 42.5);

    // Showing the map again does not mark the legs a second time.
    legs().deactivateAlternatives();
    rail->hide();
    rail->show();
    // Time for a second marking: none may.
    QTest::qWait(50);
    EXPECT_FALSE(legs().state().enabled) << "once per controller";
    legs().enableAlternatives();
    // The points of all drawn lines are put into one list, so that the camera is fitted to the
    // whole route and not to a single line.
    QList<webMercator::GeoPoint> drawn;
    for (const MapPolyline& line : view->map()->polylines())
        drawn.append(line.points);
    view->map()->fitToPoints(drawn);
    ASSERT_TRUE(testing::eventually([&] { return tiles.tilesServed() >= 4; }));
    // The tiles asked for have all landed and are drawn before the pictures.
    ASSERT_TRUE(testing::eventually([&] { return testing::tilesLanded(view->map()); }));
    testing::saveThemedPictures(window.get(), u"work-order-route-map-panel"_s);
}

// The company's setting is changed directly in the database, the vehicle profile through the
// account container, and the draft through its controller. The two panels are expected to follow
// all three sources.
TEST_F(EditorRouteMapSectionTest, TheProviderPanelFollowsTheCompanySettingAndTheStatusACalculation)
{
    // The company routes through TomTom, as stored on the server before the editor opened.
    seed.exec(u"insert into public.company_settings (company_id, routing_provider) values ($1, 'tomtom') "
              "on conflict (company_id) do update set routing_provider = excluded.routing_provider"_s,
        Json::array({companyId.toStdString()}));
    auto window = testing::makeWindow(QSize(640, 360));
    // The pictures show the page background of the theme, as the application does.
    const std::shared_ptr<WorkOrderEditorRouteViews> views = account->read(workOrderEditorRouteViewsPoint);
    ASSERT_TRUE(views);
    auto* column = new QWidget(window.get());
    auto* layout = new QVBoxLayout(column);
    auto* provider = qobject_cast<RoutingProviderPanel*>(views->routingProvider(context(), column));
    auto* status = qobject_cast<EditorRouteStatusPanel*>(views->routeStatus(context(), false, column));
    // Either cast gives null when the extension returns a widget of another class, so both are
    // checked together before the layout takes them.
    ASSERT_TRUE(provider && status);
    layout->addWidget(provider);
    layout->addWidget(status);
    layout->addStretch(1);
    column->setGeometry(window->rect());
    window->show();
    // The engine's name is the visible outcome of the choice of provider, combining the company's
    // setting with the avoided countries; the label is looked up again on each poll.
    const auto engine = [&] { return testing::child<QLabel>(provider, "routingProviderEngine")->text(); };
    ASSERT_TRUE(testing::eventually([&] { return engine() == u"TomTom"_s; }, 10000));
    EXPECT_TRUE(testing::child<QLabel>(provider, "routingProviderExplanation")->text().startsWith(u"TomTom routes and maps;"_s));
    EXPECT_FALSE(testing::child<QPushButton>(provider, "routingProviderRetry")->isVisible());
    EXPECT_FALSE(status->isVisible()) << "nothing runs: no panel";

    // Avoided countries hand the route to PTV.
    TruckVehicleProfile profile = account->read(editorVehicleProfileProvider);
    profile.excludeCountries = {u"SRB"_s};
    account->set(editorVehicleProfileProvider, profile);
    EXPECT_TRUE(testing::eventually([&] { return engine() == u"PTV · country exclusions"_s; }));

    // The owner switches to the comparison; the panel follows the new setting.
    seed.exec(u"update public.company_settings set routing_provider = 'hybrid' where company_id = $1"_s, Json::array({companyId.toStdString()}));
    // The row was changed behind the application's back, so the cached setting has to be dropped
    // before the panel can see the new value.
    account->invalidate(companyRoutingSettingsProvider);
    EXPECT_TRUE(testing::eventually([&] { return engine() == u"PTV + TomTom · country exclusions"_s; }, 10000));
    testing::click(testing::child<QPushButton>(provider, "routingProviderChange"));
    // The inner parentheses keep the commas of the template arguments and of the braces from being
    // read by the preprocessor as further macro arguments.
    EXPECT_EQ(navigations, (QList<std::pair<QString, bool>>{{u"/settings/operations?anchor=routing"_s, true}}));

    // A calculation: the status panel shows while it runs, with the provider's Retry after a failure.
    profile.excludeCountries.clear();
    account->set(editorVehicleProfileProvider, profile);
    // The held-back answer keeps the calculation running while the status panel is checked and
    // photographed. It is the manual clock passing the leg timeout that ends it, not the 1.5
    // seconds.
    ptvFake.setStallDelay(std::chrono::milliseconds(1500));
    ptvFake.queue({testing::RoutingFakeFailure::stalled});
    const qsizetype asked = server.requests().size();
    draft().replaceRows({kSofia, kPlovdiv}, {});
    clock.advance(RouteDraftController::kRecalculationDelay);
    ASSERT_TRUE(server.waitForRequests(asked + 1));
    ASSERT_TRUE(testing::eventually([&] { return status->isVisible(); }));
    EXPECT_EQ(testing::child<QLabel>(status, "routeStatusTitle")->text(), u"Calculating truck routes"_s);
    testing::saveThemedPictures(window.get(), u"editor-routing-provider-and-status"_s);
    clock.advance(EditorRouteCalculation::kLegTimeout);
    ASSERT_TRUE(testing::eventually([&] { return testing::child<QPushButton>(provider, "routingProviderRetry")->isVisible(); }, 15000));
    EXPECT_FALSE(testing::child<QLabel>(provider, "routingProviderError")->text().isEmpty());
    testing::saveThemedPictures(window.get(), u"editor-routing-provider-failed"_s);
    testing::click(testing::child<QPushButton>(provider, "routingProviderRetry"));
    EXPECT_TRUE(draft().hasPendingRecalculation());
    ASSERT_TRUE(settle());
    // Retry and the error belong to the last calculation, so the button goes once the repeated one
    // has succeeded.
    EXPECT_TRUE(testing::eventually([&] { return !testing::child<QPushButton>(provider, "routingProviderRetry")->isVisible(); }, 15000));
}

// The chosen entrance arrives some time after the press, and the stops may have changed by then.
// Three presses cover an unchanged draft, a moved stop and a stop with a new address.
TEST_F(EditorRouteMapSectionTest, TruckAccessHandsTheChosenEntranceToTheStopAsItIsNow)
{
    auto window = testing::makeWindow(QSize(640, 520));
    // Plovdiv is reached through an approach point 300 m away; Burgas only as a town area.
    ActivityFormRow sofia = kSofia;
    // Rows get identities of their own because an index stops naming a stop as soon as the rows
    // are reordered.
    sofia.identity = u"row-sofia"_s;
    ActivityFormRow plovdiv = kPlovdiv;
    plovdiv.identity = u"row-plovdiv"_s;
    // The waypoint index counts from zero, so 1 is the second row and appears as "Stop 2" in the
    // text. Requested and approach points share their longitude and differ by 0.0027 degrees of
    // latitude; at about 111 km to the degree that is the 300 m the panel reports.
    sofia.routeAccessToNext = {Json{{"waypoint_index", 1}, {"kind", "suggestedApproach"}, {"requested", Json::array({42.1354, 24.7453})},
        {"approach", Json::array({42.1381, 24.7453})}}};
    sofia.distanceToNext = 146'000;
    sofia.timeToNext = 5400;
    // The access details were written into the row by hand, so the rows are put in with the route
    // kept; a calculation would bring its own details.
    draft().setRowsKeepingRoute({sofia, plovdiv});

    // The dialog callback reads this when the clock releases it. The callbacks capture this and
    // the other locals by reference, so those must stay alive as long as the panel can call them.
    std::optional<AddressSelection> answer = AddressSelection{.description = u"Plovdiv, gate 2"_s, .placeId = {}, .lat = 42.1360, .lng = 24.7460};
    int dialogs = 0;
    QList<std::pair<int, QString>> chosen;
    const std::shared_ptr<WorkOrderEditorRouteViews> views = account->read(workOrderEditorRouteViewsPoint);
    ASSERT_TRUE(views);
    QWidget* panel = views->truckAccess(
        context(),
        [&](QWidget*) -> QCoro::Task<std::optional<AddressSelection>> {
            ++dialogs;
            // Stands in for a dialog that is open: it does not answer until the test moves the
            // manual clock by one second. Between the press and that move the test can change the
            // rows.
            co_await clock.sleep(std::chrono::seconds(1));
            co_return answer;
        },
        [&](int row, const AddressSelection& entrance) { chosen.append({row, entrance.description}); }, window.get());
    ASSERT_NE(panel, nullptr);
    panel->setGeometry(10, 10, 620, 500);
    window->show();
    ASSERT_TRUE(testing::eventually([&] { return panel->isVisible(); }));
    auto* toggle = testing::child<QToolButton>(panel, "truckAccessToggle");
    EXPECT_EQ(toggle->text(), u"Truck access details"_s);
    EXPECT_FALSE(testing::child<QWidget>(panel, "truckAccessBody")->isVisible()) << "collapsed at first";
    toggle->click();
    EXPECT_TRUE(testing::child<QWidget>(panel, "truckAccessBody")->isVisible());
    // The same line tells how the distance was measured and that the last stretch is open; the
    // endpoint below it is the approach point, with six decimals, and not the requested address.
    EXPECT_EQ(testing::child<QLabel>(panel, "truckAccessLine")->text(),
        u"Stop 2: using a verified nearby truck approach, 300 m from the requested address (straight-line distance). Final access is unresolved."_s);
    EXPECT_EQ(testing::child<QLabel>(panel, "truckAccessEndpoint")->text(), u"Truck route endpoint: 42.138100, 24.745300"_s);
    testing::saveThemedPictures(window.get(), u"editor-truck-access"_s);

    testing::click(testing::child<QPushButton>(panel, "truckAccessChooseEntrance"));
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(testing::eventually([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, (QList<std::pair<int, QString>>{{1, u"Plovdiv, gate 2"_s}}));

    // A stop moved up while the dialog is open gets the entrance at its new place; one whose
    // address changed meanwhile gets nothing.
    chosen.clear();
    testing::click(testing::child<QPushButton>(panel, "truckAccessChooseEntrance"));
    ActivityFormRow moved = plovdiv;
    // The order is press, change, then clock. Swapping the rows puts Plovdiv at index 0 while the
    // dialog is still open, so an index remembered at the press would send the entrance to Sofia.
    draft().setRowsKeepingRoute({moved, sofia});
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(testing::eventually([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen.front().first, 0);
    chosen.clear();
    draft().setRowsKeepingRoute({sofia, plovdiv});
    // The rows changed twice, and the panel may have rebuilt its button, so the earlier pointer is
    // not reused.
    QPushButton* again = testing::eventuallyLastChild<QPushButton>(panel, "truckAccessChooseEntrance", [](QPushButton* b) { return b->isVisible(); });
    ASSERT_NE(again, nullptr) << "the panel keeps its section open";
    testing::click(again);
    ActivityFormRow readdressed = plovdiv;
    // A higher revision marks the address as changed even though identity and coordinates are the
    // same. An entrance chosen for the earlier address no longer fits the stop.
    ++readdressed.addressRevision;
    draft().setRowsKeepingRoute({sofia, readdressed});
    clock.advance(std::chrono::seconds(1));
    // The events are processed so that the released callback can run to its end before the test
    // concludes that nothing was delivered. The count of 3 shows that the dialog did open the
    // third time.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs, 3);
    EXPECT_TRUE(chosen.isEmpty());
}

// A picked place travels from the picker to a leg's shaping points and from there to a chip in the
// section. The answer names the leg by index, which is valid only for the stops the picker was
// opened with.
TEST_F(EditorRouteMapSectionTest, PassThroughPlacesAreAddedToTheLegAndRemovedAndStalePicksRefused)
{
    auto window = testing::makeWindow(QSize(640, 300));
    // The last stop's address looks like markup: the chip's tooltip names it as typed.
    ActivityFormRow port = kBurgas;
    port.address = u"<b>Burgas</b> & port"_s;
    draft().replaceRows({kSofia, kPlovdiv, port}, {});
    ASSERT_TRUE(settle());
    // The picker answers one second after it opened, on the manual clock; `during` runs while it is open.
    std::optional<std::pair<int, AddressSelection>> answer;
    // Empty during the first pick and therefore tested before the call; calling an empty
    // std::function throws.
    std::function<void()> during;
    QList<int> rowsSeen;
    const std::shared_ptr<WorkOrderEditorRouteViews> views = account->read(workOrderEditorRouteViewsPoint);
    ASSERT_TRUE(views);
    QWidget* section = views->passThroughPlaces(
        context(),
        [&](QWidget*, QList<ActivityFormRow> rows) -> QCoro::Task<std::optional<std::pair<int, AddressSelection>>> {
            // The number of rows is noted at each opening, which later shows both that the picker
            // opened and which stops it was given.
            rowsSeen.append(int(rows.size()));
            if (during)
                during();
            co_await clock.sleep(std::chrono::seconds(1));
            co_return answer;
        },
        window.get());
    ASSERT_NE(section, nullptr);
    section->setGeometry(10, 10, 620, 280);
    window->show();
    // The button is looked for until it is visible and enabled, not merely present.
    QPushButton* add = testing::eventuallyLastChild<QPushButton>(section, "routePassThroughAdd", [](QPushButton* b) { return b->isVisible() && b->isEnabled(); });
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), u"Pass through a place"_s);

    // A town between Plovdiv and Burgas: a 5 km area on the second leg, under the town's name.
    answer = std::pair{1, AddressSelection{u"Stara Zagora"_s, u"sz"_s, 42.4258, 25.6345, u"BG"_s, true}};
    testing::click(add);
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(testing::eventually([&] {
        const RouteLegsState& state = legs().state();
        return state.legs.size() == 2 && state.legs[1].shapePoints.size() == 1;
    }, 15000));
    EXPECT_EQ(rowsSeen, QList<int>{3});
    // A copy, so the checks do not depend on the controller's state staying as it is while the
    // legs load.
    const RouteManipulationPoint point = legs().state().legs[1].shapePoints[0];
    EXPECT_EQ(point.radiusMeters, 5000);
    EXPECT_EQ(point.label, u"Stara Zagora"_s);
    QLabel* chip = testing::eventuallyLastChild<QLabel>(section, "routePassThroughLabel", [](QLabel* l) { return l->isVisible(); }, 15000);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), u"Stara Zagora"_s);
    // Qt decides by itself whether a tooltip is rich text. Here it is, so the address must be
    // escaped: the document turns the HTML back into what a reader sees, and the tags have to come
    // out as typed characters. Unescaped, the plain text would read "Burgas & port" with the tags
    // gone.
    QTextDocument tip;
    tip.setHtml(chip->parentWidget()->toolTip());
    EXPECT_TRUE(Qt::mightBeRichText(chip->parentWidget()->toolTip()));
    EXPECT_EQ(tip.toPlainText(), u"Plovdiv → <b>Burgas</b> & port"_s) << chip->parentWidget()->toolTip().toStdString();
    testing::saveThemedPictures(window.get(), u"editor-pass-through-places"_s);

    // Its delete action takes it off the leg once no load runs.
    QToolButton* remove = testing::eventuallyLastChild<QToolButton>(section, "routePassThroughRemove", [](QToolButton* b) { return b->isVisible(); }, 15000);
    ASSERT_NE(remove, nullptr);
    // The chip can be visible while its leg is still loading, and the removal takes effect only
    // between loads, so the press waits.
    ASSERT_TRUE(testing::eventually([&] { return !legs().state().loading; }, 15000));
    testing::click(remove);
    ASSERT_TRUE(testing::eventually([&] { return legs().state().legs.size() == 2 && legs().state().legs[1].shapePoints.isEmpty(); }, 15000));

    // A stop removed while the picker is open: nothing is added.
    ASSERT_TRUE(testing::eventually([&] { return !legs().state().loading && !draft().state().isCalculating; }, 15000));
    add = testing::eventuallyLastChild<QPushButton>(section, "routePassThroughAdd", [](QPushButton* b) { return b->isVisible() && b->isEnabled(); }, 15000);
    ASSERT_NE(add, nullptr);
    answer = std::pair{0, AddressSelection{u"Kalotina crossing"_s, u"k"_s, 42.99, 22.86, u"BG"_s, false}};
    // Leg 0 was Sofia to Plovdiv when the picker opened and is Sofia to Burgas when it answers.
    // The index still fits a leg, but it is another one, so checking its range alone would put the
    // place on the wrong road.
    during = [&] { draft().setRowsKeepingRoute({kSofia, kBurgas}); };
    testing::click(add);
    clock.advance(std::chrono::seconds(1));
    QCoreApplication::processEvents();
    for (const RouteLegOptions& leg : legs().state().legs)
        EXPECT_TRUE(leg.shapePoints.isEmpty());
    // Two openings with three rows each: the second picker did open, and it was given the stops as
    // they were before Plovdiv was taken out.
    EXPECT_EQ(rowsSeen, (QList<int>{3, 3}));
}


// --- The routing mode cards and the countries to avoid ---

// Pictures of a plain window, painted in the theme's surface colour.
void themedPictures(QWidget* window, const QString& name)
{
    // The style sheet selects by this object name, so the background goes to the window alone and
    // is not inherited by the controls on it.
    window->setObjectName(u"routeOptionsWindow"_s);
    testing::inEveryThemeAndLanguage(window, [&](const QString& suffix) {
        // Set again for each suffix because the surface colour depends on the theme. Events are
        // then processed twice, so that work posted while the first batch was handled is also done
        // before the picture.
        window->setStyleSheet(u"QWidget#routeOptionsWindow { background: %1; }"_s.arg(themeOf(window).scheme.surface.name()));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_s)));
    });
    // Removes the background again, leaving the window as it was for the checks that follow the
    // pictures.
    window->setStyleSheet(QString());
}

// Under PTV all four modes are offered and a tap writes the profile; under TomTom cost efficiency
// waits for PTV unless countries are avoided; the comparison engine shows one line. Two rows of two
// from 380 px.
TEST_F(EditorRouteMapSectionTest, RoutingModeCardsFollowTheEngineAndWriteTheProfile)
{
    // Starts with no provider stored by the test, so the cards are first seen under PTV, the
    // company's default.
    auto window = testing::makeWindow(QSize(520, 420));
    QWidget* cards = account->read(workOrderEditorRouteViewsPoint)->routingMode(context(), window.get());
    ASSERT_NE(cards, nullptr);
    showAtTop(*window, cards);
    const auto card = [&](const char* mode) { return testing::child<RadioOptionCard>(cards, (std::string("routing-mode-") + mode).c_str()); };
    EXPECT_TRUE(card("fastest")->isSelected());
    EXPECT_EQ(testing::child<QLabel>(cards, "routingModeDescription")->text(),
        u"Calculates the route with the shortest travel time, considering speed limits and traffic"_s);
    for (const char* mode : {"fastest", "costEfficient", "cheapest", "shortest"})
        EXPECT_TRUE(card(mode)->isEnabled()) << mode;
    // The card's signal is emitted directly, without a mouse press. The profile and the selection
    // are written in the same call, so the checks need no wait.
    emit card("cheapest")->tapped();
    EXPECT_EQ(account->read(editorVehicleProfileProvider).routingMode, RoutingMode::cheapest);
    EXPECT_TRUE(card("cheapest")->isSelected());
    EXPECT_FALSE(card("fastest")->isSelected());
    EXPECT_EQ(testing::child<QLabel>(cards, "routingModeDescription")->text(), u"Calculates the cheapest route by avoiding toll roads and highways"_s);

    // The two widths lie on either side of the limit: at 380 px the first two cards share a row,
    // at 379 px each stands below the other. Fastest is above cheapest in both arrangements.
    for (const auto& [width, sideBySide] : {std::pair{380, true}, std::pair{379, false}}) {
        cards->setFixedWidth(width);
        QCoreApplication::processEvents();
        EXPECT_EQ(card("fastest")->y() == card("costEfficient")->y(), sideBySide) << width;
        EXPECT_EQ(card("fastest")->y() < card("cheapest")->y(), true) << width;
    }
    // setFixedWidth() sets the minimum and the maximum together, so both have to be released
    // before the cards can follow the window again.
    cards->setMinimumWidth(0);
    cards->setMaximumWidth(QWIDGETSIZE_MAX);

    seed.exec(u"update public.company_settings set routing_provider = 'tomtom' where company_id = $1"_s, Json::array({companyId.toStdString()}));
    account->invalidate(companyRoutingSettingsProvider);
    ASSERT_TRUE(testing::eventually([&] { return !card("costEfficient")->isEnabled(); }, 10000));
    EXPECT_EQ(card("costEfficient")->title(), u"Cost Efficient Route (Available with PTV)"_s);
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(card("costEfficient")->title(), u"Икономичен маршрут (Достъпно с PTV)"_s);
    AppStrings::setScope(window.get(), Language::english);
    // Copied after the tap, so setting it back does not undo the mode chosen there. Avoided
    // countries mean that PTV calculates, which makes the card usable although the company's
    // setting is still TomTom.
    TruckVehicleProfile profile = account->read(editorVehicleProfileProvider);
    profile.excludeCountries = {u"SRB"_s};
    account->set(editorVehicleProfileProvider, profile);
    EXPECT_TRUE(card("costEfficient")->isEnabled());
    EXPECT_EQ(card("costEfficient")->title(), u"Cost Efficient Route"_s);
    themedPictures(window.get(), u"editor-routing-mode-cards"_s);

    seed.exec(u"update public.company_settings set routing_provider = 'hybrid' where company_id = $1"_s, Json::array({companyId.toStdString()}));
    account->invalidate(companyRoutingSettingsProvider);
    // Found while it may still be hidden and kept for the rest of the test; it is the visibility
    // that tells when the comparison engine has taken over from the four cards.
    auto* line = testing::child<QLabel>(cards, "routingModeHybridLine");
    ASSERT_TRUE(testing::eventually([&] { return line->isVisible(); }, 10000));
    EXPECT_EQ(line->text(), u"PTV + TomTom · country exclusions"_s);
    EXPECT_FALSE(card("fastest")->isVisible());
    profile.excludeCountries.clear();
    account->set(editorVehicleProfileProvider, profile);
    EXPECT_EQ(line->text(), u"Fastest estimated route · PTV + TomTom"_s);
}

TEST(AvoidCountriesTexts, CountSummaries)
{
    const struct {
        qsizetype count;
        const char* english;
        const char* bulgarian;
    } cases[] = {{0, "", ""}, {1, "1 country excluded", "Изключени са 1 държава"}, {2, "2 countries excluded", "Изключени са 2 държави"},
        {12, "12 countries excluded", "Изключени са 12 държави"}};
    for (const auto& c : cases) {
        EXPECT_EQ(AvoidCountriesField::summary(c.count, Language::english), QString::fromUtf8(c.english));
        EXPECT_EQ(AvoidCountriesField::summary(c.count, Language::bulgarian), QString::fromUtf8(c.bulgarian));
    }
}

// The field's chips remove their country (an unknown code shows as itself) and "Clear All" empties
// the list; each recalculates a route of two stops, not a single stop.
TEST_F(EditorRouteMapSectionTest, TheAvoidCountriesFieldShowsAndRemovesItsCountries)
{
    auto window = testing::makeWindow(QSize(520, 260));
    int picks = 0;
    // The field does not open the dialog itself: pressing the picker calls the function given
    // here, and the counter shows that it was called once.
    QWidget* field = account->read(workOrderEditorRouteViewsPoint)->avoidCountries(context(), [&](QWidget*) { ++picks; }, window.get());
    ASSERT_NE(field, nullptr);
    showAtTop(*window, field);
    const auto text = [&] { return testing::child<QLabel>(field, "avoidCountriesText")->text(); };
    EXPECT_EQ(text(), u"Select countries to avoid"_s);
    EXPECT_FALSE(testing::child<QWidget>(field, "avoidCountriesChips")->isVisible());
    testing::click(testing::child<QPushButton>(field, "country-exclusion-picker"));
    EXPECT_EQ(picks, 1);

    TruckVehicleProfile profile = account->read(editorVehicleProfileProvider);
    profile.excludeCountries = {u"DEU"_s, u"XXX"_s, u"FRA"_s};
    account->set(editorVehicleProfileProvider, profile);
    EXPECT_EQ(text(), u"3 countries excluded"_s);
    // The summary changes together with the profile, while the chips are waited for because they
    // are rebuilt after it.
    ASSERT_TRUE(testing::eventually([&] { return field->findChild<QPushButton*>(u"avoidCountriesChip-DEU"_s) != nullptr; }));
    EXPECT_EQ(field->findChild<QPushButton*>(u"avoidCountriesChip-DEU"_s)->text(), u"Germany"_s);
    EXPECT_EQ(field->findChild<QPushButton*>(u"avoidCountriesChip-XXX"_s)->text(), u"XXX"_s);
    // A chip names its country in English in either language.
    AppStrings::setScope(window.get(), Language::bulgarian);
    QCoreApplication::processEvents();
    ASSERT_TRUE(field->findChild<QPushButton*>(u"avoidCountriesChip-DEU"_s));
    EXPECT_EQ(field->findChild<QPushButton*>(u"avoidCountriesChip-DEU"_s)->text(), u"Germany"_s);
    AppStrings::setScope(window.get(), Language::english);
    themedPictures(window.get(), u"editor-avoid-countries-field"_s);

    // One stop: stored, no recalculation.
    draft().replaceRows({kSofia}, {});
    ASSERT_TRUE(settle());
    testing::click(field->findChild<QPushButton*>(u"avoidCountriesChip-XXX"_s));
    ASSERT_TRUE(testing::eventually([&] { return account->read(editorVehicleProfileProvider).excludeCountries.size() == 2; }));
    // Taking XXX out of DEU, XXX, FRA leaves the others in their order.
    EXPECT_EQ(account->read(editorVehicleProfileProvider).excludeCountries, (QList<QString>{u"DEU"_s, u"FRA"_s}));
    EXPECT_FALSE(draft().hasPendingRecalculation());
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(text(), u"Изключени са 2 държави"_s);
    AppStrings::setScope(window.get(), Language::english);

    // Two stops: each change recalculates.
    draft().replaceRows({kSofia, kPlovdiv}, {});
    // Settled again before each change, so the pending flag checked after FRA is removed, and
    // later after the list is cleared, belongs to that change and not to the stops.
    ASSERT_TRUE(settle());
    ASSERT_TRUE(testing::eventually([&] { return field->findChild<QPushButton*>(u"avoidCountriesChip-FRA"_s) != nullptr; }));
    testing::click(field->findChild<QPushButton*>(u"avoidCountriesChip-FRA"_s));
    ASSERT_TRUE(testing::eventually([&] { return draft().hasPendingRecalculation(); }));
    EXPECT_EQ(account->read(editorVehicleProfileProvider).excludeCountries, QList<QString>{u"DEU"_s});
    EXPECT_EQ(text(), u"1 country excluded"_s);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(testing::eventually([&] { return field->findChild<QPushButton*>(u"avoidCountriesClearAll"_s) != nullptr; }));
    testing::click(field->findChild<QPushButton*>(u"avoidCountriesClearAll"_s));
    ASSERT_TRUE(testing::eventually([&] { return account->read(editorVehicleProfileProvider).excludeCountries.isEmpty(); }));
    EXPECT_TRUE(draft().hasPendingRecalculation());
    EXPECT_EQ(text(), u"Select countries to avoid"_s);
}

// Collects the codes of the tiles now visible, in the order of the dialog's children. The search
// hides tiles, so a tile counts only while it can be seen; with the dialog itself hidden the list
// would be empty.
QList<QString> listedCountries(QDialog* dialog)
{
    QList<QString> codes;
    for (QFrame* tile : dialog->findChildren<QFrame*>())
        if (tile->objectName().startsWith(u"country-option-"_s) && tile->isVisible())
            codes.append(tile->objectName().mid(15));
    return codes;
}

// The dialog's search by name or code, its two columns, the order of a choice and what it returns.
TEST(AvoidCountriesDialogTest, SearchTickAndApply)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(1000, 900));
    window->show();
    // The outer optional tells that the dialog has finished, the inner one whether a choice was
    // applied. Cancel thus differs from an applied empty list, which would be a present list
    // without entries.
    std::optional<std::optional<QList<QString>>> answer;
    // The captures of a coroutine lambda live in the lambda object and not in the coroutine. The
    // lambda therefore has a name and stays alive until the task it started has ended.
    auto choosing = [&]() -> QCoro::Task<void> {
        // FRA is given twice and XXX is no listed country: the dialog counts two selected, so
        // duplicates fall together and an unknown code is kept though it has no tile.
        auto task = chooseAvoidedCountries(window.get(), {u"FRA"_s, u"XXX"_s, u"FRA"_s});
        answer = co_await std::move(task);
    };
    auto running = choosing();
    QDialog* dialog = testing::eventuallyLastChild<QDialog>(window.get(), "avoidCountriesDialog", [](QDialog* d) { return d->isVisible(); });
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->width(), 760);
    EXPECT_EQ(dialog->height(), 720);
    ASSERT_TRUE(testing::eventually([&] { return listedCountries(dialog).size() == 47; }));
    EXPECT_EQ(testing::child<QLabel>(dialog, "avoidCountriesCount")->text(), u"2 selected"_s);
    auto* search = testing::child<QLineEdit>(dialog, "country-exclusion-search");
    // The search ignores case and surrounding spaces and accepts a part of the code or of the
    // name.
    for (const char* query : {"deu", "DEU", " germ ", "de"}) {
        search->setText(QString::fromLatin1(query));
        QCoreApplication::processEvents();
        EXPECT_TRUE(listedCountries(dialog).contains(u"DEU"_s)) << query;
    }
    search->setText(u"deu"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(listedCountries(dialog), QList<QString>{u"DEU"_s});
    search->setText(u"zzz"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(listedCountries(dialog).isEmpty());
    EXPECT_TRUE(testing::child<QLabel>(dialog, "avoidCountriesNoResults")->isVisible());
    search->clear();
    QCoreApplication::processEvents();
    // Two columns in a 760 px dialog.
    const QList<QString> all = listedCountries(dialog);
    ASSERT_EQ(all.size(), 47);
    QFrame* first = dialog->findChild<QFrame*>(u"country-option-"_s + all[0]);
    QFrame* second = dialog->findChild<QFrame*>(u"country-option-"_s + all[1]);
    EXPECT_EQ(first->y(), second->y());
    EXPECT_GE(first->height(), 56);

    // An ASSERT inside the lambda leaves only the lambda, which is allowed because it returns
    // nothing; the test itself goes on. The tile is looked up by code each time.
    const auto tick = [&](const QString& code, bool on) {
        QFrame* tile = dialog->findChild<QFrame*>(u"country-option-"_s + code);
        ASSERT_NE(tile, nullptr) << code.toStdString();
        tile->findChild<QCheckBox*>()->setChecked(on);
        QCoreApplication::processEvents();
    };
    // Starting from FRA, XXX: ticking DEU gives FRA, XXX, DEU; unticking FRA gives XXX, DEU;
    // ticking it again appends it, giving XXX, DEU, FRA. That is the order returned below.
    tick(u"DEU"_s, true);
    tick(u"FRA"_s, false);
    tick(u"FRA"_s, true);
    EXPECT_EQ(testing::child<QLabel>(dialog, "avoidCountriesCount")->text(), u"3 selected"_s);
    // In Bulgarian the dialog's texts are Bulgarian; the countries keep their English names, by
    // which (or their codes) the search finds them.
    AppStrings::setScope(dialog, Language::bulgarian);
    EXPECT_EQ(testing::child<QLabel>(dialog, "avoidCountriesTitle")->text(), u"Изберете държави за избягване"_s);
    EXPECT_EQ(testing::child<QPushButton>(dialog, "country-exclusion-apply")->text(), u"Приложи"_s);
    EXPECT_EQ(testing::child<QLabel>(dialog, "avoidCountriesCount")->text(), u"3 избрани"_s);
    EXPECT_EQ(testing::child<QLabel>(dialog->findChild<QFrame*>(u"country-option-DEU"_s), "countryOptionName")->text(), u"Germany"_s);
    search->setText(u"germ"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(listedCountries(dialog), QList<QString>{u"DEU"_s});
    search->clear();
    AppStrings::setScope(dialog, Language::english);
    EXPECT_EQ(testing::child<QLabel>(dialog->findChild<QFrame*>(u"country-option-DEU"_s), "countryOptionName")->text(), u"Germany"_s);
    testing::inEveryThemeAndLanguage(dialog, [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"avoid-countries-dialog-%1.png"_s.arg(suffix))));
        // Its icons follow a switch of theme: the close button kept the light theme's dark ink.
        EXPECT_EQ(testing::iconInk(testing::child<QToolButton>(dialog, "avoidCountriesClose")->icon()),
                  themeOf(dialog).scheme.onSurface.rgb())
            << qPrintable(suffix);
    });
    testing::click(testing::child<QPushButton>(dialog, "country-exclusion-apply"));
    ASSERT_TRUE(testing::eventually([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(**answer, (QList<QString>{u"XXX"_s, u"DEU"_s, u"FRA"_s})) << "the unknown code stays; FRA moved to the end";

    // Cancel, and Clear All.
    answer.reset();
    auto again = [&]() -> QCoro::Task<void> {
        auto task = chooseAvoidedCountries(window.get(), {u"DEU"_s});
        answer = co_await std::move(task);
    };
    auto second_ = again();
    // The first dialog may still exist as a hidden child of the window, so the visible one is
    // looked for.
    dialog = testing::eventuallyLastChild<QDialog>(window.get(), "avoidCountriesDialog", [](QDialog* d) { return d->isVisible(); });
    ASSERT_NE(dialog, nullptr);
    auto* clearAll = testing::child<QPushButton>(dialog, "avoidCountriesClearAll");
    EXPECT_TRUE(clearAll->isEnabled());
    // The choice is emptied and then cancelled, so the result must be no list at all rather than
    // an empty one. With nothing selected, clearing has no more to do and the button is disabled.
    testing::click(clearAll);
    EXPECT_EQ(testing::child<QLabel>(dialog, "avoidCountriesCount")->text(), u"0 selected"_s);
    EXPECT_FALSE(clearAll->isEnabled());
    testing::click(testing::child<QPushButton>(dialog, "avoidCountriesCancel"));
    ASSERT_TRUE(testing::eventually([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
}


// The tunnel code and, under PTV, the badges: a chip appends its badge, unticking removes it; the
// tunnel hint is the chosen category's English description in both languages; without PTV only the
// tunnel code is offered.
TEST_F(EditorRouteMapSectionTest, RouteRestrictionsWriteTheTunnelCodeAndTheBadges)
{
    auto window = testing::makeWindow(QSize(760, 420));
    QWidget* section = account->read(workOrderEditorRouteViewsPoint)->routeRestrictions(context(), window.get());
    ASSERT_NE(section, nullptr);
    showAtTop(*window, section);
    // Finds the visible widget of a name, since a hidden one of the same name may be left from
    // before a rebuild. The second parameter is never read: it serves to deduce T, as a template
    // lambda cannot be given its type in angle brackets at the call. The result is null when none
    // is visible.
    const auto visible = [&]<typename T>(const char* name, T*) -> T* {
        for (T* candidate : section->findChildren<T*>(QString::fromLatin1(name)))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    };
    const auto chip = [&](const char* member) { return visible((std::string("emission-approval-") + member).c_str(), static_cast<QPushButton*>(nullptr)); };
    ASSERT_TRUE(testing::eventually([&] { return chip("deRed") != nullptr; }));
    EXPECT_EQ(visible("routeRestrictionsTunnelHint", static_cast<QLabel*>(nullptr))->text(),
        u"Select the tunnel restriction code for dangerous goods transport"_s);
    chip("deRed")->click();
    // The badges are looked up anew after every change, as writing the profile may rebuild them; a
    // pointer kept from before the press might no longer be the one on screen.
    ASSERT_TRUE(testing::eventually([&] { return account->read(editorVehicleProfileProvider).lowEmissionZoneApprovals.size() == 1; }));
    ASSERT_TRUE(testing::eventually([&] { return chip("deGreen") && chip("deGreen")->isVisible(); }));
    chip("deGreen")->click();
    ASSERT_TRUE(testing::eventually([&] { return account->read(editorVehicleProfileProvider).lowEmissionZoneApprovals.size() == 2; }));
    // The badges are kept in the order they were ticked, so removing deRed afterwards leaves
    // deGreen alone.
    EXPECT_EQ(account->read(editorVehicleProfileProvider).lowEmissionZoneApprovals,
        (QList<LowEmissionZoneApproval>{LowEmissionZoneApproval::deRed, LowEmissionZoneApproval::deGreen}));
    ASSERT_TRUE(testing::eventually([&] { return chip("deRed") && chip("deRed")->isChecked(); }));
    chip("deRed")->click();
    ASSERT_TRUE(testing::eventually([&] { return account->read(editorVehicleProfileProvider).lowEmissionZoneApprovals.size() == 1; }));
    EXPECT_EQ(account->read(editorVehicleProfileProvider).lowEmissionZoneApprovals, QList<LowEmissionZoneApproval>{LowEmissionZoneApproval::deGreen});

    auto* codes = visible("routeRestrictionsTunnelCode", static_cast<QComboBox*>(nullptr));
    ASSERT_NE(codes, nullptr);
    EXPECT_EQ(codes->itemText(0), u"No Restriction"_s);
    EXPECT_EQ(codes->itemText(3), u"Category D"_s);
    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the signal
    // is sent by hand. The list begins with "No Restriction" at 0 and has category D at 3, which
    // makes index 2 category C.
    codes->setCurrentIndex(2);
    emit codes->activated(2);
    ASSERT_TRUE(testing::eventually([&] { return account->read(editorVehicleProfileProvider).tunnelRestrictionCode == TunnelRestrictionCode::c; }));
    const QString english = u"Category C - Tunnel closed for goods in B plus those that may cause very large explosions or release toxic substances"_s;
    ASSERT_TRUE(testing::eventually([&] { return visible("routeRestrictionsTunnelHint", static_cast<QLabel*>(nullptr))->text() == english; }));
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(visible("routeRestrictionsTunnelHint", static_cast<QLabel*>(nullptr))->text(), english);
    EXPECT_EQ(visible("routeRestrictionsTunnelCode", static_cast<QComboBox*>(nullptr))->itemText(2), u"Категория C"_s);
    AppStrings::setScope(window.get(), Language::english);
    // Side by side at 760 px.
    QWidget* zones = visible("routeRestrictionsEmissionZones", static_cast<QWidget*>(nullptr));
    ASSERT_NE(zones, nullptr);
    // The emission zones begin well to the right of the section's left edge, which is how the test
    // knows they stand beside the tunnel code and not below it.
    EXPECT_GT(zones->x(), 200);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        SCOPED_TRACE(suffix.toStdString());
        testing::settleWindow(window.get());
        // Looked up again for each theme and language, because the switch may have replaced the
        // widgets found before it.
        QWidget* shownZones = visible("routeRestrictionsEmissionZones", static_cast<QWidget*>(nullptr));
        ASSERT_NE(shownZones, nullptr);
        // Every badge stands inside its column beside the tunnel code: the wrapped French row too.
        for (const char* member : {"deGreen", "frCritAir0", "frCritAir4", "atEuroClean"}) {
            QPushButton* badge = chip(member);
            ASSERT_NE(badge, nullptr) << member;
            // The badge's rectangle is mapped into the column's coordinates and must lie wholly
            // inside; a row that failed to wrap would run past its right edge.
            EXPECT_TRUE(shownZones->rect().contains(QRect(badge->mapTo(shownZones, QPoint(0, 0)), badge->size()))) << member;
        }
        // A ticked badge reads apart from the others in either theme.
        const QImage shown = window->grab().toImage();
        // Takes the colour 4 px in from the left edge at half height, where the badge shows its
        // ground and not its text.
        const auto ground = [&](QPushButton* badge) { return shown.pixelColor(badge->mapTo(window.get(), QPoint(4, badge->height() / 2))); };
        ASSERT_TRUE(chip("deGreen")->isChecked());
        EXPECT_NE(ground(chip("deGreen")).name(), ground(chip("deYellow")).name());
    });
    themedPictures(window.get(), u"editor-route-restrictions"_s);

    seed.exec(u"update public.company_settings set routing_provider = 'tomtom' where company_id = $1"_s, Json::array({companyId.toStdString()}));
    account->invalidate(companyRoutingSettingsProvider);
    // The change of provider is seen by the emission zones going away; the tunnel code has to
    // remain visible after that.
    ASSERT_TRUE(testing::eventually([&] { return visible("routeRestrictionsEmissionZones", static_cast<QWidget*>(nullptr)) == nullptr; }, 10000));
    EXPECT_NE(visible("routeRestrictionsTunnelCode", static_cast<QComboBox*>(nullptr)), nullptr);
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// One map view is led from PTV to TomTom, back to a PTV that refuses its key, and on to HERE. The
// fake's count of tiles per provider tells which base is in use, and the steps build on each other
// because the move to HERE is not undone.
TEST_F(EditorRouteMapSectionTest, TheBaseFollowsTheCompanysProviderAndARefusedPtvKeyMovesTheMapToHere)
{
    auto window = testing::makeWindow(QSize(900, 560));
    EditorRouteMapSection* map = section(*window, false);
    map->setGeometry(window->rect());
    window->show();
    draft().replaceRows({kSofia, kPlovdiv}, {});
    ASSERT_TRUE(settle());
    ASSERT_TRUE(testing::eventually([&] { return !map->model().placeholder; }));
    RouteMapView* view = map->panel()->mapView();
    // Stores the company's provider and drops the cached setting, in that order: invalidated
    // first, the setting could be read again with its former value.
    const auto companyRoutes = [&](const char* provider) {
        seed.exec(u"insert into public.company_settings (company_id, routing_provider) values ($1, $2) "
                  "on conflict (company_id) do update set routing_provider = excluded.routing_provider"_s,
            Json::array({companyId.toStdString(), provider}));
        account->invalidate(companyRoutingSettingsProvider);
    };

    // PTV, the company's default: its tiles, the key in the "ApiKey" header (the fake checks it).
    ASSERT_TRUE(testing::eventually([&] { return tiles.baseTilesServed(u"ptv"_s) > 0; }, 10000));
    // The map draws from the very object the view's base tiles hold as current, so addresses are
    // compared and not contents. The same must be true after each change of source.
    EXPECT_EQ(view->map()->baseTileSource(), &view->baseTiles().current());
    EXPECT_TRUE(view->baseTiles().current().tileUrl({6, 35, 23}).query().isEmpty()) << "the key never in the address";

    // TomTom: the key and the route's vehicle as query items of every tile.
    companyRoutes("tomtom");
    ASSERT_TRUE(testing::eventually([&] { return tiles.baseTilesServed(u"tomtom"_s) > 0; }, 10000));
    const TruckVehicleProfile profile = account->read(editorVehicleProfileProvider);
    // Taken after the first TomTom tile has been served, as there is no query to look at before.
    // The profile's weight is sent multiplied by 1000, so 40 becomes 40000.
    const QList<std::pair<QString, QString>> asked = tiles.lastTomTomQuery();
    for (const std::pair<QString, QString>& item : QList<std::pair<QString, QString>>{{u"include"_s, u"[road_restrictions]"_s},
             {u"travelMode"_s, u"Truck"_s}, {u"commercialVehicle"_s, u"true"_s},
             {u"vehicleWeight"_s, QString::number(profile.weight * 1000)}, {u"numberOfAxles"_s, u"5"_s},
             {u"vehicleHeight"_s, u"4"_s}})
        EXPECT_TRUE(asked.contains(item)) << item.first.toStdString();

    // Back to PTV, whose key the provider now refuses: this map draws HERE tiles for good, without
    // the thematic layers.
    tiles.setScenario(testing::TileFake::Scenario::ptvRefused);
    companyRoutes("hybrid");
    // Somewhere this map has not drawn yet, so that its tiles are asked for.
    view->map()->setCamera({48.2082, 16.3738}, 12);
    ASSERT_TRUE(testing::eventually([&] { return view->baseTiles().fellBack(); }, 10000));
    ASSERT_TRUE(testing::eventually([&] { return tiles.baseTilesServed(u"here"_s) > 0; }, 10000));
    // The toll layer is switched on only after the fallback. The setting is accepted, yet the map
    // draws no overlay while it stands on the HERE base.
    MapOverlayNotifier& overlays = account->read(mapOverlayProvider);
    overlays.update(MapOverlayState{.toll = true});
    EXPECT_TRUE(view->map()->overlayTileSources().isEmpty());
    EXPECT_EQ(view->map()->baseTileSource(), &view->baseTiles().current());
    EXPECT_EQ(view->map()->attribution(), u"Map imagery © HERE"_s);

    // Imagery refused goes back to the map without a word.
    tiles.setScenario(testing::TileFake::Scenario::satelliteRefused);
    // The notifier is switched to satellite here and is back to the plain map once the imagery has
    // been refused, so the refusal reaches the shared state and not just this view.
    overlays.update(MapOverlayState{.satelliteView = true});
    EXPECT_TRUE(testing::eventually([&] { return !overlays.state().satelliteView; }, 10000));
    EXPECT_EQ(view->map()->baseTileSource(), &view->baseTiles().current());
}

TEST(CompanyMapTiles, EachProviderHasItsBaseAndOnlyPtvFallsBack)
{
    // The values are again host and key for each of three providers. The "+" and "&" in the keys
    // are there on purpose, since both have a meaning of their own inside a query.
    CompanyMapTileSettings settings{QUrl(u"https://ptv.example/tiles"_s), u"p+key"_s, QUrl(u"https://tomtom.example"_s),
        u"t&key"_s, QUrl(u"https://here.example"_s), u"h-key"_s};
    // The standard profile in the form TomTom is sent: a total weight of 40000, 11000 on an axle,
    // five axles and the three measures. The comparison covers the whole list, so it also shows
    // that no tunnel category is sent when none is set.
    const MapTileQuery vehicle = companyMapVehicleQuery(TruckVehicleProfile::standard());
    EXPECT_EQ(vehicle, (MapTileQuery{{u"vehicleWeight"_s, u"40000"_s}, {u"vehicleAxleWeight"_s, u"11000"_s},
                           {u"numberOfAxles"_s, u"5"_s}, {u"vehicleLength"_s, u"16.5"_s}, {u"vehicleWidth"_s, u"2.55"_s},
                           {u"vehicleHeight"_s, u"4"_s}}));
    TruckVehicleProfile adr = TruckVehicleProfile::standard();
    adr.tunnelRestrictionCode = TunnelRestrictionCode::c;
    EXPECT_TRUE(companyMapVehicleQuery(adr).contains(std::pair(u"adrCategory"_s, u"C"_s)));

    // What a provider's endpoint must look like: its host, whether the key travels in a header,
    // and whether the vehicle is part of the query.
    struct Case {
        RoutingProvider provider;
        const char* host;
        bool header;
        bool vehicleItems;
    };
    // The comparison engine has no base of its own and shares PTV's. PTV carries the key in a
    // header and ignores the vehicle items passed in, while TomTom takes both into the query.
    for (const Case& c : {Case{RoutingProvider::ptv, "https://ptv.example/tiles", true, false},
             Case{RoutingProvider::hybrid, "https://ptv.example/tiles", true, false},
             Case{RoutingProvider::tomtom, "https://tomtom.example", false, true}}) {
        const std::optional<MapTileEndpoint> base = companyMapBaseEndpoint(settings, c.provider, vehicle);
        ASSERT_TRUE(base);
        EXPECT_EQ(base->host, QUrl(QString::fromLatin1(c.host)));
        EXPECT_EQ(!base->headers.isEmpty(), c.header);
        EXPECT_EQ(base->query.contains(std::pair(u"vehicleWeight"_s, u"40000"_s)), c.vehicleItems);
        EXPECT_FALSE(base->withoutOverlays);
    }
    // A key with "+" and "&" reaches the server as itself.
    MapTileSettings tiles;
    tiles.host = QUrl(u"https://tomtom.example"_s);
    // An empty vehicle query is passed, as this part is about the key. An "&" left unencoded would
    // end the item early and the server would read the key as "t"; decoding the finished address
    // has to give back "t&key".
    tiles.query = companyMapBaseEndpoint(settings, RoutingProvider::tomtom, {})->query;
    testing::ManualClock clock;
    MapTileSource source(nullptr, clock, tiles);
    EXPECT_EQ(QUrlQuery(source.tileUrl({3, 4, 2})).queryItemValue(u"key"_s, QUrl::FullyDecoded), u"t&key"_s);
    // The three numbers go into the path in the order given, here 3, 4 and 2, followed by the
    // image suffix.
    EXPECT_TRUE(source.tileUrl({3, 4, 2}).path().endsWith(u"/3/4/2.png"_s));

    // The fallback depends on the HERE host and key alone and takes no provider. Unlike the bases
    // above, it is marked to be drawn without overlays.
    const std::optional<MapTileEndpoint> here = companyMapRefusalFallback(settings);
    ASSERT_TRUE(here);
    EXPECT_TRUE(here->withoutOverlays);
    EXPECT_EQ(here->query, (MapTileQuery{{u"style"_s, u"explore.day"_s}, {u"size"_s, u"256"_s}, {u"apiKey"_s, u"h-key"_s}}));
    EXPECT_EQ(here->attribution, u"Map imagery © HERE"_s);
    // Without a host or a key a provider draws no base of its own; a file address is never one.
    for (CompanyMapTileSettings missing : {CompanyMapTileSettings{}, CompanyMapTileSettings{QUrl(u"file:///tmp"_s), u"k"_s}}) {
        EXPECT_FALSE(companyMapBaseEndpoint(missing, RoutingProvider::ptv, {}));
        EXPECT_FALSE(companyMapRefusalFallback(missing));
    }
    // The host is still valid here, so the missing key alone is enough to leave PTV without a
    // base.
    settings.ptvKey.clear();
    EXPECT_FALSE(companyMapBaseEndpoint(settings, RoutingProvider::ptv, {}));
}

} // namespace
} // namespace quorvane
