/*
 * Writes three theme colours into one style sheet; they are fixed in the text, so another theme
 * needs the sheet built and set again.
 */
#include "core/ui/FilterChips.h"

#include "core/shell/AppTheme.h"
#include "core/ui/ThemeAccess.h"

namespace quorvane {

QString filterChipsStyleSheet(const AppTheme& theme)
{
    return QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 6px 12px; }"
                          "QPushButton:checked { background: %2; color: %3; border-color: %2; }")
        .arg(cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.secondaryContainer), cssColor(theme.scheme.onSecondaryContainer));
}

} // namespace quorvane
