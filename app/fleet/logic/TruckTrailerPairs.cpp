/*
 * Sorts a mixed vehicle list into trucks and trailers and matches them by trailer id. Both
 * grouping functions start with split and return lists of their own. pairTrucksWithTrailers
 * resolves a truck to at most one trailer, while groupTractorTrailers keeps the plain lists and
 * leaves the lookup to trailersWithId.
 */
#include "fleet/logic/TruckTrailerPairs.h"

#include "domain/fleet/FleetRows.h"

#include <QSet>

namespace quorvane {

namespace {

void split(const QList<Truck>& vehicles, QList<Truck>& trucks, QList<Truck>& trailers)
{
    for (const Truck& vehicle : vehicles)
        (isTruck(vehicle) ? trucks : trailers).append(vehicle);
}

} // namespace

TruckTrailerPairing pairTrucksWithTrailers(const QList<Truck>& vehicles)
{
    QList<Truck> trucks;
    QList<Truck> trailers;
    split(vehicles, trucks, trailers);
    TruckTrailerPairing result;
    QSet<QString> paired;
    // With trucks T1 and T2 naming A, T3 naming an unlisted X, and trailers A and B, the pairs are
    // T1-A and T2-A, and T3 and B end up unassigned.
    for (const Truck& truck : trucks) {
        // Points into the local trailers list, which must not change while this is in use.
        const Truck* trailer = nullptr;
        if (truck.trailerId) {
            for (const Truck& candidate : trailers) {
                if (candidate.id == *truck.trailerId) {
                    trailer = &candidate;
                    break;
                }
            }
        }
        if (trailer) {
            result.pairs.append({truck, *trailer});
            paired.insert(trailer->id);
        } else {
            result.unassignedTrucks.append(truck);
        }
    }
    for (const Truck& trailer : trailers) {
        if (!paired.contains(trailer.id))
            result.unassignedTrailers.append(trailer);
    }
    return result;
}

QList<Truck> TractorTrailerGroups::trailersWithId(const QString& id) const
{
    QList<Truck> found;
    for (const Truck& trailer : trailers) {
        if (trailer.id == id)
            found.append(trailer);
    }
    return found;
}

TractorTrailerGroups groupTractorTrailers(const QList<Truck>& vehicles)
{
    TractorTrailerGroups result;
    split(vehicles, result.trucks, result.trailers);
    // May also hold ids of trailers that are not listed; those match nothing below.
    QSet<QString> pulled;
    for (const Truck& truck : result.trucks) {
        if (truck.trailerId)
            pulled.insert(*truck.trailerId);
    }
    for (const Truck& trailer : result.trailers) {
        if (!pulled.contains(trailer.id))
            result.unassignedTrailers.append(trailer);
    }
    return result;
}

QString vehicleMakeModelLine(const Truck& vehicle)
{
    return (vehicle.make.value_or(QString()) + u' ' + vehicle.model.value_or(QString())).trimmed();
}

} // namespace quorvane
