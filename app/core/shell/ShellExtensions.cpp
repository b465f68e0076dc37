/*
 * Defines the "shellExtensions" provider, whose factory reads no other provider.
 */
#include "core/shell/ShellExtensions.h"

namespace quorvane {

const Provider<ShellExtensions> shellExtensionsProvider{"shellExtensions", [](Ref&) { return ShellExtensions{}; }};

} // namespace quorvane
