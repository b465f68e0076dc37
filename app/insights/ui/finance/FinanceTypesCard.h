#pragma once

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#include "insights/ui/finance/FinanceTypeDonutPanel.h"
#endif

#include <QPointer>
#include <QWidget>

namespace quorvane {

// "Type": the revenue and the expenses by line type, as two donuts or two ranked lists; a type
// opens its documents.
class FinanceTypesCard : public FinanceFigureCard {
    Q_OBJECT
public:
    FinanceTypesCard(ProviderContainer* account, FinanceDashboardView view, FinanceDashboardCardVariant variant,
        QWidget* parent = nullptr);

private:
    void rebuild() override;

    FinanceDashboardCardVariant m_variant;
    // The two donut panels, kept across rebuilds so that another period's types move them.
    QPointer<QWidget> m_chart;
    QPointer<FinanceTypeDonutPanel> m_income;
    QPointer<FinanceTypeDonutPanel> m_expense;
};

} // namespace quorvane
