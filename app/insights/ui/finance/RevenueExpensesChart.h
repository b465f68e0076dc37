#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#include "insights/ui/engine/ChartEngine.h"
#endif

#include <QMouseEvent>
#include <QWidget>
#include <optional>

namespace quorvane {

// The months of the period as two curves (revenue, then expenses) with their areas, a grid line
// and a "12.5k" label at every grid step, and as many month labels as the width holds. Drawn by
// the chart module; a notice in its place when the module cannot be loaded.
class RevenueExpensesChart : public QWidget {
    Q_OBJECT
public:
    RevenueExpensesChart(QList<MonthlyFinancial> months, bool amountsHidden, QWidget* parent = nullptr,
        QString currency = QStringLiteral("EUR"));

    // What the chart shows: the revenue curve, then the expenses curve, the axes' ranges and their
    // labels (the months' as the width holds them now).
    const LineChartFigure& figure() const { return m_figure; }
    // Where the pointer lands on the drawn chart; null when it cannot be drawn.
    QWidget* surface() const;
    // Where the point of `month` on `line` (0 revenue, 1 expenses) is drawn, in this widget's
    // coordinates.
    QPointF positionOf(int line, int month) const;
    // The nearest point of either line within 10 px of `position` (this widget's coordinates): its
    // line (0 revenue, 1 expenses) and month index.
    std::optional<std::pair<int, int>> pointNear(const QPointF& position) const;

    // The tooltip of the point near `position`: its amount in bold in its line's colour ("••••"
    // while amounts are hidden), or nothing when no point is within 10 px.
    QString tooltipNear(const QPointF& position) const;

signals:
    // A release over a point: its line (0 revenue, 1 expenses) and month index.
    void pointTapped(int line, int month);

private:
    void relabelMonths(int width);
    void pointer(const QMouseEvent& event);
    void showTooltipAt(const QPointF& position);

    QList<MonthlyFinancial> m_months;
    bool m_amountsHidden;
    QString m_currency;
    LineChartFigure m_figure;
    LineChartEngine* m_engine = nullptr;
    int m_labelInterval = 0;
};

} // namespace quorvane
