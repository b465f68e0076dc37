/*
 * Sums revenue and work orders over trucks, derives averages from them, and filters and orders the
 * rows for display, keeping no state between calls.
 */
#include "work_orders/lists/TruckRevenueFigures.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

TruckRevenueFigures truckRevenueFigures(const QList<TruckPeriodRevenue>& rows)
{
    TruckRevenueFigures figures;
    for (const TruckPeriodRevenue& row : rows) {
        figures.totalRevenue += row.revenue;
        figures.totalWorkOrders += row.workOrders;
        if (row.revenue > 0)
            ++figures.trucksWithRevenue;
    }
    // Weighted by orders, not a mean of the trucks' averages: 100 from 1 order and 200 from 4 give
    // 300 / 5 = 60, not 75.
    figures.averagePerOrder = figures.totalWorkOrders > 0 ? figures.totalRevenue / figures.totalWorkOrders : 0;
    return figures;
}

double averageRevenuePerOrder(const TruckPeriodRevenue& row)
{
    return row.workOrders > 0 ? row.revenue / row.workOrders : 0;
}

QList<TruckPeriodRevenue> searchAndSortTruckRevenue(QList<TruckPeriodRevenue> rows, const QString& search,
                                                    TransportRevenueSort sort)
{
    const QString query = search.trimmed().toLower();
    if (!query.isEmpty()) {
        rows.removeIf([&](const TruckPeriodRevenue& row) { return !row.label.toLower().contains(query); });
    }
    const auto key = [sort](const TruckPeriodRevenue& row) {
        switch (sort) {
        case TransportRevenueSort::workOrders:
            // Converted because all returns of this lambda must have the same type, double.
            return double(row.workOrders);
        case TransportRevenueSort::averageRevenue:
            return averageRevenuePerOrder(row);
        case TransportRevenueSort::revenue:
            break;
        }
        return row.revenue;
    };
    // Strictly greater, as the sort requires: with >=, two equal rows would each have to come
    // before the other.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const TruckPeriodRevenue& a, const TruckPeriodRevenue& b) { return key(a) > key(b); });
    return rows;
}

} // namespace quorvane
