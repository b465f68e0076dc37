#pragma once

// How much each truck was used in a reporting period: its completed work orders with the distance
// their GPS odometer gives, and the hours it stood idle.

#include "fleet/api/FleetCosts.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct FleetDowntime;

// A completed work order of the period with its truck as saved.
struct CompletedTripDistanceInput {
    QString id;
    std::optional<QString> truckId;
    QString truckPlateNumber;
};

// One GPS track point: when, and the odometer then (none when the point carries none).
struct OdometerSample {
    Instant at;
    std::optional<double> odometerKm;
};

// The kilometres between the first and the last sample, none when the track cannot be trusted:
// fewer than two samples, an unusable first or last odometer, a decrease, a jump without time or
// faster than 200 km/h, or no time between first and last. A sample without odometer is passed over.
std::optional<double> odometerDeltaFromSamples(QList<OdometerSample> samples);

struct FleetVehicleUsage {
    int completedOrders = 0;
    int ordersWithValidDistance = 0;
    double validatedKm = 0;
    friend bool operator==(const FleetVehicleUsage&, const FleetVehicleUsage&) = default;
};

// Per truck id; the empty key holds the fleet. A truck appears once it has a work order (usage)
// or a downtime row (hours) in the period.
struct FleetPeriodUsage {
    QHash<QString, FleetVehicleUsage> usageByVehicle;
    QHash<QString, double> downtimeHoursByVehicle;
};

// The work order's truck: its own when it is one of `trucks`, else the only truck with its
// normalised plate; none otherwise. Keyed by work-order id.
QHash<QString, QString> attributeCompletedTrips(const QList<CompletedTripDistanceInput>& inputs, const QList<Truck>& trucks);

// The usage of the attributed work orders with their distances (none or unusable: counted, no
// kilometres) and the downtime hours within the period; an open downtime runs until `now`.
FleetPeriodUsage buildFleetPeriodUsage(const QList<CompletedTripDistanceInput>& inputs,
    const QHash<QString, QString>& attributed, const QHash<QString, std::optional<double>>& distances,
    const QList<FleetDowntime>& downtime, const QList<Truck>& trucks, const FleetCostPeriod& period, Instant now);

} // namespace quorvane
