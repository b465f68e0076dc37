#pragma once

// What the fleet shows of the GPS vehicles tied to its trucks, offered by the GPS area: for each
// truck the live vehicle its link (or, without an active link, its unique plate) points to, how it
// was found and the provider's and account's names. Optional: without it every truck stands alone.

#include "core/runtime/MeetingPoint.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct FleetTruckGpsLink {
    std::optional<GpsVehicle> gpsVehicle;
    FleetGpsLinkSource linkSource = FleetGpsLinkSource::unassigned;
    QString providerLabel;
    QString accountLabel;
};

class FleetGpsLinks {
public:
    virtual ~FleetGpsLinks() = default;
    // Truck id -> its GPS link, for the trucks that have one (a truck left out is unassigned).
    // `ref` is the reading provider's: what the answer comes from is watched through it.
    virtual QHash<QString, FleetTruckGpsLink> linksOfTrucks(Ref& ref, const QList<Truck>& trucks) const = 0;
};

inline const OptionalPoint<FleetGpsLinks> fleetGpsLinksPoint{"fleetGpsLinks", ProviderScope::account};

} // namespace quorvane
