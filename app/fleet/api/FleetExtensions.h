#pragma once

// What the fleet screens show of other areas: each owning area's module fills its part
// (AppModules::extend); a part left empty leaves that piece out.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif
#include "core/runtime/ProviderContainer.h"

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

// The compact button on a truck's card and page that opens the truck's primary driver link.
struct TruckDriverButton {
    QWidget* widget = nullptr;
    // Points the button at another truck (none: no truck yet).
    std::function<void(const std::optional<Truck>& truck)> setTruck;
};

struct FleetExtensions {
    // Empty: the trucks' cards and pages have no driver button.
    std::function<TruckDriverButton(ProviderContainer& account, std::optional<Truck> truck, QWidget* parent)> driverButton;
    // Chooses and saves a truck's primary driver over `context`, then reloads the vehicle and
    // worker lists; true when it saved. Empty: the table's assign cell does nothing.
    std::function<QCoro::Task<bool>(QWidget* context, ProviderContainer& account, Truck truck)> assignDriver;
};

extern const Provider<FleetExtensions> fleetExtensionsProvider;

} // namespace quorvane
