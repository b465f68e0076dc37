#pragma once

namespace quorvane {

class AppModules;

// The settings screen under "/settings" and each section's location, and the profile's avatar in
// the navigation.
void registerSettingsModule(AppModules& modules);

} // namespace quorvane
