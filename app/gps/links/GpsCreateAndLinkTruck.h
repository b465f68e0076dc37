#pragma once

// "Create in Fleet as 40T" of a live GPS vehicle: the fleet truck of its plate linked to it, made
// first as a 40 t truck when the fleet has none.

#include "domain/catalogue/GpsProviderRecords.h"
#include "core/runtime/TextPair.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// The plate of the linked truck and whether it was made for the vehicle.
struct LinkedFleetTruck {
    QString plate;
    bool created = false;
};

// Links the live vehicle to the fleet truck of its plate, made first as a 40 t truck when the
// fleet has none; the account's truck and link lists are read again. The account may end (a
// sign-out) while a step waits: OwnerGoneError then, before it is touched again.
QCoro::Task<LinkedFleetTruck> createAndLinkFleetTruck(ProviderContainer& account, GpsVehicle vehicle, Language language);

} // namespace quorvane
