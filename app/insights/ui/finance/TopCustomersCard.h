#pragma once

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#endif

#include <QWidget>

namespace quorvane {

// "Top Customers by Revenue": the scope's five largest customers.
class TopCustomersCard : public FinanceFigureCard {
    Q_OBJECT
public:
    TopCustomersCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent = nullptr);

private:
    void rebuild() override;
};

} // namespace quorvane
