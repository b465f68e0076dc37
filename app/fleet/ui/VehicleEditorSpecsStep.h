#pragma once

// The vehicle editor's technical-data step: the presets, the dimension, weight and other cards.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "fleet/logic/VehicleCatalogue.h"
#include "fleet/logic/VehicleEditorStepperState.h"
#endif

#include "fleet/ui/VehicleEditorSections.h"

#include <QFrame>
#include <QWidget>
#include <functional>

namespace quorvane {

// The emission class (not for a trailer) and the number of axles.
class VehicleOtherSpecsCard : public QFrame {
    Q_OBJECT
public:
    VehicleOtherSpecsCard(bool trailer, EmissionClass emission, AxleCount axles, bool busy,
        std::function<void(EmissionClass)> emissionChosen, std::function<void(AxleCount)> axleCountChosen,
        QWidget* parent = nullptr);
};

// Step 3 of 3: the presets, the dimension and weight cards for a hand-entered ("custom") profile
// only, and the other values.
class VehicleEditorSpecsStep : public QWidget {
    Q_OBJECT
public:
    VehicleEditorSpecsStep(const VehicleEditorStepperState& state, bool busy, QWidget* parent = nullptr);

signals:
    void presetChosen(const QString& key);
    void numberEdited(quorvane::VehicleDimensionField field, const QString& digits);
    void emissionChosen(quorvane::EmissionClass value);
    void axleCountChosen(quorvane::AxleCount value);
};

} // namespace quorvane
