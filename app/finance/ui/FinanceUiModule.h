#pragma once

namespace quorvane {

class AppModules;

// The finance screens: the invoicing page on "/finance/invoicing".
void registerFinanceUiModule(AppModules& modules);

} // namespace quorvane
