#pragma once

#include "fleet/ui/FleetScreenContext.h"
#include "fleet/ui/FleetWidthSwitch.h"
#include "fleet/ui/VehicleFormOptions.h"

namespace quorvane {

// The page of "/transport/fleet/add" and "/transport/fleet/edit/<id>": the single-page form from
// 600 px on, the three-step editor below. Crossing the width starts the other form afresh (an
// edit loads the vehicle again, a prefill fills it again); what was typed into the old one is
// dropped. A page opened for its result that goes without a saved vehicle reports none.
class VehicleFormPage : public FleetWidthSwitch {
    Q_OBJECT
public:
    VehicleFormPage(FleetScreenContext context, VehicleFormOptions options, QWidget* parent = nullptr);
    ~VehicleFormPage() override;

private:
    struct Wrapped {};
    VehicleFormPage(FleetScreenContext context, VehicleFormOptions options, QWidget* parent, Wrapped);

    // Tells the opener of a page opened for its result; nothing once it was told.
    std::function<void(const std::optional<Truck>&)> m_report;
};

} // namespace quorvane
