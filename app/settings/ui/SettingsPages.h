#pragma once

#include "settings/ui/SettingsScreen.h"

#include <functional>

namespace quorvane {

class PageRegistry;

// Registers the settings screen under "/settings" and each section's location; `context` is asked
// for the account and the shell's controllers each time a page is built.
void registerSettingsPages(PageRegistry& pages, std::function<SettingsScreenContext()> context);

} // namespace quorvane
