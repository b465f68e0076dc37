#pragma once

// The work orders the finance tests save: Sofia to Varna, loaded at a given time.

#include "core/runtime/Instant.h"
#include "work_orders/api/TripSavePayload.h"

#include <QString>

namespace quorvane::testing {

inline TripSaveValues sofiaToVarna(const Instant& loading, const QString& customer = QStringLiteral("Supplier Trans"))
{
    TripSaveValues values;
    TripActivity load;
    load.stopId = QStringLiteral("a");
    load.type = TripActivityType::loading;
    load.dateTime = loading;
    load.timeType = TimeType::fixed;
    load.address = QStringLiteral("Sofia");
    TripActivity unload = load;
    unload.stopId = QStringLiteral("b");
    unload.type = TripActivityType::unloading;
    unload.address = QStringLiteral("Varna");
    values.stops = {load, unload};
    values.customerName = customer;
    values.typedTruckPlate = QStringLiteral("CB 1234 AB");
    return values;
}

} // namespace quorvane::testing
