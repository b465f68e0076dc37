#pragma once

// What the shell's own chrome shows of the areas: each owning area's module fills its part
// (AppModules::extend); a part left empty leaves that piece out.

#include "core/runtime/ProviderContainer.h"

#include <functional>

class QWidget;

namespace quorvane {

struct ShellExtensions {
    // The signed-in user's avatar in the navigation's header, a circle of `size` that follows
    // the account's profile; empty: the header shows a plain person icon.
    std::function<QWidget*(ProviderContainer& account, int size, QWidget* parent)> profileAvatar;
};

extern const Provider<ShellExtensions> shellExtensionsProvider;

} // namespace quorvane
