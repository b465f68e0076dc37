/*
 * Draws a glyph in the scheme's colours, with a separate pixmap for the disabled state when the
 * button is filled.
 */
#include "core/ui/FilledButtonIcon.h"

#include "core/ui/MaterialIcons.h"

namespace quorvane {

QIcon filledButtonIconOf(char16_t glyph, const ColorScheme& scheme, int pixelSize)
{
    const QSize size(pixelSize, pixelSize);
    QIcon icon(materialIconOf(glyph, scheme.onPrimary, pixelSize).pixmap(size));
    // Stored under Disabled, this pixmap is what Qt shows there instead of greying the onPrimary
    // one.
    icon.addPixmap(materialIconOf(glyph, scheme.onSurface, pixelSize).pixmap(size, QIcon::Disabled), QIcon::Disabled);
    return icon;
}

QIcon actionButtonIconOf(char16_t glyph, const ColorScheme& scheme, bool filled, int pixelSize)
{
    return filled ? filledButtonIconOf(glyph, scheme, pixelSize) : materialIconOf(glyph, scheme.primary, pixelSize);
}

} // namespace quorvane
