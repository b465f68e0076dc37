#pragma once

namespace quorvane {
class AppModules;
}

// Every area's register function, in the order the areas build on each other: the entry of the
// areas' module, which the run form loads once the first screen is painted (root/AppModuleList.h).
extern "C" void quorvane_register_area_modules(quorvane::AppModules& modules);
