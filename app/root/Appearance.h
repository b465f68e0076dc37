#pragma once

#include "core/runtime/TextPair.h"
#include "core/shell/AppTheme.h"

class QWidget;

namespace quorvane {

// Whether the operating system prefers a dark appearance (its window colour is dark).
bool systemPrefersDark();

// Draws `scope` and everything below it with the theme and texts of the language; changes only
// what differs from before. A change of theme on screen fades over ThemeTransition::durationMs.
void applyAppearance(QWidget* scope, ThemeBrightness brightness, Language language);

} // namespace quorvane
