#pragma once

#include "core/models/Record.h"
#include "domain/catalogue/RoutingEnums.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The vehicle (a truck alone or with its trailer) of every route, toll and truck-access request.
// Weights are whole tonnes (weight, maxAxleWeight) or kilograms (emptyWeight and the permitted
// weights); dimensions are whole centimetres.
struct TruckVehicleProfile {
    QUORVANE_RECORD(TruckVehicleProfile,
        (AxleCount) axles,
        (qint64) weight,
        (qint64) maxAxleWeight,
        (qint64) maxHeight,
        (EmissionClass) euroNorm,
        (QString) co2Class,
        (RoutingMode) routingMode,
        (bool) considerTraffic,
        (bool) avoidTolls,
        (QList<QString>) shippedHazardousGoods,
        (std::optional<QString>) tunnelCategory,
        (QList<QString>) excludeCountries,
        (FuelType) fuelType,
        (double) fuelConsumption,
        (qint64) length,
        (qint64) width,
        (qint64) heightAboveFrontAxle,
        (qint64) emptyWeight,
        (qint64) totalPermittedWeight,
        (qint64) totalTechnicallyPermittedWeight,
        (QString) profile,
        (qint64) trailerCount,
        (QList<LowEmissionZoneApproval>) lowEmissionZoneApprovals,
        (TunnelRestrictionCode) tunnelRestrictionCode)

    // The profile the editor starts with: a five-axle 40 t articulated truck.
    static TruckVehicleProfile standard();

    // A multi-line summary ("Vehicle Configuration:" and one "  - " line per setting, ending with
    // a line break). The unit words are fixed labels; the numbers are printed as held.
    QString ownTextForm() const;
};

} // namespace quorvane
