// The GPS dashboard as the GPS module builds it for a signed-in owner of the real local backend,
// with the RangeGPS fake behind the live vehicles: the wide, medium and compact layouts, selecting
// a vehicle and its figures, pause, resume and refresh, the redirect of a company without GPS
// accounts, and the folder panel's create, move by chooser and by drop, a refused move with Retry,
// the sort menu and the folder delete.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/FunctionsClient.h"
#include "core/backend/SecureKeyValueStore.h"
#include "core/runtime/LocalPreferences.h"
#include "core/util/GeoMath.h"
#include "core/util/SofiaTime.h"
#include "core/shell/AppModules.h"
#include "core/shell/AppStrings.h"
#include "core/tests/ui/StillPicture.h"
#include "core/shell/PageContext.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapOverlays.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/ItemListView.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SuggestionOverlay.h"
#include "partners/api/PlacesProviders.h"
#include "core/ui/TileMapWidget.h"
#include "gps/maps/ui/LiveFleetMap.h"
#include "domain/home/HomeDashboardProviders.h"
#include "domain/ui/DashboardFiltersButton.h"
#include "domain/ui/TruckFilterButton.h"
#include "gps/ui/GpsAccountChip.h"
#include "gps/ui/GpsTruckImportDialog.h"
#include "gps/ui/FleetTruckPickerDialog.h"
#include "gps/ui/history/GpsHistoryScreen.h"
#include "gps/GpsModule.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "gps/dashboard/CompactVehicleCard.h"
#include "gps/dashboard/GpsCompactVehicleSheet.h"
#include "gps/dashboard/GpsRoutePlannerPanel.h"
#include "gps/dashboard/GpsDashboardFigures.h"
#include "gps/dashboard/GpsDashboardModule.h"
#include "gps/dashboard/GpsDashboardScreen.h"
#include "gps/dashboard/GpsGeofenceWorkspace.h"
#include "gps/dashboard/GpsMobileWorkspaceBar.h"
#include "domain/gps/GpsFolderProviders.h"
#include "gps/dashboard/GpsVehicleFolderPanel.h"
#include "gps/dashboard/LiveFleetMapView.h"
#include "gps/geofences/ui/CreateGeofenceHereDialog.h"
#include "gps/geofences/ui/GeofenceScreens.h"
#include "gps/history/screen/GpsDaySummary.h"
#include "settings/prefs/LocalPreference.h"
#include "gps/ui/vehicle/GpsVehicleBrowser.h"
#include "gps/ui/vehicle/GpsVehicleInspector.h"
#include "gps/folders/GpsFolderGroups.h"
#include "gps/folders/GpsFolderGroupsProvider.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/planner/GpsRoutePlanner.h"
#include "gps/planner/GpsVehicleSearch.h"
#include "gps/planner/GpsTruckImport.h"
#include "gps/providers/GpsServiceSettings.h"
#include "gps/tests/GpsProviderWorld.h"
#include "gps/tests/GpsScreenContainers.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/FakeHttpServer.h"
#include "testing/fakes/PlacesFake.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/RangeGpsFake.h"
#include "routing/api/RoutingServiceSettings.h"
#include "work_orders/ui/GpsPlannerAddressInput.h"
#include "work_orders/ui/AddressSearchField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QAbstractButton>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <limits>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// An owner of a new company in the containers the application builds with the GPS module, its
// RangeGPS account connected when asked.
struct Owner {
    testing::GpsProviderWorld& providers = testing::GpsProviderWorld::shared();
    // The planner's routes.
    testing::FakeHttpServer routing;
    testing::PtvRoutingFake ptv{routing};
    // The place search behind the planner's address input.
    testing::FakeHttpServer places;
    testing::PlacesFake placesFake{places};
    testing::AccountSeed seed;
    QString company = seed.createCompany(u"GPS dashboard"_s);
    // What the client has sent, so that the end can wait until it has all ended.
    std::shared_ptr<testing::CountingHttpClient> sent =
        std::make_shared<testing::CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
    std::unique_ptr<BackendClient> client = testing::newBackendClient(sent);
    QString ownerId = seed.signInMember(*client, company, u"gps-dashboard-owner"_s);
    testing::TestEncryption encryption;
    testing::MemoryPreferenceStore preferences;
    MemorySecureKeyValueStore secrets;
    AppModules modules;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<QWidget> window;
    MessageHost* messages = nullptr;
    QStringList visited;
    bool opened = false;
    // The timers of the pages opened; none: the account's.
    Clock* pageClock = nullptr;

    explicit Owner(bool connected = true)
    {
        registerGpsModule(modules);
        registerGpsDashboardModule(modules);
        registerGpsPlannerAddressInput(modules);
        std::vector<ProviderOverride> overrides = testing::gpsScreenAppOverrides(modules, *client, encryption, preferences, secrets);
        RoutingServiceSettings routes;
        routes.ptvHost = ptv.host();
        routes.ptvKey = QString::fromLatin1(testing::PtvRoutingFake::kKey);
        overrides.push_back(routingServiceSettingsProvider.overrideWithValue(routes));
        // The address input's saved addresses of the customers.
        overrides.push_back(overrideCustomersRepository());
        overrides.push_back(placesSettingsProvider.overrideWithValue(
            PlacesSettings{places.baseUrl(), QString::fromLatin1(testing::PlacesFake::kKey)}));
        overrides.push_back(gpsServiceSettingsProvider.overrideWithValue(
            GpsServiceSettings{providers.range.host(), std::nullopt, providers.advance.host(), std::nullopt}));
        app = std::make_unique<ProviderContainer>(std::move(overrides), testing::systemClock());
        account = testing::gpsScreenAccount(*app, ownerId, company);
        testing::ensureFonts();
        window = testing::makeWindow(QSize(1400, 860), Language::english);
        messages = new MessageHost(window.get(), testing::systemClock());
        window->show();
        if (connected)
            connectRange();
    }

    // The RangeGPS account of the fake, remembered.
    void connectRange()
    {
        GpsAccount range;
        range.id = u"5b0f3a52-6a43-4c1e-9b1a-0c2d3e4f5a61"_s;
        range.provider = GpsProvider::rangeGps;
        range.username = QString::fromLatin1(testing::RangeGpsFake::kUser);
        range.label = u"Main fleet"_s;
        range.isEnabled = true;
        EXPECT_TRUE(testing::runTask(controller().connectAccount(range, QString::fromLatin1(testing::RangeGpsFake::kPassword), true)));
    }

    // The dashboard hands the live vehicles to the canonical records in the background: the
    // requests end before the backend client does.
    ~Owner()
    {
        if (visited.isEmpty() && opened) {
            EXPECT_TRUE(testing::eventually([this] {
                return seed.value(u"select count(*) from public.gps_provider_vehicles where company_id = $1"_s,
                           Json::array({company.toStdString()})) == u"2"_s;
            }, 20000));
            // The hand-over's last requests end: the rows above are the last thing of it the test
            // can see.
            EXPECT_TRUE(testing::untilRequestsEnded(*sent)) << "a request of the hand-over never ended";
        }
        // What still awaits the backend (a company key being made, say) ends while the encryption
        // and the containers it reaches exist.
        client->abortInFlight();
    }

    GpsLiveController& controller() { return account->read(gpsLiveControllerProvider); }

    QWidget* open(const QString& location, std::any extra = {})
    {
        opened = true;
        PageContext context;
        context.account = account.get();
        context.app = app.get();
        context.clock = pageClock;
        context.navigate = [this](const QString& to, bool) { visited.append(to); };
        RouterState state;
        state.location = RouteLocation::parse(location);
        state.extra = std::move(extra);
        const AppModules::Page* page = modules.page(u"/gps/dashboard"_s);
        EXPECT_NE(page, nullptr);
        QWidget* built = page->build(context, state);
        built->setParent(window.get());
        built->resize(window->size());
        built->show();
        return built;
    }
};

QList<QWidget*> visibleRows(QWidget* root, const QString& section)
{
    QList<QWidget*> rows;
    QWidget* frame = root->findChild<QWidget*>(section);
    if (!frame)
        return rows;
    for (QWidget* row : frame->findChildren<QWidget*>(u"gpsVehicleRow"_s))
        if (row->isVisible())
            rows.append(row);
    return rows;
}

QStringList rowNames(QWidget* root, const QString& section)
{
    QStringList names;
    for (QWidget* row : visibleRows(root, section))
        names.append(testing::toolTipText(row->findChild<QLabel*>(u"gpsVehicleRowName"_s)).section(u"  ·  "_s, 0, 0));
    return names;
}

// Selects the first vehicle without a folder and presses "Plan Route" in its panel; its key, or
// an empty text when the panel never offered it.
QString planRouteOfFirstVehicle(QWidget* page)
{
    QWidget* first = visibleRows(page, u"gps-folder-unassigned"_s).value(0);
    if (!first)
        return {};
    const QString key = first->property("vehicleKey").toString();
    testing::click(first->findChild<QPushButton*>(u"gpsVehicleRowOpen"_s));
    auto* details = testing::child<GpsVehicleInspector>(page, "gpsVehicleInspector");
    if (!testing::eventually([&] { return details->findChild<QPushButton*>(u"gps-inspector-plan-route"_s) != nullptr; }))
        return {};
    testing::click(testing::child<QPushButton>(details, "gps-inspector-plan-route"));
    return key;
}

QAction* menuEntry(QWidget* root, const char* button, const QString& name)
{
    auto* tool = testing::child<QToolButton>(root, button);
    return tool && tool->menu() ? tool->menu()->findChild<QAction*>(name) : nullptr;
}

void resizeTo(Owner& owner, QWidget* page, int width)
{
    owner.window->resize(width, 860);
    page->resize(width, 860);
    QCoreApplication::processEvents();
}

// A quick drag of the sheet's header by `dy` pixels (negative upwards), released at once.
void flickSheet(QWidget* header, int dy)
{
    const QPoint from = header->rect().center();
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 3; ++step)
        QTest::mouseMove(header, from + QPoint(0, dy * step / 3));
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, dy));
}

void dropKeys(QWidget* section, const QStringList& keys)
{
    QMimeData data;
    data.setData(u"application/x-quorvane-gps-vehicles"_s, keys.join(u'\n').toUtf8());
    QDragEnterEvent enter(section->rect().center(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(section, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(section->rect().center()), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(section, &drop);
}

TEST(GpsDashboardPage, ShowsTheLiveVehiclesSelectsOneAndPausesResumesAndRefreshesInEveryLayout)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_NE(qobject_cast<GpsDashboardScreen*>(page), nullptr);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    EXPECT_TRUE(testing::child(page, "gpsDashboardWide")->isVisible());
    EXPECT_FALSE(testing::child(page, "gpsDashboardTitle")->isVisible()) << "a window below 1450 has no title";
    EXPECT_EQ(testing::child<QLabel>(page, "gpsFolderPanelTitle")->text(), u"Vehicles"_s);
    EXPECT_EQ(testing::child<QLabel>(page, "gpsFolderPanelCount")->text(), u"2 vehicles"_s);
    EXPECT_TRUE(testing::child(page, "gps-manage-connections")->isVisible());
    EXPECT_EQ(testing::child<QPushButton>(page, "gps-add-connection")->text(), u"Add GPS"_s);
    ASSERT_TRUE(testing::eventually([&] { return owner.controller().data()->liveUpdatesActive; }));
    EXPECT_TRUE(testing::child<QToolButton>(page, "gpsLiveStatus")->toolTip().startsWith(u"Live · "_s));
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-wide"_s);
    // In Bulgarian the vehicle panel keeps to its column: no horizontal scroll bar, the title whole.
    AppStrings::setScope(owner.window.get(), Language::bulgarian);
    ASSERT_TRUE(testing::eventually([&] { return testing::child<QLabel>(page, "gpsFolderPanelTitle")->text() == u"Превозни средства"_s; }));
    EXPECT_TRUE(testing::untilLaidOut(testing::child(page, "gpsVehicleFolderPanel")));
    EXPECT_FALSE(testing::child<QScrollArea>(page, "gpsFolderPanelScroll")->horizontalScrollBar()->isVisible());
    testing::expectLabelsWhole(testing::child(page, "gpsFolderPanelHeader"), "gpsFolderPanelTitle");
    AppStrings::setScope(owner.window.get(), Language::english);

    // A row selects its vehicle: the figures dock at the right of the map.
    QWidget* first = visibleRows(page, u"gps-folder-unassigned"_s)[0];
    const QString key = first->property("vehicleKey").toString();
    testing::click(first->findChild<QPushButton*>(u"gpsVehicleRowOpen"_s));
    ASSERT_TRUE(testing::eventually([&] { return testing::child(page, "gpsVehicleInspector")->isVisible(); }));
    EXPECT_EQ(owner.controller().data()->selectedVehicleKey, key);
    auto* details = testing::child<GpsVehicleInspector>(page, "gpsVehicleInspector");
    const QWidget* area = testing::child(page, "gpsMapArea");
    EXPECT_EQ(details->width(), 580);
    EXPECT_EQ(details->geometry().right(), area->width() - 49);
    // The map's zoom buttons stay clear beside it.
    for (const char* zoom : {"mapZoomIn", "mapZoomOut"}) {
        const auto* button = testing::child<QToolButton>(page, zoom);
        ASSERT_TRUE(button->isVisible());
        EXPECT_FALSE(details->geometry().intersects(QRect(button->mapTo(area, QPoint(0, 0)), button->size()))) << zoom;
    }
    EXPECT_EQ(details->input().vehicle.name, findGpsVehicleByKey(owner.controller().data()->vehicles, key)->name);
    // Today's figures from the provider's track of the day: its odometer distance on the panel,
    // the track itself on the map with its note.
    ASSERT_TRUE(testing::eventually([&] { return details->input().distanceTodayKm.has_value(); }, 20000));
    EXPECT_GT(*details->input().distanceTodayKm, 0);
    auto* live = testing::child<LiveFleetMap>(page, "live-fleet-map");
    EXPECT_TRUE(live->bridge().configuration().showTrail);
    EXPECT_FALSE(live->bridge().configuration().trailPoints->isEmpty());
    EXPECT_TRUE(testing::eventually([&] { return testing::child(page, "gps-today-trail-note")->isVisible(); }, 10000));
    // The note keeps at the top right, left of the docked panel and clear of the map's header
    // card, in either language.
    const QWidget* note = testing::child(page, "gps-today-trail-note");
    const QWidget* mapHeader = testing::child(page, "gpsMapHeader");
    const auto inArea = [&](const QWidget* w) { return QRect(w->mapTo(area, QPoint(0, 0)), w->size()); };
    for (Language language : {Language::bulgarian, Language::english}) {
        AppStrings::setScope(owner.window.get(), language);
        QCoreApplication::processEvents();
        EXPECT_LT(inArea(note).right(), details->geometry().left());
        EXPECT_GT(inArea(note).right(), details->geometry().left() - 40);
        EXPECT_FALSE(inArea(note).intersects(inArea(mapHeader)));
    }
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-selected-trail"_s);
    // "Vehicle Details" opens the telemetry dialog of the selected vehicle.
    QAction* more = details->findChild<QAction*>(u"gps-inspector-more-details"_s);
    ASSERT_NE(more, nullptr);
    more->trigger();
    QWidget* telemetry = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        return (telemetry = owner.window->findChild<QWidget*>(u"gpsVehicleTelemetryDialog"_s)) && telemetry->isVisible();
    }));
    static_cast<QDialog*>(telemetry)->reject();
    // "Share Location" opens the vehicle's tracking-link dialog.
    testing::click(testing::child<QPushButton>(details, "gps-inspector-share-location"));
    QWidget* sharing = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        return (sharing = owner.window->findChild<QWidget*>(u"shareTrackingDialog"_s)) && sharing->isVisible();
    }));
    static_cast<QDialog*>(sharing)->reject();
    // The view switch: "History" opens the selected vehicle's history; "New Geofence" opens and
    // closes the geofence workspace beside the map (an untouched draft closes without a question).
    EXPECT_EQ(testing::child<QPushButton>(page, "gpsViewLive")->accessibleName(), u"Live Location"_s);
    EXPECT_TRUE(testing::child<QPushButton>(page, "gpsViewLive")->isChecked());
    const qsizetype visitedBefore = owner.visited.size();
    testing::click(testing::child<QPushButton>(page, "gpsViewHistory"));
    ASSERT_EQ(owner.visited.size(), visitedBefore + 1);
    EXPECT_EQ(owner.visited[visitedBefore], gpsHistoryLocation(key));
    auto* newGeofence = testing::child<QPushButton>(page, "gpsViewNewGeofence");
    EXPECT_FALSE(owner.account->exists(geofenceListProvider)) << "the closed workspace reads no geofence";
    testing::click(newGeofence);
    EXPECT_TRUE(testing::child(page, "gps-geofence-workspace")->isVisible());
    EXPECT_TRUE(newGeofence->isChecked());
    EXPECT_TRUE(owner.account->exists(geofenceListProvider));
    testing::click(newGeofence);
    ASSERT_TRUE(testing::eventually([&] { return !testing::child(page, "gps-geofence-workspace")->isVisible(); }));
    EXPECT_FALSE(newGeofence->isChecked());
    EXPECT_EQ(owner.visited.size(), visitedBefore + 1);
    EXPECT_TRUE(testing::child<QPushButton>(page, "gpsViewLive")->isChecked());
    // The owner's teardown waits for the background sync only on a page that never left.
    owner.visited.resize(visitedBefore);
    EXPECT_TRUE(testing::child(page, "gpsFolderPanelBack")->isVisible());
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-selected"_s);
    testing::click(testing::child<QToolButton>(page, "gps-minimize-vehicle-inspector"));
    EXPECT_EQ(details->width(), 420);
    EXPECT_TRUE(details->input().minimized);
    // Selected, the map zoomed in on the vehicle; "Show all vehicles" fits both again.
    auto* map = testing::child<TileMapWidget>(page, "gpsLiveMap");
    // The live map eases its camera: the zoom to the selected vehicle, then the fit, take a moment.
    ASSERT_TRUE(testing::eventually([&] { return map->zoom() >= LiveFleetMap::kSelectedVehicleMinZoom - 0.01; }, 10000))
        << map->zoom();
    const double zoomed = map->zoom();
    testing::click(testing::child<QToolButton>(page, "gpsMapFit"));
    EXPECT_TRUE(testing::eventually([&] { return map->zoom() < zoomed; }, 10000)) << map->zoom();

    // Pause and resume from the status menu; refresh asks the provider again.
    menuEntry(page, "gpsLiveStatus", u"toggle"_s)->trigger();
    ASSERT_TRUE(testing::eventually([&] { return !owner.controller().data()->liveUpdatesActive; }));
    ASSERT_TRUE(testing::eventually([&] { return testing::child<QToolButton>(page, "gpsLiveStatus")->text() == u"Paused"_s; }));
    EXPECT_EQ(menuEntry(page, "gpsLiveStatus", u"toggle"_s)->text(), u"Resume live updates"_s);
    menuEntry(page, "gpsLiveStatus", u"toggle"_s)->trigger();
    ASSERT_TRUE(testing::eventually([&] { return owner.controller().data()->liveUpdatesActive; }));
    owner.providers.range.clearLog();
    menuEntry(page, "gpsLiveStatus", u"refresh"_s)->trigger();
    EXPECT_TRUE(testing::eventually([&] { return !owner.providers.range.requestLog().isEmpty(); }, 10000));

    // Narrower than 920 the map area docks the figures at the bottom; 1200 and less: tabs.
    resizeTo(owner, page, 1200);
    auto* tabs = testing::child<QTabWidget>(page, "gpsDashboardTabs");
    ASSERT_TRUE(tabs->isVisible());
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::North);
    EXPECT_EQ(tabs->tabText(0), u"Map"_s);
    EXPECT_EQ(tabs->tabText(1), u"Vehicles"_s);
    EXPECT_EQ(details->width(), 420) << "a map area of 920 or more docks the figures at the right";
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-medium"_s);
    // The tabs' glyphs follow a change of theme, as their texts do: in the dark theme they are
    // drawn in its light text colour, not the light theme's dark one.
    {
        const AppTheme dark = buildDarkTheme();
        QApplication::setPalette(dark.qpalette());
        applyTheme(dark, owner.window.get());
        QCoreApplication::processEvents();
        for (int i = 0; i < tabs->count(); ++i) {
            const QImage glyph = tabs->tabIcon(i).pixmap(18, 18).toImage();
            int drawn = 0, light = 0;
            for (int y = 0; y < glyph.height(); ++y)
                for (int x = 0; x < glyph.width(); ++x)
                    if (const QColor c = glyph.pixelColor(x, y); c.alpha() > 200) {
                        ++drawn;
                        light += c.lightness() > 128;
                    }
            EXPECT_GT(drawn, 0) << i;
            EXPECT_EQ(light, drawn) << "tab " << i << " keeps the light theme's glyph colour";
        }
        QApplication::setPalette(buildLightTheme().qpalette());
        applyTheme(buildLightTheme(), owner.window.get());
        QCoreApplication::processEvents();
    }
    resizeTo(owner, page, 919);
    EXPECT_EQ(details->width(), testing::child(page, "gpsMapArea")->width());
    EXPECT_EQ(details->geometry().bottom(), testing::child(page, "gpsMapArea")->height() - 1);
    resizeTo(owner, page, 1201);
    EXPECT_TRUE(testing::child(page, "gpsDashboardWide")->isVisible());
    auto* liveView = testing::child<QPushButton>(page, "gpsViewLive");
    auto* separator = testing::child(page, "gpsDashboardHeaderSeparator");
    resizeTo(owner, page, 1449);
    EXPECT_FALSE(testing::child(page, "gps-accounts-chip")->isVisible());
    EXPECT_FALSE(separator->isVisible());
    resizeTo(owner, page, 2200);
    EXPECT_EQ(liveView->text(), u"Live Location"_s) << "the full header labels the view switch";
    EXPECT_EQ(testing::child(page, "gpsDashboardTitleGap")->width(), 16);
    EXPECT_TRUE(separator->isVisible());
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-header-2200"_s);
    resizeTo(owner, page, 1450);
    EXPECT_TRUE(testing::child(page, "gpsDashboardTitle")->isVisible());
    EXPECT_TRUE(liveView->text().isEmpty());
    EXPECT_EQ(liveView->toolTip(), u"Live Location"_s);
    EXPECT_EQ(liveView->size(), QSize(36, 36));
    EXPECT_EQ(testing::child(page, "gpsDashboardTitleGap")->width(), 8);
    EXPECT_TRUE(separator->isVisible());
    // From 1450 px the accounts are the chip of the first one (one account: no "+n" pill).
    auto* accountsChip = testing::child<GpsAccountsChip>(page, "gps-accounts-chip");
    EXPECT_TRUE(accountsChip->isVisible());
    EXPECT_FALSE(testing::child(page, "gps-manage-connections")->isVisible());
    EXPECT_EQ(accountsChip->toolTip(), u"GPS accounts"_s);
    EXPECT_EQ(accountsChip->findChild<QWidget*>(u"gps-accounts-chip-more"_s), nullptr);
    ASSERT_NE(accountsChip->findChild<GpsAccountChip*>(), nullptr);
    EXPECT_EQ(accountsChip->findChild<GpsAccountChip*>()->text(), u"Main fleet"_s);
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-header-1450"_s);
    resizeTo(owner, page, 600);
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::North);
    resizeTo(owner, page, 599);
    EXPECT_FALSE(tabs->isVisible()) << "compact: the map fills the page";
    auto* sheet = testing::child<GpsCompactVehicleSheet>(page, "gpsCompactVehicleSheet");
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(testing::child<QLabel>(sheet, "gpsCompactVehicleSheetTitle")->text(), u"Vehicles"_s);
    EXPECT_EQ(testing::child<QLabel>(sheet, "gpsCompactVehicleSheetCount")->text(), u"2"_s);
    EXPECT_LE(details->geometry().bottom(), sheet->y()) << "the figures dock above the sheet";
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-compact"_s);
    // Its More menu: Refresh, GPS accounts, Integrations and Logout; 600 px and wider, Import to
    // Fleet and Geofencing Integrations.
    const auto moreEntries = [&] {
        QStringList shown;
        for (QAction* action : testing::child<QToolButton>(page, "gpsDashboardMore")->menu()->actions())
            if (action->isVisible())
                shown.append(action->text());
        return shown;
    };
    EXPECT_EQ(moreEntries(), (QStringList{u"Refresh"_s, u"GPS accounts"_s, u"Integrations"_s, u"Logout"_s}));
    owner.providers.range.clearLog();
    menuEntry(page, "gpsDashboardMore", u"refresh"_s)->trigger();
    EXPECT_TRUE(testing::eventually([&] { return !owner.providers.range.requestLog().isEmpty(); }, 10000));
    resizeTo(owner, page, 600);
    EXPECT_EQ(moreEntries(), (QStringList{u"Import to Fleet"_s, u"Geofencing Integrations"_s}));
    resizeTo(owner, page, 599);

    // Closing the figures clears the selection; the screen going pauses the live updates.
    testing::click(testing::child<QToolButton>(page, "gps-minimized-close"));
    EXPECT_TRUE(testing::eventually([&] { return !owner.controller().data()->selectedVehicleKey.has_value(); }));
    delete page;
    EXPECT_TRUE(testing::eventually([&] { return !owner.controller().isTimerRunning(); }));
}

// The dashboard at `width` once the fake's two live vehicles are in; none when they never came.
QWidget* openWithTheLiveVehicles(Owner& owner, int width)
{
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    resizeTo(owner, page, width);
    const bool came = testing::eventually([&] {
        return owner.controller().data() && owner.controller().data()->vehicles.size() == 2;
    }, 20000);
    return came ? page : nullptr;
}

// Taps the row of `key` in the wide layout's folder of unassigned vehicles.
void openWideRow(QWidget* page, const QString& key)
{
    QWidget* row = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        for (QWidget* shown : visibleRows(page, u"gps-folder-unassigned"_s))
            if (shown->property("vehicleKey").toString() == key)
                row = shown;
        return row != nullptr;
    }, 20000));
    testing::click(row->findChild<QPushButton*>(u"gpsVehicleRowOpen"_s));
}

// Whether the marker of `key` settles, the camera still and at the selected vehicle's zoom, near
// the middle of `free` (in the map area); where it was drawn when it does not. A map on a clock of
// the test's own has its time moved on while it waits.
::testing::AssertionResult settlesInTheMiddleOf(QWidget* page, const QString& key, const QRectF& free,
    testing::ManualClock* mapClock = nullptr)
{
    const QWidget* area = testing::child(page, "gpsMapArea");
    auto* live = testing::child<LiveFleetMap>(page, "live-fleet-map");
    auto* map = testing::child<TileMapWidget>(page, "gpsLiveMap");
    const auto drawnAt = [&]() -> std::optional<QPointF> {
        for (const MapMarker& m : map->markers())
            if (m.id == u"vehicle:"_s + key)
                return QPointF(map->mapTo(area, QPoint(0, 0))) + map->toScreen(m.position);
        return std::nullopt;
    };
    const auto settledInFree = [&] {
        if (mapClock)
            mapClock->advance(std::chrono::milliseconds(16));
        const std::optional<QPointF> at = drawnAt();
        return !live->isAnimating() && map->zoom() >= LiveFleetMap::kSelectedVehicleMinZoom - 0.01 && at
            && free.contains(*at) && std::abs(at->x() - free.center().x()) <= 48
            && std::abs(at->y() - free.center().y()) <= 48;
    };
    // The camera settles long before the day's trail comes, whose newest point moves the marker.
    if (testing::eventually(settledInFree))
        return ::testing::AssertionSuccess();
    const QPointF last = drawnAt().value_or(QPointF(-1, -1));
    return ::testing::AssertionFailure() << "drawn at " << last.x() << ", " << last.y() << "; free part " << free.x() << ", "
                                         << free.y() << ", " << free.width() << " x " << free.height() << ", zoom " << map->zoom();
}

// Wherever its panel docks, the selected vehicle is drawn in the middle of the part of the map the
// panel leaves free: left of a panel at the right, above one at the bottom.
TEST(GpsDashboardPage, TheSelectedVehicleIsDrawnInTheMiddleOfTheMapItsPanelLeavesFree)
{
    struct Case {
        int width;
        bool atBottom;
    } cases[] = {{1400, false}, {919, true}};
    for (const Case& c : cases) {
        Owner owner;
        QWidget* page = openWithTheLiveVehicles(owner, c.width);
        ASSERT_NE(page, nullptr);
        const GpsVehicle vehicle = owner.controller().data()->vehicles[0];
        const QString key = gpsVehicleKey(vehicle);
        if (c.atBottom) {
            // From 600 to 1200 px the vehicles are chosen in their own tab; the map is in the other.
            auto* tabs = testing::child<QTabWidget>(page, "gpsDashboardTabs");
            tabs->setCurrentIndex(1);
            QWidget* card = nullptr;
            ASSERT_TRUE(testing::eventually([&] {
                return (card = page->findChild<QWidget*>(u"gps-vehicle-list-card-"_s + vehicle.id)) && card->isVisible();
            }));
            QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
            ASSERT_TRUE(testing::eventually([&] { return owner.controller().data()->selectedVehicleKey == key; }));
            tabs->setCurrentIndex(0);
        } else {
            ASSERT_NO_FATAL_FAILURE(openWideRow(page, key));
        }
        auto* details = testing::child<GpsVehicleInspector>(page, "gpsVehicleInspector");
        ASSERT_TRUE(testing::eventually([&] { return details->isVisible(); })) << c.width;
        const QWidget* area = testing::child(page, "gpsMapArea");
        const QRect panel = details->geometry();
        ASSERT_EQ(panel.width() == area->width(), c.atBottom) << c.width;
        const QRectF free = c.atBottom ? QRectF(0, 0, area->width(), panel.top()) : QRectF(0, 0, panel.left(), area->height());
        EXPECT_TRUE(settlesInTheMiddleOf(page, key, free)) << c.width;
    }
}

// The selected vehicle follows its panel after it was brought into view: when the map area
// narrows so that the panel docks at the bottom, it goes above the panel; when the panel
// collapses to its bar, nothing needs to be left free and it goes to the map's middle.
TEST(GpsDashboardPage, TheSelectedVehicleFollowsItsPanelWhenTheMapAreaNarrowsOrThePanelCollapses)
{
    for (const bool collapse : {false, true}) {
        Owner owner;
        QWidget* page = openWithTheLiveVehicles(owner, 1400);
        ASSERT_NE(page, nullptr);
        const QString key = gpsVehicleKey(owner.controller().data()->vehicles[0]);
        ASSERT_NO_FATAL_FAILURE(openWideRow(page, key));
        auto* details = testing::child<GpsVehicleInspector>(page, "gpsVehicleInspector");
        ASSERT_TRUE(testing::eventually([&] { return details->isVisible(); }));
        const QWidget* area = testing::child(page, "gpsMapArea");
        ASSERT_TRUE(settlesInTheMiddleOf(page, key, QRectF(0, 0, details->geometry().left(), area->height()))) << collapse;
        QRectF free;
        if (collapse) {
            testing::click(testing::child<QToolButton>(details, "gps-minimize-vehicle-inspector"));
            ASSERT_TRUE(testing::eventually([&] { return details->findChild<QToolButton*>(u"gps-expand-vehicle-inspector"_s); }));
            free = QRectF(0, 0, area->width(), area->height());
        } else {
            // Still the wide layout, whose side list leaves less than 920 px to the map.
            resizeTo(owner, page, 1220);
            ASSERT_LT(area->width(), 920);
            ASSERT_TRUE(testing::eventually([&] { return details->isVisible() && details->geometry().width() == area->width(); }));
            free = QRectF(0, 0, area->width(), details->geometry().top());
        }
        EXPECT_TRUE(settlesInTheMiddleOf(page, key, free)) << collapse;
    }
}

// A vehicle chosen from the list: the map brings it into view, and its day's trail comes while
// the camera is on its way; the trail's newest point (newer than the live fix, far from it) moves
// the marker. The map runs on the test's time: the camera is held on its way, past the selection's
// second look at the vehicle, until the trail moved the marker. Then it ends on the vehicle, in
// the middle of the part of the map its panel leaves free. Later a reload of the live positions
// whose fix takes the vehicle 8 km on, beyond the glide's reach and out of sight, brings the camera
// to it within 180 ms, not over the 650 ms that a followed fix takes: the trail's move spent the
// selection's bringing back, the zoom to the selected vehicle asked after it is a focus with its own.
TEST(GpsDashboardPage, TheCameraEndsOnTheVehicleWhoseTrailMovedItOnTheWay)
{
    testing::ManualClock mapClock(testing::systemClock().now());
    Owner owner;
    owner.pageClock = &mapClock;
    QWidget* page = openWithTheLiveVehicles(owner, 1400);
    ASSERT_NE(page, nullptr);
    const QString key = gpsVehicleKey(owner.controller().data()->vehicles[0]);
    auto* live = testing::child<LiveFleetMap>(page, "live-fleet-map");
    auto* map = testing::child<TileMapWidget>(page, "gpsLiveMap");
    const auto metersFromMarker = [&](const LatLng& at) {
        for (const MapMarker& m : map->markers())
            if (m.id == u"vehicle:"_s + key)
                return haversineMeters(LatLng{m.position.lat, m.position.lng}, at, 6371000);
        return std::numeric_limits<double>::infinity();
    };
    // The fleet fitted, its markers in place.
    ASSERT_TRUE(testing::eventually([&] {
        mapClock.advance(std::chrono::milliseconds(100));
        return map->markers().size() >= 2 && !live->isAnimating() && !live->bridge().isPreparing();
    }, 20000));

    // A reload of the vehicles puts back the selection it began with: the live updates pause (no
    // reload comes on its own then), and the tap waits until none is under way.
    ASSERT_TRUE(testing::eventually([&] {
        return owner.controller().data()->initialLoadDone && owner.controller().data()->liveUpdatesActive;
    }, 20000));
    menuEntry(page, "gpsLiveStatus", u"toggle"_s)->trigger();
    ASSERT_TRUE(testing::eventually([&] {
        const GpsLiveState* state = owner.controller().data();
        return !state->liveUpdatesActive && !owner.controller().isTimerRunning() && !state->isRefreshing;
    }, 20000));
    const GpsVehicle vehicle = *findGpsVehicleByKey(owner.controller().data()->vehicles, key);

    ASSERT_NO_FATAL_FAILURE(openWideRow(page, key));
    // The tap set the camera on its way to the live fix. The selection looks at the vehicle again
    // a moment later, still at the live fix: nothing of the trail can have come within the tap.
    ASSERT_TRUE(live->isAnimating());
    mapClock.advance(std::chrono::milliseconds(250));
    ASSERT_LT(metersFromMarker(vehicle.position), 1);
    ASSERT_TRUE(testing::eventually([&] {
        const std::optional<QList<GpsHistoryPoint>>& trail = live->bridge().configuration().trailPoints;
        return trail && !trail->isEmpty() && !live->bridge().isPreparing() && metersFromMarker(trail->last().position) < 1;
    }, 20000));
    ASSERT_GT(metersFromMarker(vehicle.position), 1000) << "the trail moved it";
    ASSERT_TRUE(live->isAnimating()) << "the camera is still on its way";

    auto* details = testing::child<GpsVehicleInspector>(page, "gpsVehicleInspector");
    ASSERT_TRUE(testing::eventually([&] { return details->isVisible(); }));
    const QWidget* area = testing::child(page, "gpsMapArea");
    const QRectF free(0, 0, details->geometry().left(), area->height());
    EXPECT_TRUE(settlesInTheMiddleOf(page, key, free, &mapClock));

    testing::click(testing::child<QToolButton>(page, "gpsMapZoomSelected"));
    ASSERT_TRUE(settlesInTheMiddleOf(page, key, free, &mapClock));
    mapClock.advance(std::chrono::milliseconds(LiveFleetMap::kRecoveryCooldownMs));
    const LatLng away = vincentyDestination(live->bridge().configuration().trailPoints->last().position, 90, 8000);
    QList<std::tuple<QString, double, double, qint64>> positions;
    for (const GpsVehicle& v : owner.controller().data()->vehicles) {
        if (gpsVehicleKey(v) == key)
            // Newer than the day's trail, whose points reach the moment it was asked for.
            positions.append({v.id, away.latitude, away.longitude, QDateTime::currentSecsSinceEpoch() + 60});
        else
            positions.append({v.id, v.position.latitude, v.position.longitude, v.lastReportAt->microsSinceEpoch() / 1000000});
    }
    owner.providers.range.queuePositions({testing::RangeGpsFake::positionsAnswer(positions)});
    menuEntry(page, "gpsLiveStatus", u"refresh"_s)->trigger();
    ASSERT_TRUE(testing::eventually([&] { return !live->bridge().isPreparing() && metersFromMarker(away) < 1; }, 20000));
    const QPointF origin = map->mapTo(area, QPoint(0, 0));
    const auto fromMiddle = [&] { return QLineF(origin + map->toScreen({away.latitude, away.longitude}), free.center()).length(); };
    ASSERT_GT(fromMiddle(), 1000) << "out of sight";
    mapClock.advance(std::chrono::milliseconds(200));
    EXPECT_LT(fromMiddle(), 48);
}

// The map's controls: the user's default map mode applied once, satellite and Street View with its
// hint, the layers sheet, refresh and fit without a selection, the zoom to the selected vehicle
// with a new selection request each time; the compact card below 600 px.
TEST(GpsDashboardPage, TheMapControlsFollowTheSelectionTheDefaultMapModeAndTheCompactLayout)
{
    Owner owner;
    const QString modeKey = gpsMapModeKey(owner.account->read(storageScopeKeyProvider));
    owner.preferences.values.insert(modeKey, u"satellite"_s);
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    auto* live = testing::child<LiveFleetMap>(page, "live-fleet-map");
    LiveMapBridge& bridge = live->bridge();
    auto* satellite = testing::child<QToolButton>(page, "gps-satellite-toggle");
    ASSERT_TRUE(testing::eventually([&] { return bridge.satelliteView(); })) << "the stored default is satellite";
    EXPECT_EQ(satellite->toolTip(), u"Map"_s);
    for (const char* own : {"live-map-fit", "live-map-satellite", "live-map-street-view"})
        EXPECT_FALSE(testing::child(page, own)->isVisible()) << own;
    EXPECT_TRUE(testing::child(page, "gpsMapHeader")->isVisible());
    EXPECT_TRUE(testing::child(page, "gpsMapLayerButtons")->isVisible());
    EXPECT_FALSE(testing::child(page, "gps-mobile-map-controls")->isVisible());
    const QList<QLabel*> legend = testing::child(page, "gpsMapLegend")->findChildren<QLabel*>(u"gpsMapLegendName"_s);
    ASSERT_EQ(legend.size(), 2);
    EXPECT_EQ(legend[0]->text(), u"RangeGPS"_s);
    EXPECT_EQ(legend[1]->text(), u"AdvanceGPS"_s);

    // Back to the map: the stored default stays.
    testing::click(satellite);
    EXPECT_FALSE(bridge.satelliteView());
    EXPECT_EQ(satellite->toolTip(), u"Satellite View"_s);
    EXPECT_EQ(owner.preferences.values.value(modeKey).toString(), u"satellite"_s);

    // Street View: armed with its hint for three seconds; off again without one.
    auto* streetView = testing::child<QToolButton>(page, "gps-street-view-toggle");
    testing::click(streetView);
    EXPECT_TRUE(bridge.streetViewMode());
    EXPECT_EQ(streetView->toolTip(), u"Cancel Street View"_s);
    EXPECT_EQ(owner.messages->currentText(), u"Tap the map to open Street View in Google Maps."_s);
    owner.messages->dismissCurrent();
    testing::click(streetView);
    EXPECT_FALSE(bridge.streetViewMode());
    EXPECT_EQ(streetView->toolTip(), u"Open Street View in Google Maps"_s);
    EXPECT_TRUE(owner.messages->currentText().isEmpty());

    // The layers sheet turns a thematic layer on for every map.
    testing::click(testing::child<QToolButton>(page, "gpsMapLayers"));
    QWidget* sheet = nullptr;
    ASSERT_TRUE(testing::eventually([&] { return (sheet = owner.window->findChild<QWidget*>(u"mapOverlaysSheet"_s)) && sheet->isVisible(); }));
    testing::click(testing::child<QToolButton>(testing::child<QWidget>(sheet, "map-overlay-toll"), "mapOverlaySwitch"));
    EXPECT_TRUE(owner.account->read(mapOverlayProvider).state().toll);
    testing::closeOpenSurfaces(owner.window.get());

    // No selection: refresh on, no zoom; selected: the other way round.
    auto* refresh = testing::child<QToolButton>(page, "gpsMapRefresh");
    auto* zoom = testing::child<QToolButton>(page, "gpsMapZoomSelected");
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_FALSE(zoom->isVisible());
    EXPECT_EQ(refresh->toolTip(), u"Refresh vehicles"_s);
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-map-controls"_s);
    QWidget* first = visibleRows(page, u"gps-folder-unassigned"_s)[0];
    testing::click(first->findChild<QPushButton*>(u"gpsVehicleRowOpen"_s));
    ASSERT_TRUE(testing::eventually([&] { return zoom->isVisible(); }));
    EXPECT_FALSE(refresh->isEnabled());
    // The selected vehicle's kilometres since Monday, from its odometer in the provider's track.
    auto* details = testing::child<GpsVehicleInspector>(page, "gpsVehicleInspector");
    ASSERT_TRUE(testing::eventually([&] { return details->input().distanceCurrentWeekKm.has_value(); }, 20000));
    EXPECT_GT(*details->input().distanceCurrentWeekKm, 0);
    const qint64 before = bridge.selectionRequestId();
    testing::click(zoom);
    EXPECT_EQ(bridge.selectionRequestId(), before + 1);
    testing::click(testing::child<QToolButton>(page, "gpsMapFit"));
    EXPECT_EQ(bridge.selectionRequestId(), before + 1) << "the fit sends the current request";
    testing::click(zoom);
    EXPECT_EQ(bridge.selectionRequestId(), before + 2);

    // Compact: one card of controls at the top right, no header card or bottom row.
    resizeTo(owner, page, 599);
    EXPECT_TRUE(testing::eventually([&] { return testing::child(page, "gps-mobile-map-controls")->isVisible(); }));
    EXPECT_FALSE(testing::child(page, "gpsMapHeader")->isVisible());
    EXPECT_FALSE(testing::child(page, "gpsMapLayerButtons")->isVisible());
    EXPECT_FALSE(testing::child(page, "gpsMapLegend")->isVisible());
    const QWidget* card = testing::child(page, "gps-mobile-map-controls");
    EXPECT_LE(card->width(), 360);
    EXPECT_EQ(card->geometry().right(), testing::child(page, "gpsLiveFleetMap")->width() - 64 - 1);
    EXPECT_TRUE(satellite->isVisible());
    EXPECT_TRUE(zoom->isVisible());
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-compact-map-controls"_s);
    resizeTo(owner, page, 600);
    EXPECT_TRUE(testing::child(page, "gpsMapHeader")->isVisible());
    EXPECT_FALSE(testing::child(page, "gps-mobile-map-controls")->isVisible());
}

// A selected vehicle without a fleet truck is made one ("Create in Fleet as 40T", linked to it);
// the linked truck then opens the truck's page, and a notification about the truck selects it.
TEST(GpsDashboardPage, CreateInFleetAs40TLinksANewTruckThatTheLinkedTruckThenOpens)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    QWidget* first = visibleRows(page, u"gps-folder-unassigned"_s)[0];
    const QString key = first->property("vehicleKey").toString();
    const GpsVehicle vehicle = *findGpsVehicleByKey(owner.controller().data()->vehicles, key);
    testing::click(first->findChild<QPushButton*>(u"gpsVehicleRowOpen"_s));
    auto* details = testing::child<GpsVehicleInspector>(page, "gpsVehicleInspector");
    ASSERT_TRUE(testing::eventually([&] { return details->findChild<QPushButton*>(u"gps-create-fleet-truck-40t"_s) != nullptr; }));
    EXPECT_EQ(details->findChild<QWidget*>(u"gps-linked-fleet-truck-link"_s), nullptr);
    // The hand-over of the live vehicles stores the account's login first: the link reuses it.
    ASSERT_TRUE(testing::eventually([&] {
        return owner.seed.value(u"select count(*) from public.gps_provider_vehicles where company_id = $1"_s,
                   Json::array({owner.company.toStdString()})) == u"2"_s;
    }, 20000));
    testing::click(testing::child<QPushButton>(details, "gps-create-fleet-truck-40t"));
    const QString plate = plateForGpsVehicle(vehicle);
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText() == u"Created and linked Fleet truck: "_s + plate; }, 20000))
        << owner.messages->currentText().toStdString();
    const std::optional<QString> truckId = owner.seed.value(
        u"select id::text from public.trucks where company_id = $1 and plate_number = $2"_s, Json::array({owner.company.toStdString(), plate.toStdString()}));
    ASSERT_TRUE(truckId.has_value());
    EXPECT_EQ(owner.seed.value(u"select vehicle_profile from public.trucks where id = $1"_s, Json::array({truckId->toStdString()})),
        u"EUR_TRUCK_40T"_s);
    EXPECT_EQ(owner.seed.value(u"select provider_vehicle_id from public.gps_truck_provider_links where truck_id = $1 and is_active"_s,
                  Json::array({truckId->toStdString()})),
        vehicle.id);
    // Linked now: no second truck is offered, and the truck opens its page.
    ASSERT_TRUE(testing::eventually([&] { return details->findChild<QWidget*>(u"gps-linked-fleet-truck-link"_s) != nullptr; }, 20000));
    EXPECT_EQ(details->findChild<QPushButton*>(u"gps-create-fleet-truck-40t"_s), nullptr);
    testing::click(testing::child(details, "gps-linked-fleet-truck-link"));
    ASSERT_FALSE(owner.visited.isEmpty());
    EXPECT_EQ(owner.visited.last(), u"/transport/fleet/trucks/"_s + *truckId);
    owner.visited.clear();
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-linked-truck"_s);

    // A notification about the truck selects its linked vehicle; one about a truck without a live
    // linked vehicle says so.
    owner.controller().setSelectedVehicle(std::nullopt);
    delete page;
    page = owner.open(u"/gps/dashboard?truckId="_s + *truckId + u"&notificationRequest=1"_s);
    ASSERT_TRUE(testing::eventually([&] { return owner.controller().data()->selectedVehicleKey == key; }, 20000));
    owner.controller().setSelectedVehicle(std::nullopt);
    delete page;
    // The same while the dashboard's filter shows another truck only: the linked vehicle is listed
    // and selected all the same.
    const QString other = *owner.seed.value(
        u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, 'ZZ0000ZZ', 'truck') returning id::text"_s,
        Json::array({owner.company.toStdString()}));
    owner.account->invalidate(fleetTrucksStreamProvider);
    ASSERT_TRUE(testing::eventually([&] {
        const QList<Truck>* fleet = owner.account->read(fleetTrucksStreamProvider).valueOrNull();
        return fleet && std::ranges::any_of(*fleet, [&](const Truck& t) { return t.id == other; });
    }, 20000));
    owner.account->read(dashboardFiltersProvider).setTruckIds({other});
    page = owner.open(u"/gps/dashboard?truckId="_s + *truckId + u"&notificationRequest=3"_s);
    ASSERT_TRUE(testing::eventually([&] { return owner.controller().data()->selectedVehicleKey == key; }, 20000));
    ASSERT_TRUE(testing::eventually([&] {
        const QList<QWidget*> rows = visibleRows(page, u"gps-folder-unassigned"_s);
        return rows.size() == 1 && rows[0]->property("vehicleKey").toString() == key;
    }, 20000)) << "the notified truck's vehicle is listed";
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.controller().data()->selectedVehicleKey, key) << "and stays selected";
    owner.account->read(dashboardFiltersProvider).setTruckIds({});
    owner.controller().setSelectedVehicle(std::nullopt);
    delete page;
    owner.messages->dismissCurrent();
    page = owner.open(u"/gps/dashboard?truckId=00000000-0000-4000-8000-000000000002&notificationRequest=2"_s);
    ASSERT_TRUE(testing::eventually([&] {
        return owner.messages->currentText() == u"The notified vehicle is not available in your connected GPS accounts."_s;
    }, 20000)) << owner.messages->currentText().toStdString();
    EXPECT_FALSE(owner.controller().data()->selectedVehicleKey.has_value());
}

// "Assign Fleet truck" picks one of the company's trucks (no trailers), searched from the
// vehicle's registration by plate, make and model, and links it to the selected vehicle.
TEST(GpsDashboardPage, AssignFleetTruckLinksThePickedTruckToTheSelectedVehicle)
{
    Owner owner;
    const auto addTruck = [&](const char* plate, const char* make, const char* model, const char* type) {
        return *owner.seed.value(u"insert into public.trucks (company_id, plate_number, make, model, vehicle_type) "
                                 u"values ($1, $2, nullif($3, ''), nullif($4, ''), $5) returning id::text"_s,
            Json::array({owner.company.toStdString(), plate, make, model, type}));
    };
    const QString volvo = addTruck("PB7777KK", "Volvo", " FH ", "truck");
    addTruck("CB1212AA", "", "  ", "truck");
    addTruck("TR0001", "Schmitz", "Cargobull", "trailer");
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    QWidget* first = visibleRows(page, u"gps-folder-unassigned"_s)[0];
    const GpsVehicle vehicle = *findGpsVehicleByKey(owner.controller().data()->vehicles, first->property("vehicleKey").toString());
    testing::click(first->findChild<QPushButton*>(u"gpsVehicleRowOpen"_s));
    auto* details = testing::child<GpsVehicleInspector>(page, "gpsVehicleInspector");
    ASSERT_TRUE(testing::eventually([&] { return details->findChild<QPushButton*>(u"gps-assign-fleet-truck"_s) != nullptr; }));
    ASSERT_TRUE(testing::eventually([&] {
        return owner.seed.value(u"select count(*) from public.gps_provider_vehicles where company_id = $1"_s,
                   Json::array({owner.company.toStdString()})) == u"2"_s;
    }, 20000));

    // Cancelled: nothing is stored.
    testing::click(testing::child<QPushButton>(details, "gps-assign-fleet-truck"));
    FleetTruckPickerDialog* dialog = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        dialog = owner.window->findChild<FleetTruckPickerDialog*>();
        return dialog && dialog->isVisible();
    }));
    // The search starts with the vehicle's registration, which no truck carries.
    auto* search = testing::child<QLineEdit>(dialog, "gpsFleetTruckPickerSearch");
    EXPECT_EQ(search->text(), vehicle.plate);
    EXPECT_TRUE(testing::child(dialog, "gpsFleetTruckPickerEmpty")->isVisible());
    EXPECT_EQ(testing::child<QLabel>(dialog, "gpsFleetTruckPickerEmpty")->text(), u"No Fleet trucks found."_s);
    search->setText(u"   "_s);
    auto* list = testing::child<QTreeWidget>(dialog, "gpsFleetTruckPickerList");
    // The fleet's order; the trailer is not offered, blank make and model give no subtitle.
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.append(list->topLevelItem(i)->text(0));
    rows.sort();
    EXPECT_EQ(rows, (QStringList{u"CB1212AA"_s, u"PB7777KK\nVolvo • FH"_s}));
    testing::saveThemedPictures(dialog, u"gps-fleet-truck-picker"_s);
    testing::click(testing::child<QPushButton>(dialog, "gpsFleetTruckPickerCancel"));
    ASSERT_TRUE(testing::eventually([&] { return owner.window->findChild<FleetTruckPickerDialog*>() == nullptr; }));
    EXPECT_EQ(owner.seed.value(u"select count(*) from public.gps_truck_provider_links where truck_id = $1"_s,
                  Json::array({volvo.toStdString()})),
        u"0"_s);

    // Searched by make and picked: linked, and the panel shows the truck.
    testing::click(testing::child<QPushButton>(details, "gps-assign-fleet-truck"));
    ASSERT_TRUE(testing::eventually([&] {
        dialog = owner.window->findChild<FleetTruckPickerDialog*>();
        return dialog && dialog->isVisible();
    }));
    testing::child<QLineEdit>(dialog, "gpsFleetTruckPickerSearch")->setText(u"VOLVO"_s);
    list = testing::child<QTreeWidget>(dialog, "gpsFleetTruckPickerList");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem* row = list->topLevelItem(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText() == u"Fleet assignment saved: PB7777KK"_s; }, 20000))
        << owner.messages->currentText().toStdString();
    EXPECT_EQ(owner.seed.value(u"select provider_vehicle_id from public.gps_truck_provider_links where truck_id = $1 and is_active"_s,
                  Json::array({volvo.toStdString()})),
        vehicle.id);
    ASSERT_TRUE(testing::eventually([&] { return details->findChild<QWidget*>(u"gps-linked-fleet-truck-link"_s) != nullptr; }, 20000));
    testing::click(testing::child(details, "gps-linked-fleet-truck-link"));
    ASSERT_FALSE(owner.visited.isEmpty());
    EXPECT_EQ(owner.visited.last(), u"/transport/fleet/trucks/"_s + volvo);
}

// From 600 to 1200 px the Vehicles tab is the vehicle browser card: a card per shown vehicle; a tap
// selects the vehicle and the tab shows its details, which a live refresh keeps; "Import to Fleet"
// makes the fleet truck through its dialog (cancelled: nothing) and says so; "Back to all vehicles"
// clears the selection.
TEST(GpsDashboardPage, TheVehiclesTabListsTheVehiclesShowsTheSelectedOneAndImportsItToTheFleet)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    resizeTo(owner, page, 1000);
    ASSERT_TRUE(testing::eventually([&] { return owner.controller().data() && owner.controller().data()->vehicles.size() == 2; }, 20000));
    auto* tabs = testing::child<QTabWidget>(page, "gpsDashboardTabs");
    auto* browser = testing::child<GpsVehicleBrowserCard>(page, "gpsVehicleBrowserCard");
    ASSERT_EQ(tabs->count(), 2);
    ASSERT_EQ(tabs->widget(1), browser);
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(testing::child(page, "gpsVehicleFolderPanel")->isVisible());
    const auto label = [&](const char* name) {
        auto* shown = browser->findChild<QLabel*>(QString::fromLatin1(name));
        return shown && shown->isVisible() ? shown->text() : QString();
    };
    const auto listCard = [&](const GpsVehicle& vehicle) {
        QWidget* card = browser->findChild<QWidget*>(u"gps-vehicle-list-card-"_s + vehicle.id);
        return card && card->isVisible() ? card : nullptr;
    };
    const GpsVehicle vehicle = owner.controller().data()->vehicles[0];
    const GpsVehicle other = owner.controller().data()->vehicles[1];
    ASSERT_TRUE(testing::eventually([&] { return label("gpsVehicleBrowserCount") == u"2 vehicles"_s; }));
    EXPECT_EQ(label("gpsVehicleBrowserTitle"), u"Vehicle Details"_s);
    EXPECT_NE(listCard(vehicle), nullptr);
    EXPECT_NE(listCard(other), nullptr);
    AppStrings::setScope(owner.window.get(), Language::bulgarian);
    EXPECT_TRUE(testing::eventually([&] { return label("gpsVehicleBrowserCount") == u"2 превозни средства"_s; }));
    EXPECT_EQ(label("gpsVehicleBrowserTitle"), u"Детайли за превозното средство"_s);
    EXPECT_EQ(tabs->tabText(1), u"Превозни средства"_s);
    AppStrings::setScope(owner.window.get(), Language::english);
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-medium-vehicles"_s);

    ASSERT_TRUE(testing::eventually([&] { return listCard(vehicle) != nullptr; }));
    QTest::mouseClick(listCard(vehicle), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    ASSERT_TRUE(testing::eventually([&] { return owner.controller().data()->selectedVehicleKey == gpsVehicleKey(vehicle); }));
    ASSERT_TRUE(testing::eventually([&] { return label("gpsVehicleBrowserTitle") == vehicle.name; }));
    EXPECT_EQ(tabs->currentWidget(), browser) << "the details show where the vehicle was tapped";
    EXPECT_EQ(label("gpsVehicleBrowserCount"), u"2 vehicles"_s);
    EXPECT_EQ(listCard(other), nullptr);
    EXPECT_NE(browser->findChild<QWidget*>(u"gpsVehicleBrowserBackLink"_s), nullptr);
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-medium-vehicle-details"_s);
    // A live refresh keeps the selected vehicle's details.
    owner.providers.range.clearLog();
    menuEntry(page, "gpsLiveStatus", u"refresh"_s)->trigger();
    ASSERT_TRUE(testing::eventually([&] { return !owner.providers.range.requestLog().isEmpty(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(label("gpsVehicleBrowserTitle"), vehicle.name);

    // "Import to Fleet": cancelled, nothing is said and the details stay; run, the truck is made.
    const auto trucks = [&] {
        return owner.seed.value(u"select count(*) from public.trucks where company_id = $1"_s, Json::array({owner.company.toStdString()}))
            .value_or(QString());
    };
    const QString trucksBefore = trucks();
    const auto openImport = [&]() -> QDialog* {
        auto* import = browser->findChild<QPushButton*>(u"gpsVehicleBrowserImport"_s);
        if (!import)
            return nullptr;
        testing::click(import);
        QDialog* dialog = nullptr;
        testing::eventually([&] {
            dialog = owner.window->findChild<QDialog*>(u"gpsTruckImportDialog"_s);
            return dialog && dialog->isVisible();
        });
        return dialog && dialog->isVisible() ? dialog : nullptr;
    };
    QDialog* dialog = openImport();
    ASSERT_NE(dialog, nullptr);
    testing::click(testing::child<QPushButton>(dialog, "gpsTruckImportCancel"));
    ASSERT_TRUE(testing::eventually([&] { return !owner.window->findChild<QDialog*>(u"gpsTruckImportDialog"_s); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.messages->currentText().isEmpty());
    EXPECT_EQ(label("gpsVehicleBrowserTitle"), vehicle.name);
    EXPECT_EQ(trucks(), trucksBefore);
    dialog = openImport();
    ASSERT_NE(dialog, nullptr);
    auto* mark = testing::child<QLabel>(dialog, "gpsTruckImportPlateMark");
    ASSERT_TRUE(testing::eventually([&] { return mark->property("plateState").toString() == u"free"_s; }, 10000));
    testing::click(testing::child<QPushButton>(dialog, "gpsTruckImportRun"));
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText() == vehicle.plate + u" imported to Fleet"_s; }, 20000));
    EXPECT_EQ(owner.messages->currentTone(), MessageHost::Tone::success);
    EXPECT_EQ(trucks(), QString::number(trucksBefore.toInt() + 1));

    // "Back to all vehicles": no selection, the list again.
    QTest::mouseClick(testing::child(browser, "gpsVehicleBrowserBackLink"), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    ASSERT_TRUE(testing::eventually([&] { return !owner.controller().data()->selectedVehicleKey.has_value(); }));
    ASSERT_TRUE(testing::eventually([&] { return label("gpsVehicleBrowserTitle") == u"Vehicle Details"_s; }));
    EXPECT_NE(listCard(vehicle), nullptr);
}

// Below 600 px the map fills the page and a sheet over it shows a card per vehicle: its header drags
// it and it snaps; a card shows its status dot, name, motion and provider badge; tapped, it selects
// its vehicle on the map, the sheet goes low and the card alone offers "Details" and "Plan Route".
// "Details" (or a long press) opens the vehicle's panel in a sheet whose "Plan Route" opens and
// closes its planner, in either language. From 600 px the folder panel is a tab again.
TEST(GpsDashboardPage, TheCompactVehicleCardsSelectOpenTheirDetailsSheetAndPlanARoute)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    resizeTo(owner, page, 599);
    ASSERT_TRUE(testing::eventually([&] { return owner.controller().data() && owner.controller().data()->vehicles.size() == 2; }, 20000));
    auto* sheet = testing::child<GpsCompactVehicleSheet>(page, "gpsCompactVehicleSheet");
    auto* cards = testing::child<CompactVehicleList>(page, "compactVehicleList");
    EXPECT_TRUE(cards->isVisible());
    EXPECT_EQ(cards->parentWidget(), sheet);
    EXPECT_DOUBLE_EQ(sheet->share(), 0.22);
    const QWidget* area = testing::child(page, "gpsMapArea");
    EXPECT_EQ(sheet->geometry().bottom(), area->height() - 1);
    EXPECT_NEAR(sheet->height(), area->height() * 0.22, 1);
    // The header drags the sheet: a quick flick up snaps to the next height, one down back.
    QWidget* header = testing::child(sheet, "gpsCompactVehicleSheetHeader");
    flickSheet(header, -60);
    ASSERT_TRUE(testing::eventually([&] { return sheet->share() == 0.45; })) << sheet->share();
    EXPECT_NEAR(sheet->height(), area->height() * 0.45, 1);
    flickSheet(header, 60);
    ASSERT_TRUE(testing::eventually([&] { return sheet->share() == 0.22; })) << sheet->share();
    const GpsVehicle vehicle = owner.controller().data()->vehicles[0];
    const GpsVehicle other = owner.controller().data()->vehicles[1];
    const QString cardName = u"compact-vehicle-card-"_s + gpsVehicleKey(vehicle);
    const QString otherName = u"compact-vehicle-card-"_s + gpsVehicleKey(other);
    const auto card = [&](const QString& name) { return cards->findChild<CompactVehicleCard*>(name); };
    ASSERT_TRUE(testing::eventually([&] { return card(cardName) && card(otherName); }));
    EXPECT_EQ(testing::child<QLabel>(card(cardName), "compactVehicleName")->text(), vehicle.name);
    EXPECT_EQ(testing::child<QLabel>(card(cardName), "compactVehicleMotion")->text(), gpsMotionLine(Language::english, vehicle));
    auto* badge = testing::child<QLabel>(card(cardName), "compactVehicleProviderBadge");
    EXPECT_EQ(badge->text(), u"Ra"_s);
    EXPECT_TRUE(badge->styleSheet().contains(cssColor(QColor(0x21, 0x96, 0xF3)))) << badge->styleSheet().toStdString();
    // Before a selection no card offers the selected card's rows and buttons.
    for (const QString& name : {cardName, otherName}) {
        EXPECT_EQ(card(name)->findChild<QWidget*>(u"compactVehicleDetails"_s), nullptr);
        EXPECT_EQ(card(name)->findChild<QWidget*>(u"compactVehiclePlanRoute"_s), nullptr);
        EXPECT_EQ(card(name)->findChild<QWidget*>(u"compactVehicleLiveRoute"_s), nullptr);
        EXPECT_NE(card(name)->findChild<QWidget*>(u"compactVehicleDetailsChevron"_s), nullptr);
    }
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-compact-vehicle-cards"_s);
    // The card's chevron keeps its small square under the app's style sheet, whose tool buttons are larger.
    EXPECT_EQ(testing::child<QWidget>(card(cardName), "compactVehicleDetailsChevron")->size(), QSize(28, 28));
    QTest::mouseClick(card(cardName), Qt::LeftButton);
    ASSERT_TRUE(testing::eventually([&] { return owner.controller().data()->selectedVehicleKey == gpsVehicleKey(vehicle); }));
    // Today's figures of the selected vehicle are read from its provider.
    ASSERT_TRUE(testing::eventually([&] { return owner.account->read(gpsDayCacheProvider).find(gpsVehicleKey(vehicle)) != nullptr; }, 20000));
    // A card shows its vehicle on the map: the sheet goes low.
    ASSERT_TRUE(testing::eventually([&] { return sheet->share() == 0.15; })) << sheet->share();
    ASSERT_TRUE(testing::eventually([&] { return card(cardName) && card(cardName)->findChild<QPushButton*>(u"compactVehicleDetails"_s); }));
    EXPECT_EQ(card(otherName)->findChild<QWidget*>(u"compactVehicleDetails"_s), nullptr) << "only the selected card";
    EXPECT_FALSE(testing::child(page, "gpsVehicleInspector")->isVisible()) << "the panel opens from the card, in its sheet";
    EXPECT_TRUE(card(cardName)->styleSheet().contains(cssColor(themeOf(page).scheme.primaryContainer)));
    EXPECT_FALSE(card(otherName)->styleSheet().contains(cssColor(themeOf(page).scheme.primaryContainer)));
    flickSheet(header, -60);
    ASSERT_TRUE(testing::eventually([&] { return sheet->share() >= 0.22; })) << sheet->share();
    for (Language language : {Language::bulgarian, Language::english}) {
        AppStrings::setScope(owner.window.get(), language);
        ASSERT_TRUE(testing::eventually([&] {
            QPushButton* details = card(cardName) ? card(cardName)->findChild<QPushButton*>(u"compactVehicleDetails"_s) : nullptr;
            return details && details->text() == (language == Language::english ? u"Details"_s : u"Детайли"_s);
        }));
        EXPECT_EQ(testing::child<QPushButton>(card(cardName), "compactVehiclePlanRoute")->text(),
            language == Language::english ? u"Plan Route"_s : u"Планирай маршрут"_s);
        EXPECT_EQ(testing::child<QLabel>(card(cardName), "compactVehicleMotion")->text(), gpsMotionLine(language, vehicle));
        // A vehicle its provider gave no name is called by its device number in the reader's words.
        const QString unnamed = language == Language::english ? u"Vehicle 1003"_s : u"Превозно средство 1003"_s;
        const auto shownUnnamed = [&] {
            for (CompactVehicleCard* c : cards->findChildren<CompactVehicleCard*>())
                if (QLabel* name = c->findChild<QLabel*>(u"compactVehicleName"_s); name && name->text() == unnamed)
                    return true;
            return false;
        };
        EXPECT_TRUE(testing::eventually(shownUnnamed)) << unnamed.toStdString();
    }
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-compact-vehicle-selected"_s);

    // "Details" opens the vehicle's panel in a sheet over the dashboard.
    testing::click(testing::child<QPushButton>(card(cardName), "compactVehicleDetails"));
    AppBottomSheet* detailsSheet = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        detailsSheet = owner.window->findChild<AppBottomSheet*>(u"compactVehicleDetailsSheet"_s);
        return detailsSheet && detailsSheet->isVisible();
    }));
    auto* panel = testing::child<GpsVehicleInspector>(detailsSheet, "compactVehicleDetailsPanel");
    EXPECT_EQ(gpsVehicleKey(panel->input().vehicle), gpsVehicleKey(vehicle));
    EXPECT_TRUE(panel->input().embedded);
    EXPECT_NEAR(detailsSheet->findChild<QWidget*>(u"bottomSheetPanel"_s)->height(), owner.window->height() * 0.52, 2);
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-compact-vehicle-details"_s);
    // Its "Plan Route" starts a plan from the vehicle and opens the planner; pressed again it closes
    // the planner and keeps the plan.
    GpsRoutePlannerController& planner = owner.account->read(gpsRoutePlannerProvider);
    ASSERT_TRUE(testing::eventually([&] { return panel->findChild<QPushButton*>(u"gps-inspector-plan-route"_s) != nullptr; }));
    testing::click(testing::child<QPushButton>(panel, "gps-inspector-plan-route"));
    ASSERT_TRUE(testing::eventually([&] { return panel->input().routePlannerOpen; }));
    EXPECT_EQ(planner.state().originMode, GpsRouteOriginMode::truckCurrent);
    EXPECT_EQ(planner.state().vehicleKey, std::optional(gpsVehicleKey(vehicle)));
    auto* sheetPlanner = testing::child<GpsRoutePlannerPanel>(panel, "compactVehicleDetailsPlanner");
    EXPECT_TRUE(testing::eventually([&] { return sheetPlanner->isVisible(); }));
    const GpsRoutePlannerState planned = planner.state();
    ASSERT_TRUE(testing::eventually([&] { return panel->findChild<QPushButton*>(u"gps-inspector-plan-route"_s) != nullptr; }));
    testing::click(testing::child<QPushButton>(panel, "gps-inspector-plan-route"));
    ASSERT_TRUE(testing::eventually([&] { return !panel->input().routePlannerOpen; }));
    EXPECT_EQ(planner.state().vehicleKey, planned.vehicleKey);
    EXPECT_EQ(planner.state().originMode, planned.originMode);
    // The panel's close ends the sheet; the vehicle stays selected.
    ASSERT_TRUE(testing::eventually([&] { return panel->findChild<QToolButton*>(u"gps-close-vehicle-inspector"_s) != nullptr; }));
    testing::click(testing::child<QToolButton>(panel, "gps-close-vehicle-inspector"));
    ASSERT_TRUE(testing::eventually([&] { return !owner.window->findChild<AppBottomSheet*>(u"compactVehicleDetailsSheet"_s); }));
    EXPECT_EQ(owner.controller().data()->selectedVehicleKey, gpsVehicleKey(vehicle));

    // A long press on the other card opens its details too.
    ASSERT_TRUE(testing::eventually([&] { return card(otherName) != nullptr; }));
    QTest::mousePress(card(otherName), Qt::LeftButton);
    ASSERT_TRUE(testing::eventually([&] {
        auto* opened = owner.window->findChild<AppBottomSheet*>(u"compactVehicleDetailsSheet"_s);
        return opened && gpsVehicleKey(testing::child<GpsVehicleInspector>(opened, "compactVehicleDetailsPanel")->input().vehicle)
            == gpsVehicleKey(other);
    }));
    if (CompactVehicleCard* held = card(otherName))
        QTest::mouseRelease(held, Qt::LeftButton);
    EXPECT_EQ(owner.controller().data()->selectedVehicleKey, gpsVehicleKey(other));

    resizeTo(owner, page, 600);
    ASSERT_TRUE(testing::eventually([&] { return !owner.window->findChild<AppBottomSheet*>(u"compactVehicleDetailsSheet"_s); }));
    auto* tabs = testing::child<QTabWidget>(page, "gpsDashboardTabs");
    EXPECT_EQ(tabs->widget(1), testing::child(page, "gpsVehicleBrowserCard"));
    EXPECT_FALSE(cards->isVisible());
    EXPECT_FALSE(sheet->isVisible());
}

// "Plan Route" starts a plan from the selected vehicle; a typed destination is calculated 450 ms
// after the last edit and drawn on the map; reverse makes the old destination the origin; clear
// drops the route without a new calculation; a stop that is no coordinate pair stops it.
TEST(GpsDashboardPage, ThePlannerCalculatesAfterTheLastStopEditReversesAndClears)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    const QString key = planRouteOfFirstVehicle(page);
    ASSERT_FALSE(key.isEmpty());
    auto* details = testing::child<GpsVehicleInspector>(page, "gpsVehicleInspector");
    auto* panel = testing::child<QWidget>(page, "gpsRoutePlannerPanel");
    ASSERT_TRUE(testing::eventually([&] { return panel->isVisible(); }));
    GpsRoutePlannerController& planner = owner.account->read(gpsRoutePlannerProvider);
    EXPECT_EQ(planner.state().vehicleKey, key);
    EXPECT_EQ(planner.state().originMode, GpsRouteOriginMode::truckCurrent);
    EXPECT_EQ(panel->findChild<QLineEdit*>(u"gps-route-origin"_s), nullptr) << "the truck is the origin: no From";
    EXPECT_FALSE(testing::child<QToolButton>(panel, "gps-route-reverse")->isEnabled());
    // Side by side in the wide card; a "From" list in a card narrower than 450 px.
    EXPECT_NE(panel->findChild<QPushButton*>(u"gps-route-origin-custom"_s), nullptr);
    panel->resize(449, panel->height());
    auto* origins = panel->findChild<QComboBox*>(u"gps-route-origin-mode"_s);
    ASSERT_NE(origins, nullptr);
    EXPECT_EQ(origins->currentText(), u"Truck current location"_s);
    emit origins->activated(1);
    EXPECT_EQ(planner.state().originMode, GpsRouteOriginMode::custom);
    emit origins->activated(0);
    EXPECT_EQ(planner.state().originMode, GpsRouteOriginMode::truckCurrent);
    QCoreApplication::processEvents();

    // A stop added and removed again; then the destination typed as coordinates.
    testing::click(testing::child<QPushButton>(panel, "gps-route-add-stop"));
    ASSERT_TRUE(testing::eventually([&] { return panel->findChild<QLineEdit*>(u"gps-route-waypoint-waypoint-1"_s) != nullptr; }));
    // A new stop comes after the destination: it moves up past it, not further down.
    EXPECT_TRUE(testing::child<QToolButton>(panel, "gps-route-move-up-waypoint-1")->isEnabled());
    EXPECT_FALSE(testing::child<QToolButton>(panel, "gps-route-move-down-waypoint-1")->isEnabled()) << "the last row";
    testing::click(testing::child<QToolButton>(panel, "gps-route-remove-waypoint-1"));
    ASSERT_TRUE(testing::eventually([&] { return planner.state().waypoints.isEmpty(); }));
    const qsizetype asked = owner.ptv.requestLog().size();
    QTest::keyClicks(testing::child<QLineEdit>(panel, "gps-route-destination"), u"42.5048, 27.4626"_s);
    ASSERT_TRUE(planner.state().destination.position.has_value());
    EXPECT_EQ(owner.ptv.requestLog().size(), asked) << "not before 450 ms";
    ASSERT_TRUE(testing::eventually([&] { return planner.state().result.has_value(); }, 10000));
    EXPECT_EQ(owner.ptv.requestLog().size(), asked + 1) << "one calculation for the whole typed text";
    ASSERT_TRUE(testing::eventually([&] {
        auto* result = panel->findChild<QWidget*>(u"gps-route-result"_s);
        return result && result->isVisible();
    }));
    EXPECT_TRUE(testing::child<QLabel>(panel, "gps-route-tile-distance-value")->text().endsWith(u" km"_s));
    // The fuel estimate follows the route: priced, or said to be unavailable.
    ASSERT_TRUE(testing::eventually([&] { return !planner.state().result->fuelEstimating; }, 10000));
    ASSERT_TRUE(testing::eventually([&] { return panel->findChild<QLabel*>(u"gps-route-fuel-note"_s) != nullptr; }));
    EXPECT_TRUE(testing::child<QLabel>(panel, "gps-route-default-profile")->isVisible());
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-route-planner"_s);

    // Clear: no route, and none calculated again by itself.
    ASSERT_TRUE(testing::eventually([&] { return testing::child(panel, "gps-route-clear")->isVisible(); }));
    testing::click(testing::child<QToolButton>(panel, "gps-route-clear"));
    EXPECT_FALSE(planner.state().result.has_value());
    // Time for the route to be calculated again by itself: it must not.
    QTest::qWait(700);
    EXPECT_FALSE(planner.state().result.has_value());
    EXPECT_EQ(owner.ptv.requestLog().size(), asked + 1);

    // Reverse: the old destination is the custom origin ("From" shown), the truck the destination.
    testing::click(testing::child<QToolButton>(panel, "gps-route-reverse"));
    EXPECT_EQ(planner.state().originMode, GpsRouteOriginMode::custom);
    ASSERT_TRUE(testing::eventually([&] { return panel->findChild<QLineEdit*>(u"gps-route-origin"_s) != nullptr; }));
    EXPECT_EQ(testing::child<QLineEdit>(panel, "gps-route-origin")->text(), u"42.5048, 27.4626"_s);
    ASSERT_TRUE(testing::eventually([&] { return planner.state().result.has_value(); }, 10000)) << "the reversed route";
    EXPECT_EQ(owner.ptv.requestLog().size(), asked + 2);

    // A destination that is no coordinate pair: no position, nothing calculated.
    QLineEdit* destination = testing::child<QLineEdit>(panel, "gps-route-destination");
    destination->selectAll();
    QTest::keyClicks(destination, u"Varna port"_s);
    EXPECT_FALSE(planner.state().destination.position.has_value());
    EXPECT_FALSE(testing::child<QPushButton>(panel, "gps-route-calculate")->isEnabled());
    // Time for a calculation to be asked: none may.
    QTest::qWait(700);
    EXPECT_EQ(owner.ptv.requestLog().size(), asked + 2);

    // An address chosen from the place search places the destination with its country, and the
    // route is calculated again.
    // The search asks only for a focused field, and the window's activation arrives as an event
    // of its own: type once the field really has the focus, as a user's keys would reach it.
    owner.window->activateWindow();
    destination->setFocus();
    ASSERT_TRUE(testing::eventually([&] { return destination->hasFocus(); }, 10000));
    destination->selectAll();
    QTest::keyClicks(destination, u"Vitosha"_s);
    auto* addressField = testing::child<AddressSearchField>(panel, "gps-route-destination-field");
    SuggestionOverlay* suggestions = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        suggestions = addressField->overlay();
        // Clicked once the overlay has placed it: the point the click goes to must be the row.
        return suggestions && addressField->isOverlayShown() && !suggestions->findChildren<QWidget*>(u"placeSuggestion"_s).isEmpty()
            && testing::clickableAtItsCentre(suggestions->findChildren<QWidget*>(u"placeSuggestion"_s).first());
    }, 10000));
    QWidget* place = suggestions->findChildren<QWidget*>(u"placeSuggestion"_s).first();
    QTest::mouseClick(place, Qt::LeftButton, Qt::NoModifier, place->rect().center());
    ASSERT_TRUE(testing::eventually([&] { return planner.state().destination.position.has_value(); }, 10000));
    EXPECT_DOUBLE_EQ(planner.state().destination.position->latitude, 42.6951);
    EXPECT_EQ(planner.state().destination.countryCode, u"BG"_s);
    EXPECT_EQ(destination->text(), planner.state().destination.label);
    ASSERT_TRUE(testing::eventually([&] { return planner.state().result.has_value(); }, 10000)) << "the route to the address";
    EXPECT_EQ(owner.ptv.requestLog().size(), asked + 3);
    // (A new theme or language makes the card anew: its fields are looked up again afterwards.)
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-route-planner-address"_s);
    destination = testing::child<QLineEdit>(panel, "gps-route-destination");
    EXPECT_EQ(planner.state().destination.label, destination->text());
    destination->selectAll();
    QTest::keyClicks(destination, u"Varna port"_s);
    EXPECT_FALSE(planner.state().destination.position.has_value());

    // "Create Geofence" of the panel's menu opens the geofence workspace for this vehicle alone;
    // Escape closes the workspace first.
    QAction* createGeofence = details->findChild<QAction*>(u"gps-inspector-more-create-geofence"_s);
    ASSERT_NE(createGeofence, nullptr);
    createGeofence->trigger();
    auto* workspace = testing::child<GpsGeofenceWorkspace>(page, "gps-geofence-workspace");
    ASSERT_TRUE(testing::eventually([&] { return workspace->isVisible(); }));
    EXPECT_EQ(workspace->vehicleKeys(), QSet<QString>{key});
    EXPECT_TRUE(owner.visited.isEmpty());
    QTest::keyClick(page, Qt::Key_Escape);
    testing::click(testing::child<QPushButton>(owner.window.get(), "confirmSheetConfirm"));
    ASSERT_TRUE(testing::eventually([&] { return !workspace->isVisible(); }));
    EXPECT_TRUE(panel->isVisible()) << "the planner stays open";

    // "Plan Route" again closes the planner; the plan stays. Escape closes the planner and leaves
    // the selection alone.
    testing::click(testing::child<QPushButton>(details, "gps-inspector-plan-route"));
    EXPECT_TRUE(testing::eventually([&] { return !panel->isVisible(); }));
    EXPECT_EQ(planner.state().destination.label, u"Varna port"_s);
    testing::click(testing::child<QPushButton>(details, "gps-inspector-plan-route"));
    ASSERT_TRUE(testing::eventually([&] { return panel->isVisible(); }));
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(testing::eventually([&] { return !panel->isVisible(); }));
    EXPECT_EQ(owner.controller().data()->selectedVehicleKey, key);
    QTest::keyClick(page, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.controller().data()->selectedVehicleKey, key) << "Escape with nothing open does nothing";
}

// A live update rebuilds the selected vehicle's panel; the planner's field being typed in keeps
// the focus and takes the rest of the typing.
TEST(GpsDashboardPage, ALiveUpdateLeavesTheTypingInThePlannersField)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    testing::click(visibleRows(page, u"gps-folder-unassigned"_s)[0]->findChild<QPushButton*>(u"gpsVehicleRowOpen"_s));
    auto* details = testing::child<GpsVehicleInspector>(page, "gpsVehicleInspector");
    ASSERT_TRUE(testing::eventually([&] { return details->findChild<QPushButton*>(u"gps-inspector-plan-route"_s) != nullptr; }));
    testing::click(testing::child<QPushButton>(details, "gps-inspector-plan-route"));
    auto* panel = testing::child<QWidget>(page, "gpsRoutePlannerPanel");
    ASSERT_TRUE(testing::eventually([&] { return panel->isVisible(); }));
    owner.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(owner.window.get()));
    QPointer<QLineEdit> destination = testing::child<QLineEdit>(panel, "gps-route-destination");
    destination->setFocus();
    QTest::keyClicks(destination, u"42.50"_s);
    ASSERT_TRUE(destination->hasFocus());

    QPointer<QWidget> content = details->findChild<QWidget*>(u"gpsVehicleInspectorContent"_s);
    testing::runTask(owner.controller().refresh());
    ASSERT_TRUE(testing::eventually([&] { return content.isNull(); })) << "the live update rebuilt the panel";
    ASSERT_FALSE(destination.isNull()) << "the field itself stays";
    EXPECT_TRUE(destination->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), destination.data());
    QTest::keyClicks(QApplication::focusWidget(), u"48, 27.4626"_s);
    EXPECT_EQ(destination->text(), u"42.5048, 27.4626"_s);
}

// The visible widget of that name (rebuilt forms linger hidden until deleted), waited for.
template<typename T = QWidget>
T* shownChild(QWidget* root, const QString& name)
{
    T* found = nullptr;
    testing::eventually([&] {
        for (T* candidate : root->findChildren<T*>(name))
            if (candidate->isVisible())
                found = candidate;
        return found != nullptr;
    }, 10000);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// A vehicle row's right-click menu, once it shows.
QMenu* openVehicleRowMenu(QWidget* panel, QWidget* row)
{
    QContextMenuEvent context(QContextMenuEvent::Mouse, row->rect().center(), row->mapToGlobal(row->rect().center()));
    QCoreApplication::sendEvent(row, &context);
    QMenu* menu = nullptr;
    EXPECT_TRUE(testing::eventually([&] {
        for (QMenu* candidate : panel->findChildren<QMenu*>(u"gpsVehicleRowMenu"_s))
            if (candidate->isVisible())
                menu = candidate;
        return menu != nullptr;
    }));
    return menu;
}

QCheckBox* draftVehicleTick(QWidget* workspace, const QString& key)
{
    for (QCheckBox* tick : workspace->findChildren<QCheckBox*>(u"geofence-target-"_s + key))
        if (tick->isVisible())
            return tick;
    return nullptr;
}

// Wide, "New Geofence" opens the workspace in the vehicle panel's place: a vehicle can be ticked
// once a fleet truck has its plate, and a circle placed by a tap on the map is created for it (the
// vehicle linked to that truck); a vehicle's own "Geofences" starts a draft for it even without a
// truck, and the save makes it a 40 t truck and links it; then, from the map, the geofence is
// switched off, renamed and deleted in the manage tab; a changed draft asks before Escape drops it.
TEST(GpsDashboardPage, AGeofenceIsDraftedByAMapTapCreatedForTheTickedVehicleAndManagedBeside)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    ASSERT_TRUE(testing::eventually([&] {
        return owner.seed.value(u"select count(*) from public.gps_provider_vehicles where company_id = $1"_s,
                   Json::array({owner.company.toStdString()})) == u"2"_s;
    }, 20000));
    const QString key = visibleRows(page, u"gps-folder-unassigned"_s)[0]->property("vehicleKey").toString();
    const GpsVehicle vehicle = *findGpsVehicleByKey(owner.controller().data()->vehicles, key);
    LiveMapBridge& bridge = testing::child<LiveFleetMap>(page, "live-fleet-map")->bridge();
    const auto drawsDraft = [&] {
        for (const Geofence& geofence : bridge.configuration().geofences)
            if (geofence.id == u"draft-geofence-inline"_s)
                return true;
        return false;
    };

    testing::click(testing::child<QPushButton>(page, "gpsViewNewGeofence"));
    QWidget* workspace = testing::child(page, "gps-geofence-workspace");
    ASSERT_TRUE(testing::eventually([&] { return workspace->isVisible(); }));
    EXPECT_FALSE(testing::child(page, "gpsVehicleFolderPanel")->isVisible()) << "in the vehicle panel's place";
    EXPECT_EQ(workspace->width(), 400);
    EXPECT_FALSE(shownChild<QPushButton>(workspace, u"geofence-workspace-create"_s)->isEnabled());
    EXPECT_EQ(shownChild<QLabel>(workspace, u"gps-geofence-centre"_s)->text(), u"Select a point on the map for the geofence center."_s);

    // No fleet truck carries the plate yet: the vehicle cannot be ticked and says why.
    ASSERT_TRUE(testing::eventually([&] { return draftVehicleTick(workspace, key) != nullptr; }));
    EXPECT_FALSE(draftVehicleTick(workspace, key)->isEnabled());
    EXPECT_EQ(shownChild<QLabel>(workspace, u"geofence-target-hint"_s)->text(), u"Link this vehicle to a Fleet truck first"_s);
    const auto stored = [&] {
        return owner.seed.value(u"select count(*) from public.geofences where company_id = $1"_s, Json::array({owner.company.toStdString()}));
    };

    // A truck of the plate: the vehicle can be ticked.
    const QString plate = plateForGpsVehicle(vehicle);
    const Truck truck = testing::runTask(owner.account->read(trucksRepositoryProvider)
            .createTruck(gpsVehicleTruckValues(plate, detectTruckMake(vehicle), vehicle.model, std::nullopt)));
    owner.account->invalidate(fleetTrucksStreamProvider);
    ASSERT_TRUE(testing::eventually([&] { return draftVehicleTick(workspace, key) && draftVehicleTick(workspace, key)->isEnabled(); }, 20000));

    // A tick and a tap: the draft circle on the map; the create button ready.
    draftVehicleTick(workspace, key)->click();
    ASSERT_TRUE(testing::eventually([&] { return draftVehicleTick(workspace, key) && draftVehicleTick(workspace, key)->isChecked(); }));
    bridge.onMapTap(LatLng{42.7, 23.32});
    ASSERT_TRUE(testing::eventually([&] {
        return shownChild<QLabel>(workspace, u"gps-geofence-centre"_s)->text() == u"Selected center: 42.70000, 23.32000"_s;
    }));
    ASSERT_TRUE(testing::eventually(drawsDraft));
    testing::click(shownChild<QPushButton>(workspace, u"geofence-coverage-section"_s));
    testing::click(shownChild<QPushButton>(workspace, u"geofence-radius-1000"_s));
    ASSERT_TRUE(testing::eventually([&] { return shownChild<QPushButton>(workspace, u"geofence-workspace-create"_s)->isEnabled(); }));
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-geofence-workspace"_s);

    // Created for the truck of the plate, the vehicle linked to it.
    testing::click(shownChild<QPushButton>(workspace, u"geofence-workspace-create"_s));
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText().startsWith(u"Geofence \"GF "_s + plate); }, 20000))
        << owner.messages->currentText().toStdString();
    EXPECT_TRUE(owner.messages->currentText().endsWith(u"\" created"_s));
    EXPECT_EQ(owner.seed.value(u"select provider_vehicle_id from public.gps_truck_provider_links where truck_id = $1 and is_active"_s,
                  Json::array({truck.id.toStdString()})),
        vehicle.id);
    const std::optional<QString> id = owner.seed.value(
        u"select id::text from public.geofences where company_id = $1 and radius = 1000 and assigned_truck_ids = array[$2::uuid] and is_active"_s,
        Json::array({owner.company.toStdString(), truck.id.toStdString()}));
    ASSERT_TRUE(id.has_value());
    ASSERT_TRUE(testing::eventually([&] { return !workspace->isVisible() && testing::child(page, "gpsVehicleFolderPanel")->isVisible(); }));
    ASSERT_TRUE(testing::eventually([&] { return !drawsDraft() && bridge.configuration().geofences.size() == 1; }, 20000));
    owner.messages->dismissCurrent();

    // The other vehicle's own "Geofences": a draft for it alone, though no truck has its plate;
    // the save makes a 40 t truck of it and links it.
    const QString otherKey = visibleRows(page, u"gps-folder-unassigned"_s)[1]->property("vehicleKey").toString();
    const GpsVehicle other = *findGpsVehicleByKey(owner.controller().data()->vehicles, otherKey);
    QMenu* rowMenu = openVehicleRowMenu(testing::child(page, "gpsVehicleFolderPanel"), visibleRows(page, u"gps-folder-unassigned"_s)[1]);
    ASSERT_NE(rowMenu, nullptr);
    rowMenu->findChild<QAction*>(u"geofence"_s)->trigger();
    rowMenu->close();
    ASSERT_TRUE(testing::eventually([&] { return workspace->isVisible() && draftVehicleTick(workspace, otherKey); }));
    EXPECT_TRUE(draftVehicleTick(workspace, otherKey)->isChecked());
    EXPECT_FALSE(draftVehicleTick(workspace, otherKey)->isEnabled());
    bridge.onMapTap(LatLng{42.65, 23.4});
    ASSERT_TRUE(testing::eventually([&] { return shownChild<QPushButton>(workspace, u"geofence-workspace-create"_s)->isEnabled(); }));
    testing::click(shownChild<QPushButton>(workspace, u"geofence-workspace-create"_s));
    const QString otherPlate = plateForGpsVehicle(other);
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText().startsWith(u"Geofence \"GF "_s + otherPlate); }, 20000))
        << owner.messages->currentText().toStdString();
    EXPECT_EQ(owner.seed.value(u"select t.vehicle_type || '/' || t.vehicle_profile || '/' || l.provider_vehicle_id from public.trucks t "
                               u"join public.gps_truck_provider_links l on l.truck_id = t.id and l.is_active "
                               u"where t.company_id = $1 and t.plate_number = $2"_s,
                  Json::array({owner.company.toStdString(), otherPlate.toStdString()})),
        u"truck/EUR_TRUCK_40T/"_s + other.id);
    EXPECT_EQ(owner.seed.value(u"select count(*) from public.geofences g join public.trucks t on t.id = any(g.assigned_truck_ids) "
                               u"where g.company_id = $1 and t.plate_number = $2"_s,
                  Json::array({owner.company.toStdString(), otherPlate.toStdString()})),
        u"1"_s);
    ASSERT_TRUE(testing::eventually([&] { return !workspace->isVisible(); }));
    owner.messages->dismissCurrent();

    // Tapped on the map: the manage tab with it; switched off, renamed, deleted.
    bridge.onGeofenceSelected(*id);
    ASSERT_TRUE(testing::eventually([&] { return workspace->isVisible(); }));
    auto* list = testing::child<GeofenceListView>(workspace, "geofence-list");
    auto* rows = testing::child<ItemListView>(list, "geofence-management-list");
    ASSERT_TRUE(testing::eventually([&] { return list->isVisible() && list->rowOf(*id) >= 0; }, 20000));
    EXPECT_EQ(bridge.configuration().focusedGeofenceId, id);
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-geofence-manage"_s);
    testing::click(rows, rows->model()->index(list->rowOf(*id), 0), 2);
    const auto column = [&](const char* name) {
        return owner.seed.value(u"select "_s + QString::fromLatin1(name) + u"::text from public.geofences where id = $1"_s,
            Json::array({id->toStdString()}));
    };
    ASSERT_TRUE(testing::eventually([&] { return column("is_active") == u"false"_s; }, 20000));
    const auto pick = [&](const char* action) {
        ASSERT_TRUE(testing::eventually([&] { return rows->isVisible() && list->rowOf(*id) >= 0; }, 20000));
        testing::click(rows, rows->model()->index(list->rowOf(*id), 0), 3);
        QMenu* menu = list->rowMenu();
        ASSERT_TRUE(testing::eventually([&] { return menu->isVisible(); }));
        QAction* chosen = menu->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(chosen, nullptr);
        menu->hide();
        chosen->trigger();
    };
    pick("edit");
    QWidget* dialog = shownChild(owner.window.get(), u"geofence-edit-dialog"_s);
    ASSERT_NE(dialog, nullptr);
    shownChild<QLineEdit>(dialog, u"geofence-edit-name"_s)->setText(u"Sofia depot"_s);
    testing::click(shownChild<QPushButton>(dialog, u"geofence-edit-save"_s));
    ASSERT_TRUE(testing::eventually([&] { return column("name") == u"Sofia depot"_s; }, 20000));
    pick("delete");
    testing::click(shownChild<QPushButton>(owner.window.get(), u"confirmSheetConfirm"_s));
    ASSERT_TRUE(testing::eventually([&] { return stored() == u"1"_s && !column("name").has_value(); }, 20000)) << "the other stays";

    // A changed draft asks before Escape drops it; kept, then discarded.
    testing::click(shownChild<QPushButton>(workspace, u"geofence-tab-create"_s));
    testing::click(shownChild<QPushButton>(workspace, u"geofence-radius-500"_s));
    QTest::keyClick(page, Qt::Key_Escape);
    QPushButton* keep = shownChild<QPushButton>(owner.window.get(), u"confirmSheetCancel"_s);
    EXPECT_EQ(keep->text(), u"Keep editing"_s);
    testing::click(keep);
    // Time for the workspace to close: it must keep editing.
    QTest::qWait(100);
    EXPECT_TRUE(workspace->isVisible()) << "kept editing";
    QTest::keyClick(page, Qt::Key_Escape);
    testing::click(shownChild<QPushButton>(owner.window.get(), u"confirmSheetConfirm"_s));
    ASSERT_TRUE(testing::eventually([&] { return !workspace->isVisible(); }));
    testing::click(testing::child<QPushButton>(page, "gpsViewNewGeofence"));
    ASSERT_TRUE(testing::eventually([&] { return workspace->isVisible(); }));
    EXPECT_EQ(shownChild<QLabel>(workspace, u"gps-geofence-centre"_s)->text(), u"Select a point on the map for the geofence center."_s)
        << "a fresh draft";
}

// The create tab's form: "Place on map" with the readiness hint until a vehicle and a pin are
// there; a pin can be removed again; the coverage opens with the 2 km chip chosen; a vehicle of no
// fleet truck counts as not matched, in red; e-mail alerts ask for a Gmail connection first.
TEST(GpsDashboardPage, TheCreateFormSaysWhatTheDraftStillLacks)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    LiveMapBridge& bridge = testing::child<LiveFleetMap>(page, "live-fleet-map")->bridge();
    testing::click(testing::child<QPushButton>(page, "gpsViewNewGeofence"));
    auto* workspace = testing::child<GpsGeofenceWorkspace>(page, "gps-geofence-workspace");
    ASSERT_TRUE(testing::eventually([&] { return workspace->isVisible(); }));
    const auto showsAny = [&](const QString& name) {
        QCoreApplication::processEvents();
        for (QWidget* candidate : workspace->findChildren<QWidget*>(name))
            if (candidate->isVisible())
                return true;
        return false;
    };
    const auto text = [&](const QString& name) { return shownChild<QLabel>(workspace, name)->text(); };
    const QString notReady = u"Select at least one linked vehicle and place a pin on the map."_s;
    EXPECT_EQ(text(u"geofence-place-heading"_s), u"Place on map"_s);
    EXPECT_EQ(text(u"gps-geofence-name-label"_s), u"Name (optional)"_s);
    EXPECT_EQ(text(u"geofence-ready-hint"_s), notReady);
    EXPECT_FALSE(showsAny(u"geofence-vehicle-count"_s));

    // The coverage starts closed; opened, 2 km is chosen, and another chip is taken.
    EXPECT_FALSE(showsAny(u"geofence-radius-2000"_s));
    EXPECT_EQ(shownChild<QPushButton>(workspace, u"geofence-coverage-section"_s)->text(), u"Coverage · 2.0 km"_s);
    testing::click(shownChild<QPushButton>(workspace, u"geofence-coverage-section"_s));
    EXPECT_TRUE(shownChild<QPushButton>(workspace, u"geofence-radius-2000"_s)->isChecked());
    EXPECT_TRUE(text(u"geofence-coverage-note"_s).startsWith(u"2 km is recommended for reliable arrival detection."_s));
    testing::click(shownChild<QPushButton>(workspace, u"geofence-radius-5000"_s));
    ASSERT_TRUE(testing::eventually([&] {
        return shownChild<QPushButton>(workspace, u"geofence-coverage-section"_s)->text() == u"Coverage · 5.0 km"_s;
    }));
    EXPECT_EQ(workspace->draft().radius, 5000);

    // A pin without a vehicle is not enough; "Remove pin" takes it away.
    bridge.onMapTap(LatLng{42.7, 23.32});
    ASSERT_TRUE(testing::eventually([&] { return text(u"gps-geofence-centre"_s) == u"Selected center: 42.70000, 23.32000"_s; }));
    EXPECT_EQ(text(u"geofence-ready-hint"_s), notReady);
    testing::click(shownChild<QPushButton>(workspace, u"geofence-remove-pin"_s));
    ASSERT_TRUE(testing::eventually([&] { return text(u"gps-geofence-centre"_s) == u"Select a point on the map for the geofence center."_s; }));
    EXPECT_FALSE(workspace->draft().center.has_value());

    // A vehicle's own geofence, though no fleet truck has its plate yet: one selected, none matched.
    QTest::keyClick(page, Qt::Key_Escape);
    testing::click(shownChild<QPushButton>(owner.window.get(), u"confirmSheetConfirm"_s));
    ASSERT_TRUE(testing::eventually([&] { return !workspace->isVisible() && visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }));
    QMenu* rowMenu = openVehicleRowMenu(testing::child(page, "gpsVehicleFolderPanel"), visibleRows(page, u"gps-folder-unassigned"_s)[0]);
    ASSERT_NE(rowMenu, nullptr);
    rowMenu->findChild<QAction*>(u"geofence"_s)->trigger();
    rowMenu->close();
    ASSERT_TRUE(testing::eventually([&] { return showsAny(u"geofence-vehicle-count"_s); }));
    QLabel* count = shownChild<QLabel>(workspace, u"geofence-vehicle-count"_s);
    EXPECT_EQ(count->text(), u"1 vehicles selected (0 matched)"_s);
    EXPECT_TRUE(count->styleSheet().contains(cssColor(themeOf(workspace).scheme.error)));
    bridge.onMapTap(LatLng{42.65, 23.4});
    ASSERT_TRUE(testing::eventually([&] { return !showsAny(u"geofence-ready-hint"_s); }));

    // E-mail alerts: this user has no Gmail connection.
    shownChild<QCheckBox>(workspace, u"gps-geofence-email"_s)->click();
    ASSERT_TRUE(testing::eventually([&] {
        return showsAny(u"geofence-gmail-status"_s)
            && text(u"geofence-gmail-status"_s) == u"Connect Gmail before enabling geofence email alerts"_s;
    }, 10000));
    EXPECT_TRUE(showsAny(u"geofence-recipients"_s));
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-geofence-create-form"_s);
    // The form is built anew in the other language; by the time the picture is drawn the
    // recipients' Add button, below the field in this panel's width, has its room.
    AppStrings::setScope(owner.window.get(), Language::bulgarian);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    {
        QWidget* recipients = shownChild<QWidget>(workspace, u"geofence-recipients"_s);
        const auto placeIn = [recipients](const char* name) {
            const QWidget* part = recipients->findChild<QWidget*>(QString::fromLatin1(name));
            return QRect(part->mapTo(recipients, QPoint(0, 0)), part->size());
        };
        const QRect add = placeIn("recipient-add");
        EXPECT_FALSE(add.intersects(placeIn("recipient-input"))) << add.y();
        EXPECT_TRUE(recipients->rect().contains(add)) << add.bottom() << " below " << recipients->height();
        EXPECT_TRUE(placeIn("geofence-email-recipients-input-row").contains(add));
    }
    ASSERT_TRUE(testing::eventually([&] { return text(u"geofence-vehicle-count"_s) == u"Избрани превозни средства: 1 (0 свързани)"_s; }));
    EXPECT_EQ(text(u"geofence-place-heading"_s), u"Поставяне на картата"_s);
    AppStrings::setScope(owner.window.get(), Language::english);

    QTest::keyClick(page, Qt::Key_Escape);
    testing::click(shownChild<QPushButton>(owner.window.get(), u"confirmSheetConfirm"_s));
    ASSERT_TRUE(testing::eventually([&] { return !workspace->isVisible(); }));
}

// The selected vehicle's running work order and the predicted arrival at its next stop: read
// for the vehicle whose truck the work order names and shown by the wide layout's panel only.
TEST(GpsDashboardPage, TheSelectedVehiclesRunningWorkOrderShowsItsPredictedArrivalInTheWideLayout)
{
    Owner owner(false);
    const QString truck = *owner.seed.value(u"insert into public.trucks (company_id, plate_number, vehicle_type) "
                                            u"values ($1, 'CA1234AB', 'truck') returning id::text"_s,
        Json::array({owner.company.toStdString()}));
    const FunctionResponse login = testing::runTask(owner.client->functions().invoke(u"manage-geofence-account"_s,
        Json{{"action", "upsert"}, {"provider", "range_gps"}, {"label", "Range"}, {"username", testing::RangeGpsFake::kUser},
            {"is_active", true}, {"password", testing::RangeGpsFake::kPassword}}));
    testing::runTask(owner.client->from(u"gps_truck_provider_links"_s)
            .insert(Json{{"truck_id", truck.toStdString()}, {"provider_account_id", login.data["account"]["id"].get<std::string>()},
                {"provider_vehicle_id", "1001"}, {"provider_vehicle_name", "CA1234AB"}, {"is_active", true}})
            .execute());
    // The application loads the zone database at its start.
    ensureTimeZonesInitialized();
    // Loaded this morning in Sofia; to unload tomorrow at noon on Sofia's clock.
    const QDate today = owner.account->clock().now().toUtc().toDateTime().date();
    const std::string loadedAt = (today.toString(Qt::ISODate) + u"T06:00:00"_s).toStdString();
    const std::string unloadBy = (today.addDays(1).toString(Qt::ISODate) + u"T12:00:00"_s).toStdString();
    // The planned leg to Plovdiv starts where the provider places the truck.
    const Json leg = Json::parse("[[42.6977, 23.3219], [42.5, 23.8], [42.3, 24.3], [42.1354, 24.7453]]");
    const Json loading{{"type", "loading"}, {"address", "Sofia"}, {"lat", 42.6977}, {"lng", 23.3219}, {"isCompleted", true},
        {"dateTime", loadedAt}, {"timeType", "fixed"}, {"time_zone", "Europe/Sofia"}, {"route_points_to_next", leg}};
    const Json unloading{{"type", "unloading"}, {"address", "Plovdiv"}, {"lat", 42.1354}, {"lng", 24.7453}, {"dateTime", unloadBy},
        {"timeType", "fixed"}, {"time_zone", "Europe/Sofia"}};
    const QString trip = *owner.seed.value(u"insert into public.trips (company_id, trip_number, truck_id, status, activities) "
                                           u"values ($1, 'WO-88', $2, 'active', $3::jsonb) returning id::text"_s,
        Json::array({owner.company.toStdString(), truck.toStdString(), Json::array({loading, unloading}).dump()}));
    owner.connectRange();

    QWidget* page = owner.open(u"/gps/dashboard"_s);
    resizeTo(owner, page, 1400);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    QWidget* row = nullptr;
    for (QWidget* candidate : visibleRows(page, u"gps-folder-unassigned"_s))
        if (findGpsVehicleByKey(owner.controller().data()->vehicles, candidate->property("vehicleKey").toString())->id == u"1001"_s)
            row = candidate;
    ASSERT_NE(row, nullptr);
    testing::click(row->findChild<QPushButton*>(u"gpsVehicleRowOpen"_s));
    auto* details = testing::child<GpsVehicleInspector>(page, "gpsVehicleInspector");
    ASSERT_TRUE(testing::eventually([&] { return details->input().activeOrder.has_value(); }, 20000));
    EXPECT_EQ(details->input().activeOrder->trip.id, trip);
    EXPECT_EQ(details->input().activeOrder->completedStops, 1);
    EXPECT_EQ(details->input().activeOrder->totalStops, 2);
    EXPECT_TRUE(details->input().showEta);
    // Its deadline: tomorrow's noon in Sofia.
    const std::optional<EtaPredictionKey> eta = gpsEtaPredictionKey(details->input().activeOrder->trip);
    ASSERT_TRUE(eta && eta->expectedDeadline);
    EXPECT_EQ(eta->expectedDeadline->toUtc(), sofiaWallTimeToUtc(*Instant::parseIso(QString::fromStdString(unloadBy))));
    ASSERT_TRUE(testing::eventually([&] { return details->input().etaPrediction.has_value(); }, 30000));
    EXPECT_NE(details->findChild<QWidget*>(u"gps-eta-summary"_s), nullptr);
    // Its next stop opens the work order in its editor.
    owner.visited.clear();
    testing::click(testing::child(details, "gps-active-order-next-stop"));
    EXPECT_EQ(owner.visited, QStringList{u"/transport/work-orders/edit-trip/"_s + trip});
    // The provider's position of the truck is days old: the server keeps the saved plan and the
    // map draws the planned leg to the unloading stop (a fresh position is followed on the leg by
    // the ETA backend's tests).
    EXPECT_EQ(details->input().activeOrder->liveRouteStatus, GpsRoutePreviewStatus::savedPlan);
    auto* live = testing::child<LiveFleetMap>(page, "live-fleet-map");
    const LiveMapConfiguration& drawn = live->bridge().configuration();
    ASSERT_TRUE(drawn.plannedRoutePoints.has_value());
    const QList<LatLng> remaining{{42.6977, 23.3219}, {42.5, 23.8}, {42.3, 24.3}, {42.1354, 24.7453}};
    EXPECT_EQ(*drawn.plannedRoutePoints, remaining);
    // Every stop is a marker: the loading done, the unloading the target.
    ASSERT_TRUE(drawn.plannedRouteWaypoints && drawn.plannedRouteWaypoints->size() == 2);
    EXPECT_EQ(drawn.plannedRouteWaypoints->front().address, u"Sofia"_s);
    EXPECT_TRUE(drawn.plannedRouteWaypoints->front().isCompleted);
    EXPECT_FALSE(drawn.plannedRouteWaypoints->front().isCurrentTarget);
    EXPECT_EQ(drawn.plannedRouteWaypoints->back().address, u"Plovdiv"_s);
    EXPECT_TRUE(drawn.plannedRouteWaypoints->back().isCurrentTarget);
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-selected-eta"_s);
    EXPECT_FALSE(details->input().activeOrder->inferred);
    // The truck entered the unloading stop's arrival geofence and the stop is not confirmed yet:
    // the work order's stage is inferred from it (the links are read again within 60 s).
    const QString geofence = *owner.seed.value(u"insert into public.geofences (company_id, name, type, coordinates, radius) "
                                               u"values ($1, 'Plovdiv arrival', 'circle', '[{\"lat\": 42.1354, \"lng\": 24.7453}]', 1000) "
                                               u"returning id::text"_s,
        Json::array({owner.company.toStdString()}));
    owner.seed.exec(u"insert into public.trip_geofence_links (company_id, trip_id, geofence_id, truck_id, activity_type, "
                    u"activity_index, is_active, triggered_at) values ($1, $2, $3, $4, 'unloading', 1, true, now())"_s,
        Json::array({owner.company.toStdString(), trip.toStdString(), geofence.toStdString(), truck.toStdString()}));
    owner.account->invalidate(activeTripGeofenceLinksProvider(trip));
    ASSERT_TRUE(testing::eventually([&] { return details->input().activeOrder && details->input().activeOrder->inferred; }, 20000));
    // Below 600 px the selected card shows the work order's number and the live route's state;
    // the other card neither.
    resizeTo(owner, page, 599);
    const QString selectedCard = u"compact-vehicle-card-"_s + gpsVehicleKey(details->input().vehicle);
    ASSERT_TRUE(testing::eventually([&] {
        auto* number = page->findChild<QLabel*>(u"compactVehicleWorkOrderNumber"_s);
        return number && number->text() == u"WO-88"_s;
    }));
    for (Language language : {Language::bulgarian, Language::english}) {
        AppStrings::setScope(owner.window.get(), language);
        ASSERT_TRUE(testing::eventually([&] {
            auto* selected = page->findChild<CompactVehicleCard*>(selectedCard);
            auto* line = selected ? selected->findChild<QLabel*>(u"compactVehicleLiveRoute"_s) : nullptr;
            return line && line->text() == (language == Language::english ? u"Planned route"_s : u"Планиран маршрут"_s);
        }));
    }
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-compact-vehicle-work-order"_s);
    EXPECT_EQ(page->findChildren<QLabel*>(u"compactVehicleWorkOrderNumber"_s).size(), 1);
    EXPECT_EQ(page->findChildren<QLabel*>(u"compactVehicleLiveRoute"_s).size(), 1);
    // Narrower, the prediction is still followed but not shown; the Vehicles tab shows the vehicle
    // with its running work order.
    resizeTo(owner, page, 1000);
    EXPECT_FALSE(details->input().showEta);
    EXPECT_TRUE(details->input().activeOrder.has_value());
    auto* browser = testing::child<GpsVehicleBrowserCard>(page, "gpsVehicleBrowserCard");
    testing::child<QTabWidget>(page, "gpsDashboardTabs")->setCurrentWidget(browser);
    ASSERT_TRUE(testing::eventually([&] {
        auto* number = browser->findChild<QLabel*>(u"gpsBrowserOrderNumber"_s);
        return number && number->isVisible() && number->text() == u"WO-88"_s;
    }));
    EXPECT_EQ(testing::child<QLabel>(browser, "gpsBrowserOrderProgressText")->text(), u"1/2"_s);
    EXPECT_EQ(testing::child<QLabel>(browser, "gpsVehicleBrowserTitle")->text(), details->input().vehicle.name);
    testing::child<QTabWidget>(page, "gpsDashboardTabs")->setCurrentIndex(0);
    EXPECT_TRUE(live->bridge().configuration().plannedRoutePoints.has_value()) << "the map still draws the route";
    // Without a selected vehicle no route is drawn.
    resizeTo(owner, page, 1400);
    ASSERT_TRUE(testing::eventually([&] { return page->findChild<QToolButton*>(u"gps-close-vehicle-inspector"_s) != nullptr; }));
    testing::click(testing::child<QToolButton>(page, "gps-close-vehicle-inspector"));
    ASSERT_TRUE(testing::eventually([&] { return !owner.controller().data()->selectedVehicleKey.has_value(); }));
    EXPECT_TRUE(testing::eventually([&] { return !live->bridge().configuration().plannedRoutePoints.has_value(); }));
}

// The company's active geofences are drawn on the live map; an inactive one is not.
TEST(GpsDashboardPage, TheMapShowsTheCompanysActiveGeofences)
{
    Owner owner;
    for (const auto& [name, active] : {std::pair{"Sofia depot", true}, std::pair{"Old yard", false}})
        owner.seed.exec(u"insert into public.geofences (company_id, name, type, coordinates, radius, is_active) "
                        u"values ($1, $2, 'circle', '[{\"lat\": 42.7, \"lng\": 23.3}]', 500, $3)"_s,
            Json::array({owner.company.toStdString(), name, active}));
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    LiveMapBridge& bridge = testing::child<LiveFleetMap>(page, "live-fleet-map")->bridge();
    ASSERT_TRUE(testing::eventually([&] { return bridge.configuration().geofences.size() == 1; }, 20000));
    EXPECT_EQ(bridge.configuration().geofences[0].name, u"Sofia depot"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
}

// A fleet truck with the plate of a live vehicle and no link waits for the match review: the
// header shows the review with the number of suggestions and opens it; linked, it goes.
TEST(GpsDashboardPage, TheHeaderCountsTheMatchSuggestionsAndOpensTheirReview)
{
    Owner owner;
    owner.seed.exec(u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, 'CA1234AB', 'truck')"_s,
        Json::array({owner.company.toStdString()}));
    owner.account->invalidate(fleetTrucksStreamProvider);
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    auto* review = testing::child<QToolButton>(page, "gps-review-matches");
    ASSERT_TRUE(testing::eventually([&] { return review->isVisible(); }, 20000));
    EXPECT_EQ(review->text(), u"1"_s);
    EXPECT_EQ(review->toolTip(), u"Review GPS to Fleet matches"_s);
    testing::click(review);
    QWidget* dialog = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        return (dialog = owner.window->findChild<QWidget*>(u"gpsFleetMatchReviewDialog"_s)) && dialog->isVisible();
    }));
    static_cast<QDialog*>(dialog)->reject();
    ASSERT_TRUE(testing::eventually([&] { return !dialog->isVisible(); }));

    // The vehicle filter: the truck ticked in the filters sheet keeps its vehicle alone; untick, both.
    auto* filter = testing::child<DashboardFiltersButton>(page, "gpsVehicleFilterButton");
    const int groupsBefore = filter->badgeCount();
    testing::click(filter);
    TruckFilterButton* trucks = nullptr;
    ASSERT_TRUE(testing::eventually([&] { return (trucks = owner.window->findChild<TruckFilterButton*>(u"gpsFilterTrucks"_s)) && trucks->isVisible(); }));
    EXPECT_EQ(trucks->text(), u"All Trucks"_s);
    const auto picker = [&]() -> QWidget* {
        for (QWidget* dialog : owner.window->findChildren<QWidget*>(u"truckMultiPickerDialog"_s))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    };
    testing::click(trucks);
    ASSERT_TRUE(testing::eventually([&] { return picker() != nullptr; }));
    auto* list = testing::child<QListWidget>(picker(), "truckPickerList");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text().section(u'\n', 0, 0), u"CA1234AB"_s);
    EXPECT_EQ(testing::child<QLineEdit>(picker(), "truckPickerSearch")->placeholderText(), u"Search trucks..."_s);
    list->item(0)->setCheckState(Qt::Checked);
    testing::click(testing::child<QPushButton>(picker(), "truckPickerApply"));
    ASSERT_TRUE(testing::eventually([&] { return trucks->text() == u"1 Truck"_s; }));
    EXPECT_EQ(owner.account->read(dashboardFiltersProvider).state().truckIds.size(), 1) << "the picked set is stored at once";
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-vehicle-filter"_s);
    testing::click(testing::child<QPushButton>(owner.window.get(), "dashboardFiltersApply"));
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 1; }));
    EXPECT_EQ(filter->badgeCount(), groupsBefore + 1) << "the truck selection counts as one group";
    EXPECT_EQ(rowNames(page, u"gps-folder-unassigned"_s), QStringList{u"CA1234AB"_s});
    owner.account->read(dashboardFiltersProvider).setTruckIds({});
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }));
}

// "Create Geofence Here": a right click on the dashboard's map asks a name and a radius, stores a
// circle at the clicked point for every truck, says so and draws it; Cancel stores nothing.
TEST(GpsDashboardPage, ARightClickOnTheMapCreatesANamedCircleThere)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    auto* map = testing::child<TileMapWidget>(page, "gpsLiveMap");
    LiveMapBridge& bridge = testing::child<LiveFleetMap>(page, "live-fleet-map")->bridge();
    const auto card = [&] { return owner.window->findChild<CreateGeofenceHereDialog*>(u"geofence-create-here-dialog"_s); };
    const auto stored = [&] {
        return owner.seed.value(u"select count(*) from public.geofences where company_id = $1"_s,
            Json::array({owner.company.toStdString()}));
    };

    QTest::mouseClick(map, Qt::RightButton, {}, map->rect().center());
    ASSERT_TRUE(testing::eventually([&] { return card() && card()->isVisible(); }));
    testing::click(testing::child<QPushButton>(card(), "geofence-create-here-cancel"));
    ASSERT_TRUE(testing::eventually([&] { return !card() || !card()->isVisible(); }));
    EXPECT_EQ(stored(), u"0"_s);

    QTest::mouseClick(map, Qt::RightButton, {}, map->rect().center());
    ASSERT_TRUE(testing::eventually([&] { return card() && card()->isVisible(); }));
    testing::click(testing::child<QPushButton>(card(), "geofence-create-here-radius-1"));
    QTest::keyClicks(testing::child<QLineEdit>(card(), "geofence-create-here-name"), u"Plovdiv yard"_s);
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-create-geofence-here"_s);
    testing::click(testing::child<QPushButton>(card(), "geofence-create-here-create"));
    ASSERT_TRUE(testing::eventually([&] { return bridge.configuration().geofences.size() == 1; }, 20000));
    const Geofence made = bridge.configuration().geofences[0];
    EXPECT_EQ(made.name, u"Plovdiv yard"_s);
    EXPECT_EQ(made.radius, 1000);
    EXPECT_TRUE(made.assignedTruckIds.isEmpty());
    EXPECT_EQ(owner.messages->currentText(), u"Geofence \"Plovdiv yard\" created"_s);
    EXPECT_EQ(stored(), u"1"_s);
}

// Without a selected vehicle the planner opens over the wide map from its card, with a typed
// origin; narrower, the card, the selected vehicle's "Plan Route" and "Directions" open it in a sheet.
TEST(GpsDashboardPage, ThePlannerOpensOverTheWideMapAndInASheetWhenNarrower)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    auto* card = testing::child<QPushButton>(page, "gps-route-planner-card");
    ASSERT_TRUE(testing::eventually([&] { return card->isVisible(); }));
    EXPECT_EQ(card->text(), u"Plan Route"_s);
    testing::click(card);
    auto* panel = testing::child<QWidget>(page, "gpsRoutePlannerPanel");
    ASSERT_TRUE(testing::eventually([&] { return panel->isVisible(); }));
    EXPECT_FALSE(card->isVisible());
    EXPECT_LE(panel->width(), 400);
    QTest::keyClicks(testing::child<QLineEdit>(panel, "gps-route-origin"), u"42.6977, 23.3219"_s);
    QTest::keyClicks(testing::child<QLineEdit>(panel, "gps-route-destination"), u"42.1354, 24.7453"_s);
    GpsRoutePlannerController& planner = owner.account->read(gpsRoutePlannerProvider);
    ASSERT_TRUE(testing::eventually([&] { return planner.state().result.has_value(); }, 10000));
    EXPECT_FALSE(planner.state().vehicleKey.has_value());
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-route-planner-card"_s);
    testing::click(testing::child<QToolButton>(panel, "gps-route-planner-close"));
    EXPECT_TRUE(testing::eventually([&] { return !panel->isVisible() && card->isVisible(); }));

    // From 600 to 1200 px the selected vehicle's "Plan Route" plans from it in a sheet 0.72 of the
    // window high, for its fleet truck; the planner's close ends the sheet.
    resizeTo(owner, page, 1000);
    // The vehicle chosen on the Vehicles tab; its panel's "Plan Route" on the map.
    auto* tabs = testing::child<QTabWidget>(page, "gpsDashboardTabs");
    tabs->setCurrentIndex(1);
    const GpsVehicle first = owner.controller().data()->vehicles[0];
    const QString key = gpsVehicleKey(first);
    QWidget* firstCard = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        firstCard = page->findChild<QWidget*>(u"gps-vehicle-list-card-"_s + first.id);
        return firstCard && firstCard->isVisible();
    }));
    QTest::mouseClick(firstCard, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    ASSERT_TRUE(testing::eventually([&] { return owner.controller().data()->selectedVehicleKey == key; }));
    tabs->setCurrentIndex(0);
    auto* details = testing::child<GpsVehicleInspector>(page, "gpsVehicleInspector");
    ASSERT_TRUE(testing::eventually([&] { return details->findChild<QPushButton*>(u"gps-inspector-plan-route"_s) != nullptr; }));
    testing::click(testing::child<QPushButton>(details, "gps-inspector-plan-route"));
    QWidget* sheet = testing::eventuallyShown(u"gpsRoutePlannerSheet"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(panel->isVisible()) << "the docked planner stays closed";
    EXPECT_EQ(planner.state().vehicleKey, key);
    EXPECT_EQ(planner.state().originMode, GpsRouteOriginMode::truckCurrent);
    auto* sheetPanel = testing::child<QWidget>(sheet, "gpsRoutePlannerPanel");
    EXPECT_NE(testing::child<QWidget>(sheet, "bottomSheetPanel"), nullptr);
    EXPECT_NEAR(testing::child<QWidget>(sheet, "bottomSheetPanel")->height(), 0.72 * 860, 2);
    QTest::keyClicks(testing::child<QLineEdit>(sheetPanel, "gps-route-destination"), u"42.1354, 24.7453"_s);
    ASSERT_TRUE(testing::eventually([&] { return planner.state().result.has_value(); }, 10000));
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-medium-route-planner-sheet"_s);
    testing::click(testing::child<QToolButton>(sheetPanel, "gps-route-planner-close"));
    ASSERT_TRUE(testing::eventually([&] { return sheet->isHidden(); }));
    // With no vehicle selected, the card opens a plan of no vehicle in the sheet.
    testing::click(testing::child<QToolButton>(details, "gps-close-vehicle-inspector"));
    ASSERT_TRUE(testing::eventually([&] { return !owner.controller().data()->selectedVehicleKey.has_value() && card->isVisible(); }));
    testing::click(card);
    sheet = testing::eventuallyShown(u"gpsRoutePlannerSheet"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(planner.state().vehicleKey.has_value());
    EXPECT_EQ(planner.state().originMode, GpsRouteOriginMode::custom);
    QTest::keyClicks(testing::child<QLineEdit>(sheet, "gps-route-origin"), u"42.6977, 23.3219"_s);
    QTest::keyClicks(testing::child<QLineEdit>(sheet, "gps-route-destination"), u"42.1354, 24.7453"_s);
    ASSERT_TRUE(testing::eventually([&] { return planner.state().result.has_value(); }, 10000));
    testing::click(testing::child<QToolButton>(sheet, "gps-route-planner-close"));
    ASSERT_TRUE(testing::eventually([&] { return sheet->isHidden(); }));

    // Below 600 px: "Directions" at the left under the map's controls with the plan's length and
    // duration; the workspace bar over the map leads to the history and the geofences.
    resizeTo(owner, page, 599);
    auto* directions = testing::child<QPushButton>(page, "gps-route-planner-open");
    ASSERT_TRUE(testing::eventually([&] { return directions->isVisible(); }));
    EXPECT_FALSE(card->isVisible());
    EXPECT_FALSE(testing::child(page, "gpsViewHistory")->isVisible()) << "the bar switches the views";
    const GpsRoutePlannerResult& route = *planner.state().result;
    EXPECT_EQ(testing::child<QLabel>(directions, "gps-route-planner-open-title")->text(), u"Directions"_s);
    EXPECT_EQ(testing::child<QLabel>(directions, "gps-route-planner-open-summary")->text(),
        gpsDirectionsSummary(route.distance, route.travelTime, Language::english));
    EXPECT_TRUE(gpsDirectionsSummary(route.distance, route.travelTime, Language::english).contains(u" km · "_s));
    auto* map = testing::child<LiveFleetMapView>(page, "gpsLiveFleetMap");
    EXPECT_LT(directions->x(), page->width() / 2);
    EXPECT_GT(directions->geometry().top(), map->topControlsGeometry().bottom());
    EXPECT_LE(directions->width(), 320);
    auto* bar = testing::child(page, "gps-mobile-workspace-navigation");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(testing::child<QPushButton>(bar, "gps-workspace-live")->isChecked());
    // The card takes the width of its texts in each language: the summary's length and duration
    // read whole, not cut at its edge after a change of language.
    testing::inEveryThemeAndLanguage(owner.window.get(), [&](const QString& suffix) {
        SCOPED_TRACE(suffix.toStdString());
        testing::settleWindow(owner.window.get());
        testing::expectLabelsWhole(directions);
    });
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-compact-directions"_s);
    const qsizetype visitedBefore = owner.visited.size();
    testing::click(testing::child<QPushButton>(bar, "gps-workspace-live"));
    EXPECT_EQ(owner.visited.size(), visitedBefore) << "already the live map";
    testing::click(testing::child<QPushButton>(bar, "gps-workspace-history"));
    testing::click(testing::child<QPushButton>(bar, "gps-workspace-geofences"));
    ASSERT_EQ(owner.visited.size(), visitedBefore + 2);
    EXPECT_EQ(owner.visited[visitedBefore], gpsHistoryLocation(std::nullopt));
    EXPECT_EQ(owner.visited[visitedBefore + 1], u"/gps/geofences"_s);
    owner.visited.resize(visitedBefore);
    EXPECT_TRUE(testing::child<QPushButton>(bar, "gps-workspace-live")->isChecked());
    // Pressing it opens the plan of no vehicle again in the sheet, its route still there.
    testing::click(directions);
    sheet = testing::eventuallyShown(u"gpsRoutePlannerSheet"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(planner.state().result.has_value());
    EXPECT_TRUE(testing::eventually([&] { return sheet->findChild<QWidget*>(u"gps-route-result"_s) != nullptr; }));
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-compact-route-planner-sheet"_s);
}

// Without a tile server the map gives way to a notice; the controls are not shown.
TEST(GpsDashboardMap, WithoutATileServerANoticeStandsInPlaceOfTheMap)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 600), Language::bulgarian);
    MapTileSettings settings;
    settings.host = QUrl();
    MapTileSource tiles(nullptr, testing::systemClock(), settings);
    LiveFleetMap::Dependencies deps;
    deps.tiles = &tiles;
    deps.clock = &testing::systemClock();
    auto* view = new LiveFleetMapView(deps, window.get());
    view->resize(window->size());
    window->show();
    QCoreApplication::processEvents();
    QWidget* notice = testing::child(view, "gpsMapNotAvailable");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(testing::child<QLabel>(notice, "gpsMapPlaceholderTitle")->text(), u"GPS картата все още не е достъпна на тази платформа."_s);
    EXPECT_FALSE(testing::child(view, "live-fleet-map")->isVisible());
    EXPECT_FALSE(testing::child(view, "gpsMapHeader")->isVisible());
    testing::saveThemedPictures(window.get(), u"gps-dashboard-map-not-available"_s);
}

TEST(GpsDashboardPage, ACompanyWithoutGpsAccountsIsSentToTheConnectPageOnceTheFirstLoadEnded)
{
    Owner owner(false);
    owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return !owner.visited.isEmpty(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.visited, QStringList{u"/gps"_s});
}

TEST(GpsDashboardPage, AVehicleKeyOfTheRouteSelectsThatVehicleOnce)
{
    Owner owner;
    testing::runTask(owner.controller().start(false));
    ASSERT_EQ(owner.controller().data()->vehicles.size(), 2);
    const QString key = gpsVehicleKey(owner.controller().data()->vehicles[1]);
    QWidget* page = owner.open(u"/gps/dashboard"_s, std::any(key));
    ASSERT_TRUE(testing::eventually([&] { return owner.controller().data()->selectedVehicleKey == key; }));
    // Cleared by the user, it is not selected again by the next live picture.
    ASSERT_TRUE(testing::eventually([&] { return page->findChild<QToolButton*>(u"gps-close-vehicle-inspector"_s) != nullptr; }));
    testing::click(testing::child<QToolButton>(page, "gps-close-vehicle-inspector"));
    ASSERT_TRUE(testing::eventually([&] { return !owner.controller().data()->selectedVehicleKey.has_value(); }));
    testing::runTask(owner.controller().refresh());
    QCoreApplication::processEvents();
    EXPECT_FALSE(owner.controller().data()->selectedVehicleKey.has_value());
}

// The history view of the route (the geofence pages' History) leads on to the history page, with
// the route's vehicle.
TEST(GpsDashboardPage, TheHistoryViewOfTheRouteOpensTheHistoryPage)
{
    Owner owner;
    owner.open(u"/gps/dashboard?view=history"_s);
    ASSERT_TRUE(testing::eventually([&] { return !owner.visited.isEmpty(); }));
    EXPECT_EQ(owner.visited, QStringList{u"/gps/history"_s});
    owner.visited.clear();
    owner.open(u"/gps/dashboard?view=history"_s, std::any(u"rangeGps:acc:42"_s));
    ASSERT_TRUE(testing::eventually([&] { return !owner.visited.isEmpty(); }));
    EXPECT_EQ(owner.visited, QStringList{gpsHistoryLocation(u"rangeGps:acc:42"_s)});
    owner.open(u"/gps/dashboard?view=map"_s);
    // Time for another page to open: none may.
    QTest::qWait(50);
    EXPECT_EQ(owner.visited.size(), 1) << "the map view stays";
}

// A notification's geofence: the workspace beside the map opens on its Manage tab focused on it,
// once; closed by the user, the next live picture does not open it again.
TEST(GpsDashboardPage, AGeofenceOfTheRouteOpensTheWorkspaceOnItOnce)
{
    Owner owner;
    const QString geofence = u"2b3c4d5e-6f7a-4b9c-8d1e-2f3a4b5c6d7e"_s;
    QWidget* page = owner.open(u"/gps/dashboard?geofenceId="_s + geofence);
    auto* workspace = testing::child<GpsGeofenceWorkspace>(page, "gps-geofence-workspace");
    ASSERT_TRUE(testing::eventually([&] { return workspace->isOpen(); }, 20000));
    EXPECT_EQ(workspace->tab(), GeofenceWorkspaceTab::manage);
    EXPECT_EQ(workspace->focusedGeofenceId(), std::optional<QString>(geofence));
    EXPECT_EQ(workspace->focusRequest(), 1);
    ASSERT_TRUE(testing::runTask(workspace->closeWorkspace()));
    testing::runTask(owner.controller().refresh());
    QCoreApplication::processEvents();
    EXPECT_FALSE(workspace->isOpen());
    EXPECT_EQ(workspace->focusRequest(), 1);
}

TEST(GpsDashboardPage, TheFolderPanelCreatesAFolderMovesByChooserAndDropRetriesARefusedMoveSortsAndDeletes)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    auto* panel = testing::child<GpsVehicleFolderPanel>(page, "gpsVehicleFolderPanel");

    // "Move vehicle" with no folder to move to opens no empty chooser: it says to create one.
    testing::click(visibleRows(page, u"gps-folder-unassigned"_s)[0]->findChild<QToolButton*>(u"gpsVehicleMove"_s));
    QCoreApplication::processEvents();
    const QWidget* emptyChooser = owner.window->findChild<QWidget*>(u"gpsFolderChooser"_s);
    EXPECT_TRUE(!emptyChooser || !emptyChooser->isVisible()) << "an empty chooser opened";
    ASSERT_TRUE(testing::eventually([&] {
        return owner.messages->currentText() == u"There is no folder to move it to yet. Create one with Create Folder."_s;
    })) << owner.messages->currentText().toStdString();
    owner.messages->dismissCurrent();

    // Create Folder: a blank name is refused, the trimmed name and the colour are saved.
    testing::click(testing::child<QToolButton>(page, "gpsFolderCreate"));
    QWidget* dialog = nullptr;
    ASSERT_TRUE(testing::eventually([&] { return (dialog = owner.window->findChild<QWidget*>(u"gpsFolderDialog"_s)) && dialog->isVisible(); }));
    QTest::keyClicks(testing::child<QLineEdit>(dialog, "gpsFolderName"), u"   "_s);
    testing::click(testing::child<QPushButton>(dialog, "gpsFolderSave"));
    EXPECT_EQ(testing::child<QLabel>(dialog, "gpsFolderNameError")->text(), u"Please enter a folder name"_s);
    testing::child<QLineEdit>(dialog, "gpsFolderName")->setText(u"  North  "_s);
    testing::click(testing::child<QToolButton>(dialog, "gpsFolderColor-22C55E"));
    // The picked colour is ringed and ticked; no colour keeps its no-entry sign; another colour
    // is outlined thinly and bare.
    auto* picked = testing::child<QToolButton>(dialog, "gpsFolderColor-22C55E");
    auto* none = testing::child<QToolButton>(dialog, "gpsFolderColorNone");
    EXPECT_EQ(picked->size(), QSize(36, 36));
    EXPECT_TRUE(picked->property("swatchBorder").toString().startsWith(u"3px"_s));
    EXPECT_FALSE(picked->icon().isNull());
    EXPECT_TRUE(none->property("swatchBorder").toString().startsWith(u"1px"_s));
    EXPECT_FALSE(none->icon().isNull());
    for (QToolButton* other : dialog->findChildren<QToolButton*>())
        if (other->objectName().startsWith(u"gpsFolderColor-"_s) && other != picked) {
            EXPECT_TRUE(other->property("swatchBorder").toString().startsWith(u"1px"_s));
            EXPECT_TRUE(other->icon().isNull()) << other->objectName().toStdString();
        }
    testing::saveThemedPictures(dialog, u"gps-folder-dialog"_s);
    // The dialog follows a switch of theme: its name icon, error and picked swatch's ring were set
    // once, in the light theme's colours.
    testing::inEveryThemeAndLanguage(dialog, [&](const QString& suffix) {
        QCoreApplication::processEvents();
        const ColorScheme& scheme = themeOf(dialog).scheme;
        const QList<QAction*> nameActions = testing::child<QLineEdit>(dialog, "gpsFolderName")->actions();
        ASSERT_FALSE(nameActions.isEmpty());
        EXPECT_EQ(testing::iconInk(nameActions.first()->icon(), 18), scheme.onSurfaceVariant.rgb()) << qPrintable(suffix);
        EXPECT_TRUE(testing::child<QLabel>(dialog, "gpsFolderNameError")->styleSheet().contains(cssColor(scheme.error)))
            << qPrintable(suffix);
        EXPECT_TRUE(picked->property("swatchBorder").toString().endsWith(cssColor(scheme.primary))) << qPrintable(suffix);
    });
    testing::click(testing::child<QPushButton>(dialog, "gpsFolderSave"));
    GpsFolderGroupsNotifier& folders = owner.account->read(gpsFolderGroupsProvider);
    ASSERT_TRUE(testing::eventually([&] {
        const auto* groups = folders.state().valueOrNull();
        return groups && groups->size() == 1;
    }));
    const GpsFolder north = folders.state().value()[0].folder;
    EXPECT_EQ(north.name, u"North"_s);
    EXPECT_EQ(north.color, u"#22C55E"_s);
    const QString section = u"gps-folder-"_s + north.id;
    ASSERT_TRUE(testing::eventually([&] { return page->findChild<QWidget*>(section) != nullptr; }));
    EXPECT_EQ(testing::child<QLabel>(page->findChild<QWidget*>(section), "gpsFolderEmptyHint")->text(), u"Drag vehicles here"_s);

    // "Move vehicle" of an unassigned row: no "Unassigned" option, the folder with its count.
    QWidget* row = visibleRows(page, u"gps-folder-unassigned"_s)[0];
    const QString movedKey = row->property("vehicleKey").toString();
    const QString movedId = findGpsVehicleByKey(owner.controller().data()->vehicles, movedKey)->id;
    const auto folderOfMoved = [&] { return testing::runTask(readFuture(*owner.account, gpsFolderOfVehicleProvider(movedId))); };
    EXPECT_EQ(folderOfMoved(), std::nullopt);
    testing::click(row->findChild<QToolButton*>(u"gpsVehicleMove"_s));
    QWidget* chooser = nullptr;
    ASSERT_TRUE(testing::eventually([&] { return (chooser = owner.window->findChild<QWidget*>(u"gpsFolderChooser"_s)) && chooser->isVisible(); }));
    EXPECT_EQ(chooser->findChild<QPushButton*>(u"gpsMoveTarget-unassigned"_s), nullptr);
    EXPECT_EQ(testing::child<QPushButton>(chooser, ("gpsMoveTarget-" + north.id.toStdString()).c_str())->text(), u"North  (0)"_s);
    testing::saveThemedPictures(chooser, u"gps-folder-chooser"_s);
    // Its folder icons follow a switch of theme (they kept the light theme's grey on the dark ground).
    testing::inEveryThemeAndLanguage(chooser, [&](const QString& suffix) {
        QCoreApplication::processEvents();
        const QPushButton* target = testing::child<QPushButton>(chooser, ("gpsMoveTarget-" + north.id.toStdString()).c_str());
        EXPECT_EQ(testing::iconInk(target->icon()), themeOf(chooser).scheme.onSurfaceVariant.rgb()) << qPrintable(suffix);
    });
    testing::click(testing::child<QPushButton>(chooser, ("gpsMoveTarget-" + north.id.toStdString()).c_str()));
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, section).size() == 1; }));
    EXPECT_EQ(visibleRows(page, section)[0]->property("vehicleKey").toString(), movedKey);
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText().endsWith(u" moved to North"_s); }));
    // Stored: a fresh load shows the same membership, and the vehicle's folder is read anew.
    testing::runTask(folders.reload());
    EXPECT_EQ(folders.state().value()[0].vehicleKeys, QStringList{movedKey});
    EXPECT_EQ(folderOfMoved(), north.id);
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-folders"_s);

    // The other vehicle dropped on the folder; then the first dropped back on Unassigned.
    QWidget* other = visibleRows(page, u"gps-folder-unassigned"_s)[0];
    const QString otherKey = other->property("vehicleKey").toString();
    dropKeys(page->findChild<QWidget*>(section), {otherKey});
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, section).size() == 2; }));
    ASSERT_TRUE(testing::eventually([&] { return page->findChild<QWidget*>(u"gps-folder-unassigned"_s) == nullptr; }));
    // The sort menu: A-Z lists the folder's vehicles by name.
    menuEntry(page, "gpsFolderSortMenu", u"gpsSortOrder-1"_s)->trigger();
    EXPECT_EQ(testing::child<QToolButton>(page, "gpsFolderSortMenu")->text(), u"A-Z"_s);
    QStringList names = rowNames(page, section);
    QStringList sorted = names;
    std::ranges::sort(sorted, [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.size(), 2);

    // A move the backend refuses (a folder that is not there) says so and offers Retry.
    const std::optional<GpsVehicle> first = findGpsVehicleByKey(owner.controller().data()->vehicles, movedKey);
    panel->moveVehiclesWithFeedback({*first}, u"Gone"_s, u"00000000-0000-4000-8000-000000000001"_s);
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText().startsWith(u"Could not move "_s); }));
    EXPECT_EQ(owner.messages->currentText(), u"Could not move "_s + first->name + u". Please try again."_s);
    auto* retry = testing::child<QPushButton>(owner.window.get(), "snackMessageAction");
    EXPECT_EQ(retry->text(), u"Retry"_s);
    EXPECT_EQ(visibleRows(page, section).size(), 2) << "the refused move was taken back";

    // Dropped back on Unassigned (shown again only while a vehicle is in no folder: drop from the
    // folder's own section is refused, so the chooser offers "Unassigned").
    row = visibleRows(page, section)[0];
    testing::click(row->findChild<QToolButton*>(u"gpsVehicleMove"_s));
    ASSERT_TRUE(testing::eventually([&] { return (chooser = owner.window->findChild<QWidget*>(u"gpsFolderChooser"_s)) && chooser->isVisible(); }));
    testing::click(testing::child<QPushButton>(chooser, "gpsMoveTarget-unassigned"));
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 1; }));
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText().endsWith(u" moved to Unassigned"_s); }));

    // Delete asks first; the members go to Unassigned with the folder.
    QAction* remove = page->findChild<QWidget*>(section)->findChild<QToolButton*>(u"gpsFolderMenu"_s)->menu()->findChild<QAction*>(u"delete"_s);
    remove->trigger();
    QWidget* confirm = nullptr;
    ASSERT_TRUE(testing::eventually([&] { return (confirm = owner.window->findChild<QWidget*>(u"confirmSheet"_s)) && confirm->isVisible(); }));
    EXPECT_EQ(testing::child<QLabel>(confirm, "confirmSheetMessage")->text(),
        u"Are you sure you want to delete \"North\"? Vehicles in this folder will be moved to Unassigned."_s);
    testing::click(testing::child<QPushButton>(confirm, "confirmSheetConfirm"));
    ASSERT_TRUE(testing::eventually([&] { return page->findChild<QWidget*>(section) == nullptr; }));
    EXPECT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }));
}

// A row's right-click menu opens the vehicle's details and a geofence for it. Selection mode:
// "Select" (or a row held down) ticks rows by tap or check box (a tap then selects nothing on the map),
// "Select all visible" takes only what the search shows and keeps earlier ticks, a ticked row drags
// the whole selection and an unticked one nothing, and the bar's Move takes the selection into the
// chosen folder and ends the selection; Done empties it.
// A section that a drop would change is outlined and says "Move here" (the whole payload counted);
// one that would change nothing refuses the drag; a folder dragged by its handle onto another
// takes that one's place, stored; while searching there are no handles.
TEST(GpsDashboardPage, TheFolderPanelMarksTheDropTargetAndReordersFoldersByTheirHandles)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    GpsFolderGroupsNotifier& folders = owner.account->read(gpsFolderGroupsProvider);
    const GpsFolder north = testing::runTask(folders.createFolder(u"North"_s, u"#22C55E"_s));
    const GpsFolder south = testing::runTask(folders.createFolder(u"South"_s, std::nullopt));
    const QString northSection = u"gps-folder-"_s + north.id;
    const QString southSection = u"gps-folder-"_s + south.id;
    ASSERT_TRUE(testing::eventually([&] { return page->findChild<QWidget*>(southSection) != nullptr; }));
    QStringList keys;
    for (QWidget* row : visibleRows(page, u"gps-folder-unassigned"_s))
        keys.append(row->property("vehicleKey").toString());

    QWidget* handle = testing::child(page->findChild<QWidget*>(northSection), ("gps-folder-reorder-handle-" + north.id.toStdString()).c_str());
    EXPECT_EQ(handle->toolTip(), u"Drag to reorder folder"_s);
    EXPECT_EQ(handle->cursor().shape(), Qt::OpenHandCursor);

    QMimeData two;
    two.setData(u"application/x-quorvane-gps-vehicles"_s, keys.join(u'\n').toUtf8());
    QWidget* target = page->findChild<QWidget*>(northSection);
    QDragEnterEvent enter(target->rect().center(), Qt::MoveAction, &two, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(testing::child<QLabel>(target, "gpsFolderCount")->text(), u"Move 2 here"_s);
    EXPECT_TRUE(target->styleSheet().contains(u"2px solid"_s)) << target->styleSheet().toStdString();
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(target, &leave);
    EXPECT_EQ(testing::child<QLabel>(target, "gpsFolderCount")->text(), u"0"_s);
    EXPECT_FALSE(target->styleSheet().contains(u"2px solid"_s));
    // Vehicles in no folder change nothing on Unassigned: refused, no mark.
    QWidget* unassigned = page->findChild<QWidget*>(u"gps-folder-unassigned"_s);
    QDragEnterEvent refused(unassigned->rect().center(), Qt::MoveAction, &two, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(unassigned, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(testing::child<QLabel>(unassigned, "gpsFolderCount")->text(), u"2"_s);
    // One vehicle: "Move here", in Bulgarian "Премести тук".
    AppStrings::setScope(owner.window.get(), Language::bulgarian);
    QCoreApplication::processEvents();
    target = page->findChild<QWidget*>(northSection);
    QMimeData one;
    one.setData(u"application/x-quorvane-gps-vehicles"_s, keys.first().toUtf8());
    QDragEnterEvent single(target->rect().center(), Qt::MoveAction, &one, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &single);
    EXPECT_EQ(testing::child<QLabel>(target, "gpsFolderCount")->text(), u"Премести тук"_s);
    QCoreApplication::sendEvent(target, &leave);
    AppStrings::setScope(owner.window.get(), Language::english);
    QCoreApplication::processEvents();

    // South dragged onto North: South first, as stored.
    const auto order = [&] {
        QStringList ids;
        if (const auto* groups = folders.state().valueOrNull())
            for (const GpsFolderWithVehicles& group : *groups)
                ids.append(group.folder.id);
        return ids;
    };
    ASSERT_EQ(order(), (QStringList{north.id, south.id}));
    QMimeData folder;
    folder.setData(u"application/x-quorvane-gps-folder"_s, south.id.toUtf8());
    target = page->findChild<QWidget*>(northSection);
    QDragEnterEvent folderEnter(target->rect().center(), Qt::MoveAction, &folder, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &folderEnter);
    EXPECT_TRUE(folderEnter.isAccepted());
    QDropEvent folderDrop(QPointF(target->rect().center()), Qt::MoveAction, &folder, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &folderDrop);
    ASSERT_TRUE(testing::eventually([&] { return order() == QStringList{south.id, north.id}; }));
    EXPECT_TRUE(testing::eventually([&] {
        return owner.seed.value(u"select string_agg(id::text, ',' order by sort_order) from public.gps_folders where company_id = $1"_s,
                   Json::array({owner.company.toStdString()})) == south.id + u',' + north.id;
    }, 10000)) << "stored";
    ASSERT_TRUE(testing::eventually([&] {
        const QList<QWidget*> sections = page->findChildren<QWidget*>(QRegularExpression(u"^gps-folder-[0-9a-f-]{36}$"_s));
        return sections.size() == 2 && sections[0]->objectName() == southSection && sections[0]->isVisible();
    }));
    EXPECT_EQ(reorderedFolderIds({u"a"_s, u"b"_s, u"c"_s}, 0, 2), (QList<QString>{u"b"_s, u"c"_s, u"a"_s}));
    EXPECT_EQ(reorderedFolderIds({u"a"_s, u"b"_s, u"c"_s}, 1, 1), std::nullopt) << "its own place sends nothing";

    // Searching for a vehicle of North: its section without a handle.
    const QString name = rowNames(page, u"gps-folder-unassigned"_s).first();
    const QString moved = visibleRows(page, u"gps-folder-unassigned"_s).first()->property("vehicleKey").toString();
    dropKeys(page->findChild<QWidget*>(northSection), {moved});
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, northSection).size() == 1; }));
    QTest::keyClicks(testing::child<QLineEdit>(page, "gpsVehicleSearch"), name);
    ASSERT_TRUE(testing::eventually([&] {
        QWidget* listed = page->findChild<QWidget*>(northSection);
        return listed && listed->isVisible() && page->findChildren<QWidget*>(QRegularExpression(u"^gps-folder-reorder-handle-"_s)).isEmpty();
    }));
    // The search text is the application's: written as typed, taken over when set elsewhere.
    auto* search = testing::child<QLineEdit>(page, "gpsVehicleSearch");
    EXPECT_EQ(search->placeholderText(), u"Search vehicles..."_s);
    EXPECT_EQ(owner.account->read(gpsVehicleSearchTextProvider), name);
    owner.account->set(gpsVehicleSearchTextProvider, u"zz"_s);
    EXPECT_EQ(search->text(), u"zz"_s);
    EXPECT_EQ(search->cursorPosition(), 2);
    owner.account->set(gpsVehicleSearchTextProvider, QString());
    ASSERT_TRUE(testing::eventually([&] { return page->findChild<QWidget*>(southSection) != nullptr; }));
    EXPECT_FALSE(page->findChildren<QWidget*>(QRegularExpression(u"^gps-folder-reorder-handle-"_s)).isEmpty());
}

TEST(GpsDashboardPage, TheFolderPanelsSelectionTicksRowsSelectsAllVisibleAndMovesThemTogether)
{
    Owner owner;
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    auto* panel = testing::child<GpsVehicleFolderPanel>(page, "gpsVehicleFolderPanel");
    GpsFolderGroupsNotifier& folders = owner.account->read(gpsFolderGroupsProvider);
    const GpsFolder north = testing::runTask(folders.createFolder(u"North"_s, u"#22C55E"_s));
    const QString section = u"gps-folder-"_s + north.id;
    ASSERT_TRUE(testing::eventually([&] { return page->findChild<QWidget*>(section) != nullptr; }));

    // A row's name takes a second line before it is cut, its speed and its status standing under
    // it ("Превозно средство 1003" lost its number beside the badge in one line).
    testing::inEveryThemeAndLanguage(owner.window.get(), [&](const QString& suffix) {
        testing::settleWindow(owner.window.get());
        const QList<QWidget*> rows = visibleRows(page, u"gps-folder-unassigned"_s);
        ASSERT_FALSE(rows.isEmpty()) << qPrintable(suffix);
        for (QWidget* row : rows) {
            const auto* name = row->findChild<QLabel*>(u"gpsVehicleRowName"_s);
            const auto* speed = row->findChild<QLabel*>(u"gpsVehicleRowSpeed"_s);
            auto* status = row->findChild<QLabel*>(u"gpsVehicleRowStatus"_s);
            ASSERT_TRUE(name && speed && status) << qPrintable(row->objectName()) << ' ' << qPrintable(suffix);
            EXPECT_EQ(name->text(), testing::toolTipText(name)) << qPrintable(suffix);
            EXPECT_GE(name->height(), name->heightForWidth(name->width())) << qPrintable(name->text()) << ' ' << qPrintable(suffix);
            EXPECT_EQ(speed->text(), suffix.endsWith(u"en"_s) ? u"63 km/h"_s : u"63 км/ч"_s);
            EXPECT_FALSE(status->text().isEmpty());
            // The status in grey, as the row's other secondary texts.
            status->grab();
            EXPECT_EQ(status->palette().color(QPalette::WindowText), themeOf(status).scheme.onSurfaceVariant) << qPrintable(suffix);
        }
    });
    // A row's right-click menu: Details, Share Location and Geofences of that vehicle.
    QWidget* firstRow = visibleRows(page, u"gps-folder-unassigned"_s)[0];
    auto* badge = testing::child<QLabel>(firstRow, "gpsVehicleProviderBadge");
    EXPECT_EQ(badge->text(), u"Ra"_s);
    // A small badge: as tall as its two letters, not stretched to the row's height.
    EXPECT_LE(badge->height(), badge->sizeHint().height()) << firstRow->height();
    const auto rowMenu = [&](QWidget* row) { return openVehicleRowMenu(panel, row); };
    QMenu* menu = rowMenu(firstRow);
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries.append(action->objectName() + u'=' + action->text());
    EXPECT_EQ(entries, (QStringList{u"details=Details"_s, u"share=Share Location"_s, u"geofence=Geofences"_s}));
    menu->findChild<QAction*>(u"details"_s)->trigger();
    menu->close();
    QWidget* telemetry = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        return (telemetry = owner.window->findChild<QWidget*>(u"gpsVehicleTelemetryDialog"_s)) && telemetry->isVisible();
    }));
    static_cast<QDialog*>(telemetry)->reject();

    auto* toggle = testing::child<QToolButton>(panel, "gpsFolderSelectToggle");
    EXPECT_EQ(toggle->text(), u"Select"_s);
    EXPECT_EQ(toggle->toolTip(), u"Select vehicles"_s);
    EXPECT_FALSE(testing::child(panel, "gpsFolderSelectionBar")->isVisible());
    testing::click(toggle);
    EXPECT_EQ(toggle->text(), u"Done"_s);
    EXPECT_TRUE(testing::child(panel, "gpsFolderSelectionBar")->isVisible());
    const auto count = [&] { return testing::child<QLabel>(panel, "gpsFolderSelectionCount")->text(); };
    EXPECT_EQ(count(), u"0 selected"_s);
    EXPECT_FALSE(testing::child<QPushButton>(panel, "gpsFolderSelectionMove")->isEnabled());
    // A tap ticks; the map's selection stays as it was.
    const QList<QWidget*> rows = visibleRows(page, u"gps-folder-unassigned"_s);
    const QString first = rows[0]->property("vehicleKey").toString();
    const QString second = rows[1]->property("vehicleKey").toString();
    testing::click(rows[0]->findChild<QPushButton*>(u"gpsVehicleRowOpen"_s));
    EXPECT_EQ(count(), u"1 selected"_s);
    EXPECT_FALSE(owner.controller().data()->selectedVehicleKey.has_value());
    const auto rowOf = [&](const QString& key) -> QWidget* {
        for (QWidget* row : visibleRows(page, u"gps-folder-unassigned"_s))
            if (row->property("vehicleKey").toString() == key)
                return row;
        return nullptr;
    };
    ASSERT_TRUE(testing::eventually([&] { return rowOf(first) && rowOf(first)->findChild<QWidget*>(u"gps-vehicle-drag-handle-"_s + first); }));
    EXPECT_EQ(rowOf(second)->findChild<QToolButton*>(u"gpsVehicleMove"_s), nullptr) << "no move button in selection mode";

    // "Select all visible" under a search that shows only the second vehicle keeps the first.
    const GpsVehicle other = *findGpsVehicleByKey(owner.controller().data()->vehicles, second);
    testing::child<QLineEdit>(panel, "gpsVehicleSearch")->setText(other.name);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 1; }));
    auto* all = testing::child<QToolButton>(panel, "gpsFolderSelectAll");
    EXPECT_EQ(all->toolTip(), u"Select all visible"_s);
    testing::click(all);
    EXPECT_EQ(count(), u"2 selected"_s);
    EXPECT_EQ(all->toolTip(), u"Clear visible selection"_s);
    testing::click(all);
    EXPECT_EQ(count(), u"1 selected"_s) << "the hidden vehicle stays ticked";
    // The check box ticks too.
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 1; }));
    visibleRows(page, u"gps-folder-unassigned"_s)[0]->findChild<QCheckBox*>(u"gpsVehicleRowCheck"_s)->click();
    EXPECT_EQ(count(), u"2 selected"_s);
    testing::child<QLineEdit>(panel, "gpsVehicleSearch")->clear();
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }));
    for (QWidget* row : visibleRows(page, u"gps-folder-unassigned"_s))
        EXPECT_TRUE(row->findChild<QCheckBox*>(u"gpsVehicleRowCheck"_s)->isChecked());
    testing::saveThemedPictures(owner.window.get(), u"gps-dashboard-folder-selection"_s);
    // In Bulgarian the bar keeps every button at its full width inside the 320 px column.
    AppStrings::setScope(owner.window.get(), Language::bulgarian);
    auto* move = testing::child<QPushButton>(panel, "gpsFolderSelectionMove");
    ASSERT_TRUE(testing::eventually([&] { return move->text() != u"Move"_s; }));
    EXPECT_TRUE(testing::untilLaidOut(panel));
    QWidget* bar = testing::child(panel, "gpsFolderSelectionBar");
    for (QAbstractButton* button : bar->findChildren<QAbstractButton*>())
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
    EXPECT_LE(bar->minimumSizeHint().width(), bar->width());
    // The count stands level with the first button line (the bar puts it above in Bulgarian).
    AppStrings::setScope(owner.window.get(), Language::english);
    auto* countLabel = testing::child<QLabel>(panel, "gpsFolderSelectionCount");
    ASSERT_TRUE(testing::eventually([&] { return move->text() == u"Move"_s; }));
    EXPECT_TRUE(testing::untilLaidOut(panel));
    EXPECT_EQ(countLabel->geometry().center().y(), move->parentWidget()->geometry().center().y());
    AppStrings::setScope(owner.window.get(), Language::english);

    // The bar's Move: every folder and Unassigned; the selection goes into North together.
    testing::click(testing::child<QPushButton>(panel, "gpsFolderSelectionMove"));
    QWidget* chooser = nullptr;
    ASSERT_TRUE(testing::eventually([&] { return (chooser = owner.window->findChild<QWidget*>(u"gpsFolderChooser"_s)) && chooser->isVisible(); }));
    EXPECT_EQ(chooser->windowTitle(), u"Move 2 vehicles"_s);
    EXPECT_NE(chooser->findChild<QPushButton*>(u"gpsMoveTarget-unassigned"_s), nullptr);
    testing::click(testing::child<QPushButton>(chooser, ("gpsMoveTarget-" + north.id.toStdString()).c_str()));
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, section).size() == 2; }, 20000));
    ASSERT_TRUE(testing::eventually([&] { return owner.messages->currentText() == u"2 vehicles moved to North"_s; }));
    EXPECT_EQ(toggle->text(), u"Select"_s) << "a move of several ends the selection";
    EXPECT_FALSE(testing::child(panel, "gpsFolderSelectionBar")->isVisible());
    testing::runTask(folders.reload());
    EXPECT_EQ(QSet<QString>(folders.state().value()[0].vehicleKeys.cbegin(), folders.state().value()[0].vehicleKeys.cend()),
        (QSet<QString>{first, second}));

    // Done empties the selection.
    testing::click(toggle);
    testing::click(visibleRows(page, section)[0]->findChild<QPushButton*>(u"gpsVehicleRowOpen"_s));
    EXPECT_EQ(count(), u"1 selected"_s);
    testing::click(toggle);
    EXPECT_EQ(toggle->text(), u"Select"_s);
    testing::click(toggle);
    EXPECT_EQ(count(), u"0 selected"_s) << "Done emptied the selection";
    testing::click(toggle);
    // A row held down starts selection mode with its vehicle ticked.
    QPointer<QPushButton> held = visibleRows(page, section)[0]->findChild<QPushButton*>(u"gpsVehicleRowOpen"_s);
    QTest::mousePress(held, Qt::LeftButton);
    ASSERT_TRUE(testing::eventually([&] { return toggle->text() == u"Done"_s; }));
    if (held && held->isVisible())
        QTest::mouseRelease(held, Qt::LeftButton);
    EXPECT_EQ(count(), u"1 selected"_s);
    testing::click(toggle);

    // The menu's Geofences: the workspace beside the map drafts a geofence for that vehicle.
    menu = rowMenu(visibleRows(page, section)[0]);
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction*>(u"geofence"_s)->trigger();
    menu->close();
    EXPECT_TRUE(testing::child(page, "gps-geofence-workspace")->isVisible());
    EXPECT_FALSE(panel->isVisible()) << "the workspace takes the panel's place";
}

// A refresh of the list drops the ticks of vehicles it no longer shows; those still listed stay
// ticked and none comes back when the vehicle does.
TEST(GpsDashboardPage, TheFolderPanelsSelectionKeepsOnlyTheVehiclesStillListed)
{
    Owner owner;
    owner.seed.exec(u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, 'CA1234AB', 'truck')"_s,
        Json::array({owner.company.toStdString()}));
    const QString truckId = owner.seed.value(u"select id::text from public.trucks where company_id = $1"_s,
        Json::array({owner.company.toStdString()})).value_or(QString());
    owner.account->invalidate(fleetTrucksStreamProvider);
    QWidget* page = owner.open(u"/gps/dashboard"_s);
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }, 20000));
    auto* panel = testing::child<GpsVehicleFolderPanel>(page, "gpsVehicleFolderPanel");
    const auto count = [&] { return testing::child<QLabel>(panel, "gpsFolderSelectionCount")->text(); };
    const auto ticked = [&] {
        QStringList names;
        for (QWidget* row : visibleRows(page, u"gps-folder-unassigned"_s))
            if (row->findChild<QCheckBox*>(u"gpsVehicleRowCheck"_s)->isChecked())
                names.append(testing::toolTipText(row->findChild<QLabel*>(u"gpsVehicleRowName"_s)).section(u"  ·  "_s, 0, 0));
        return names;
    };
    testing::click(testing::child<QToolButton>(panel, "gpsFolderSelectToggle"));
    for (int i = 0; i < 2; ++i)
        testing::click(visibleRows(page, u"gps-folder-unassigned"_s)[i]->findChild<QPushButton*>(u"gpsVehicleRowOpen"_s));
    ASSERT_EQ(count(), u"2 selected"_s);
    // The filter reads the plates of the fleet: an empty list while it loads would drop both.
    ASSERT_TRUE(testing::eventually([&] {
        const QList<Truck>* fleet = owner.account->read(fleetTrucksStreamProvider).valueOrNull();
        return fleet && fleet->size() == 1;
    }, 20000));

    owner.account->read(dashboardFiltersProvider).setTruckIds({truckId});
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 1; }, 20000));
    EXPECT_EQ(count(), u"1 selected"_s);
    EXPECT_EQ(ticked(), QStringList{u"CA1234AB"_s});

    owner.account->read(dashboardFiltersProvider).setTruckIds({});
    ASSERT_TRUE(testing::eventually([&] { return visibleRows(page, u"gps-folder-unassigned"_s).size() == 2; }));
    EXPECT_EQ(count(), u"1 selected"_s);
    EXPECT_EQ(ticked(), QStringList{u"CA1234AB"_s}) << "the dropped vehicle comes back unticked";
    testing::click(testing::child<QPushButton>(panel, "gpsFolderSelectionMove"));
    QWidget* chooser = nullptr;
    ASSERT_TRUE(testing::eventually([&] { return (chooser = owner.window->findChild<QWidget*>(u"gpsFolderChooser"_s)) && chooser->isVisible(); }));
    EXPECT_TRUE(chooser->windowTitle().startsWith(u"Move 1 "_s)) << "the bar moves only what is still selected: " << chooser->windowTitle().toStdString();
    static_cast<QDialog*>(chooser)->reject();
}

} // namespace
} // namespace quorvane
