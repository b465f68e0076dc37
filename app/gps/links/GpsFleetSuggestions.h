#pragma once

// GPS-to-fleet match suggestions: the live vehicles no active link ties to a truck, grouped by
// the plate they carry, each group offered the fleet truck of the same plate (exact), of a
// similar plate (fuzzy) or none (unmatched); exact first, then fuzzy, then unmatched, each by fleet
// plate ignoring case.

#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "gps/links/GpsFleetLinkRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

struct GpsFleetMatchSuggestion {
    // The group's plate, or "vehicle:" and the vehicle key for a vehicle without one.
    QString groupId;
    GpsVehicle representative;
    QString representativeKey;
    QList<GpsVehicle> vehicles;
    // "<provider> • <account label>" once per distinct text.
    QStringList sourceLabels;
    QString fleetPlate;
    std::optional<QString> registration;
    std::optional<Truck> truck;
    GpsFleetMatchSuggestionType type = GpsFleetMatchSuggestionType::unmatched;
};

// A fuzzy plate match counts from this score.
inline constexpr double kFuzzyPlateMatchScore = 0.85;

QList<GpsFleetMatchSuggestion> buildGpsFleetMatchSuggestions(const QHash<QString, QString>& backendAccountIds,
    const QList<Truck>& trucks, const QList<GpsVehicle>& vehicles, const QList<GpsTruckProviderLink>& links);

} // namespace quorvane
