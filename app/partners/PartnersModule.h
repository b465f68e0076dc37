#pragma once

namespace quorvane {

class AppModules;

// The address book and the customers pages, and the loading-time chip of the work-order stops.
void registerPartnersModule(AppModules& modules);

} // namespace quorvane
