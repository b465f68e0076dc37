#pragma once

// Which predicted arrival the vehicle panel follows for a truck on a work order (the work order's
// truck, its next stop and that stop's time), and what the server stored with the prediction
// about the truck's live route.

#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "gps/eta/EtaPrediction.h"

#include <optional>

namespace quorvane {

// A stop's time as an instant, read as the server reads it: a time with its zone as written, one
// without on the stop's own clock (its time zone), else as UTC. None for a stop without a time.
std::optional<Instant> etaStopDeadline(const TripActivity& stop);

// The prediction of `trip`'s stop at `targetIndex` for the work order's truck; none for a work
// order not stored yet, without a truck, or without such a stop.
std::optional<EtaPredictionKey> etaPredictionKeyFor(const Trip& trip, std::optional<int> targetIndex);

// The live route's state the server stored with the prediction ("liveRouteStatus"); the saved plan
// when it stored none or a state this application does not know.
GpsRoutePreviewStatus liveRouteStatusOf(const EtaPrediction& prediction);

} // namespace quorvane
