#pragma once

// The saved imports list's grid.

namespace quorvane {

// The wide list's grid for the width given to it: (width + 16) / 416 columns (at least one), 16 apart;
// cards 328 high below 360 px, 312 below 420 and 280 from there.
struct SavedImportsGrid {
    int columns = 1;
    double cardWidth = 0;
    int cardHeight = 328;
};
SavedImportsGrid savedImportsGrid(double width);

} // namespace quorvane
