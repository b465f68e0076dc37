#pragma once

// The GPS screen's quick route planner for one vehicle: its stops (the truck's position or an
// address as origin, stops, a destination), the rules that order them and decide when a route may
// be calculated, and the calculation through the company's routing client with its fuel estimate.

#include "core/models/LatLng.h"
#include "core/runtime/Json.h"
#include "core/runtime/ListenerList.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "gps/planner/GpsRouteFuel.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct GpsRoutePlannerStop {
    QString id;
    GpsRouteStopRole role = GpsRouteStopRole::waypoint;
    QString label;
    std::optional<LatLng> position;
    std::optional<QString> countryCode;

    // Present, finite and within ±90 / ±180 (bounds included).
    bool hasValidPosition() const;
    friend bool operator==(const GpsRoutePlannerStop&, const GpsRoutePlannerStop&) = default;
};

struct GpsRoutePlannerState {
    std::optional<QString> vehicleKey;
    GpsRouteOriginMode originMode = GpsRouteOriginMode::custom;
    QString truckName;
    std::optional<LatLng> truckPosition;
    GpsRoutePlannerStop customOrigin{u"origin"_qs, GpsRouteStopRole::origin, {}, std::nullopt, std::nullopt};
    QList<GpsRoutePlannerStop> waypoints;
    GpsRoutePlannerStop destination{u"destination"_qs, GpsRouteStopRole::destination, {}, std::nullopt, std::nullopt};
    int destinationIndex = 0;
    bool calculating = false;
    std::optional<GpsRoutePlannerError> error;
    std::optional<GpsRoutePlannerResult> result;

    // The custom origin, or the truck at its current position ("truck-origin").
    GpsRoutePlannerStop originStop() const;
    // The waypoints with the destination at its index (clamped).
    QList<GpsRoutePlannerStop> waypointsWithDestination() const;
    QList<GpsRoutePlannerStop> orderedStops() const;
    // At least two stops, each with a valid position, and no calculation running.
    bool canCalculate() const;
};

// What decides whether a plan needs a new calculation: the vehicle, the origin mode and every
// ordered stop's id, label, position and country; busy, error and result do not count.
QString routePlannerSignature(const GpsRoutePlannerState& state);

// The map markers of the stops that have a position: {"lat", "lng", "address", "type"}, the first
// "loading", the last "unloading", the others "midpoint"; an empty label is named by the role.
QList<Json> gpsRouteStopMarkers(const QList<GpsRoutePlannerStop>& stops);

class GpsRoutePlannerController {
public:
    // The company's route through the points with its toll estimate.
    using RouteThrough = std::function<QCoro::Task<RouteResult>(TruckVehicleProfile, QList<LatLng>)>;

    GpsRoutePlannerController(RouteThrough route, std::shared_ptr<RouteFuelEstimator> fuel);
    ~GpsRoutePlannerController();
    GpsRoutePlannerController(const GpsRoutePlannerController&) = delete;
    GpsRoutePlannerController& operator=(const GpsRoutePlannerController&) = delete;

    // Called after every change of the state; the id removes the listener again.
    int addListener(std::function<void()> listener);
    void removeListener(int id) { m_listeners.remove(id); }

    const GpsRoutePlannerState& state() const { return m_state; }
    int generation() const { return m_generation; }

    // The route of the ordered stops for the truck (the 40 t default without one), first without
    // and then with its fuel estimate. Nothing while a calculation runs; `unresolvedStops` when a
    // stop has no valid position; `calculationFailed` when the route cannot be had or drawn.
    QCoro::Task<void> calculate(std::optional<Truck> truck);

    // Every edit goes through here: a running calculation's outcome no longer counts and the
    // error and result go.
    void edit(const std::function<void(GpsRoutePlannerState&)>& change);
    // The planner for another vehicle, starting from its current position.
    void selectVehicle(QString vehicleKey, QString truckName, std::optional<LatLng> position);
    // A plan from the vehicle's current position: a new one for another vehicle (the stop
    // numbers start again); for the same vehicle only a moved position or a new label is taken.
    // `vehicleKey` is the vehicle's key (gpsVehicleKey).
    void useVehicleAsOrigin(const QString& vehicleKey, const GpsVehicle& vehicle);
    // The empty plan, when the plan belongs to a vehicle.
    void reset();
    // Stores `state` without result, error or a running calculation.
    void replaceState(GpsRoutePlannerState state);

    // The stop operations; each replaces the state (result and error go).
    // A new empty stop "waypoint-<n>" at the end of the waypoints.
    void addStop();
    // The label; the position and country when a position is given, else neither.
    void updateWaypoint(std::optional<LatLng> position, const QString& stopId, const QString& label, std::optional<QString> countryCode);
    void setCustomOrigin(std::optional<LatLng> position, const QString& label, std::optional<QString> countryCode);
    void setDestination(std::optional<LatLng> position, const QString& label, std::optional<QString> countryCode);
    void removeStop(const QString& stopId);
    // One place up (-1) or down (+1) among the waypoints and the destination.
    void moveStop(const QString& stopId, int delta);
    // The waypoints and the destination in this order; nothing without a destination.
    void applyStopOrder(const QList<GpsRoutePlannerStop>& stops);
    // Drops the result and any error; the stops stay.
    void clearRoute();
    // The old destination becomes the custom origin, the old origin the destination.
    void reverseRoute();

private:
    void publish(GpsRoutePlannerState next);

    RouteThrough m_route;
    std::shared_ptr<RouteFuelEstimator> m_fuel;
    GpsRoutePlannerState m_state;
    int m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    GpsRoutePlannerStop newWaypoint();

    ListenerList m_listeners{1};
    int m_nextWaypoint = 1;
};

// One per signed-in company and user: a switch makes a new planner.
extern const Provider<GpsRoutePlannerController> gpsRoutePlannerProvider;

} // namespace quorvane
