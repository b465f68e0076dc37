/*
 * Defines the provider through which the fleet's extension object is read.
 */
#include "fleet/api/FleetExtensions.h"

namespace quorvane {

const Provider<FleetExtensions> fleetExtensionsProvider{"fleetExtensions", [](Ref&) { return FleetExtensions{}; }};

} // namespace quorvane
