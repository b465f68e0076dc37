#pragma once

namespace quorvane {

class AppModules;

// The work orders the address book's loading statistics and the customer profiles read, and the
// frame the people area reviews drivers' scans in.
void registerWorkOrdersModule(AppModules& modules);

} // namespace quorvane
