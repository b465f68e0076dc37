// The revenue-per-truck figures: amounts cut to cents with thousands separators, the totals over
// every row, the all-trucks list's search and orders, and the hub's revenue period.

#include "core/format/NumberFormat.h"
#include "core/util/DateRangePresets.h"
#include "work_orders/lists/TransportHubProviders.h"
#include "work_orders/lists/TruckRevenueFigures.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Feeds small hand-made rows and fixed calendar dates to the revenue functions and compares the
// results with literals, so the tests share no state and can run in any order. A row is written as
// label, work orders, revenue; totals and averages are derived from those numbers. Sorted lists
// are reduced to their labels, which lets one comparison check both which rows were kept and in
// what order.
QStringList labelsOf(const QList<TruckPeriodRevenue>& rows)
{
    QStringList out;
    for (const TruckPeriodRevenue& row : rows)
        out.append(row.label);
    return out;
}

// The cut goes toward zero, so a negative amount moves up: -1500.456 gives -1,500.45. An amount
// that is cut to nothing loses its sign as well, as -0.004 shows.
TEST(TruckRevenueFiguresTest, AmountsAreCutToCentsWithThousandsAndCurrency)
{
    struct Case {
        double amount;
        const char* currency;
        const char* expected;
    } cases[] = {
        {1234.567, "EUR", "1,234.56 EUR"},
        {0, "EUR", "0.00 EUR"},
        {0.29, "BGN", "0.29 BGN"},        // 0.29 * 100 is 28.999...: still 29 cents
        {1234567.891, "EUR", "1,234,567.89 EUR"},
        {999.999, "USD", "999.99 USD"},   // cut, never rounded up to 1,000.00
        {-1500.456, "EUR", "-1,500.45 EUR"},
        {-0.004, "EUR", "0.00 EUR"},
        {100, "EUR", "100.00 EUR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatAmountWithCurrency(c.amount, QString::fromLatin1(c.currency)), QString::fromLatin1(c.expected)) << c.amount;
}

TEST(TruckRevenueFiguresTest, FiguresCountEveryRowAndZeroRevenueTrucksOnlyInOrders)
{
    // The middle truck earned nothing but still adds its 2 orders to the divisor: 2000 + 0 + 500 =
    // 2500 over 4 + 2 + 1 = 7 orders.
    const QList<TruckPeriodRevenue> rows{{u"CA 1234 KT"_qs, 4, 2000}, {u"CB 1 A"_qs, 2, 0}, {u"PB 9 X"_qs, 1, 500}};
    const TruckRevenueFigures figures = truckRevenueFigures(rows);
    EXPECT_DOUBLE_EQ(figures.totalRevenue, 2500);
    EXPECT_EQ(figures.trucksWithRevenue, 2);
    EXPECT_EQ(figures.totalWorkOrders, 7);
    // Total revenue over total orders, about 357.14, and not the mean of the rows' own averages
    // (500, 0 and 500), which would be 333.33.
    EXPECT_DOUBLE_EQ(figures.averagePerOrder, 2500.0 / 7);
    EXPECT_DOUBLE_EQ(averageRevenuePerOrder(rows[1]), 0);
    // No orders at all must give 0 rather than the result of 0 / 0.
    EXPECT_DOUBLE_EQ(averageRevenuePerOrder({u"X"_qs, 0, 0}), 0);
    const TruckRevenueFigures none = truckRevenueFigures({});
    EXPECT_EQ(none.totalWorkOrders, 0);
    EXPECT_DOUBLE_EQ(none.averagePerOrder, 0);
}

TEST(TruckRevenueFiguresTest, SearchAndSortOfTheAllTrucksList)
{
    // The numbers are chosen so that the three sorts give three different orders; a sort by the
    // wrong key can't pass by chance.
    const QList<TruckPeriodRevenue> rows{
        {u"CA 1234 KT"_qs, 2, 3000}, // average 1500
        {u"CB 5555 AA"_qs, 6, 1200}, // average 200
        {u"PB 1200 BX"_qs, 1, 2000}, // average 2000
    };
    struct Case {
        const char* search;
        TransportRevenueSort sort;
        QStringList expected;
    } cases[] = {
        {"", TransportRevenueSort::revenue, {u"CA 1234 KT"_qs, u"PB 1200 BX"_qs, u"CB 5555 AA"_qs}},
        {"", TransportRevenueSort::workOrders, {u"CB 5555 AA"_qs, u"CA 1234 KT"_qs, u"PB 1200 BX"_qs}},
        {"", TransportRevenueSort::averageRevenue, {u"PB 1200 BX"_qs, u"CA 1234 KT"_qs, u"CB 5555 AA"_qs}},
        {"  ca 12 ", TransportRevenueSort::revenue, {u"CA 1234 KT"_qs}},
        {"12", TransportRevenueSort::workOrders, {u"CA 1234 KT"_qs, u"PB 1200 BX"_qs}},
        {"zz", TransportRevenueSort::revenue, {}},
    };
    // Blanks around the search and letter case don't count, and a match may start anywhere in the
    // label.
    for (const Case& c : cases)
        EXPECT_EQ(labelsOf(searchAndSortTruckRevenue(rows, QString::fromLatin1(c.search), c.sort)), c.expected) << c.search;
}

TEST(TruckRevenueFiguresTest, RevenueCoversTheWholeMonthOnlyForTheCurrentMonth)
{
    // An instant at mid-afternoon, not midnight, shows that the range is built from the calendar
    // day.
    const Instant march10 = localMidnight(QDate(2026, 3, 10));
    const DateTimeRange initial = initialTransportHubRange(march10.addMicros(15LL * 3600 * 1000000));
    EXPECT_EQ(dayOf(initial.start), QDate(2026, 3, 1));
    EXPECT_EQ(dayOf(initial.end), QDate(2026, 3, 10));
    // Just the end moves to the month's last day. The other presets return the very same range,
    // although it also starts on the first of the month.
    const DateTimeRange revenue = transportRevenueRange(initial, DateRangePreset::currentMonth);
    EXPECT_EQ(revenue.start, initial.start);
    EXPECT_EQ(dayOf(revenue.end), QDate(2026, 3, 31));
    EXPECT_EQ(transportRevenueRange(initial, DateRangePreset::last30Days), initial);
    EXPECT_EQ(transportRevenueRange(initial, DateRangePreset::custom), initial);
    // February of a leap year and not.
    EXPECT_EQ(dayOf(extendToMonthEnd({localMidnight(QDate(2028, 2, 1)), localMidnight(QDate(2028, 2, 3))}).end), QDate(2028, 2, 29));
    EXPECT_EQ(dayOf(extendToMonthEnd({localMidnight(QDate(2026, 2, 1)), localMidnight(QDate(2026, 2, 3))}).end), QDate(2026, 2, 28));
}

} // namespace
} // namespace quorvane
