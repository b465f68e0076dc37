#pragma once

// What the compact fleet list shows of a vehicle, and the chips of the filters in force: the
// rules of the narrow layout, kept apart from its widgets.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/FleetFilters.h"

#include <QList>
#include <QString>

namespace quorvane {

enum class CompactRowAccent { danger, lightNeutral, darkNeutral };

struct CompactVehicleRowTexts {
    QString subtitle;
    QString detail;
    CompactRowAccent accent = CompactRowAccent::lightNeutral;
    int warningCount = 0;
    bool warningAlert = false;
};

// Make and model that are present ("Trailer" for a trailer without both, in both languages);
// the mileage in whole km when above 0 and the year, joined by " - "; the accent of the warnings.
CompactVehicleRowTexts compactVehicleRowTexts(const TruckViewModel& model);

struct FleetFilterChip {
    QString id;
    QString label;
    // The filters with only this chip's group reset.
    FleetFilters without;
};

// One chip per group in force, in the fixed order of the strip; maintenance-only and the sort
// order have none.
QList<FleetFilterChip> fleetActiveFilterChips(const FleetFilters& filters, Language language);

} // namespace quorvane
