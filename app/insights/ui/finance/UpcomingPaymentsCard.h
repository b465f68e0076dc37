#pragma once

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#endif

#include <QWidget>

namespace quorvane {

// "Upcoming Payments": what customers owe and what is owed to suppliers, due within 30 days or
// overdue, three of each under their totals.
class UpcomingPaymentsCard : public FinanceFigureCard {
    Q_OBJECT
public:
    UpcomingPaymentsCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent = nullptr);

private:
    void rebuild() override;
};

} // namespace quorvane
