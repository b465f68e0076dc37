#pragma once

#ifndef Q_MOC_RUN
#include "core/ui/MaterialIcons.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#endif

#include <QFrame>
#include <QWidget>

namespace quorvane {

// One month of the list: the month, its revenue above its expenses, and the net in green or red.
class MonthlyFinanceRow : public QFrame {
    Q_OBJECT
public:
    MonthlyFinanceRow(const MonthlyFinancial& month, const FinanceDashboardView& view, QWidget* parent = nullptr);
};

} // namespace quorvane
