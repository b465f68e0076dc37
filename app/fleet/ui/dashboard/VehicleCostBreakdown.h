#pragma once

// The costs of one vehicle in the cost analysis's period, and the label-and-amount row its lists
// are made of.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "fleet/api/FleetCostProjection.h"
#endif
#include "core/ui/FigureRows.h"

#include <QWidget>

#include <functional>

namespace quorvane {

// One label with its amount on the right, the amount under the label when the row is narrow.
class CostLabelAmountRow : public LabelValueRow {
    Q_OBJECT
public:
    CostLabelAmountRow(const QString& label, const QString& amount, QWidget* parent = nullptr);
};

// The costs of one vehicle in the period: its three totals, the coverage of its saved estimates,
// its work orders with their estimate lines, its recorded cost records, and "Finance".
class VehicleCostBreakdown : public QWidget {
    Q_OBJECT
public:
    VehicleCostBreakdown(const FleetCostAnalysis& analysis, const Truck& vehicle, std::function<void()> finance,
        QWidget* parent = nullptr);
};

} // namespace quorvane
