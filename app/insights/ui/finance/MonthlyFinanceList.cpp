/*
 * Fills a scroll area once, in its constructor, with one row widget per month in the order given.
 * Nothing updates the rows afterwards, so changed figures need a new list.
 */
#include "insights/ui/finance/MonthlyFinanceList.h"

#include "core/ui/MaterialIcons.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/MonthlyFinanceRow.h"

#include <QFrame>
#include <QScrollArea>
#include <QWidget>

namespace quorvane {

MonthlyFinanceList::MonthlyFinanceList(const QList<MonthlyFinancial>& months, const FinanceDashboardView& view, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(u"revenue-expense-list"_qs);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(8);
    for (const MonthlyFinancial& month : months)
        column->addWidget(new MonthlyFinanceRow(month, view, host));
    // Takes the spare height, so a few rows stay together at the top.
    column->addStretch(1);
    // The scroll area takes ownership of the parentless host, and with it the rows.
    setWidget(host);
}

} // namespace quorvane
