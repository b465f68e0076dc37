#pragma once

#ifndef Q_MOC_RUN
#include "core/ui/MaterialIcons.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#endif

#include <QScrollArea>
#include <QWidget>

namespace quorvane {

// The list variant of the revenue card: one row per month, its scroll bar always shown.
class MonthlyFinanceList : public QScrollArea {
    Q_OBJECT
public:
    MonthlyFinanceList(const QList<MonthlyFinancial>& months, const FinanceDashboardView& view, QWidget* parent = nullptr);
};

} // namespace quorvane
