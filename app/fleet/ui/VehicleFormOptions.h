#pragma once

// How the vehicle form page was opened: by its routes (add, or edit with the vehicle's id), or
// pushed by another screen that fills in a new truck and waits for the saved vehicle. Light on
// includes: moc reads the form headers that hold these.

#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

class AppRouter;
struct Truck;

// A new truck with this plate; make, model, year and operator start empty.
struct VehicleFormPrefill {
    QString plateNumber;
};

struct VehicleFormOptions {
    // Present: the vehicle to edit.
    std::optional<QString> truckId;
    std::optional<VehicleFormPrefill> prefill;
    // The page closes after a save or when the user leaves, instead of going to the fleet list,
    // and tells `onResult` once: the saved vehicle, or none when it closes without one.
    bool returnsResult = false;
    std::function<void(const std::optional<Truck>&)> onResult;
};

// Pushes the add page over the current one, filled from `prefill`; `onResult` hears once what
// became of it.
void pushVehicleFormForResult(AppRouter& router, VehicleFormPrefill prefill,
    std::function<void(const std::optional<Truck>&)> onResult);

} // namespace quorvane
