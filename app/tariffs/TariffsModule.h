#pragma once

namespace quorvane {

class AppModules;

// The customer tariffs: the tariff price of the work-order editor for the configured company.
void registerTariffsModule(AppModules& modules);

} // namespace quorvane
