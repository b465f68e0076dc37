#pragma once

// The GPS dashboard ("/gps/dashboard"): the header (GpsDashboardHeader); the live map of the shown
// vehicles; the vehicle panel grouped by folders; and the selected vehicle's panel (with its
// "Vehicle Details" dialog) docked beside the map (or below it on a narrow map area). Above 1200 px
// the panel stands left of the map; from 600 to 1200 px Map and Vehicles (the vehicle browser card)
// are tabs; below 600 px the map fills the page under the Vehicles sheet. Which vehicles it shows,
// its selection and its deep links are gps/live's; the screen lays out and forwards. The live
// controller starts after the first frame and pauses when the screen goes; a company without any
// GPS account after the first load is sent to "/gps".

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/common/RouteArguments.h"
#include "gps/dashboard/GpsDashboardHeader.h"
#include "gps/dashboard/GpsDashboardLayout.h"
#include "gps/dashboard/GpsDashboardVehicles.h"
#include "gps/eta/EtaPrediction.h"
#include "gps/live/GpsDashboardDeepLinks.h"
#include "gps/live/GpsDashboardSelection.h"
#include "gps/live/GpsVehicleSyncTrigger.h"
#include "gps/links/FleetGpsLinkResolver.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"
#endif

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace quorvane {

class AppBottomSheet;

class GpsCompactVehicleSheet;
class GpsDirectionsButton;
class GpsMobileWorkspaceBar;
class GpsLiveController;
class GpsRoutePlannerController;
class GpsGeofenceWorkspace;
class GpsRoutePlannerPanel;
class CompactVehicleList;
class GpsCompactDetailsSheet;
class GpsSelectedVehicleReads;
class GpsVehicleBrowserCard;
class GpsVehicleFolderPanel;
class LiveFleetMapView;
class SystemOpener;
class ProviderContainer;
class ProviderSubscription;
struct GpsLiveState;

class GpsVehicleInspector;
struct GpsVehicleInspectorInput;

class GpsDashboardScreen : public QWidget {
    Q_OBJECT
public:
    // The page context's account (required), its navigation and its opener (Street View addresses
    // from the map; none: the pin's link does nothing).
    GpsDashboardScreen(const PageContext& context, GpsDashboardRouteArguments arguments, QWidget* parent = nullptr);
    ~GpsDashboardScreen() override;

    // The window's size decides the layout: the screen never makes it wider or taller.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parts the constructor lays out, in their order.
    void buildBody(QVBoxLayout* column);
    void buildPanels();
    void buildMap();
    void buildDetails();
    void buildPlanner();
    void startLive();
    void refresh();
    void applyLayout();
    void placeDetails();
    // Where the map draws the selected vehicle so that its docked panel leaves it in view.
    QPoint selectedFocusOffset() const;
    // Selects the vehicle and asks its provider for its further details.
    void selectVehicle(const QString& key);
    void vehicleTapped(const QString& key);
    void clearSelection();
    // "Vehicle Details": the telemetry dialog of a vehicle.
    void openVehicleDetails(const GpsVehicle& vehicle);
    // "Share Location" of a vehicle: its tracking-link dialog.
    void shareVehicle(const GpsVehicle& vehicle);
    // A geofence for the vehicle: the workspace beside the wide map, else the geofence page.
    void createGeofenceFor(const QString& key);
    // The selected vehicle's fleet truck: linked, matched by plate, or none.
    FleetTruckMatch selectedFleetTruck();
    void showRemainingRoute();
    // The selected vehicle followed, the compact layout's cards ordered.
    void feedBrowser();
    // The medium layout's Vehicles tab: the shown vehicles, or the selected one's details.
    void feedVehicleList();
    // "Create in Fleet as 40T" of the selected vehicle, linked to it.
    void createTruckForSelected();
    void assignTruckForSelected();
    // "Plan Route" of the selected vehicle's panel: a plan from the vehicle, the planner shown.
    void planRoute();
    // The planner over the map while no vehicle is selected.
    void placeMapPlanner(bool noSelection);
    // Narrower than the wide layout the planner opens in a sheet: a plan from the selected vehicle
    // for its fleet truck, or, with none selected, a plan of no vehicle started afresh.
    void planInSheet();
    bool plannerShown() const;
    // The planner's route on the map while the planner is open.
    void showPlannedRoute();
    // Carries out the route's deep links (gps/live/GpsDashboardDeepLinks) after this frame.
    void runDeepLinks(const GpsLiveState& live);
    // The live vehicles' keys to the trucks their stored links name.
    QHash<QString, QString> linkedTruckIds() const;
    // Hands the live vehicles to the canonical records when the picture changed (see the fingerprint).
    void syncVehicles(const GpsLiveState& live);
    // The geofence workspace opened, closed or its draft changed: the wide row and the map follow.
    void workspaceChanged();
    // The company's active geofences on the map, with the workspace's draft.
    void showGeofences();
    // The live vehicles' keys to the fleet trucks their stored links name.
    QHash<QString, QString> vehicleTrucks() const;
    // The compact layout's cards: the selected one with its work order and live route.
    void feedCards(std::optional<GpsRoutePreviewStatus> liveRouteStatus);
    // A card's "Details" (or long press): the vehicle selected and its panel in a sheet.
    void openDetailsSheet(const QString& key);
    void retranslate();
    // Goes to `location` in place of this page.
    void go(const QString& location);
    // The GPS pages' shared actions: "accounts", "add", "integrations", "import", "review".
    void runPageAction(const QString& action);

    PageContext m_context;
    GpsDashboardRouteArguments m_arguments;
    ProviderContainer& m_account;
    GpsDashboardDeepLinks m_deepLinks;
    GpsDashboardSelection m_selection;
    GpsLiveController* m_controller = nullptr;
    std::unique_ptr<ProviderSubscription> m_liveSubscription;
    std::unique_ptr<ProviderSubscription> m_controllerHold;
    std::unique_ptr<ProviderSubscription> m_trucksHold;
    std::unique_ptr<ProviderSubscription> m_linksHold;
    std::unique_ptr<ProviderSubscription> m_geofencesHold;
    std::unique_ptr<ProviderSubscription> m_accountsHold;
    CompactVehicleOrder m_compactOrder;
    // What is read for the selected vehicle while it stays selected.
    GpsSelectedVehicleReads* m_reads = nullptr;
    std::optional<QString> m_selectedTruckId;
    std::optional<std::pair<QString, FleetTruckMatch>> m_lastMatch;
    bool m_creatingTruck = false;
    bool m_started = false;
    bool m_redirected = false;
    GpsVehicleSyncTrigger m_sync;
    GpsDashboardLayout m_layout = GpsDashboardLayout::wide;
    bool m_layoutApplied = false;
    QList<GpsVehicle> m_shown;
    std::optional<GpsVehicle> m_selectedVehicle;

    GpsDashboardHeader* m_header = nullptr;
    QLabel* m_banner = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    QStackedWidget* m_content = nullptr;
    QWidget* m_wide = nullptr;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_compact = nullptr;
    GpsCompactVehicleSheet* m_sheet = nullptr;
    QWidget* m_mapArea = nullptr;
    LiveFleetMapView* m_map = nullptr;
    GpsVehicleFolderPanel* m_panel = nullptr;
    GpsGeofenceWorkspace* m_workspace = nullptr;
    CompactVehicleList* m_cards = nullptr;
    GpsVehicleBrowserCard* m_browser = nullptr;
    // The compact layout's cards in their kept order, and what they last showed.
    QList<GpsVehicle> m_ordered;
    QString m_cardsFingerprint;
    // A card's details over the compact dashboard.
    GpsCompactDetailsSheet* m_detailsSheet = nullptr;
    GpsRoutePlannerController* m_plannerState = nullptr;
    GpsRoutePlannerPanel* m_planner = nullptr;
    QPushButton* m_plannerCard = nullptr;
    // Below 600 px: the workspace bar over the map and "Directions" in place of the planner card.
    GpsMobileWorkspaceBar* m_workspaceBar = nullptr;
    GpsDirectionsButton* m_directions = nullptr;
    std::unique_ptr<ProviderSubscription> m_plannerHold;
    int m_plannerListener = 0;
    QPointer<AppBottomSheet> m_plannerSheet;
    GpsVehicleInspector* m_details = nullptr;
};

} // namespace quorvane
