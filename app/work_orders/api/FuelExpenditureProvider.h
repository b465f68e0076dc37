#pragma once

// The fuel bought per truck in a period, for the transport hub and the Finance tab alike.

#include "core/models/DateTimeRange.h"
#include "core/runtime/FutureProvider.h"
#include "work_orders/api/FuelExpenditure.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// Fuel bought per truck in the range, from the finance documents the finance area hands in.
extern const FutureProviderFamily<QList<TruckFuelExpenditure>, DateTimeRange> fuelExpenditureByTruckProvider;

// What the documents' fuel lines are booked by: the fleet's plate of each vehicle identity and
// the truck plate of each work order the lines name (only those are read).
QCoro::Task<FuelTruckLookup> loadFuelTruckLookup(ProviderContainer& account, QList<FuelExpenditureDocument> documents);

} // namespace quorvane
