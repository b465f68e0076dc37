#pragma once

// The driven track of a work order for the areas that keep it: what the route comparison reads
// as the driven side.

#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace quorvane {

// [latitude, longitude] pairs of the track between `start` and `end`: the stored points that
// fit the work order, else its stored route, else the truck's provider (whose points are then
// stored). Empty when there is none; never fails.
QCoro::Task<QList<QList<double>>> loadTripActualTrackPairs(ProviderContainer& account, Trip trip, Instant end, Instant start);

} // namespace quorvane
