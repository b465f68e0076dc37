#pragma once

// The vehicle forms' type choosers: one row of equal cards, one per vehicle profile of a kind, the
// selected one raised. TruckTypeChooser offers the six truck types, TrailerTypeChooser the seven
// trailer types.

#include "fleet/ui/FlowGrid.h"
#include "fleet/ui/VehicleTypeChooser.h"

#include <QString>

namespace quorvane {

class TruckTypeChooser : public VehicleTypeChooser {
    Q_OBJECT
public:
    explicit TruckTypeChooser(const QString& selected = {}, QWidget* parent = nullptr);
};

class TrailerTypeChooser : public VehicleTypeChooser {
    Q_OBJECT
public:
    explicit TrailerTypeChooser(const QString& selected = {}, QWidget* parent = nullptr);
};

} // namespace quorvane
