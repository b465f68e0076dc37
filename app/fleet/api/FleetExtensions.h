#pragma once

// What the fleet screens show of the people area: a truck's primary driver, which the people module
// implements; without it the trucks' cards and pages have no driver button and the table's assign
// cell does nothing.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif
#include "core/runtime/MeetingPoint.h"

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

class FleetExtensions {
public:
    virtual ~FleetExtensions() = default;
    // The driver button of a truck's card or page.
    virtual TruckDriverButton driverButton(ProviderContainer& account, std::optional<Truck> truck, QWidget* parent) const = 0;
    // Chooses and saves a truck's primary driver over `context`, then reloads the vehicle and
    // worker lists; true when it saved.
    virtual QCoro::Task<bool> assignDriver(QWidget* context, ProviderContainer& account, Truck truck) const = 0;
};

inline const OptionalPoint<FleetExtensions> fleetExtensionsPoint{"fleetExtensions"};

} // namespace quorvane
