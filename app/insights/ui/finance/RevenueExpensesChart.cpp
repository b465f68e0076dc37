/*
 * Turns the months into a figure of two curves, axis ranges and labels, and hands it to a chart
 * engine for drawing. The constructor completes the figure before it creates the engine; later
 * only the month labels change, when a resize alters their interval. Mouse events come back from
 * the engine, are mapped to this widget's coordinates and matched to the nearest point, which
 * gives a tooltip or the pointTapped signal. Without an engine the figure still exists, but the
 * position queries return empty results.
 */
#include "insights/ui/finance/RevenueExpensesChart.h"

#include "core/format/NumberFormat.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "insights/finance/FinanceDashboardRules.h"
#include "insights/ui/FinanceChartDrawing.h"
#include "insights/ui/engine/ChartEngine.h"
#include "insights/ui/finance/FinanceCardKit.h"

#include <QColor>
#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>
#include <cmath>
#include <optional>

namespace quorvane {

RevenueExpensesChart::RevenueExpensesChart(QList<MonthlyFinancial> months, bool amountsHidden, QWidget* parent,
    QString currency)
    : QWidget(parent), m_months(std::move(months)), m_amountsHidden(amountsHidden), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("financeRevenueExpensesChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A curve with one point has no line to see, so the point itself is drawn.
    const bool single = m_months.size() == 1;
    for (const auto& [seriesName, colour, revenueSide] :
        {std::tuple{u"revenue"_qs, financeCard::kRevenueColour, true}, std::tuple{u"expenses"_qs, financeCard::kExpensesColour, false}}) {
        ChartCurve curve{.name = seriesName, .colour = colour, .width = 3, .pointsVisible = single};
        // The x value is the month's index, so a point's place in the curve is also its place in
        // m_months; tooltipNear() relies on this, and on revenue being curve 0.
        for (qsizetype i = 0; i < m_months.size(); ++i)
            curve.points.append(QPointF(double(i), revenueSide ? m_months[i].revenue : m_months[i].expenses));
        curve.areaFill = colour;
        // 26 of 255 is about a tenth of full opacity.
        curve.areaFill.setAlpha(26);
        m_figure.curves.append(curve);
    }
    const QColor grey(0x9E, 0x9E, 0x9E);
    m_figure.gridColour = grey;
    m_figure.gridColour.setAlphaF(0.2);
    m_figure.yLabelColour = grey;
    m_figure.xLabelColour = themeOf(parent).scheme.onSurfaceVariant;
    m_figure.labelPixels = 10;
    const RevenueChartRange range = revenueChartRange(m_months);
    m_figure.minX = range.minX;
    m_figure.maxX = range.maxX;
    m_figure.minY = range.minY;
    m_figure.maxY = range.maxY;
    // The left axis: a line and a label at every grid step.
    const double step = revenueChartGridStep(range.minY, range.maxY);
    int index = 0;
    // Starts at the first multiple of the step inside the range: minY -1500 with step 1000 gives
    // ceil(-1.5) = -1, so lines at -1000, 0, 1000 and so on. The step must be positive for the
    // loop to end.
    for (double y = std::ceil(range.minY / step) * step; y <= range.maxY; y += step, ++index) {
        // Each label of an axis must differ: masked ones carry invisible marks of their own.
        const double value = y == 0 ? 0.0 : y; // never "-0k"
        const QString label = m_amountsHidden ? financeCard::kMasked + QString(index, QChar(0x200B)) : formatThousandsLabel(value);
        m_figure.yLabels.append({label, y});
    }
    relabelMonths(width());
    // Null leaves m_engine null for good. Otherwise a layout must exist after this call, because
    // layout() is used below and the constructor sets none itself.
    const ChartEngineCalls* drawing = financeCard::drawingInColumn(this);
    if (!drawing)
        return;
    m_engine = drawing->createLineChart(this, m_figure);
    m_engine->onPointer([this](const QMouseEvent& event) { pointer(event); });
    m_engine->onResized([this](int width) {
        relabelMonths(width);
        m_engine->setXLabels(m_figure.xLabels);
    });
    layout()->addWidget(m_engine->widget());
}

void RevenueExpensesChart::relabelMonths(int width)
{
    const int n = int(m_months.size());
    const int k = revenueChartLabelInterval(n, width);
    // A resize that keeps the interval leaves the labels as they are. The member starts at 0, so
    // the first positive interval always fills them.
    if (k == m_labelInterval)
        return;
    m_labelInterval = k;
    m_figure.xLabels.clear();
    // Labels every k-th month at its own index: 12 months with k = 3 label 0, 3, 6 and 9.
    for (int i = 0; i < n; i += k)
        m_figure.xLabels.append({m_months[i].month, double(i)});
}

QWidget* RevenueExpensesChart::surface() const
{
    return m_engine ? m_engine->surface() : nullptr;
}

QPointF RevenueExpensesChart::positionOf(int line, int month) const
{
    if (!m_engine)
        return {};
    // The engine answers in its own widget's coordinates.
    return m_engine->widget()->mapTo(this, m_engine->positionOf(line, month));
}

std::optional<std::pair<int, int>> RevenueExpensesChart::pointNear(const QPointF& position) const
{
    std::optional<std::pair<int, int>> nearest;
    if (!m_engine)
        return nearest;
    double best = 10.0;
    for (int line = 0; line < m_figure.curves.size(); ++line) {
        for (int i = 0; i < m_figure.curves[line].points.size(); ++i) {
            const QPointF at = positionOf(line, i);
            const double distance = std::hypot(at.x() - position.x(), at.y() - position.y());
            // A distance of exactly 10 px still counts, and on a tie the later point wins: where
            // both curves meet, the expenses point is returned.
            if (distance <= best) {
                best = distance;
                nearest = std::pair{line, i};
            }
        }
    }
    return nearest;
}

QString RevenueExpensesChart::tooltipNear(const QPointF& position) const
{
    const auto point = pointNear(position);
    if (!point)
        return {};
    const auto [line, month] = *point;
    const double value = line == 0 ? m_months[month].revenue : m_months[month].expenses;
    const QString amount = m_amountsHidden ? financeCard::kMasked : formatAmountWithCurrency(value, m_currency);
    // The tooltip is rich text, so the amount with its currency is escaped before it goes in.
    return QStringLiteral("<div style=\"text-align:center; color:%1; font-weight:bold;\">%2</div>")
        .arg(cssColor(line == 0 ? financeCard::kRevenueColour : financeCard::kExpensesColour), amount.toHtmlEscaped());
}

void RevenueExpensesChart::showTooltipAt(const QPointF& position)
{
    // Uses m_engine unchecked, so it may be called only once the engine exists; its one caller,
    // pointer(), is run by the engine.
    const QString tip = tooltipNear(position);
    QWidget* view = m_engine->widget();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(view->mapToGlobal(view->mapFrom(this, position.toPoint())), tip, view, view->rect());
}

void RevenueExpensesChart::pointer(const QMouseEvent& event)
{
    // The view's viewport fills the view: its positions are the view's.
    const QPointF position = m_engine->widget()->mapTo(this, event.position());
    if (event.type() == QEvent::MouseButtonPress) {
        if (event.button() == Qt::LeftButton)
            showTooltipAt(position);
    } else if (event.type() == QEvent::MouseMove) {
        // A move event has no button() of its own; the held ones are in buttons().
        if (event.buttons() & Qt::LeftButton)
            showTooltipAt(position);
    } else if (event.type() == QEvent::MouseButtonRelease && event.button() == Qt::LeftButton) {
        // Only the place of the release counts, so a drag that ends near a point taps it too.
        if (const auto point = pointNear(position))
            emit pointTapped(point->first, point->second);
    }
}

} // namespace quorvane
