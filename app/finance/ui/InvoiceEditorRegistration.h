#pragma once

namespace quorvane {

class AppModules;

// The invoice editor's page and the other areas' ways into it; part of the finance module.
void registerInvoiceEditor(AppModules& modules);

} // namespace quorvane
