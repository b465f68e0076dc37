#pragma once

#include "core/shell/AppTheme.h"

#include <QIcon>

namespace quorvane {

// The icon of a filled button: drawn in onPrimary, and once the button is disabled faded from
// onSurface as its label is; the onPrimary faded in its place is lost on the disabled ground.
QIcon filledButtonIconOf(char16_t glyph, const ColorScheme& scheme, int pixelSize);

// The icon of a button drawn either filled (as above) or outlined or as text (in primary).
QIcon actionButtonIconOf(char16_t glyph, const ColorScheme& scheme, bool filled, int pixelSize);

} // namespace quorvane
