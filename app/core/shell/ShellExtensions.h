#pragma once

// What the shell's own chrome shows of the areas: the signed-in user's avatar, which the settings
// module implements; without it the navigation's header shows a plain person icon.

#include "core/runtime/MeetingPoint.h"

class QWidget;

namespace quorvane {

class ShellExtensions {
public:
    virtual ~ShellExtensions() = default;
    // The signed-in user's avatar in the navigation's header, a circle of `size` that follows the
    // account's profile.
    virtual QWidget* profileAvatar(ProviderContainer& account, int size, QWidget* parent) const = 0;
};

inline const OptionalPoint<ShellExtensions> shellExtensionsPoint{"shellExtensions"};

} // namespace quorvane
