#pragma once

namespace quorvane {

class AppModules;

// The invoice editor's page and the work-order editor's way into it.
void registerFinanceEditorModule(AppModules& modules);

} // namespace quorvane
