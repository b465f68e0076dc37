#pragma once

#include "core/shell/AppTheme.h"

class QWidget;

namespace quorvane {

// The theme that draws `widget`: dark below a dark theme scope, else light. Built once per
// brightness.
const AppTheme& themeOf(const QWidget* widget);

// Makes `widget` and everything below it re-read their texts and theme colours, after it was
// built outside the window and moved into it (a widget reads both from its ancestors).
void refreshFromScope(QWidget* widget);

// The colour as a style-sheet value ("#rrggbb" or "rgba(...)").
QString cssColor(const QColor& color);

} // namespace quorvane
