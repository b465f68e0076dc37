#pragma once

namespace quorvane {

class AppModules;

// Gives the invoice service and the notes the account's real PDF layout in place of their
// placeholder renderers.
void registerFinancePdfModule(AppModules& modules);

} // namespace quorvane
