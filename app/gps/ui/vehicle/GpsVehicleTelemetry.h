#pragma once

// The CAN-bus and sensor sections of a RangeGPS vehicle (fuel and odometer, temperatures, motion
// and CAN, drivers, alert chips), and the "Vehicle Details" dialog that shows everything a
// provider reports of one live vehicle, refreshed and with its battery and consumption read when
// it opens.

#include "core/runtime/Clock.h"
#ifndef Q_MOC_RUN
#include "gps/logic/vehicle/GpsVehicleDetailReads.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"
#endif
#include "gps/ui/vehicle/GpsVehicleTiles.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace quorvane {

// Nothing (no height) unless the vehicle is RangeGPS with a telemetry block.
class GpsTelemetrySections : public GpsRebuildingView {
    Q_OBJECT
public:
    GpsTelemetrySections(GpsVehicle vehicle, Instant now, std::optional<qint64> drivingMinutes = std::nullopt,
        std::optional<Instant> workPeriodStart = std::nullopt, QWidget* parent = nullptr);

protected:
    void build() override;

private:
    GpsVehicle m_vehicle;
    Instant m_now;
    std::optional<qint64> m_drivingMinutes;
    std::optional<Instant> m_workPeriodStart;
};

class VehicleTelemetryDialog : public QDialog {
    Q_OBJECT
public:
    // Without `reads` nothing is loaded: battery and consumption read "-" at once.
    VehicleTelemetryDialog(GpsVehicle vehicle, std::shared_ptr<GpsVehicleDetailReads> reads, Clock& clock, QWidget* parent = nullptr);
    ~VehicleTelemetryDialog() override;

    const GpsVehicle& shownVehicle() const { return m_latest ? *m_latest : m_vehicle; }

protected:
    void changeEvent(QEvent* event) override;

private:
    using FigureRead = QCoro::Task<std::optional<double>> (GpsVehicleDetailReads::*)(QString, std::optional<QString>);

    void startLoads();
    // Reads one figure of the vehicle into `figure`, clearing `loading` when the read ends.
    void loadFigure(const QString& operation, FigureRead read, std::optional<double> VehicleTelemetryDialog::*figure,
        bool VehicleTelemetryDialog::*loading);
    void rebuild();

    GpsVehicle m_vehicle;
    std::optional<GpsVehicle> m_latest;
    std::shared_ptr<GpsVehicleDetailReads> m_reads;
    Clock& m_clock;
    std::optional<double> m_battery;
    std::optional<double> m_consumption;
    bool m_batteryLoading = false;
    bool m_consumptionLoading = false;
    bool m_building = false;
    QWidget* m_content = nullptr;
};

// Opens the dialog over `parent` and completes when it closes.
QCoro::Task<void> showVehicleTelemetryDialog(QWidget* parent, GpsVehicle vehicle, std::shared_ptr<GpsVehicleDetailReads> reads, Clock& clock);

} // namespace quorvane
