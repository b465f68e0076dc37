#pragma once

// The values a vehicle form edits, with the rules that change them together: a category that
// drops the make and model, a preset that sets the technical values of the vehicle's kind, the
// fill from a stored vehicle and what a save hands over. The forms' widgets only show these values
// and report changes.

#include "core/runtime/AsyncGuard.h"
#include "domain/fleet/FleetRepositories.h"
#include "fleet/logic/VehiclePresets.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;
struct VehicleModelOption;

class TruckFormState {
public:
    TruckFormState() = default;
    TruckFormState(const TruckFormState&) = default;
    TruckFormState& operator=(const TruckFormState&) = default;
    virtual ~TruckFormState() = default;

    QString plate;
    // "truck", "car" or "trailer"; none until one is chosen.
    std::optional<QString> category;
    std::optional<QString> makeKey;
    std::optional<QString> makeName;
    std::optional<QString> modelKey;
    std::optional<QString> modelName;
    std::optional<qint64> year;
    std::optional<QString> operatorId;
    std::optional<QString> operatorName;
    std::optional<QString> trailerId;
    QString profileKey = QStringLiteral("EUR_TRUCK_7_49T");
    VehicleDimensions technical = newFormDimensions();
    // The stored vehicle being edited, once it was read.
    std::optional<Truck> loadedVehicle;
    bool busy = false;
    bool editing = false;

    // The eight number texts of the light truck preset, Euro 6 and two axles.
    static VehicleDimensions newFormDimensions();

    // A trailer is edited when the stored vehicle is one or the category says so.
    bool isTrailer() const;
    bool isCustomProfile() const { return profileKey == u"custom"; }

    // Another category: the make and model of the old one go; year, operator and trailer stay.
    void chooseCategory(const std::optional<QString>& chosen);
    // A make from the list (key and name), or none when the field is cleared; the model goes.
    void chooseMake(const std::optional<QString>& key, const std::optional<QString>& name);
    // The model field's choice; a typed model counts without its surrounding blanks, a blank one
    // as none.
    void chooseModel(const VehicleModelOption& model);
    // The preset key always; the values only when the key is a preset of the vehicle's kind.
    void applyPreset(const QString& key);

    // The stored vehicle, kept as the loaded one: its values, "trailer" or "truck", a missing
    // profile read as "EUR_TRAILER_TRUCK" and a missing number keeping the new form's text. The
    // make and model keys are found again by the form's catalogue fields.
    virtual void fill(const Truck& truck);
    // A new vehicle of type truck with the given plate.
    void fillPrefill(const QString& prefillPlate);

    // Reads vehicle `truckId` and fills the state from it while `shown` holds; true when it did.
    // A vehicle that cannot be read leaves the state as it was.
    QCoro::Task<bool> loadTruck(ProviderContainer& account, QString truckId, AsyncGuard::Ticket shown);

    // What a save hands over: the plate trimmed, "trailer" or "truck" (a car is a truck), and
    // the operator and trailer only for a vehicle that is not a trailer.
    VehicleValues values() const;
};

} // namespace quorvane
