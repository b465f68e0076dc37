#pragma once

// The figures of the revenue-per-truck card and the search and order of its all-trucks list.

#include "domain/catalogue/WorkOrderEnums.h"
#include "work_orders/lists/TransportPeriodRules.h"

#include <QList>
#include <QString>

namespace quorvane {

struct TruckRevenueFigures {
    double totalRevenue = 0;
    int trucksWithRevenue = 0;
    int totalWorkOrders = 0;
    double averagePerOrder = 0;
};

// Over every row given, not only those shown.
TruckRevenueFigures truckRevenueFigures(const QList<TruckPeriodRevenue>& rows);
// Revenue per work order; 0 without work orders.
double averageRevenuePerOrder(const TruckPeriodRevenue& row);
// The rows whose label holds the trimmed search (any letter case), in the sort's order, highest
// first; equal values keep their order.
QList<TruckPeriodRevenue> searchAndSortTruckRevenue(QList<TruckPeriodRevenue> rows, const QString& search,
                                                    TransportRevenueSort sort);

} // namespace quorvane
