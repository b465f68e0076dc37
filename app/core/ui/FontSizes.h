#pragma once

#include <QFont>

namespace quorvane {

// Sizes relative to a font, whichever unit it is sized in: points (the platform's default font) or
// pixels (the theme's fonts, and so every widget's below the application's theme). Qt reports -1
// for the unit a font is not sized in, and refuses a size of 0 or less.

// `font` `points` larger (smaller when negative). A point is 4/3 of a logical pixel, as at 96 dpi.
QFont enlargedBy(QFont font, qreal points);
// `font` at `factor` times its size.
QFont scaledBy(QFont font, qreal factor);

} // namespace quorvane
