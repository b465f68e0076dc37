#pragma once

#include "core/shell/NavigationEntries.h"
#include "core/shell/RouteTable.h"
#include "core/ui/NavigationState.h"

namespace quorvane::testing {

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
