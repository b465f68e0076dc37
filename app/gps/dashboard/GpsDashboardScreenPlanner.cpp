#include "gps/dashboard/GpsDashboardScreen.h"

#include "core/runtime/ProviderContainer.h"
#include "core/ui/ModalDialogs.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/dashboard/GpsCompactDetailsSheet.h"
#include "gps/dashboard/GpsMobileWorkspaceBar.h"
#include "gps/dashboard/GpsRoutePlannerPanel.h"
#include "gps/dashboard/LiveFleetMapView.h"
#include "gps/maps/LiveMapItems.h"
#include "gps/planner/GpsRoutePlanner.h"
#include "gps/ui/vehicle/GpsVehicleInspector.h"
#include "work_orders/api/GpsPlaceSearch.h"

#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// The dashboard's quick route planner: in the selected vehicle's panel, over the map while no
// vehicle is selected, or in a sheet narrower than the wide layout; its route on the map.

void GpsDashboardScreen::buildPlanner()
{
    // The quick planner of the account, shown in the selected vehicle's panel.
    m_plannerState = &m_account.read(gpsRoutePlannerProvider);
    m_plannerHold = m_account.listen(gpsRoutePlannerProvider, [] {});
    // A compact card's details in a sheet of their own.
    m_detailsSheet = new GpsCompactDetailsSheet(this, m_account, *m_plannerState,
        [this](const QString& key) { return findGpsVehicleByKey(m_shown, key); });
    connect(m_detailsSheet, &GpsCompactDetailsSheet::detailsRequested, this, &GpsDashboardScreen::openVehicleDetails);
    connect(m_detailsSheet, &GpsCompactDetailsSheet::shareRequested, this, &GpsDashboardScreen::shareVehicle);
    connect(m_detailsSheet, &GpsCompactDetailsSheet::locationRequested, this, &GpsDashboardScreen::go);
    connect(m_detailsSheet, &GpsCompactDetailsSheet::assignTruckRequested, this, &GpsDashboardScreen::assignTruckForSelected);
    connect(m_detailsSheet, &GpsCompactDetailsSheet::createTruckRequested, this, &GpsDashboardScreen::createTruckForSelected);
    connect(m_detailsSheet, &GpsCompactDetailsSheet::plannerToggled, this, &GpsDashboardScreen::showPlannedRoute);
    m_planner = new GpsRoutePlannerPanel(*m_plannerState, m_account.clock(), m_details);
    m_planner->hide();
    // Its stops are found by address too where the work orders offer their address input.
    if (std::shared_ptr<GpsPlaceSearchFields> places = m_account.read(gpsPlaceSearchFieldsPoint))
        m_planner->setPlaceSearch(m_account, std::move(places));
    m_details->setRoutePlannerView(m_planner);
    m_plannerListener = m_plannerState->addListener([this] {
        showPlannedRoute();
        // Over the map the planner grows and shrinks with its rows, after they were made.
        QPointer<GpsDashboardScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->placeMapPlanner(!self->m_selectedVehicle.has_value());
        });
    });
    connect(m_planner, &GpsRoutePlannerPanel::closeRequested, this, [this] {
        m_selection.closePlanner();
        placeDetails();
        showPlannedRoute();
    });
    connect(m_details, &GpsVehicleInspector::planRouteRequested, this, &GpsDashboardScreen::planRoute);
    m_plannerCard = new QPushButton(m_mapArea);
    m_plannerCard->setObjectName(u"gps-route-planner-card"_s);
    m_plannerCard->hide();
    const auto planWithoutVehicle = [this] {
        if (m_layout != GpsDashboardLayout::wide) {
            planInSheet();
            return;
        }
        // A plan of no vehicle: one that belonged to a vehicle starts again empty.
        m_plannerState->reset();
        m_selection.openPlanner();
        placeDetails();
        showPlannedRoute();
    };
    connect(m_plannerCard, &QPushButton::clicked, this, planWithoutVehicle);
    m_directions = new GpsDirectionsButton(m_mapArea);
    m_directions->hide();
    // No layout holds it: when its texts change (a change of language, a new route) it asks for
    // its new width here, else the summary's figures are cut at its old edge.
    m_directions->installEventFilter(this);
    connect(m_directions, &QPushButton::clicked, this, planWithoutVehicle);
    connect(m_details, &GpsVehicleInspector::createGeofenceRequested, this, [this] {
        if (m_selection.key())
            createGeofenceFor(*m_selection.key());
    });
}

void GpsDashboardScreen::placeMapPlanner(bool noSelection)
{
    // Without a selected vehicle the planner stands over the map at the top right: a card that
    // opens it, or the open planner (a plan of no vehicle).
    if (!m_planner || !m_plannerCard)
        return;
    const QSize area = m_mapArea->size();
    const bool compact = area.width() < 920;
    // Below 600 px "Directions" under the map's controls at the left, with a plan of no vehicle.
    const bool narrow = m_layoutApplied && m_layout == GpsDashboardLayout::compact;
    const GpsRoutePlannerState& plan = m_plannerState->state();
    m_directions->setRoute(plan.vehicleKey.value_or(QString()).isEmpty() && plan.result
                               ? std::optional(std::pair{plan.result->distance, plan.result->travelTime})
                               : std::nullopt);
    m_directions->setVisible(narrow && noSelection && !m_selection.plannerOpen());
    if (m_directions->isVisible()) {
        const QRect controls = m_map->topControlsGeometry();
        const QSize hint = m_directions->sizeHint();
        m_directions->setGeometry(12, (controls.isEmpty() ? 0 : controls.bottom() + 1) + 12, std::min(hint.width(), area.width() - 24),
            hint.height());
        m_directions->raise();
    }
    m_plannerCard->setVisible(!narrow && noSelection && !m_selection.plannerOpen());
    if (m_plannerCard->isVisible()) {
        m_plannerCard->adjustSize();
        m_plannerCard->move(area.width() - m_plannerCard->width() - 64, compact ? 64 : 12);
        m_plannerCard->raise();
    }
    if (noSelection && m_selection.plannerOpen()) {
        if (m_planner->parentWidget() != m_mapArea)
            m_planner->setParent(m_mapArea);
        const int width = std::min(400, area.width() - 24);
        m_planner->layout()->activate();
        const int wanted = m_planner->hasHeightForWidth() ? m_planner->heightForWidth(width) : m_planner->sizeHint().height();
        const int height = std::min(std::max(wanted, m_planner->minimumSizeHint().height()), area.height() - (compact ? 100 : 48));
        m_planner->setGeometry(area.width() - width - 64, compact ? 64 : 12, width, std::max(0, height));
        m_planner->show();
        m_planner->raise();
    } else if (m_planner->parentWidget() == m_mapArea) {
        m_planner->hide();
    }
}

void GpsDashboardScreen::planRoute()
{
    if (!m_selectedVehicle)
        return;
    if (m_layout != GpsDashboardLayout::wide) {
        planInSheet();
        return;
    }
    if (m_selection.planRoute())
        m_plannerState->useVehicleAsOrigin(gpsVehicleKey(*m_selectedVehicle), *m_selectedVehicle);
    placeDetails();
    showPlannedRoute();
}

void GpsDashboardScreen::planInSheet()
{
    std::optional<Truck> truck;
    if (m_selectedVehicle) {
        m_plannerState->useVehicleAsOrigin(gpsVehicleKey(*m_selectedVehicle), *m_selectedVehicle);
        truck = selectedFleetTruck().truck;
    } else {
        m_plannerState->reset();
    }
    if (m_plannerSheet)
        m_plannerSheet->dismiss();
    m_plannerSheet = openRoutePlannerSheet(this, m_account, std::move(truck));
    connect(m_plannerSheet, &AppBottomSheet::finished, this, &GpsDashboardScreen::showPlannedRoute);
    showPlannedRoute();
}

bool GpsDashboardScreen::plannerShown() const
{
    return m_selection.plannerOpen() || (m_plannerSheet && !m_plannerSheet->isFinished());
}

void GpsDashboardScreen::showPlannedRoute()
{
    const GpsRoutePlannerState& state = m_plannerState->state();
    if (!plannerShown() || !state.result) {
        m_map->setQuickPlanRoute(std::nullopt, std::nullopt);
        return;
    }
    QList<LatLng> points;
    for (const QList<double>& point : state.result->routePoints)
        if (point.size() >= 2)
            points.append(LatLng{point[0], point[1]});
    QList<MapRouteWaypoint> stops;
    for (const GpsRoutePlannerStop& stop : state.orderedStops())
        if (stop.hasValidPosition())
            stops.append(MapRouteWaypoint{stop.position->latitude, stop.position->longitude, std::nullopt, stop.label, false, false});
    m_map->setQuickPlanRoute(points, stops);
}
} // namespace quorvane
