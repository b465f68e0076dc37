/*
 * Defines settingsExtensionsProvider, whose builder takes nothing from the Ref it is given.
 */
#include "settings/api/SettingsExtensions.h"

namespace quorvane {

const Provider<SettingsExtensions> settingsExtensionsProvider{"settingsExtensions",
    [](Ref&) { return SettingsExtensions{}; }};

} // namespace quorvane
