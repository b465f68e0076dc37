#pragma once

// The work-order editor's theme: under a dark theme the editor sits on near-black with dark-grey
// cards and dialogs, mid-grey outlines and light-grey text, and its text fields have a thin grey
// frame that turns to the primary colour when focused; a light theme stays as it is.

#include "core/shell/AppTheme.h"

class QWidget;

namespace quorvane {

AppTheme buildEditorTheme(const AppTheme& theme);
// The theme's style sheet with the editor's fields and background.
QString editorThemeStyleSheet(const AppTheme& theme);
// Gives `scope` the editor's theme over `base`; nothing under a light theme, whose scope stays
// the window's.
void applyEditorTheme(const AppTheme& base, QWidget* scope);

} // namespace quorvane
