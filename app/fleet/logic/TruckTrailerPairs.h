#pragma once

// Which trailer each truck pulls, as the vehicles' own `trailer_id` records it, and which trucks
// and trailers are free. The views built on these only show and navigate; a pairing changes in
// the vehicle form and the assignment panel.

#include "domain/catalogue/FleetRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

struct TruckTrailerPair {
    Truck truck;
    Truck trailer;
};

struct TruckTrailerPairing {
    QList<TruckTrailerPair> pairs;
    QList<Truck> unassignedTrucks;
    QList<Truck> unassignedTrailers;

    bool isEmpty() const { return pairs.isEmpty() && unassignedTrucks.isEmpty() && unassignedTrailers.isEmpty(); }
};

// Each truck with the first listed trailer its `trailer_id` names; a truck whose trailer is not
// listed (filtered out or deleted) counts as unassigned. A trailer that two trucks point to pairs
// with both. Input order is kept throughout.
TruckTrailerPairing pairTrucksWithTrailers(const QList<Truck>& vehicles);

struct TractorTrailerGroups {
    QList<Truck> trucks;
    QList<Truck> trailers;
    // The trailers no listed truck points to.
    QList<Truck> unassignedTrailers;

    // The listed trailers with `id`, in order; more than one only in damaged data.
    QList<Truck> trailersWithId(const QString& id) const;
};

TractorTrailerGroups groupTractorTrailers(const QList<Truck>& vehicles);

// The make and the model joined by a blank and trimmed; empty when both are missing.
QString vehicleMakeModelLine(const Truck& vehicle);

} // namespace quorvane
