/*
 * Adds the step order and a category toggle to the form state: moving forward needs canContinue to
 * accept the current step, and moving back is refused only on the first.
 */
#include "fleet/logic/VehicleEditorStepperState.h"

#include "domain/fleet/FleetRows.h"

namespace quorvane {

bool VehicleEditorStepperState::canContinue() const
{
    switch (step) {
    case 0:
        return !plate.trimmed().isEmpty() && category.has_value();
    case 1:
        return makeName && !makeName->isEmpty();
    default:
        return true;
    }
}

bool VehicleEditorStepperState::goNext()
{
    if (!canContinue() || step >= stepCount - 1)
        return false;
    ++step;
    return true;
}

bool VehicleEditorStepperState::goBack()
{
    if (step == 0)
        return false;
    --step;
    return true;
}

void VehicleEditorStepperState::toggleCategory(const std::optional<QString>& chosen)
{
    // Choosing the current category again clears it.
    chooseCategory(chosen == category ? std::nullopt : chosen);
}

void VehicleEditorStepperState::fill(const Truck& truck)
{
    // The base fill runs first, so the assignments after it have the last word.
    TruckFormState::fill(truck);
    modelKey = truck.model;
    loadedVehicle.reset();
}

} // namespace quorvane
