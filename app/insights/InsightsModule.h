#pragma once

namespace quorvane {

class AppModules;

// The home dashboard's page and the actions it runs itself (the pages it pushes).
void registerInsightsModule(AppModules& modules);

} // namespace quorvane
