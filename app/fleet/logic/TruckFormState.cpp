/*
 * Holds the rules that move vehicle values between a stored record, an editable form and a save.
 * Numbers are kept as text while edited: `fill` writes them from the record and `values` parses
 * them back. Whether the vehicle counts as a trailer is worked out anew at each use and steers
 * both the preset and which fields a save carries, so the category or loaded vehicle must be set
 * before either.
 */
#include "fleet/logic/TruckFormState.h"

#include "core/runtime/ProviderContainer.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/VehicleCatalogue.h"

namespace quorvane {

VehicleDimensions TruckFormState::newFormDimensions()
{
    // Starts from empty dimensions and applies the preset as for a non-trailer. Emission class and
    // axle count are set afterwards, so these two values hold whatever the preset brings.
    VehicleDimensions technical = applyVehiclePreset({}, QStringLiteral("EUR_TRUCK_7_49T"), false);
    technical.emissionClass = EmissionClass::euro6;
    technical.axleCount = AxleCount::two;
    return technical;
}

bool TruckFormState::isTrailer() const
{
    // A loaded trailer stays one even if `category` is changed later. With no category and nothing
    // loaded the result is false.
    return (loadedVehicle && !isTruck(*loadedVehicle)) || category == u"trailer";
}

void TruckFormState::chooseCategory(const std::optional<QString>& chosen)
{
    category = chosen;
    makeKey.reset();
    makeName.reset();
    modelKey.reset();
    modelName.reset();
}

void TruckFormState::chooseMake(const std::optional<QString>& key, const std::optional<QString>& name)
{
    makeKey = key;
    makeName = name;
    modelKey.reset();
    modelName.reset();
}

void TruckFormState::chooseModel(const VehicleModelOption& model)
{
    // Key and name are trimmed separately, so one can end up as none while the other is kept: key
    // "  " with name " abc " gives no key and the name "abc".
    const auto trimmed = [](const std::optional<QString>& text) {
        return text && !text->trimmed().isEmpty() ? std::optional(text->trimmed()) : std::nullopt;
    };
    modelKey = trimmed(model.key);
    modelName = trimmed(model.name);
}

void TruckFormState::applyPreset(const QString& key)
{
    profileKey = key;
    technical = applyVehiclePreset(technical, key, isTrailer());
}

void TruckFormState::fill(const Truck& truck)
{
    loadedVehicle = truck;
    plate = truck.plateNumber;
    category = isTruck(truck) ? QStringLiteral("truck") : QStringLiteral("trailer");
    makeKey.reset();
    makeName = truck.make;
    modelKey.reset();
    modelName = truck.model;
    year = truck.year;
    operatorId = truck.workerId;
    operatorName = truck.workerName;
    trailerId = truck.trailerId;
    profileKey = truck.vehicleProfile.value_or(QStringLiteral("EUR_TRAILER_TRUCK"));
    technical.emissionClass = truck.emissionClass.value_or(EmissionClass::euro6);
    technical.axleCount = truck.axleCount.value_or(AxleCount::two);
    // Entries pair by index with `vehicleNumberTexts`, whose size drives the loop, so a new number
    // needs its place in both, and in the array in `values`. A missing number leaves the text
    // already in `technical`.
    const std::optional<qint64> stored[] = {truck.heightCm, truck.lengthCm, truck.widthCm, truck.heightAboveFrontAxleCm,
        truck.maxAxleLoadKg, truck.emptyWeightKg, truck.totalPermittedWeightKg, truck.technicallyPermittedWeightKg};
    for (std::size_t i = 0; i < vehicleNumberTexts.size(); ++i) {
        if (stored[i])
            technical.*vehicleNumberTexts[i] = QString::number(*stored[i]);
    }
}

void TruckFormState::fillPrefill(const QString& prefillPlate)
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

QCoro::Task<bool> TruckFormState::loadTruck(ProviderContainer& account, QString truckId, AsyncGuard::Ticket shown)
{
    // `account` is used only before the wait. `shown` is a by-value parameter and lives in the
    // coroutine frame, so it can be tested afterwards before any member is touched.
    auto task = account.read(trucksRepositoryProvider).fetchTruck(std::move(truckId));
    const std::optional<Truck> truck = co_await std::move(task);
    // The form may have closed while the vehicle was read; its state went with it.
    if (!shown || !truck)
        co_return false;
    fill(*truck);
    co_return true;
}

VehicleValues TruckFormState::values() const
{
    VehicleValues values;
    values.plateNumber = plate.trimmed();
    values.vehicleType = normalizeVehicleKind(category.value_or(QString()));
    values.make = makeName;
    values.model = modelName;
    values.year = year;
    // For a trailer these three are not copied, even if the form still holds an operator or
    // trailer from an earlier choice.
    if (!isTrailer()) {
        values.workerId = operatorId;
        values.workerName = operatorName;
        values.trailerId = trailerId;
    }
    values.emissionClass = technical.emissionClass;
    values.axleCount = technical.axleCount;
    // Pointers to the fields of the local result, in the same order as the array in `fill`;
    // swapping two would save one measure as another.
    std::optional<qint64>* numbers[] = {&values.heightCm, &values.lengthCm, &values.widthCm, &values.heightAboveFrontAxleCm,
        &values.maxAxleLoadKg, &values.emptyWeightKg, &values.totalPermittedWeightKg, &values.technicallyPermittedWeightKg};
    for (std::size_t i = 0; i < vehicleNumberTexts.size(); ++i)
        *numbers[i] = parseWholeNumber(technical.*vehicleNumberTexts[i]);
    values.vehicleProfile = profileKey;
    return values;
}

} // namespace quorvane
