#pragma once

// The fuel bought per truck in a period, for the transport hub and the Finance tab alike.

#include "core/models/DateTimeRange.h"
#include "core/runtime/FutureProvider.h"
#include "work_orders/api/FuelExpenditure.h"

#include <QList>

namespace quorvane {

// Fuel bought per truck in the range, from the finance documents the finance area hands in.
extern const FutureProviderFamily<QList<TruckFuelExpenditure>, DateTimeRange> fuelExpenditureByTruckProvider;

} // namespace quorvane
