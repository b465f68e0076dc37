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
            return double(row.workOrders);
        case TransportRevenueSort::averageRevenue:
            return averageRevenuePerOrder(row);
        case TransportRevenueSort::revenue:
            break;
        }
        return row.revenue;
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const TruckPeriodRevenue& a, const TruckPeriodRevenue& b) { return key(a) > key(b); });
    return rows;
}

QString formatDashboardAmount(double amount, const QString& currency)
{
    // Whole cents, cut toward zero: the figure never shows more than was earned.
    const double cents = std::trunc(std::round(amount * 100.0 * 1e6) / 1e6);
    const bool negative = cents < 0;
    const qint64 whole = qint64(std::fabs(cents));
    QString integer = QString::number(whole / 100);
    for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
        integer.insert(at, u',');
    const QString fraction = QString::number(whole % 100).rightJustified(2, u'0');
    return (negative && whole != 0 ? u"-"_s : QString()) + integer + u'.' + fraction + u' ' + currency;
}

} // namespace quorvane
