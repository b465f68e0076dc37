#pragma once

#include "core/shell/NavigationEntries.h"
#include "core/shell/RouteTable.h"
#include "core/ui/NavigationState.h"

namespace quorvane {
class AppModules;
}

namespace quorvane::testing {

// Registers what the application is made of, as the start-up does over its course: the shell's
// own screens, then every area.
void registerAppModules(AppModules& modules);

// The application's route table as start-up composes it from every module, made once.
const RouteTable& appRouteTable();
// The navigation entries of every module, as start-up hands them to the navigation.
const NavigationEntries& appNavigationEntries();

// A navigation state with the application's entries, as start-up leaves it.
class AppNavigationState : public NavigationState {
public:
    AppNavigationState() { setEntries(appNavigationEntries()); }
};

} // namespace quorvane::testing
