#pragma once

// The section each truck's page shows, remembered per truck while the page's state lives.

#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FleetEnums.h"

#include <QString>

#include <optional>

namespace quorvane {

// The member named exactly by the page's `section` query, else overview ("Documents" is not
// "documents").
TruckDetailsTab truckDetailsTabOfQuery(const std::optional<QString>& section);

// The selected section of the wide and of the narrow page, per truck id; overview at first.
extern const ProviderFamily<TruckDetailsTab, QString> truckDetailsTabProvider;
extern const ProviderFamily<MobileTruckDetailsTab, QString> mobileTruckDetailsTabProvider;

} // namespace quorvane
