#pragma once

// What the compact fleet list's files share: their texts and small helpers.

#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetCompactRows.h"
#include "fleet/logic/FleetFilters.h"
#include "fleet/ui/CompactFleetListParts.h"
#include "fleet/ui/FleetTexts.h"

namespace quorvane {

namespace compactFleetListShared {

inline QLabel* rowIcon(char16_t glyph, const QColor& color, int size, QWidget* parent)
{
    auto* label = plainTextLabel(parent);
    label->setPixmap(materialIconOf(glyph, color, size).pixmap(size, size));
    return label;
}

} // namespace compactFleetListShared

} // namespace quorvane
