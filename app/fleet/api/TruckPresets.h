#pragma once

// The standard truck presets: the vehicle profiles whose dimensions, weights and axles fill a
// truck record, for the fleet's forms and for trucks other areas create.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/RoutingEnums.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct TruckPreset {
    const char* key;
    int heightCm, lengthCm, widthCm, heightAboveFrontAxleCm;
    int maxAxleLoadKg, emptyWeightKg, totalPermittedWeightKg, technicallyPermittedWeightKg;
    AxleCount axles;
    TextPair name;
};

// The truck presets in declaration order (the chooser offers all but EUR_TRAILER_TRUCK).
const QList<TruckPreset>& truckPresets();
std::optional<TruckPreset> truckPreset(const QString& key);

} // namespace quorvane
