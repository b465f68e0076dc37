#pragma once

namespace quorvane {

class AppModules;

// The tariff screens: the invoice list's tariff entries and the dialogs they open.
void registerTariffsUiModule(AppModules& modules);

} // namespace quorvane
