#pragma once

#include "core/shell/AppTheme.h"

class QWidget;

namespace quorvane {

// The theme that draws `widget`: dark below a dark theme scope, else light. Built once per
// brightness.
const AppTheme& themeOf(const QWidget* widget);

// The colour as a style-sheet value ("#rrggbb" or "rgba(...)").
QString cssColor(const QColor& color);

} // namespace quorvane
