/*
 * Pins the dispatch grid's sizes to exact pixel figures, so a changed card height, gap or cap in
 * the layout functions fails here.
 */
#include "work_orders/views/DispatchGridLayout.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const QDate kMonday(2026, 12, 14);

// `day` counts from kMonday, so 0 is the Monday itself; `others` is the number of entries beyond
// the listed work orders.
DispatchDayCell cell(int day, QList<QString> orders, int others = 0)
{
    return DispatchDayCell{kMonday.addDays(day), std::move(orders), others};
}

// Two work orders and three others make 18 + 176 + 8 + 176 + 8 + 3 * 48 + 2 * 4 = 538; scale
// multiplies only the 176 and 48.
TEST(DispatchGridLayout, RowHeights)
{
    const struct {
        const char* name;
        DispatchResourceRow row;
        double scale;
        double expected;
    } cases[] = {
        {"one one-day work order", {u"t1"_qs, {cell(0, {u"w1"_qs})}}, 1.0, 194},
        {"no entries", {u"t1"_qs, {cell(0, {}), cell(1, {})}}, 1.0, 160},
        {"a work order over three days: full card first, compact after",
            {u"t1"_qs, {cell(0, {u"w1"_qs}), cell(1, {u"w1"_qs, u"w2"_qs}), cell(2, {u"w1"_qs})}}, 1.0,
            18 + 74 + 8 + 176},
        {"two work orders and three other entries", {u"t1"_qs, {cell(0, {u"w1"_qs, u"w2"_qs}, 3)}}, 1.0, 538},
        {"large text grows cards, not gaps", {u"t1"_qs, {cell(0, {u"w1"_qs, u"w2"_qs}, 3)}}, 1.3,
            18 + 176 * 1.3 + 8 + 176 * 1.3 + 8 + 3 * 48 * 1.3 + 2 * 4},
        {"a scale below 1 counts as 1", {u"t1"_qs, {cell(0, {u"w1"_qs})}}, 0.8, 194},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(dispatchRowHeight(c.row, c.scale), c.expected) << c.name;
}

TEST(DispatchGridLayout, GridSize)
{
    const QList<double> fifty(50, 160.0);
    // Fifty rows need over 8000 px, so the available height decides these three results.
    EXPECT_DOUBLE_EQ(dispatchGridHeight(fifty, 1200), 720);
    EXPECT_DOUBLE_EQ(dispatchGridHeight(fifty, 800), 560);
    EXPECT_DOUBLE_EQ(dispatchGridHeight(fifty, 300), 320);
    // A single row stays below 320: 194 plus 62 of fixed space.
    EXPECT_DOUBLE_EQ(dispatchGridHeight({194}, 800), 256);
    EXPECT_EQ(dispatchGridContentWidth(7), 7 * 195 + 220);
}

} // namespace
} // namespace quorvane
