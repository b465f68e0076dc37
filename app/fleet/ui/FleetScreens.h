#pragma once

#include "fleet/ui/FleetScreenContext.h"

namespace quorvane {

class PageRegistry;

// Registers "/transport/fleet", "/transport/fleet/add", "/transport/fleet/edit/:id" and
// "/transport/fleet/trucks/:id".
void registerFleetScreens(PageRegistry& pages, FleetScreenContext context);

} // namespace quorvane
