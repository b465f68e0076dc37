#pragma once

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#endif

#include <QWidget>

namespace quorvane {

// "Revenue vs Expenses": the period's months as two curves with their areas, and the legend.
class RevenueExpensesCard : public FinanceFigureCard {
    Q_OBJECT
public:
    RevenueExpensesCard(ProviderContainer* account, FinanceDashboardView view,
        FinanceDashboardCardVariant variant = FinanceDashboardCardVariant::chart, QWidget* parent = nullptr);

private:
    void rebuild() override;

    FinanceDashboardCardVariant m_variant;
};

} // namespace quorvane
