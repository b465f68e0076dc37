#pragma once

// The GPS link actions of a truck's page, offered by the GPS area: the live vehicles to choose
// from, the vehicle picker, linking a truck to a vehicle and clearing its link. Optional: without
// it the page has no live vehicles to link.

#include "core/runtime/MeetingPoint.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class TruckGpsLinkActions {
public:
    virtual ~TruckGpsLinkActions() = default;
    // The vehicles of the current live GPS state; empty without one.
    virtual QList<GpsVehicle> liveVehicles() const = 0;
    // The vehicle the user picks among `vehicles` over `context` (`current` shown as selected);
    // none when cancelled.
    virtual QCoro::Task<std::optional<GpsVehicle>> pickVehicle(QWidget* context, std::optional<GpsVehicle> current,
        QList<GpsVehicle> vehicles) = 0;
    // Stores the truck's active link to the vehicle (the links are read again afterwards); fails with
    // the reason as its text.
    virtual QCoro::Task<void> link(QString truckId, GpsVehicle vehicle) = 0;
    // Switches the truck's first active link off, when it has one.
    virtual QCoro::Task<void> unlink(QString truckId) = 0;
};

inline const OptionalPoint<TruckGpsLinkActions> truckGpsLinkActionsPoint{"truckGpsLinkActions", ProviderScope::account};

} // namespace quorvane
