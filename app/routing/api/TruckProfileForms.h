#pragma once

// The forms of the truck vehicle profile that routing needs: its stored JSON (inside saved route
// plans), its truck-access settings map (the vehicle part of every route and toll cache key), the
// profile of a fleet vehicle, and a truck combined with its trailer.

#include "core/runtime/Json.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

// The stored form (records::toJson): the 24 keys in declaration order, enumerations by member
// name, tunnelCategory text or null; the vehicle part of the route and approach cache keys.
Json truckVehicleProfileToJson(const TruckVehicleProfile& profile);

// The truck-access settings of the vehicle in the form of a request body (never sent).
Json truckVehicleRoutingRequest(const TruckVehicleProfile& profile);

// A fleet vehicle's profile (weights in kg, dimensions in cm as the fleet stores them).
TruckVehicleProfile truckVehicleProfileFromVehicleData(AxleCount axles, qint64 emptyWeightKg, qint64 heightCm,
    qint64 lengthCm, qint64 maxAxleLoadKg, const QString& profileId, qint64 totalWeightKg, qint64 widthCm);
// A trailer of the fleet as routing sees it: three axles when none are counted, the profile
// "custom" when it has none, a missing figure 0.
TruckVehicleProfile trailerVehicleProfile(const Truck& trailer);

// Two to five; above four is five, below two is two.
AxleCount axleCountFromNumber(qint64 axles);

// The truck with its trailer (or the truck alone, without trailers).
TruckVehicleProfile combineTruckAndTrailerProfiles(const std::optional<TruckVehicleProfile>& trailer,
    const TruckVehicleProfile& truck);

// The routing profile ids of light trucks.
const QList<QString>& lightTruckProfiles();

// The goods lines' weight in kilograms (lines in tonnes counted ×1000).
double totalGoodsWeightKg(const QList<Goods>& goods);

// The profile the editor routes with: the editor's profile combined with the trailer (keeping the
// editor's low-emission approvals and tunnel code), its weight raised by the goods in whole tonnes.
TruckVehicleProfile effectiveVehicleProfile(const TruckVehicleProfile& editorProfile,
    const std::optional<TruckVehicleProfile>& trailer, const QList<Goods>& goods);

} // namespace quorvane

// The stored form is read through records::fromJson<TruckVehicleProfile> and written through
// records::toJson, compiled once with its forms in TruckProfileForms.cpp.
QUORVANE_RECORD_JSON_EXTERN(quorvane::TruckVehicleProfile)
