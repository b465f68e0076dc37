#pragma once

// The values of the three-step vehicle editor of narrow windows and the rules that move between
// its steps. The editor's widgets only show these values and report changes.

#include "core/data/FleetRepositories.h"
#include "fleet/logic/VehiclePresets.h"

#include <QString>

#include <optional>

namespace quorvane {

struct Truck;

class VehicleEditorStepperState {
public:
    static constexpr int stepCount = 3;

    int step = 0;
    QString plate;
    // "truck", "car" or "trailer"; none until a chip is chosen.
    std::optional<QString> category;
    std::optional<QString> makeKey;
    std::optional<QString> makeName;
    // The editor keeps the model's name as its key as well.
    std::optional<QString> modelKey;
    std::optional<QString> modelName;
    std::optional<qint64> year;
    std::optional<QString> operatorId;
    std::optional<QString> operatorName;
    std::optional<QString> trailerId;
    QString profileKey = QStringLiteral("EUR_TRUCK_7_49T");
    VehicleDimensions technical = newFormDimensions();

    // The eight number texts, Euro 6 and two axles of a new form.
    static VehicleDimensions newFormDimensions();

    bool isTrailer() const { return category == u"trailer"; }
    bool isCustomProfile() const { return profileKey == u"custom"; }

    // Step 0 needs a plate that is not blank and a category; step 1 a make name; step 2 nothing.
    bool canContinue() const;
    // One step forward when the current one is complete; false otherwise (and on the last step,
    // where the editor saves instead).
    bool goNext();
    // One step back; false on the first step, where the editor is left instead.
    bool goBack();

    // A category chip: choosing the chosen one again clears it. Make and model go either way.
    void chooseCategory(const std::optional<QString>& chosen);
    // A make from the list (key and name), or none when the field is cleared; the model goes.
    void chooseMake(const std::optional<QString>& key, const std::optional<QString>& name);
    void chooseModel(const std::optional<QString>& name);
    // The preset key always; the values only when the key is a preset of the vehicle's kind.
    void applyPreset(const QString& key);

    // The stored vehicle: its values, the model key from its model; a missing profile reads as
    // "EUR_TRAILER_TRUCK" and a missing number keeps the new form's text.
    void fill(const Truck& truck);
    // A new vehicle of type truck with the given plate.
    void fillPrefill(const QString& prefillPlate);

    // What a save hands over: the plate trimmed, "trailer" or "truck" (a car is a truck), and
    // the operator and trailer only for a vehicle that is not a trailer.
    VehicleValues values() const;
};

} // namespace quorvane
