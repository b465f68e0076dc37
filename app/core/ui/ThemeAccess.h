#pragma once

#include "core/shell/AppTheme.h"

class QFrame;
class QPushButton;
class QSize;
class QToolButton;
class QWidget;

namespace quorvane {

// The theme that draws `widget`: dark below a dark theme scope, else light. Built once per
// brightness.
const AppTheme& themeOf(const QWidget* widget);

// Makes `widget` and everything below it re-read their texts and theme colours, after it was
// built outside the window and moved into it (a widget reads both from its ancestors).
void refreshFromScope(QWidget* widget);

// Makes `scope` draw with `theme`: its palette, style sheet and base font, and the mark that
// AppPalette::of reads below it.
void applyTheme(const AppTheme& theme, QWidget* scope);
// Makes the application's own windows outside every scope (dialogs, menus, tooltips, and pages
// made before they join the window) draw with `theme`: the application's palette and typeface.
void applyApplicationTheme(const AppTheme& theme);

// The colour as a style-sheet value ("#rrggbb" or "rgba(...)").
QString cssColor(const QColor& color);
// Gives `widget` the style sheet unless it has it already: each setting re-polishes the widget and
// everything below it, and one set from a change event raises another change event.
void setStyleSheetIfChanged(QWidget* widget, const QString& sheet);

// Names `frame` and outlines it with a 1 px `border` line and corners of `radius` px; the style
// sheet selects the frame by its name, so that the frames inside keep no outline of their own.
void outlineFrame(QFrame* frame, const QString& objectName, const QColor& border, int radius);

// A push button drawn by the theme's style sheet; `variant` is "filled", "outlined" or "text".
// In a dialog only a filled button can be the default one that Enter presses.
QPushButton* variantButton(const QString& objectName, const QString& text, const char* variant, QWidget* parent);
// Makes `button`, of a class of its own, the variant button that variantButton gives.
void setUpVariantButton(QPushButton* button, const QString& objectName, const char* variant);
// The words of a tool button's own style sheet that keep it at `size`, its `border` px line
// included (with none, they say it has none). The app's sheet gives every tool button padding
// around a least size, and a sheet's least size wins over the size the code fixes.
QString toolButtonSizeRules(QSize size, int border = 0);
// Fixes `button`, which has no style sheet of its own, at `size` with a sheet of those words.
void fixToolButtonSize(QToolButton* button, QSize size);
// A flat icon button with its tooltip.
QToolButton* iconToolButton(const QString& objectName, char16_t glyph, const QColor& color, const QString& tooltip,
                            QWidget* parent);

} // namespace quorvane
