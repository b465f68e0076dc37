#pragma once

// The details panel of the live GPS vehicle the user selected: header with its live status and
// actions (or the one-line minimized bar), the overview with the linked fleet truck and copyable
// coordinates, the route planner while it is open, and the body of active work order, predicted
// arrival, driver with tachograph cards and telemetry with CAN alerts, laid out for its width.
// It keeps no state: the host gives it new values on every change and reacts to its signals.

#ifndef Q_MOC_RUN
#include "gps/eta/EtaPrediction.h"
#include "gps/links/FleetGpsLinkResolver.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"
#endif
#include "gps/ui/vehicle/GpsVehicleTiles.h"

#include <QPointer>

#include <optional>

class QScrollArea;

class QGraphicsDropShadowEffect;
class QVariantAnimation;

namespace quorvane {

// What the host hands the panel; the flags say which of its optional actions it offers.
struct GpsVehicleInspectorInput {
    GpsVehicle vehicle;
    // The linked (or suggested) fleet truck; none reads as unassigned.
    std::optional<FleetTruckMatch> fleetLink;
    std::optional<ActiveWorkOrderSummary> activeOrder;
    std::optional<EtaPrediction> etaPrediction;
    bool showEta = false;
    bool etaLoading = false;
    std::optional<qint64> drivingMinutes;
    std::optional<Instant> workPeriodStart;
    std::optional<double> distanceTodayKm;
    std::optional<double> distanceCurrentWeekKm;
    // Docked along the bottom of the map: from 720 px the body uses two columns.
    bool dockedBottom = false;
    // Inside the mobile workspace instead of floating over the map (never minimized).
    bool embedded = false;
    bool minimized = false;
    bool routePlannerOpen = false;
    bool offersOpenTruck = false;
    bool offersCreateTruck40T = false;
    bool offersToggleMinimized = true;
    // The time the ETA card is read at.
    Instant now;
};

// The body's arrangement at a width.
enum class GpsInspectorBodyLayout { stacked, table, twoColumns };
GpsInspectorBodyLayout gpsInspectorBodyLayout(int width, bool dockedBottom);

class GpsVehicleInspector : public QFrame {
    Q_OBJECT
public:
    explicit GpsVehicleInspector(QWidget* parent = nullptr);

    void setInput(GpsVehicleInspectorInput input);
    const GpsVehicleInspectorInput& input() const { return m_input; }
    // Shown under the overview while the route planner is open; the panel does not own it.
    void setRoutePlannerView(QWidget* view);
    GpsInspectorBodyLayout bodyLayout() const { return m_layout; }
    // The floating card's shadow (none while embedded); a change of the frame moves to its new look
    // over kFrameAnimationMs.
    static constexpr int kFrameAnimationMs = 200;
    QGraphicsDropShadowEffect* frameShadow() const { return m_shadow; }

signals:
    void closeRequested();
    void detailsRequested();
    void planRouteRequested();
    void shareLocationRequested();
    void createGeofenceRequested();
    void editWorkOrderRequested();
    void openTruckRequested();
    void assignTruckRequested();
    void createTruck40TRequested();
    void toggleMinimizedRequested();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void applyFrame();
    int bodyWidth() const;

    GpsVehicleInspectorInput m_input;
    QPointer<QWidget> m_plannerView;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    GpsInspectorBodyLayout m_layout = GpsInspectorBodyLayout::stacked;
    bool m_wide = false;
    bool m_building = false;
    QGraphicsDropShadowEffect* m_shadow = nullptr;
    QVariantAnimation* m_frameAnimation = nullptr;
    // 0: embedded (no shadow), 1: floating; what the frame shows now, between the two while it moves.
    double m_floating = -1;
    // The frame's own style sheet changes the palette: that is no new theme to rebuild for.
    bool m_framing = false;
};

} // namespace quorvane
