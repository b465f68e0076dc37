#pragma once

// The "Vehicles" card of the compact GPS dashboard: every live vehicle as a card, or the selected
// vehicle's details (header, information lines, RangeGPS telemetry, active work order) with the
// way back and "Import to Fleet". The list and its pieces are also the GPS vehicle cards, header
// and information lines other lists use.

#include "core/runtime/Clock.h"
#ifndef Q_MOC_RUN
#include "domain/fleet/FleetRepositories.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"
#endif
#include "gps/ui/vehicle/GpsVehicleTiles.h"

#include <QHash>
#include <QPointer>
#include <QScrollBar>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The theme's primary colour for RangeGPS, its tertiary colour for the others.
QColor gpsVehicleAccentColor(const AppTheme& theme, GpsProvider provider);

// Name with provider chip, account label (details only) and status badge.
QWidget* gpsVehicleHeader(const GpsVehicle& vehicle, const QColor& accent, bool listSize, QWidget* parent);
// Fuel, temperature and CAN speed of a RangeGPS vehicle joined by " • "; empty for the others.
QString rangeGpsMetricsText(Language language, const GpsVehicle& vehicle);

class GpsVehicleInfoRows : public GpsRebuildingView {
    Q_OBJECT
public:
    GpsVehicleInfoRows(GpsVehicle vehicle, bool addressExpanded, bool detailed, QWidget* parent = nullptr);

signals:
    void addressToggled();

protected:
    void build() override;

private:
    GpsVehicle m_vehicle;
    bool m_expanded;
    bool m_detailed;
};

class GpsVehicleBrowserCard : public GpsRebuildingView {
    Q_OBJECT
public:
    // Opens the "Import to Fleet" dialog for the vehicle; true when a fleet truck was created.
    using ImportVehicle = std::function<QCoro::Task<bool>(GpsVehicle vehicle)>;

    GpsVehicleBrowserCard(ImportVehicle importVehicle, Clock& clock, QWidget* parent = nullptr);

    void setVehicles(QList<GpsVehicle> vehicles);
    // The dashboard's selected vehicle: its details; none shows the list.
    void showVehicle(std::optional<GpsVehicle> vehicle);
    void setActiveWorkOrder(std::optional<Trip> trip);
    void setDaySummary(std::optional<qint64> drivingMinutes, std::optional<Instant> workPeriodStart);
    bool addressExpanded(const QString& vehicleId) const { return m_expandedById.value(vehicleId, false); }

signals:
    void vehicleSelected(const GpsVehicle& vehicle);
    void backRequested();

protected:
    void build() override;

private:
    void toggleAddress(const QString& vehicleId);
    void runImport();

    ImportVehicle m_importVehicle;
    Clock& m_clock;
    QList<GpsVehicle> m_vehicles;
    std::optional<GpsVehicle> m_selected;
    std::optional<Trip> m_activeWorkOrder;
    std::optional<qint64> m_drivingMinutes;
    std::optional<Instant> m_workPeriodStart;
    QHash<QString, bool> m_expandedById;
    // Where the body was scrolled to, kept over a rebuild of the same view.
    int m_scrollValue = 0;
    QPointer<QScrollBar> m_scrollBar;
    bool m_importing = false;
};

// "Import to Fleet" of one vehicle through its import dialog: true when it created a truck.
QCoro::Task<bool> importGpsVehicleToFleet(QWidget* parent, GpsVehicle vehicle, std::function<QCoro::Task<bool>(QString plate)> plateExists,
    std::function<QCoro::Task<Truck>(VehicleValues)> createTruck);

} // namespace quorvane
