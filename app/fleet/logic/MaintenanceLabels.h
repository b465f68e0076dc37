#pragma once

// Small maintenance pieces the fleet's maintenance views share: the label of a maintenance type
// and the parts total of a record.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"

#include <optional>

namespace quorvane {

// A custom name that is not blank wins for every type; otherwise the type's label. These labels
// are the UI's own ("Oil change"), not the English names the service-due warnings use.
QString maintenanceTypeLabel(Language language, MaintenanceType type, const std::optional<QString>& customName = {});

// The parts replaced: each part's cost (none counts 0) times its quantity (none counts 1).
double partsTotal(const MaintenanceRecord& record);

} // namespace quorvane
