#include "fleet/logic/VehicleEditorStepperState.h"

#include "fleet/logic/VehicleCatalogue.h"

#include "core/data/FleetRows.h"

namespace quorvane {

VehicleDimensions VehicleEditorStepperState::newFormDimensions()
{
    VehicleDimensions technical = applyVehiclePreset({}, QStringLiteral("EUR_TRUCK_7_49T"), false);
    technical.emissionClass = EmissionClass::euro6;
    technical.axleCount = AxleCount::two;
    return technical;
}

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

void VehicleEditorStepperState::chooseCategory(const std::optional<QString>& chosen)
{
    category = chosen == category ? std::nullopt : chosen;
    makeKey.reset();
    makeName.reset();
    modelKey.reset();
    modelName.reset();
}

void VehicleEditorStepperState::chooseMake(const std::optional<QString>& key, const std::optional<QString>& name)
{
    makeKey = key;
    makeName = name;
    modelKey.reset();
    modelName.reset();
}

void VehicleEditorStepperState::chooseModel(const std::optional<QString>& name)
{
    modelKey = name;
    modelName = name;
}

void VehicleEditorStepperState::applyPreset(const QString& key)
{
    profileKey = key;
    technical = applyVehiclePreset(technical, key, isTrailer());
}

void VehicleEditorStepperState::fill(const Truck& truck)
{
    plate = truck.plateNumber;
    category = isTruck(truck) ? QStringLiteral("truck") : QStringLiteral("trailer");
    makeKey.reset();
    makeName = truck.make;
    modelKey = truck.model;
    modelName = truck.model;
    year = truck.year;
    operatorId = truck.workerId;
    operatorName = truck.workerName;
    trailerId = truck.trailerId;
    profileKey = truck.vehicleProfile.value_or(QStringLiteral("EUR_TRAILER_TRUCK"));
    technical.emissionClass = truck.emissionClass.value_or(EmissionClass::euro6);
    technical.axleCount = truck.axleCount.value_or(AxleCount::two);
    const std::optional<qint64> stored[] = {truck.heightCm, truck.lengthCm, truck.widthCm, truck.heightAboveFrontAxleCm,
        truck.maxAxleLoadKg, truck.emptyWeightKg, truck.totalPermittedWeightKg, truck.technicallyPermittedWeightKg};
    QString* texts[] = {&technical.heightCm, &technical.lengthCm, &technical.widthCm, &technical.heightAboveFrontAxleCm,
        &technical.maxAxleLoadKg, &technical.emptyWeightKg, &technical.totalPermittedWeightKg, &technical.technicallyPermittedWeightKg};
    for (int i = 0; i < 8; ++i) {
        if (stored[i])
            *texts[i] = QString::number(*stored[i]);
    }
}

void VehicleEditorStepperState::fillPrefill(const QString& prefillPlate)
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

VehicleValues VehicleEditorStepperState::values() const
{
    VehicleValues values;
    values.plateNumber = plate.trimmed();
    values.vehicleType = normalizeVehicleKind(category.value_or(QString()));
    values.make = makeName;
    values.model = modelName;
    values.year = year;
    if (!isTrailer()) {
        values.workerId = operatorId;
        values.workerName = operatorName;
        values.trailerId = trailerId;
    }
    values.emissionClass = technical.emissionClass;
    values.axleCount = technical.axleCount;
    const QString* texts[] = {&technical.heightCm, &technical.lengthCm, &technical.widthCm, &technical.heightAboveFrontAxleCm,
        &technical.maxAxleLoadKg, &technical.emptyWeightKg, &technical.totalPermittedWeightKg, &technical.technicallyPermittedWeightKg};
    std::optional<qint64>* numbers[] = {&values.heightCm, &values.lengthCm, &values.widthCm, &values.heightAboveFrontAxleCm,
        &values.maxAxleLoadKg, &values.emptyWeightKg, &values.totalPermittedWeightKg, &values.technicallyPermittedWeightKg};
    for (int i = 0; i < 8; ++i)
        *numbers[i] = parseWholeNumber(*texts[i]);
    values.vehicleProfile = profileKey;
    return values;
}

} // namespace quorvane
