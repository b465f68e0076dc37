#pragma once

#include <QString>

namespace quorvane {

// Registers the application's fonts (Inter, Noto Sans, the Material icons) from `directory`, once
// per process; later calls do nothing. Returns how many font files were registered.
int loadAppFonts(const QString& directory);

// Where the fonts lie: $QUORVANE_ASSETS_DIR/fonts, else assets/fonts beside the executable's
// build or installation folder.
QString defaultFontDirectory();

} // namespace quorvane
