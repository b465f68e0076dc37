#pragma once

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#endif

#include <QPointer>
#include <QWidget>
#include <memory>

namespace quorvane {

class EqualColumnsLayout;
class ProviderSubscription;

// The six key figure cards: two rows of three above 900 px of window, one column otherwise. Four
// read the period's summary, one the invoicing of its work orders.
class FinanceKpiSection : public QWidget {
    Q_OBJECT
public:
    FinanceKpiSection(ProviderContainer* account, FinanceDashboardView view, QWidget* parent = nullptr);
    ~FinanceKpiSection() override;

    void setWide(bool wide);
    bool isWide() const { return m_wide; }
    // Another period or truck: the cards follow that scope's figures from the next turn on.
    void setView(FinanceDashboardView view);

private:
    void listen();
    void rebuild();

    ProviderContainer* m_account;
    FinanceDashboardView m_view;
    bool m_wide = false;
    bool m_pending = false;
    EqualColumnsLayout* m_grid;
    QList<QPointer<QWidget>> m_cards;
    std::unique_ptr<ProviderSubscription> m_summary;
    std::unique_ptr<ProviderSubscription> m_coverage;
    std::unique_ptr<ProviderSubscription> m_trucks;
};

} // namespace quorvane
