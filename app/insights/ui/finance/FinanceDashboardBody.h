#pragma once

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "insights/ui/FinanceDashboardCardGrid.h"
#include "insights/ui/finance/EqualColumnsLayout.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceKpiSection.h"
#endif

#include <QResizeEvent>
#include <QWidget>
#include <functional>
#include <memory>

namespace quorvane {

class FinanceDashboardCardGrid;

// The scrolling body: the links (or tiles), the key figures, the chart and the suppliers.
class FinanceDashboardBody : public QWidget {
    Q_OBJECT
public:
    FinanceDashboardBody(PageContext context, FinanceDashboardView view, bool compact, bool veryNarrow,
        QWidget* parent = nullptr, std::function<void()> openReports = {});

    // Another period, truck, currency or amounts switch: every figure follows it in place, each
    // card built again on a turn of its own (nothing of the body is built again at once).
    void setView(FinanceDashboardView view);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    PageContext m_context;
    // Shared with the grid's card builder, so that cards built again later take the current view.
    std::shared_ptr<FinanceDashboardView> m_view;
    bool m_compact;
    EqualColumnsLayout* m_links = nullptr;
    FinanceKpiSection* m_kpi;
    FinanceDashboardCardGrid* m_grid;
};

} // namespace quorvane
