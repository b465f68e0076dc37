#pragma once

#include <QColor>

#include <vector>

namespace quorvane {

struct MaterialIconRequest {
    char16_t glyph;
    QColor color;
    int pixelSize;
};

// Draws the icons a screen shows first, on whichever thread calls it once the fonts are
// registered (the start-up's fonts worker), for the device-pixel ratio `ratio`: materialIconOf
// then takes these pictures instead of drawing them again. Returns how many it drew (an icon
// prepared before is skipped).
int prepareMaterialIcons(const std::vector<MaterialIconRequest>& icons, qreal ratio);

} // namespace quorvane
