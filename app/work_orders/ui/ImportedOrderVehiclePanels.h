#pragma once

// The vehicle panel of the orders imported from the shippers' tables: this area's truck, trailer
// and driver pickers over the fleet and the carrier's saved drivers, offered to the tariffs' cards.

namespace quorvane {

class AppModules;

void registerImportedOrderVehiclePanels(AppModules& modules);

} // namespace quorvane
