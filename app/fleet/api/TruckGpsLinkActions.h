#pragma once

// What a truck's GPS card may do with the truck's link, offered by the GPS area: clear the saved
// link, list the live GPS vehicles to choose from, let the user pick one, and save the link to a
// vehicle. Optional: without it the card only shows the link and offers none of its actions.
// Every rule of a link (one active link per truck, the company's own accounts) is the backend's.

#include "core/runtime/MeetingPoint.h"
#include "core/runtime/TextPair.h"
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
    // Switches off the truck's oldest active saved link (nothing when it has none) and reads the
    // links again; ends once they are read.
    virtual QCoro::Task<void> clearLink(QString truckId) = 0;
    // The key the GPS dashboard selects a live vehicle by.
    virtual QString vehicleKey(const GpsVehicle& vehicle) const = 0;
    // The live GPS vehicles of the signed-in accounts as last loaded; empty while none are known.
    virtual QList<GpsVehicle> liveVehicles() const = 0;
    // Lets the user choose one of `vehicles` over `parent`, `shown` first; none when closed.
    virtual QCoro::Task<std::optional<GpsVehicle>> pickVehicle(QWidget* parent, std::optional<GpsVehicle> shown,
        QList<GpsVehicle> vehicles) = 0;
    // Links the truck to the vehicle for the enabled GPS accounts and reads the links again; a
    // failure says why in `language`.
    virtual QCoro::Task<void> saveLink(QString truckId, GpsVehicle vehicle, Language language) = 0;
};

inline const OptionalPoint<TruckGpsLinkActions> truckGpsLinkActionsPoint{"truckGpsLinkActions", ProviderScope::account};

} // namespace quorvane
