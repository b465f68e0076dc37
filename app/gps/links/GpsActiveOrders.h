#pragma once

// The work order a live GPS vehicle drives now: the candidates among the company's active work
// orders (the vehicle's identity first, then its fleet truck, then its plates), each one's
// progress, and their order (started first, then the earliest next stop, the larger share done,
// the newest).

#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "core/models/LatLng.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "gps/links/FleetGpsLinkResolver.h"
#include "work_orders/api/WorkOrderGpsVehicles.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// One geofence entry of a work order's stop (trip_geofence_links).
struct TripGeofenceEntry {
    QString tripId;
    int activityIndex = 0;
    std::optional<Instant> triggeredAt;
};

struct GpsActiveOrderProgress {
    GpsActiveOrderStage stage = GpsActiveOrderStage::completed;
    std::optional<int> nextStopIndex;
    int completedStops = 0;
    int stopCount = 0;
    // An entry into a stop not completed still waits for its arrival to be confirmed.
    bool geofenceArrivalPending = false;
    std::optional<Instant> nextStopDateTime;
};

GpsActiveOrderProgress gpsTripProgress(const Trip& trip, const QList<TripGeofenceEntry>& entries = {});
// Negative when `a` comes first.
int compareActiveOrderCandidates(const Trip& a, const GpsActiveOrderProgress& pa, const Trip& b, const GpsActiveOrderProgress& pb);
// The normalised plates the plate rule compares: the fleet truck's, the vehicle's registration and
// its name; empty ones left out.
QStringList gpsVehiclePlateKeys(const std::optional<Truck>& truck, const GpsVehicle& vehicle);
// The first rule that finds any: the identity's work orders, the truck's, the plates'.
QList<Trip> findActiveOrderCandidates(const QList<Trip>& activeTrips, const std::optional<QString>& identityId,
    const std::optional<Truck>& truck, const GpsVehicle& vehicle);
// The candidates best first.
QList<Trip> orderActiveOrderCandidates(QList<Trip> candidates, const QList<TripGeofenceEntry>& entries = {});

// A route as [latitude, longitude] pairs.
using GpsRoutePoints = QList<QList<double>>;
// The route from the position on: the position's nearest point on the route, then the route's
// points after that segment (points of fewer than two numbers and repeats left out). A route of
// fewer than two points as it is; the whole route when the position lies more than 1500 m off it.
GpsRoutePoints trimRouteAtPosition(const GpsRoutePoints& route, LatLng position);
// The piece of the dispatcher's route between two stops: the stop, the route's points nearest to
// each stop in order, the other stop. Empty when a stop has no coordinates, the route has fewer
// than two valid points, the nearest point to the next stop does not come after the one to the
// previous stop, or either lies more than 1500 m from its stop.
GpsRoutePoints dispatcherLegToNextStop(const GpsRoutePoints& dispatcherRoute, const TripActivity& previous, const TripActivity& next);
// The planned route of the work order to its stop `nextStopIndex`: the dispatcher's leg when the
// work order has a published dispatcher route that gives one, else the previous stop's planned
// route points followed by the stop; empty without a next stop.
GpsRoutePoints plannedRouteToNextStop(const Trip& trip, std::optional<int> nextStopIndex);

// A stop of the active work order on the map.
struct GpsActiveOrderStop {
    double lat = 0;
    double lng = 0;
    TripActivityType type = TripActivityType::loading;
    QString address;
    bool completed = false;
    bool isNext = false;
    friend bool operator==(const GpsActiveOrderStop&, const GpsActiveOrderStop&) = default;
};
// Every stop with both coordinates, in order.
QList<GpsActiveOrderStop> gpsActiveOrderStops(const Trip& trip, std::optional<int> nextStopIndex);

// The vehicle's identity at the backend: its account's active stored login (same id, else same
// provider and trimmed lower-case username) asked with resolve_gps_vehicle_identity; none
// without one, or when the backend has no identities yet.
QCoro::Task<std::optional<QString>> resolveGpsVehicleIdentity(BackendClient& client, QList<GpsAccount> accounts,
    QList<GeofenceAccount> logins, GpsVehicle vehicle);

// The arrival geofence links of these work orders (trip_geofence_links) as entries.
QCoro::Task<QList<TripGeofenceEntry>> activeTripGeofenceEntries(BackendClient& client, QList<Trip> trips);

// The vehicle's candidates among the company's active work orders, best first.
class GpsVehicleOrderCandidates {
public:
    virtual ~GpsVehicleOrderCandidates() = default;
    virtual QCoro::Task<QList<Trip>> ordered(QList<Trip> activeTrips) = 0;
};
// Watches through `ref` (before its first wait) what the candidates of `vehicle` come from.
std::unique_ptr<GpsVehicleOrderCandidates> prepareGpsVehicleOrderCandidates(Ref& ref, const GpsVehicle& vehicle);

// The GPS area's implementation of the work orders' meeting point.
class GpsActiveTripsOfVehicles final : public GpsVehicleActiveTrips {
public:
    std::unique_ptr<GpsVehicleTripChoice> prepare(Ref& ref, const GpsVehicle& vehicle) const override;
};

} // namespace quorvane
