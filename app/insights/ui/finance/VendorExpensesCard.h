#pragma once

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#endif

#include <QWidget>

namespace quorvane {

// "Expenses by Vendor": the scope's five largest suppliers.
class VendorExpensesCard : public FinanceFigureCard {
    Q_OBJECT
public:
    VendorExpensesCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent = nullptr);

private:
    void rebuild() override;
};

} // namespace quorvane
