#pragma once

// The sections of the three steps of the narrow vehicle editor and the controls they are made of.
// Each shows values the editor's state holds and reports changes through its signals; the editor
// stores them and builds the step anew. While the editor is busy every control is disabled.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "fleet/logic/VehicleCatalogue.h"
#include "fleet/logic/VehicleEditorStepperState.h"
#endif

#include <QWidget>
#include <functional>
#include <optional>

namespace quorvane {

// One of the technical values typed as digits.
using VehicleDimensionField = QString VehicleDimensions::*;

// One choice chip per category (truck, car, trailer); tapping the chosen one reports none.
class VehicleTypeChips : public QWidget {
    Q_OBJECT
public:
    VehicleTypeChips(const std::optional<QString>& category, bool busy,
        std::function<void(const std::optional<QString>&)> chosen, QWidget* parent = nullptr);
};

// Step 1 of 3: the plate (letters turned into capitals as they are typed) and the category.
class VehicleEditorBasicInfoStep : public QWidget {
    Q_OBJECT
public:
    VehicleEditorBasicInfoStep(const VehicleEditorStepperState& state, bool busy, QWidget* parent = nullptr);

signals:
    void plateEdited(const QString& plate);
    void categoryChosen(const std::optional<QString>& category);
};

} // namespace quorvane
