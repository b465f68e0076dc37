#pragma once

#ifndef Q_MOC_RUN
#include "core/ui/MaterialIcons.h"
#include "insights/ui/engine/ChartEngine.h"
#endif

#include <QColor>
#include <QWidget>

namespace quorvane {

// One section of a pie: its value, its colour and the title written on it (none when empty).
struct FinancePieSection {
    QString title;
    double value = 0;
    QColor colour;
};

// A pie (a donut with its hole) whose sections are set again in place, so that new figures move
// the sections to their new sizes over 150 ms; 2 px of the card's surface between sections, the
// titles in bold white. Drawn by the chart module; a notice in its place when the module cannot
// be loaded.
class FinancePieChart : public QWidget {
    Q_OBJECT
public:
    // `holeShare`: the radius of the hole over the radius of the pie.
    FinancePieChart(const QString& objectName, double holeShare, QWidget* parent = nullptr);

    // A section keeps its place and grows or shrinks to its new value; sections beyond the old
    // ones grow in, those beyond the new ones shrink away.
    void setSections(const QList<FinancePieSection>& sections);
    // The sections set last.
    const QList<FinancePieSection>& sections() const { return m_sections; }
    // What the module draws now; empty when the pie cannot be drawn.
    PieChartDrawn drawn() const;
    // Where the pointer lands on the drawn pie; null when it cannot be drawn.
    QWidget* surface() const;

signals:
    // A pointer released on the section at `index` of those set last.
    void sectionTapped(int index);

private:
    PieChartEngine* m_engine = nullptr;
    QList<FinancePieSection> m_sections;
};

} // namespace quorvane
