#pragma once

#include "fleet/ui/FleetScreenContext.h"
#include "fleet/ui/FleetWidthSwitch.h"

#include <QString>

#include <optional>

namespace quorvane {

// The page of "/transport/fleet/add" and "/transport/fleet/edit/<id>": the single-page form from
// 600 px on, the three-step editor below. Crossing the width starts the other form afresh (an
// edit loads the vehicle again); what was typed into the old one is dropped.
class VehicleFormPage : public FleetWidthSwitch {
    Q_OBJECT
public:
    VehicleFormPage(FleetScreenContext context, std::optional<QString> truckId, QWidget* parent = nullptr);
};

} // namespace quorvane
