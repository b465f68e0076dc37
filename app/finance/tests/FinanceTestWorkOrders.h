#pragma once

// The work orders the finance tests save: Sofia to Varna, loaded at a given time.

#include "core/runtime/Instant.h"
#include "work_orders/api/TripSavePayload.h"
#include "work_orders/tests/SofiaToVarna.h"

#include <QString>

namespace quorvane::testing {

inline TripSaveValues sofiaToVarna(const Instant& loading, const QString& customer = QStringLiteral("Supplier Trans"))
{
    TripSaveValues values;
    values.stops = sofiaToVarnaStops(loading, false);
    values.customerName = customer;
    values.typedTruckPlate = QStringLiteral("CB 1234 AB");
    return values;
}

} // namespace quorvane::testing
