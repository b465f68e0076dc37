// The saved imports list's grid by width.

#include "tachograph/live/SavedImportsFilter.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The widths imply a gap of 16 between columns: (1232 - 2 * 16) / 3 = 400 and (850 - 16) / 2 =
// 417. Wider cards are lower: 328 at 340, 312 at 417, 280 at 424. A width of 0 still gives one
// column.
TEST(SavedImportsFilterTest, TheGridFollowsTheWidth)
{
    const struct {
        double width;
        int columns;
        double cardWidth;
        int height;
    } cases[] = {{1232, 3, 400, 312}, {340, 1, 340, 328}, {850, 2, 417, 312}, {864, 2, 424, 280}, {0, 1, 0, 328}};
    for (const auto& c : cases) {
        const SavedImportsGrid grid = savedImportsGrid(c.width);
        EXPECT_EQ(grid.columns, c.columns) << c.width;
        EXPECT_DOUBLE_EQ(grid.cardWidth, c.cardWidth) << c.width;
        EXPECT_EQ(grid.cardHeight, c.height) << c.width;
    }
    EXPECT_EQ(savedImportsGrid(1300).columns, 3);
    EXPECT_NEAR(savedImportsGrid(1300).cardWidth, 422.67, 0.01);
    EXPECT_EQ(savedImportsGrid(1300).cardHeight, 280);
}

} // namespace
} // namespace quorvane
