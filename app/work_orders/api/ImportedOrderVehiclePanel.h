#pragma once

// The truck, trailer and driver of an order imported from a shipper's table, and the panel that
// edits them on its card. The work-order area offers the panel (its own truck, trailer and driver
// pickers over the fleet and the carrier's saved drivers) and declares it here for the tariffs'
// order imports; without it the cards show plain fields.

#include "core/runtime/MeetingPoint.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quorvane {

class ProviderContainer;

// The vehicle and driver of the work order an imported order (Austroterm or Baumit) becomes.
struct ImportedOrderBase {
    QString truckPlate;
    QString trailerPlate;
    QString driverName;
    QString driverPhone;
    // The fleet truck, trailer and worker picked (ids).
    std::optional<QString> pickedTruckId;
    std::optional<QString> pickedTrailerId;
    std::optional<QString> pickedDriverId;
    // A driver the carrier drove with before, picked from its saved drivers.
    std::optional<CustomerDriver> pickedCarrierDriver;
};

// What the panel of one order's card is given.
struct ImportedOrderVehicle : ImportedOrderBase {
    // The order's key and a number raised whenever its values are replaced from outside the card:
    // with the forwarding flag and the carrier they decide when the panel is seeded anew.
    QString key;
    int revision = 0;
    bool forwarded = false;
    std::optional<QString> carrierId;
};

class ImportedOrderVehiclePanels {
public:
    virtual ~ImportedOrderVehiclePanels() = default;
    // The panel of `order` inside `parent`; read-only unless `editable`. Every edit reports the
    // order's vehicle as it stands then.
    virtual QWidget* makePanel(ProviderContainer& account, const ImportedOrderVehicle& order, bool editable, Language language,
        std::function<void(const ImportedOrderVehicle&)> edited, QWidget* parent) const = 0;
};

inline const OptionalPoint<ImportedOrderVehiclePanels> importedOrderVehiclePanelsPoint{"importedOrderVehiclePanels"};

} // namespace quorvane
