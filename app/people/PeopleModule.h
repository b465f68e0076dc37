#pragma once

namespace quorvane {

class AppModules;

// The people hub and the workers pages, and the trucks' driver links shown by the fleet.
void registerPeopleModule(AppModules& modules);

} // namespace quorvane
