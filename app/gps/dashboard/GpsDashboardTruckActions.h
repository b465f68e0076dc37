#pragma once

// The selected vehicle's fleet-truck actions of the GPS dashboard, each said in the host's message
// area: "Create in Fleet as 40T" (the truck of its plate linked, made first when the fleet has
// none) and the truck picked for it linked. Each completes with whether the host and the account
// are still there.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsProviderRecords.h"
#endif

#include <QList>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;

QCoro::Task<bool> createFleetTruckFor(QWidget* host, ProviderContainer& account, GpsVehicle vehicle);
// The picker opens on `current` among `trucks`.
QCoro::Task<bool> assignFleetTruckTo(QWidget* host, ProviderContainer& account, GpsVehicle vehicle, std::optional<Truck> current,
    QList<Truck> trucks);

} // namespace quorvane
