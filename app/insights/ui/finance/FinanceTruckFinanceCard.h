#pragma once

#include "core/ui/MaterialIcons.h"
#include "domain/catalogue/FleetRecords.h"
#include "insights/ui/finance/FinanceDashboardView.h"

#include <QWidget>

namespace quorvane {

// "Truck Performance Details" of every truck given, in their order, with a search by plate.
void showTruckFinanceDialog(QWidget* parent, const QList<TruckFinance>& rows, const FinanceDashboardView& view);

namespace financeCard {

// One truck's result: its plate and profit (green from zero up, red below), then its revenue and
// expenses; masked, the profit and the second line read "••••".
QWidget* truckFinanceTile(const QString& name, const TruckFinance& row, const FinanceDashboardView& view, QWidget* parent);

// "Truck Performance Details": the five most profitable trucks in one tappable area that opens all
// of them in a search.
QWidget* truckFinanceCard(const QList<TruckFinance>& rows, const FinanceDashboardView& view, QWidget* parent);

} // namespace financeCard

} // namespace quorvane
