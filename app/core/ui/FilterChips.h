#pragma once

#include <QString>

namespace quorvane {

struct AppTheme;

// The look of a wrap of filter chips (checkable buttons): outlined, and a checked one filled with
// the secondary container, so that what is chosen reads at a glance in either theme.
QString filterChipsStyleSheet(const AppTheme& theme);

} // namespace quorvane
