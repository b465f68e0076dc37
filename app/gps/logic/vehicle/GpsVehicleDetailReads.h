#pragma once

// The three reads the "Vehicle Details" dialog starts when it opens: a fresh copy of the vehicle
// with its provider details, the latest battery voltage (AdvanceGPS only) and the average fuel
// consumption of the last 30 days. Each goes to the client of the vehicle's own account and gives
// none when the data is unavailable.

#include "core/runtime/Clock.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ScopedGpsAccountRegistry;

class GpsVehicleDetailReads {
public:
    virtual ~GpsVehicleDetailReads() = default;
    // None when no signed-in account of the vehicle yields it (or on any failure).
    virtual QCoro::Task<std::optional<GpsVehicle>> freshVehicle(QString vehicleId, GpsProvider provider, std::optional<QString> accountId) = 0;
    // Volts, or none (no account, not AdvanceGPS, no positive reading in the last 24 hours).
    virtual QCoro::Task<std::optional<double>> batteryVoltage(QString vehicleId, std::optional<QString> accountId) = 0;
    // Litres per 100 km over 30 days, or none; provider failures are thrown.
    virtual QCoro::Task<std::optional<double>> fuelConsumption30Days(QString vehicleId, std::optional<QString> accountId) = 0;
};

// The reads through the registry's clients, each scope-checked.
class RegistryVehicleDetailReads final : public GpsVehicleDetailReads {
public:
    RegistryVehicleDetailReads(ScopedGpsAccountRegistry& registry, Clock& clock) : m_registry(registry), m_clock(clock) {}

    QCoro::Task<std::optional<GpsVehicle>> freshVehicle(QString vehicleId, GpsProvider provider, std::optional<QString> accountId) override;
    QCoro::Task<std::optional<double>> batteryVoltage(QString vehicleId, std::optional<QString> accountId) override;
    QCoro::Task<std::optional<double>> fuelConsumption30Days(QString vehicleId, std::optional<QString> accountId) override;

private:
    QCoro::Task<std::optional<GpsVehicle>> freshFromAccount(QString vehicleId, QString accountId);

    ScopedGpsAccountRegistry& m_registry;
    Clock& m_clock;
};

// The newest positive battery reading of the points (by time), or none.
std::optional<double> latestBatteryReading(const QList<GpsHistoryPoint>& points);

} // namespace quorvane
