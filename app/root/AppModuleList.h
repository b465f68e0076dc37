#pragma once

namespace quorvane {

class AppModules;

// Every area's register function, the shell's own screens first.
void registerAppModules(AppModules& modules);

} // namespace quorvane
