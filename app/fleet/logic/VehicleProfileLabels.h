#pragma once

// What the vehicle forms show of a vehicle profile: the type choosers' cards, the name after
// "Using: ", and the description card of the truck types that have one.

#include "core/runtime/TextPair.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct VehicleTypeChoice {
    const char* key;
    char16_t icon;
    TextPair name;
};

// The truck type chooser's six cards and the trailer type chooser's seven, in their order.
const QList<VehicleTypeChoice>& truckTypeChoices();
const QList<VehicleTypeChoice>& trailerTypeChoices();

struct VehicleProfileChip {
    const char* key;
    // The same in both languages.
    const char* label;
};

// The narrow editor's preset chips in their order: six truck profiles (no "custom" chip) or seven
// trailer ones.
const QList<VehicleProfileChip>& vehicleProfileChips(bool trailer);

// The profile named in the collapsed technical section: "Custom configuration" for a hand-entered
// truck, "No profile selected" for an identifier the kind does not know.
QString vehicleProfileUsingName(const QString& key, bool trailer, Language language);

struct VehicleProfileDescription {
    TextPair title;
    TextPair text;
    // The picture's path under the assets folder.
    const char* picture;
};

// The description card of a truck type; none for the others (trailers have none).
std::optional<VehicleProfileDescription> vehicleProfileDescription(const QString& key);

} // namespace quorvane
