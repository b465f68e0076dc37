#pragma once

// The vehicle editor's cards of dimensions and of weights.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "fleet/logic/VehicleCatalogue.h"
#include "fleet/logic/VehicleEditorStepperState.h"
#endif

#include <QFrame>
#include <QWidget>
#include <functional>

namespace quorvane {

// Height, length, width and (not for a trailer) height above the front axle; its subtitle the
// first three as typed, joined by " x ".
class VehicleDimensionsCard : public QFrame {
    Q_OBJECT
public:
    VehicleDimensionsCard(bool trailer, const VehicleDimensions& values, bool busy,
        std::function<void(QString VehicleDimensions::*, const QString&)> edited, QWidget* parent = nullptr);
};

// Empty weight, max axle load, total and technically permitted weight.
class VehicleWeightsCard : public QFrame {
    Q_OBJECT
public:
    VehicleWeightsCard(const VehicleDimensions& values, bool busy,
        std::function<void(QString VehicleDimensions::*, const QString&)> edited, QWidget* parent = nullptr);
};

} // namespace quorvane
