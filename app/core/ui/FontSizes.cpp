#include "core/ui/FontSizes.h"

#include <QtGlobal>

#include <algorithm>

namespace quorvane {

namespace {
constexpr qreal pixelsPerPoint = 96.0 / 72.0;
// The least size kept: a font smaller than this draws nothing anyone reads, and Qt refuses 0.
constexpr qreal leastPoints = 1.0;
} // namespace

QFont enlargedBy(QFont font, qreal points)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() + points * pixelsPerPoint)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(leastPoints, font.pointSizeF() + points));
    return font;
}

QFont scaledBy(QFont font, qreal factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(leastPoints, font.pointSizeF() * factor));
    return font;
}

} // namespace quorvane
