#pragma once

// The values of the three-step vehicle editor of narrow windows and the rules that move between
// its steps. The editor's widgets only show these values and report changes.

#include "fleet/logic/TruckFormState.h"

namespace quorvane {

// The values of the wide form, held the way the narrow editor holds them: no stored vehicle is
// kept (its kind is its category alone) and the model's name is its key as well.
class VehicleEditorStepperState : public TruckFormState {
public:
    static constexpr int stepCount = 3;

    int step = 0;

    // Step 0 needs a plate that is not blank and a category; step 1 a make name; step 2 nothing.
    bool canContinue() const;
    // One step forward when the current one is complete; false otherwise (and on the last step,
    // where the editor saves instead).
    bool goNext();
    // One step back; false on the first step, where the editor is left instead.
    bool goBack();

    // A category chip: choosing the chosen one again clears it. Make and model go either way.
    void toggleCategory(const std::optional<QString>& chosen);

    // The wide form's fill, with the model key from the stored model and no stored vehicle kept.
    void fill(const Truck& truck) override;
};

} // namespace quorvane
