#pragma once

namespace quorvane {

class AppModules;

// The areas' register function. The run form keeps the areas' code in a module of its own, loaded
// by the first call (EngineUnavailableError when it cannot be); the test build links it.
using AreaRegistration = void (*)(AppModules& modules);
AreaRegistration loadAreaModules();

} // namespace quorvane
