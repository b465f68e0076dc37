#pragma once

#include "core/runtime/TextPair.h"
#include "domain/catalogue/RoutingEnums.h"
#include "fleet/api/TruckPresets.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace quorvane {

struct TrailerPreset {
    const char* key;
    int heightCm, lengthCm, widthCm;
    int maxAxleLoadKg, emptyWeightKg, totalPermittedWeightKg;
    TextPair name;
};

const QList<TrailerPreset>& trailerPresets();
std::optional<TrailerPreset> trailerPreset(const QString& key);

// The eight number fields of a vehicle form, as their texts.
struct VehicleDimensions {
    QString heightCm, lengthCm, widthCm, heightAboveFrontAxleCm;
    QString maxAxleLoadKg, emptyWeightKg, totalPermittedWeightKg, technicallyPermittedWeightKg;
    EmissionClass emissionClass = EmissionClass::euro6;
    AxleCount axleCount = AxleCount::two;
    bool operator==(const VehicleDimensions&) const = default;
};

// The eight number texts in the forms' order: the four dimensions, then maximum axle load, empty,
// total permitted and technically permitted weight.
inline constexpr std::array<QString VehicleDimensions::*, 8> vehicleNumberTexts = {&VehicleDimensions::heightCm,
    &VehicleDimensions::lengthCm, &VehicleDimensions::widthCm, &VehicleDimensions::heightAboveFrontAxleCm,
    &VehicleDimensions::maxAxleLoadKg, &VehicleDimensions::emptyWeightKg, &VehicleDimensions::totalPermittedWeightKg,
    &VehicleDimensions::technicallyPermittedWeightKg};

// Applies a preset to the fields: a truck preset sets all eight, Euro 6 and its axles; a
// trailer preset sets its six, height above front axle "0", the technically permitted weight to
// the total, three axles, and keeps the emission class. An unknown key changes nothing.
VehicleDimensions applyVehiclePreset(VehicleDimensions fields, const QString& key, bool trailer);

// A whole number in base 10 from a field's text; none when empty or not a number.
std::optional<qint64> parseWholeNumber(const QString& text);

} // namespace quorvane
