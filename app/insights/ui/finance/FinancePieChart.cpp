/*
 * Puts a pie drawn by the chart engine into a widget, passing sections down to it and taps back up
 * as a signal. The engine may be missing, in which case m_engine stays null, and the methods that
 * need it test for that first.
 */
#include "insights/ui/finance/FinancePieChart.h"

#include "core/ui/ThemeAccess.h"
#include "insights/ui/FinanceChartDrawing.h"
#include "insights/ui/engine/ChartEngine.h"
#include "insights/ui/finance/FinanceCardKit.h"

#include <QColor>
#include <QWidget>

namespace quorvane {

FinancePieChart::FinancePieChart(const QString& objectName, double holeShare, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const ChartEngineCalls* drawing = financeCard::drawingInColumn(this);
    if (!drawing)
        return;
    m_engine = drawing->createPieChart(this, {.holeShare = holeShare, .animationMs = 150, .gapWidth = 2,
                                                 .titleColour = Qt::white, .titlePixels = 12, .titleBold = true});
    m_engine->onSectionTapped([this](int index) { emit sectionTapped(index); });
    layout()->addWidget(m_engine->widget());
}

void FinancePieChart::setSections(const QList<FinancePieSection>& sections)
{
    // Stored before the engine is tested, so sections() answers even when nothing can be drawn.
    m_sections = sections;
    if (!m_engine)
        return;
    const QColor gap = themeOf(this).scheme.surface;
    QList<PieChartSection> drawn;
    for (const FinancePieSection& section : sections)
        drawn.append({section.title, section.value, section.colour, gap});
    m_engine->setSections(drawn);
}

PieChartDrawn FinancePieChart::drawn() const
{
    if (!m_engine)
        return {};
    PieChartDrawn drawn = m_engine->drawn();
    // Moves the plot from the engine widget's coordinates to this widget's: with the engine at (0,
    // 6), a plot at (10, 10) is reported at (10, 16).
    drawn.plot.translate(m_engine->widget()->pos());
    return drawn;
}

QWidget* FinancePieChart::surface() const
{
    return m_engine ? m_engine->surface() : nullptr;
}

} // namespace quorvane
