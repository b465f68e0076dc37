/*
 * Shows one vehicle's inspector panel in a modal bottom sheet and turns the panel's signals into
 * signals for the dashboard. open() builds a fresh panel and planner for each sheet and
 * connectPanel() wires them; place() later feeds new figures into the same panel. Every input
 * passes through sheetInput(), which imposes the sheet's own layout flags and the planner state
 * held in m_plannerOpen. The sheet and the panel are held as QPointers, so once they are deleted
 * dismiss() and place() do nothing.
 */
#include "gps/dashboard/GpsCompactDetailsSheet.h"

#include "core/runtime/ProviderContainer.h"
#include "core/ui/ModalDialogs.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/dashboard/CompactVehicleCard.h"
#include "gps/dashboard/GpsRoutePlannerPanel.h"
#include "gps/planner/GpsRoutePlanner.h"
#include "work_orders/api/GpsPlaceSearch.h"

#include <QWidget>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

GpsCompactDetailsSheet::GpsCompactDetailsSheet(QWidget* host, ProviderContainer& account, GpsRoutePlannerController& planner,
    std::function<std::optional<GpsVehicle>(const QString&)> liveVehicle)
    : QObject(host), m_host(host), m_account(account), m_planner(planner), m_liveVehicle(std::move(liveVehicle))
{
}

// Works on its own copy, so the caller's input keeps its flags. Applying it again to an input it
// already changed is harmless, which lets the planner toggles feed the panel's current input back
// through it.
GpsVehicleInspectorInput GpsCompactDetailsSheet::sheetInput(GpsVehicleInspectorInput input) const
{
    input.embedded = true;
    input.dockedBottom = false;
    input.minimized = false;
    input.offersToggleMinimized = false;
    // The arrival shows while a prediction is loading as well as once there is one; with neither
    // it is left out.
    input.showEta = input.etaPrediction.has_value() || input.etaLoading;
    input.routePlannerOpen = m_plannerOpen;
    return input;
}

void GpsCompactDetailsSheet::place(const GpsVehicleInspectorInput& input)
{
    // Figures for another vehicle are dropped, as the sheet stays on the vehicle it was opened
    // for.
    if (m_details && gpsVehicleKey(m_details->input().vehicle) == gpsVehicleKey(input.vehicle))
        m_details->setInput(sheetInput(input));
}

void GpsCompactDetailsSheet::dismiss()
{
    if (m_sheet)
        m_sheet->dismiss();
}

void GpsCompactDetailsSheet::open(const GpsVehicle& vehicle)
{
    dismiss();
    m_plannerOpen = false;
    auto* details = new GpsVehicleInspector();
    details->setObjectName(u"compactVehicleDetailsPanel"_s);
    m_details = details;
    auto* planner = new GpsRoutePlannerPanel(m_planner, m_account.clock(), details);
    planner->setObjectName(u"compactVehicleDetailsPlanner"_s);
    // Hidden to match m_plannerOpen, which was reset above.
    planner->hide();
    if (std::shared_ptr<GpsPlaceSearchFields> places = m_account.read(gpsPlaceSearchFieldsPoint))
        planner->setPlaceSearch(m_account, std::move(places));
    details->setRoutePlannerView(planner);
    m_sheet = openCompactVehicleDetailsSheet(m_host, details);
    // Until the first placing the panel shows the vehicle it was opened for.
    GpsVehicleInspectorInput first;
    // Only the vehicle and the time are filled in; everything else keeps its default until place()
    // brings the dashboard's figures.
    first.vehicle = vehicle;
    first.now = m_account.clock().now();
    details->setInput(sheetInput(first));
    connect(planner, &GpsRoutePlannerPanel::closeRequested, this, [this] {
        m_plannerOpen = false;
        if (m_details)
            m_details->setInput(sheetInput(m_details->input()));
    });
    connectPanel(details, m_sheet);
}

void GpsCompactDetailsSheet::connectPanel(GpsVehicleInspector* details, AppBottomSheet* sheet)
{
    connect(details, &GpsVehicleInspector::planRouteRequested, this, [this, details] {
        // A plan from the vehicle starts only when the planner opens; closing it keeps the plan.
        if (!m_plannerOpen) {
            const GpsVehicle& shown = details->input().vehicle;
            // The panel's record may be older than the live one, so the live one is asked for by
            // key and the shown one serves only when there is none.
            const std::optional<GpsVehicle> live = m_liveVehicle(gpsVehicleKey(shown));
            m_planner.useVehicleAsOrigin(gpsVehicleKey(shown), live.value_or(shown));
        }
        m_plannerOpen = !m_plannerOpen;
        details->setInput(sheetInput(details->input()));
        emit plannerToggled();
    });
    connect(details, &GpsVehicleInspector::closeRequested, sheet, &AppBottomSheet::dismiss);
    connect(details, &GpsVehicleInspector::detailsRequested, this, [this, details] { emit detailsRequested(details->input().vehicle); });
    connect(details, &GpsVehicleInspector::shareLocationRequested, this, [this, details] { emit shareRequested(details->input().vehicle); });
    connect(details, &GpsVehicleInspector::createGeofenceRequested, this, [this, sheet] {
        sheet->dismiss();
        emit locationRequested(u"/gps/geofences"_s);
    });
    connect(details, &GpsVehicleInspector::editWorkOrderRequested, this, [this, details, sheet] {
        const std::optional<ActiveWorkOrderSummary>& order = details->input().activeOrder;
        if (!order)
            return;
        // The id is copied before the dismissal, since `order` refers into the input of a panel
        // that the sheet owns.
        const QString id = order->trip.id;
        sheet->dismiss();
        emit locationRequested(u"/transport/work-orders/edit-trip/"_s + id);
    });
    connect(details, &GpsVehicleInspector::openTruckRequested, this, [this, details, sheet] {
        const std::optional<FleetTruckMatch>& link = details->input().fleetLink;
        if (!link || !link->truck)
            return;
        const QString id = link->truck->id;
        sheet->dismiss();
        emit locationRequested(u"/transport/fleet/trucks/"_s + id);
    });
    connect(details, &GpsVehicleInspector::assignTruckRequested, this, &GpsCompactDetailsSheet::assignTruckRequested);
    connect(details, &GpsVehicleInspector::createTruck40TRequested, this, &GpsCompactDetailsSheet::createTruckRequested);
    // However the sheet ends, the planner counts as closed, and the signal goes out even when it
    // was not open.
    connect(sheet, &AppBottomSheet::finished, this, [this] {
        m_plannerOpen = false;
        emit plannerToggled();
    });
}

} // namespace quorvane
