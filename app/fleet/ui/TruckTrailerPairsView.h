#pragma once

#include "fleet/ui/VehicleListView.h"

namespace quorvane {

// The wide fleet screen's Assignments: the connected truck-trailer pairs side by side, then the
// unassigned trucks and trailers in two columns, or an empty state when no vehicle is given.
class TruckTrailerPairsView : public VehicleListView {
    Q_OBJECT
public:
    explicit TruckTrailerPairsView(std::function<void(const Truck&)> onOpen, QWidget* parent = nullptr);

protected:
    void build(QWidget* content) override;
};

} // namespace quorvane
