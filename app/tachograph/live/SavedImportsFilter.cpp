/*
 * Derives a card grid's column count, card size and height step from one width.
 */
#include "tachograph/live/SavedImportsFilter.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

SavedImportsGrid savedImportsGrid(double width)
{
    SavedImportsGrid grid;
    // A width of 832 gives 2 columns of 408, 312 high.
    grid.columns = std::max(1, int(std::floor((width + 16) / 416)));
    grid.cardWidth = (width - (grid.columns - 1) * 16) / grid.columns;
    grid.cardHeight = grid.cardWidth < 360 ? 328 : grid.cardWidth < 420 ? 312 : 280;
    return grid;
}

} // namespace quorvane
