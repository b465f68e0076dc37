#pragma once

// What the party picker's files share: their texts and small helpers.

#include "core/shell/AppTheme.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/ui/PartyPickerParts.h"

#include <QEvent>
#include <optional>

namespace quorvane {

namespace partyPickerShared {

inline constexpr int kLeadingIcon = 18;

// A theme change arrives as a palette change; so do the changes the style sheets set in answer
// make, which must not restyle again: only a change of the theme's brightness does.
inline bool restyles(const QEvent* event, const QWidget* widget, std::optional<bool>& styledDark)
{
    if (event->type() != QEvent::PaletteChange)
        return false;
    const bool dark = themeOf(widget).isDark();
    if (styledDark == dark)
        return false;
    styledDark = dark;
    return true;
}

} // namespace partyPickerShared

} // namespace quorvane
