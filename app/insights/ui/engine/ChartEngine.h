#pragma once

// What the finance charts ask of Qt's chart library, an engine module loaded with the first chart
// (core/runtime/EngineModule.h). The screen keeps what a chart shows as plain values; the module
// draws it and reports the pointer back. Qt's chart library does not show through this header.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <functional>

class QMouseEvent;
class QWidget;

namespace quorvane {

// A label of an axis at a value; each label of one axis must differ.
struct ChartAxisLabel {
    QString text;
    double value = 0;

    bool operator==(const ChartAxisLabel&) const = default;
};

// One curve of a line chart, over the area it fills down to zero.
struct ChartCurve {
    QString name;
    QList<QPointF> points;
    QColor colour;
    double width = 3;
    bool pointsVisible = false;
    QColor areaFill;
};

// A line chart: its curves (drawn in this order, each over its area), the ranges of its axes and
// their labels, with a grid line at every label.
struct LineChartFigure {
    QList<ChartCurve> curves;
    double minX = 0;
    double maxX = 1;
    double minY = 0;
    double maxY = 1;
    QList<ChartAxisLabel> xLabels;
    QList<ChartAxisLabel> yLabels;
    QColor xLabelColour;
    QColor yLabelColour;
    QColor gridColour;
    int labelPixels = 10;
};

// The view of a line chart, a widget of its own: it goes with its parent, and this interface with it.
class LineChartEngine {
public:
    QWidget* widget() const { return m_widget; }
    // Where the pointer lands: the view's viewport, in the view's very coordinates.
    virtual QWidget* surface() const = 0;
    // The bottom axis's labels in place of the previous ones.
    virtual void setXLabels(const QList<ChartAxisLabel>& labels) = 0;
    // Where the point `index` of the curve `curve` is drawn, in the view's coordinates.
    virtual QPointF positionOf(int curve, int index) const = 0;
    // Called with each press, move and release on the view, after the view's own handling.
    virtual void onPointer(std::function<void(const QMouseEvent&)> pointer) = 0;
    // Called with the view's width after each resize.
    virtual void onResized(std::function<void(int)> resized) = 0;

protected:
    explicit LineChartEngine(QWidget* widget) : m_widget(widget) {}
    ~LineChartEngine() = default;

private:
    QWidget* m_widget;
};

// One section of a pie: its value, fill, title (none shown when empty) and the colour of the gap
// drawn around it.
struct PieChartSection {
    QString title;
    double value = 0;
    QColor colour;
    QColor gap;
};

// A pie's look, set once when it is made.
struct PieChartStyle {
    // The radius of the hole over the radius of the pie.
    double holeShare = 0;
    int animationMs = 150;
    int gapWidth = 2;
    QColor titleColour = Qt::white;
    int titlePixels = 12;
    bool titleBold = true;
};

// What a pie draws now, read back from the chart: a section's angles run clockwise from
// 12 o'clock, in degrees; the plot is in the view's coordinates.
struct PieChartDrawnSection {
    QString title;
    double value = 0;
    QColor colour;
    double gapWidth = 0;
    QColor titleColour;
    bool titleBold = false;
    bool titleVisible = false;
    double startAngle = 0;
    double angleSpan = 0;
};

struct PieChartDrawn {
    double holeShare = 0;
    bool animated = false;
    int animationMs = 0;
    QRectF plot;
    QList<PieChartDrawnSection> sections;
};

// The view of a pie, a widget of its own: it goes with its parent, and this interface with it.
class PieChartEngine {
public:
    QWidget* widget() const { return m_widget; }
    // Where the pointer lands: the view's viewport.
    virtual QWidget* surface() const = 0;
    // A section keeps its place and moves to its new value; sections beyond the old ones grow in,
    // those beyond the new ones shrink away.
    virtual void setSections(const QList<PieChartSection>& sections) = 0;
    virtual PieChartDrawn drawn() const = 0;
    // Called with the place of the section a pointer was released on.
    virtual void onSectionTapped(std::function<void(int)> tapped) = 0;

protected:
    explicit PieChartEngine(QWidget* widget) : m_widget(widget) {}
    ~PieChartEngine() = default;

private:
    QWidget* m_widget;
};

// The module's calls. Each view is made as a child of `parent`, without a frame and antialiased, its
// chart filling it without margins, legend or chart ground; a pie's view over a transparent ground,
// its sections animated.
struct ChartEngineCalls {
    LineChartEngine* (*createLineChart)(QWidget* parent, const LineChartFigure& figure);
    PieChartEngine* (*createPieChart)(QWidget* parent, const PieChartStyle& style);
};

} // namespace quorvane

extern "C" Q_DECL_EXPORT const quorvane::ChartEngineCalls* quorvane_chart_engine();
