#pragma once

#include "fleet/ui/TapFrame.h"

// moc cannot expand the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif

#include <functional>

namespace quorvane {

// One vehicle of the truck-trailer views: trucks in the primary container colours with a truck
// icon, trailers in the secondary ones with a hitch, so the kinds are told apart at a glance. A
// full card (280 px, in a pair) adds the make and model and a truck's driver; a compact one fills
// its column with the plate alone. A tap anywhere opens the vehicle.
class AssignmentVehicleCard : public TapFrame {
    Q_OBJECT
public:
    AssignmentVehicleCard(const Truck& vehicle, bool full, std::function<void(const Truck&)> onOpen, QWidget* parent);

    const Truck& vehicle() const { return m_vehicle; }
    bool isFull() const { return m_full; }

private:
    Truck m_vehicle;
    bool m_full;
};

} // namespace quorvane
