#pragma once

#include <memory>

namespace quorvane {

class AppModules;
class WorkOrderTariffImports;

// The new-work-order options of the tariff company (its shippers' order tables), while its
// configuration is there.
std::shared_ptr<WorkOrderTariffImports> makeTariffOrderTableImports();

// The tariff screens: the invoice list's tariff entries and the dialogs they open.
void registerTariffsUiModule(AppModules& modules);

} // namespace quorvane
