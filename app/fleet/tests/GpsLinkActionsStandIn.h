#pragma once

// The GPS area's link actions as the fleet tests give them: live vehicles and a picker's answer
// set by the test, every clear and save recorded, and a failure to throw when one is set.

#include "fleet/api/TruckGpsLinkActions.h"

#include "core/runtime/AppErrors.h"

#include <QStringList>

namespace quorvane {
namespace fleettest {

class RecordedLinkActions final : public TruckGpsLinkActions {
public:
    QCoro::Task<void> clearLink(QString truckId) override
    {
        calls.append(u"clear "_qs + truckId);
        if (!failure.isEmpty())
            throw StateError(failure);
        co_return;
    }
    QList<GpsVehicle> liveVehicles() const override { return live; }
    QString vehicleKey(const GpsVehicle& vehicle) const override { return u"key of "_qs + vehicle.id; }
    QCoro::Task<std::optional<GpsVehicle>> pickVehicle(QWidget*, std::optional<GpsVehicle> shown, QList<GpsVehicle> vehicles) override
    {
        calls.append(u"pick "_qs + (shown ? shown->plate : u"-"_qs) + u" of "_qs + QString::number(vehicles.size()));
        co_return picked;
    }
    QCoro::Task<void> saveLink(QString truckId, GpsVehicle vehicle, Language) override
    {
        calls.append(u"save "_qs + truckId + u" "_qs + vehicle.id);
        if (!failure.isEmpty())
            throw StateError(failure);
        co_return;
    }

    QList<GpsVehicle> live;
    std::optional<GpsVehicle> picked;
    QString failure;
    QStringList calls;
};

} // namespace fleettest
} // namespace quorvane
