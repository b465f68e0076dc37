#pragma once

// Figures of the GPS dashboard's selected vehicle: the distance driven since the start of the week
// (from its provider's history), and which predicted arrival of its running work order to follow.

#ifndef Q_MOC_RUN
#include "core/runtime/FutureProvider.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/gps/GpsAccountRegistry.h"
// odometerDistanceKm: the history screen's day figures count the week's kilometres alike.
#include "gps/history/screen/GpsDaySummary.h"
#include "gps/eta/EtaPrediction.h"
#include "gps/links/GpsActiveOrders.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"
#include "work_orders/api/ShareLocationContext.h"
#endif

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvane {

inline constexpr std::chrono::seconds kWeekDistanceRefresh{300};

// The vehicle of a key's kilometres since Monday 00:00 (Sofia) from its provider's track, read
// again every 300 s while watched; none when the vehicle is not live, its account has no signed-in
// client or the track cannot be read.
extern const FutureProviderFamily<std::optional<double>, QString> weekDistanceKmProvider;
// Whose track the week distance reads: the vehicle's own account while it is signed in; for a
// vehicle of no account the first signed-in enabled account of its provider; else none.
std::optional<QString> weekDistanceAccount(const GpsAccountRegistry& registry, const GpsVehicle& vehicle);

// The arrival geofence entries of a running work order (by its id), read again every 60 s while
// watched.
extern const FutureProviderFamily<QList<TripGeofenceEntry>, QString> activeTripGeofenceLinksProvider;

// The time a stop must be reached by: none for a stop without a time, a time zone or a known zone;
// else the first instant at which the zone's clock shows the stop's wall-clock time (none in a
// skipped hour).
std::optional<Instant> gpsStopDeadline(const TripActivity& stop);

// The selected vehicle's running work order as its panel shows it: the best match, its progress
// and how many other active work orders the vehicle has; none without a match.
// `entries` are the work order's arrival geofence entries: one into a stop not yet completed or
// confirmed makes the summary inferred.
std::optional<ActiveWorkOrderSummary> gpsActiveOrderSummary(const std::optional<VehicleWorkOrderMatch>& match,
    const QList<TripGeofenceEntry>& entries = {});

// Which predicted arrival the panel follows: the work order's truck at its next stop with that
// stop's deadline; none without a truck or a next stop.
std::optional<EtaPredictionKey> gpsEtaPredictionKey(const Trip& trip);

} // namespace quorvane
