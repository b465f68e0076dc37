/*
 * Holds the input of the vehicle form as it moves through its steps and turns it into values to
 * save. fill loads an existing vehicle and fillPrefill starts a truck from a plate; chooseCategory
 * and chooseMake clear the choices that depend on them. goNext moves on only when canContinue
 * accepts the current step, and values reads the result back out.
 */
#include "fleet/logic/VehicleEditorState.h"

#include "core/data/FleetRows.h"

namespace quorvane {

VehicleDimensions VehicleEditorState::newFormSpecs()
{
    VehicleDimensions specs = applyVehiclePreset({}, QStringLiteral("EUR_TRUCK_7_49T"), false);
    // Set after the preset, so these two hold whatever the preset brings.
    specs.emissionClass = EmissionClass::euro6;
    specs.axleCount = AxleCount::two;
    return specs;
}

bool VehicleEditorState::canContinue() const
{
    // A plate of blanks only does not pass, and the steps after the second ask for nothing.
    switch (step) {
    case 0:
        return !plate.trimmed().isEmpty() && category.has_value();
    case 1:
        return makeName && !makeName->isEmpty();
    default:
        return true;
    }
}

bool VehicleEditorState::goNext()
{
    if (!canContinue() || step >= stepCount - 1)
        return false;
    ++step;
    return true;
}

bool VehicleEditorState::goBack()
{
    if (step == 0)
        return false;
    --step;
    return true;
}

void VehicleEditorState::chooseCategory(const std::optional<QString>& chosen)
{
    // Choosing the current category again clears it. Make and model are cleared in either case.
    category = chosen == category ? std::nullopt : chosen;
    makeKey.reset();
    makeName.reset();
    modelKey.reset();
    modelName.reset();
}

void VehicleEditorState::chooseMake(const std::optional<QString>& key, const std::optional<QString>& name)
{
    makeKey = key;
    makeName = name;
    // The model belongs to the previous make, so it goes even when the same make is chosen again.
    modelKey.reset();
    modelName.reset();
}

void VehicleEditorState::chooseModel(const std::optional<QString>& name)
{
    modelKey = name;
    modelName = name;
}

void VehicleEditorState::applyPreset(const QString& key)
{
    profileKey = key;
    specs = applyVehiclePreset(specs, key, isTrailer());
}

void VehicleEditorState::fill(const Truck& truck)
{
    plate = truck.plateNumber;
    category = isTruck(truck) ? QStringLiteral("truck") : QStringLiteral("trailer");
    // Only the make's name is taken from the vehicle; a key left from an earlier choice might not
    // belong to it.
    makeKey.reset();
    makeName = truck.make;
    modelKey = truck.model;
    modelName = truck.model;
    year = truck.year;
    operatorId = truck.workerId;
    operatorName = truck.workerName;
    trailerId = truck.trailerId;
    profileKey = truck.vehicleProfile.value_or(QStringLiteral("EUR_TRAILER_TRUCK"));
    specs.emissionClass = truck.emissionClass.value_or(EmissionClass::euro6);
    specs.axleCount = truck.axleCount.value_or(AxleCount::two);
    // This array and texts run in the same order, so an index means the same measure in both: a
    // stored height of 400 becomes "400" in heightCm. A missing value leaves the text already
    // there.
    const std::optional<qint64> stored[] = {truck.heightCm, truck.lengthCm, truck.widthCm, truck.heightAboveFrontAxleCm,
        truck.maxAxleLoadKg, truck.emptyWeightKg, truck.totalPermittedWeightKg, truck.technicallyPermittedWeightKg};
    QString* texts[] = {&specs.heightCm, &specs.lengthCm, &specs.widthCm, &specs.heightAboveFrontAxleCm,
        &specs.maxAxleLoadKg, &specs.emptyWeightKg, &specs.totalPermittedWeightKg, &specs.technicallyPermittedWeightKg};
    for (int i = 0; i < 8; ++i) {
        if (stored[i])
            *texts[i] = QString::number(*stored[i]);
    }
}

void VehicleEditorState::fillPrefill(const QString& prefillPlate)
{
    plate = prefillPlate;
    category = QStringLiteral("truck");
    makeName.reset();
    modelKey.reset();
    modelName.reset();
    year.reset();
    operatorId.reset();
    operatorName.reset();
}

VehicleValues VehicleEditorState::values() const
{
    VehicleValues values;
    values.plateNumber = plate.trimmed();
    values.vehicleType = isTrailer() ? QStringLiteral("trailer") : QStringLiteral("truck");
    values.make = makeName;
    values.model = modelName;
    values.year = year;
    // A trailer is saved without worker and trailer id, even when the form still holds them.
    if (!isTrailer()) {
        values.workerId = operatorId;
        values.workerName = operatorName;
        values.trailerId = trailerId;
    }
    values.emissionClass = specs.emissionClass;
    values.axleCount = specs.axleCount;
    const QString* texts[] = {&specs.heightCm, &specs.lengthCm, &specs.widthCm, &specs.heightAboveFrontAxleCm,
        &specs.maxAxleLoadKg, &specs.emptyWeightKg, &specs.totalPermittedWeightKg, &specs.technicallyPermittedWeightKg};
    // Same order as texts: a new measure goes into both arrays at the same place, and the loop's
    // count of 8 has to follow.
    std::optional<qint64>* numbers[] = {&values.heightCm, &values.lengthCm, &values.widthCm, &values.heightAboveFrontAxleCm,
        &values.maxAxleLoadKg, &values.emptyWeightKg, &values.totalPermittedWeightKg, &values.technicallyPermittedWeightKg};
    for (int i = 0; i < 8; ++i)
        *numbers[i] = parseWholeNumber(*texts[i]);
    values.vehicleProfile = profileKey;
    return values;
}

} // namespace quorvane
